// The download header hdr.dat and its check.
//
// The download file set arrives under the media folder ($NUV_MEDIA, the
// original "C:\DVD\"); hdr.dat there lists each file with its length and
// digest (file_digest.h), one line each, in the set's order:
//
//   FIELD     FORM
//   name      the file name without folder
//   TAB
//   length    decimal, 64-bit; a negative file_sha code for a file that
//             could not be read
//   TAB
//   digest    40 upper-case hex digits; empty with a negative length
//   LF
//
// The check writes hdr_check.log beside it: created anew with
// "*** DOWNLOAD CHECK ***" CR LF CR LF, then one entry per event, each a
// title line, a text line and an empty line, all ending CR LF.
//
// Thread-safety: one caller at a time (the files are shared).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/export.h"

// The download file set, in header order.
inline constexpr std::array<std::string_view, 6> kDownloadFileSet = {"version.txt", "dpvall.exe", "zp4.exe",
                                                                     "usa.exe",     "lot.exe",    "lacs.exe"};

// Bits of AMSHdrChk's flags.
inline constexpr int32_t kHdrCheckLacs = 1 << 0;  // LACS enabled: lacs.exe is checked
inline constexpr int32_t kHdrCheckElot = 1 << 1;  // eLOT enabled: lot.exe is checked

// Longest header line read, without its LF; the rest of a longer line is
// ignored.
inline constexpr std::size_t kHeaderLineMax = 255;

// The header check of the media folder. Returns errors + missing files (0:
// every expected file verified), -1 when hdr.dat is missing or the check
// log cannot be created, or -2 to -6 (file_sha's codes) when a file that
// exists cannot be read, which ends the check. Only files of the set are
// opened: a line naming any other file (a path among them) is logged as
// "ERROR: bad name in header -- NAME" and counts as an error. Every file of
// the set is expected (lacs.exe and lot.exe only with their flags): one
// without a line in a header that has lines counts as missing; a header
// with no lines checks as "verified:0 errors:0 missing:0 " and gives 0.
int hdr_check(int32_t flags);

// True when `name` is a file of the set and `folder`/hdr.dat holds a line
// for it whose length and digest are those of `folder`/`name`. Otherwise
// false with the reason in *why ("no line for usa.exe in .../hdr.dat",
// "bad sha for ...", ...).
[[nodiscard]] bool header_line_matches(const std::string& folder, std::string_view name, std::string* why);

// Exports.

// Writes $NUV_MEDIA/hdr.dat for the files of the set found there (a file
// that cannot be read gets its negative file_sha code and no digest).
// Returns 0, or -1 when the header cannot be written (no header is left
// then, rather than a part of one).
NUV_EXPORT int AMSBldHdr(void);

// hdr_check(*flags); a null pointer counts as flags 0.
NUV_EXPORT int AMSHdrChk(const int32_t* flags);

// file_sha of `path` (a path of this system, or of the original form, see
// common/paths.h) into `digest` (41 bytes): the file's length (64-bit) or
// a negative file_sha code, with `digest` unchanged on failure.
NUV_EXPORT long long AMSGetSha(const char* path, char* digest);
