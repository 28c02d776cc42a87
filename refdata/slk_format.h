// The SuiteLink file "slk.asc" and the SuiteLink key.
//
// "slk.asc" lies in the ZIP+4 folder (ZP4_PATH; "%v" at its end replaced
// by the data version), found whatever its letter case. The reader (slk.h)
// and the writer (slk_writer.h) follow this header and nothing else.
//
// File: records of 22 bytes back to back, sorted by their first 8 bytes
// (unsigned byte order); no header.
//
// | OFFSET | SIZE | FIELD                                                  |
// |--------|------|--------------------------------------------------------|
// | 0      | 8    | the first 8 bytes of the sha20 of the record's key     |
// | 8      | 4    | secondary designator, blank-padded                     |
// | 12     | 8    | secondary number, blank-padded                         |
// | 20     | 2    | not read (the writer puts CR LF)                       |
//
// Several records may share a digest (one firm with several suites); a
// lookup takes the run of them. A file whose size is not a whole number of
// records, or whose records are not in order, is damaged and refused.
//
// Key, 48 bytes:
//
// | OFFSET | SIZE | FIELD                                                  |
// |--------|------|--------------------------------------------------------|
// | 0      | 8    | the DPV key (dpv_format.h) of the ZIP+4 and the primary|
// |        |      | number, designator and secondary empty, most           |
// |        |      | significant byte first                                 |
// | 8      | 40   | the firm words (slk_words.h) joined by single blanks,  |
// |        |      | a blank after the last, padded with blanks; cut at 40  |
#pragma once

namespace slk_format {

constexpr const char* kFileName = "slk.asc";
constexpr int kRecordSize = 22;
constexpr int kDigestPrefix = 8;
constexpr int kDesignatorOffset = 8;
constexpr int kDesignatorWidth = 4;
constexpr int kSecondaryOffset = 12;
constexpr int kSecondaryWidth = 8;
constexpr int kKeySize = 48;
constexpr int kKeyWordsWidth = 40;

}  // namespace slk_format
