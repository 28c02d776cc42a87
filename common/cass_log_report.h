// The decoder of the CASS log text form (cass_log.h): turns a stored log
// back into a readable report. Worker of the engine export AMSCASSLog.
//
// Report of a full log (\n line feed, \t TAB):
//   "REL(%d):\n"                           bonus + quotient - penalty
//   "\t%s (%d)\n"                          per token: name, score 0-100
//   "\t%s %s\n"                            per token: name, class name
//   "(%d / %d = %d) - (PENALTIES = %d) + (BONUSES = %d)\n"
//                                          sum, divisor, quotient, totals
//   "\nFLAGS:\t" and the names of the set flags 0 to 64
//   "\n\nPENALTIES = (%d):" and the names of the set penalties
//   "\n\nBONUSES = (%d):" and the names of the set bonuses
//   "\n" and the diagnostics (0x1D as TAB, 0x1E as line feed)
//   the ZIP+4 report when the log has a ZIP+4 part:
//     "FATAL ZIP+4 RANGE ERROR SEE LOG" (status bit 1), or "\n\nZIP+4:",
//     "\t%s\n" per note, then "\n\tAMBIGUOUS", "\n\tFAILURE",
//     "\tSUCCESS zp4(%s) crt(%s) flags(%s)" (add-on and carrier route each
//     followed by "/"), or "\n\tCORRUPT Zip+4 log"
// A text without "<<" has empty diagnostics.
// Other reports: "NO LOG DATA TO DECODE" for a null or empty text;
// "ZIP+4 verification not attempted\n" and the diagnostics for a text that
// begins with "<<"; "CORRUPT CASS LOG: " and the reason for a text that is
// not of the form: a token count above 28, an excluded count above the
// token count, a fixed part cut short or holding another character than
// 0-9 and A-F, a ZIP+4 part shorter than its 4 digits, or a control byte
// other than 0x1D and 0x1E.
//
// Scores: 0-100 count themselves; class bytes 101 to 123, 125 and 127
// count 100; 124 "(NOISE)", 126 "(MISSING)" and bytes above 127 count 0.
// The quotient is the sum divided by the tokens not excluded (truncated);
// with every token excluded, or none, it is 0. Bytes 101 to 120 and above
// 127 have no class name and print as "(CLASS %d)".
//
// Token names: a stored log does not carry its address, so token i (from
// 0) is named token_names[i] when given, else "TOKEN %d" with i + 1.
//
// The decoder reads the caller's text up to its NUL and never changes it;
// it does not touch the thread's CASS log record.
//
// Thread-safety: any thread may call it.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "common/export.h"

// The size of a report buffer that AMSCASSLog fills; a longer report is cut.
constexpr std::size_t kCassReportSize = 16384;

// Decodes text into out (at most out_size bytes, NUL included; a longer
// report is cut). Returns 1 when the report was written from a log (or the
// text was empty), 0 when the text is corrupt (the report says why), -1
// when out is null or out_size is 0.
int ams_cass_log(const char* text, char* out, std::size_t out_size,
                 std::span<const std::string_view> token_names = {}) noexcept;

// Export of the engine library: ams_cass_log into the caller's buffer out,
// which must hold kCassReportSize bytes; tokens are named by number.
// Returns as ams_cass_log.
NUV_EXPORT int AMSCASSLog(const char* text, char* out);
