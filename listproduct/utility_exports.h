// Small services of the list-processing library: number conversions, a
// file digest, text cleaning, the directory test, and the desktop services
// of a front end (fonts, help pages, its window), which on a machine
// without a window system succeed without effect and are logged, except
// help pages and links, which open with xdg-open when it is installed.
//
// Returned texts are static, overwritten by the next call of the same
// export. Thread-safety: none; one caller at a time.
#pragma once

#include <cstdint>

#include "common/export.h"

// The number in base 36 (0-9, a-z); a negative number as its unsigned
// 32-bit value.
NUV_EXPORT const char* ov10TO36(const int32_t* number);
// The value of a base-36 text: '0'-'9' 0-9, 'A'-'Z' 10-35, any other
// character its code minus 55; unsigned 32-bit arithmetic, so a long text
// wraps instead of overflowing.
NUV_EXPORT int32_t ov36TO10(const char* text);

// The first 20 bytes of the file's SHA-256 digest as five groups of eight
// lower-case hex digits, into out (at least 45 bytes). The file is read in
// chunks. 0, -1 not opened, -6 read error (out empty).
NUV_EXPORT int32_t orvxSha(const char* path, char* out);

// The last-write day "YYYYMMDD" (UTC) of the first file matching the path's
// wildcards, into out (at least 9 bytes): 0, or -1 and "" when none matches.
NUV_EXPORT int32_t orvxCreateDate(const char* path, char* out);

// The position of the first character outside 32 to 126, or -1.
NUV_EXPORT int32_t orvxNonPrintable(const char* text);
// The text itself when every character is within 32 to 126, else a cleaned
// copy of at most 256 characters: control characters dropped, Western
// letters with marks made plain, other bytes above 126 dropped.
NUV_EXPORT const char* orvxAsciiScrub(const char* text);

// A weight in ten-thousandths of a pound, rounded: a text with a '.' is
// ounces, one without hundredths of an ounce.
NUV_EXPORT int32_t NUVOz_conversion(const char* weight);

// 1 a directory, 0 anything else or a failure other than the two below,
// -1 the path does not exist, -2 a part of it is not a directory; a failed
// stat is logged "fcmn_directory test: %s, %s".
NUV_EXPORT int32_t fcmn_directory(const char* path);

// The presort run's output for display; the job directory may be given in
// the original form ("C:\NUV\...").
//
// NUVPwizSlides: JOB/presort/pwiz.dat (the postage statement data) split
// into pages. Its first line, without its line end and cut to
// kPwizFirstLineSize - 1 characters, goes to first_line; each further line,
// however long, becomes JOB/presort/pwiz_slide_NN.txt (NN from 01) with
// every ':' turned into a TAB and its line end kept. Returns the number of
// slide files written; 0 with first_line untouched when pwiz.dat cannot be
// opened, 0 with first_line empty when it is empty. A slide that cannot be
// written is logged under "NUVPwizSlides(" and ends the split.
inline constexpr int kPwizFirstLineSize = 4064;
NUV_EXPORT int32_t NUVPwizSlides(const char* job_dir, char* first_line);
// NUVTags: JOB/presort/labels.dat (the container tag labels) copied to
// JOB/presort/labels.txt with every ':' turned into a TAB, byte for byte
// otherwise, streamed in chunks. 0; -1 "FATAL: fopen() %s" (either file),
// -6 "FATAL: fread() %s" or "FATAL: fwrite() %s"; each failure names the job
// directory, is logged under "NUVTags(" and leaves no labels.txt behind.
NUV_EXPORT int32_t NUVTags(const char* job_dir);

// The 65 Intelligent Mail barcode letters (F, A, D, T) of the first 20
// characters of the tracking code and the first 11 of the routing code,
// into out (66 bytes): 65 blanks and a NUL when the encoder refuses the
// codes. Returns the encoder's result (presort/core/imb_code.h).
NUV_EXPORT int32_t orvxIMB(const char* tracking, const char* routing, char* out);

// The host name, at most 31 characters and the NUL, into out (32 bytes); 1.
NUV_EXPORT int32_t orvxHost(char* out);
// Starts the library's log; NUVLogInit's result.
NUV_EXPORT int32_t orvxInitLog(const char* path, const char* name);
// Fonts: nothing to register without a window system; logged, 0.
NUV_EXPORT int32_t orvxFont(void);
// Opens $NUV_ROOT/help/PAGE (at most 255 characters in all) with xdg-open
// when present: 0; -1 a page name that leads outside the help folder.
NUV_EXPORT int32_t orvxHtml(const char* page);
// Opens a target (at most 255 characters) with xdg-open when present: 0;
// -1 a longer or empty target.
NUV_EXPORT int32_t orvxLINK(const char* target);
// The front end's window: none without a window system; logged, 0.
NUV_EXPORT intptr_t orvxFindWindow(void);
NUV_EXPORT int32_t orvxActiveWindow(void);
