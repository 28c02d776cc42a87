// Header translation: a delimited list whose first record names its columns
// is described by looking each name up in the header translation file
// (named by SPC_FSPEC).
//
// File format, one translation a line: NAME=SPEC. NAME is the column name
// exactly (case-sensitive) and must begin the line. SPEC lists one to three
// items separated by blanks, TABs or one '/'; "//" ends it. An item that
// begins with a letter is a keyword (lists/field_ids.h, at most 63
// characters); any other is a numeric field id with a keyword (an optional
// '-' and digits, at most 6 characters). Several ids describe an overlay and
// must rise strictly.
#pragma once

#include <cstdint>
#include <string>

// Codes of hdr_xlate (each logged under "hdr_xlate()"), and load_header's.
enum header_code : int {
  kHdrOpen = -1,
  kHdrSeekEnd = -2,
  kHdrTell = -3,
  kHdrMemory = -4,
  kHdrSeekSet = -5,
  kHdrRead = -6,
  kHdrNoTranslation = -7,
  kHdrBadKeyword = -8,
  kHdrIllegalChar = -9,
  kHdrMisplacedMinus = -10,
  kHdrIdTooLong = -11,
  kHdrNoSuchId = -12,
  kHdrNotRising = -13,
  kHdrNoFields = -14,
  // The generated description would not fit a description.
  kHdrTooLong = -15,       // more than 4,099 characters
  kHdrTooManyLines = -16,  // more than 256 lines
};

// Translates one column name into up to three ids. Returns the count (1 to
// 3) or a negative code; an empty name gives one id, -1000 (a skipped
// column). Called with ids nullptr, drops the loaded file text and returns 0.
[[nodiscard]] int hdr_xlate(const char* name, int32_t* ids);

// Generates the description of `columns` header fields (the delimited
// reader's store) without parsing it: 0 and the text, or a negative code of
// hdr_xlate or kHdrTooLong / kHdrTooManyLines.
[[nodiscard]] int header_description(int columns, std::string* text);

// Translates the header record just read, writes the generated text to
// copy_path when given, and parses it verbosely into the file description.
// 0; -1 the parse failed; -2 the description is not delimited; or
// header_description's code. The caller's message and note buffers are
// registered as before on return; the notes reach the log.
[[nodiscard]] int load_header(int columns, const char* copy_path);
