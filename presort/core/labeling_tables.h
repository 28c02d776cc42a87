// The labeling-list tables: for each 3-digit ZIP prefix its destinations at
// each presort level (3-digit scheme, SCF, ADC, AADC, mixed ADC, flats-sack
// SCF), the 5-digit scheme pairs, the index of the 5-digit destination lines
// of l00.dat and the skip table of the origin mixed ADC file L201A.txt.
//
// Destination codes. A code below 1000 is a 3-digit prefix, and the text of
// that destination is in the row of that prefix. A code of 1000 or more is a
// named destination without a prefix of its own; its text is the named row
// code - 1000. A text always ends in a blank and its code: three digits for
// a prefix code ("ADC HARTFORD CT 060"), five for a named one ("ADC DV
// DANIELS NJ 07099"). Code 0 and an empty text mean no destination.
//
// Files, all in one folder (the program's bin folder, $NUV_ROOT/bin):
//
// | file                 | rows                                             |
// |----------------------|--------------------------------------------------|
// | lbl_3digit.txt       | PPP scheme0 scheme1 scf marker text label0 label1 scftext |
// | lbl_adc.txt          | PPP adc0 adc1 adc2 adc3 text  /  NNNN text       |
// | lbl_aadc.txt         | PPP aadc0 aadc1 text          /  NNNN text       |
// | lbl_mxd_flats.txt    | PPP code0 code1 text          /  NNNN text       |
// | lbl_mxd_letters.txt  | PPP code0 code1 text          /  NNNN text       |
// | lbl_scf_flats.txt    | PPP code text                                    |
// | lbl_5dgs_letters.txt | ZIP5 scheme                                      |
// | lbl_5dgs_flats.txt   | ZIP5 scheme                                      |
// | l00.idx              | ZIP5 offset                                      |
// | l00.dat              | the 5-digit destination lines (below)            |
// | L201A.txt            | the origin mixed ADC lines (below)               |
//
// Table files are text, one row per line, fields separated by one TAB; a
// line beginning '#' is a comment and an empty line is skipped; CR LF and LF
// both end a line. Fields:
//
// | field      | form                                                     |
// |------------|----------------------------------------------------------|
// | PPP        | the row's 3-digit prefix, exactly 3 digits, each once    |
// | NNNN       | a named destination's code, 4 digits, 1000, 1001, ... in order |
// | codes      | decimal 0 to 9999; 0 none; below 1000 a prefix whose row |
// |            | has a text; 1000 or more a named row of the same file    |
// | scf        | (lbl_3digit) the SCF code; its row must have an scftext  |
// | marker     | (lbl_3digit) "S" for a 3-digit scheme row, or empty      |
// | text       | printable ASCII, empty or ending " PPP" (the row's own   |
// |            | prefix) or, in named rows, " " and 5 digits              |
// | label0/1   | (lbl_3digit) the scheme tray label of the row for column |
// |            | 0 or 1, empty or ending " PPP" as text                   |
// | ZIP5       | 5 digits, strictly ascending through the file            |
// | scheme     | (5-digit schemes) the scheme number, 5 digits            |
// | offset     | (l00.idx) byte offset of the ZIP5's line in l00.dat      |
//
// A prefix without a row has no destinations (codes 0, texts empty).
//
// l00.dat: text lines ending LF (or CR LF) of a destination name (city and
// state) optionally followed by ':' and a short name. Every offset of
// l00.idx must lie inside the file at the start of a line; ZIP5s above
// 99950 have no line.
//
// L201A.txt: one line of 1043 bytes per origin prefix that has origin mixed
// ADC service, in ascending order of origin:
//
// | offset | size | field                                                 |
// |--------|------|-------------------------------------------------------|
// | 0      | 3    | origin prefix, 3 digits                               |
// | 3      | 999  | one mark per destination prefix 001..999 (prefix d at |
// |        |      | d + 2): '1' served by this origin's mixed ADC, '0' or |
// |        |      | blank not                                             |
// | 1002   | 32   | destination name, left-aligned, blank-padded          |
// | 1034   | 5    | destination code: 3 digits and 2 blanks, or 5 digits  |
// | 1039   | 2    | blanks                                                |
// | 1041   | 2    | CR LF                                                 |
// The skip table (the number of lower prefixes without a line) is derived
// from the file at load; a count may exceed 255.
//
// Errors: load_labeling_tables refuses a missing or damaged file whole,
// with a "FATAL: " log entry naming the file, line and fault; the caller
// ends its start-up. Thread-safety: a loaded labeling_tables is only read
// afterwards, so any number of threads may look up in it at once.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int kPrefixCount = 1000;
inline constexpr int kFirstNamedCode = 1000;
inline constexpr int kLastL00Zip = 99950;  // ZIP5s above it have no l00.dat line

// L201A.txt line layout.
inline constexpr int kL201aLineBytes = 1043;
inline constexpr int kL201aReadBytes = 1039;  // the characters of a line read
inline constexpr int kL201aMarkStart = 3;     // mark of prefix d at d + 2 (d from 1)
inline constexpr int kL201aNameStart = 1002;
inline constexpr int kL201aNameSize = 32;
inline constexpr int kL201aCodeStart = 1034;
inline constexpr int kL201aCodeSize = 5;
inline constexpr int kL201aFiveDigitProbe = 1037;  // blank here: the code has 3 digits

// The file names under the tables folder.
inline constexpr const char* kLabelingThreeDigitFile = "lbl_3digit.txt";
inline constexpr const char* kLabelingAdcFile = "lbl_adc.txt";
inline constexpr const char* kLabelingAadcFile = "lbl_aadc.txt";
inline constexpr const char* kLabelingMixedFlatsFile = "lbl_mxd_flats.txt";
inline constexpr const char* kLabelingMixedLettersFile = "lbl_mxd_letters.txt";
inline constexpr const char* kLabelingFlatsScfFile = "lbl_scf_flats.txt";
inline constexpr const char* kLabelingLettersSchemeFile = "lbl_5dgs_letters.txt";
inline constexpr const char* kLabelingFlatsSchemeFile = "lbl_5dgs_flats.txt";
inline constexpr const char* kL00IndexFile = "l00.idx";
inline constexpr const char* kL00File = "l00.dat";
inline constexpr const char* kL201aFile = "L201A.txt";

// A table of destinations with up to four class columns per prefix row.
struct destination_table {
  // Rows by prefix, kPrefixCount of them (held on the heap, so that a table
  // set is small enough for any stack).
  std::vector<std::array<uint16_t, 4>> codes = std::vector<std::array<uint16_t, 4>>(kPrefixCount);  // by column
  std::vector<std::string> texts = std::vector<std::string>(kPrefixCount);  // each prefix as a destination
  std::vector<std::string> named;                                           // code 1000 + i
};

struct three_digit_row {
  std::array<uint16_t, 2> scheme{};  // 3-digit scheme code by column
  uint16_t scf = 0;                  // SCF code
  char marker = 0;                   // 'S' for a 3-digit scheme row, else 0
  std::string text;                  // this prefix's destination text
  std::array<std::string, 2> label;  // scheme tray label by column
  std::string scf_text;              // empty when the prefix is not an SCF
};

// A 5-digit scheme pair.
struct scheme_pair {
  int32_t zip5;
  int32_t scheme;
};

struct labeling_tables {
  std::vector<three_digit_row> three_digit = std::vector<three_digit_row>(kPrefixCount);  // by prefix
  destination_table adc;                                                                  // four columns
  destination_table aadc;                                                                 // two columns
  destination_table mixed_flats;                                                          // two columns
  destination_table mixed_letters;                                                        // two columns
  destination_table flats_scf;                     // one column; code 0: the prefix itself
  std::vector<scheme_pair> letters_schemes;        // ascending ZIP5
  std::vector<scheme_pair> flats_schemes;          // ascending ZIP5
  std::vector<int64_t> l00_offsets;                // by ZIP5 0..99950; -1 none
  std::string l00;                                 // l00.dat, whole
  std::array<int16_t, kPrefixCount> l201a_skip{};  // lower prefixes without a line
  std::string l201a_path;                          // L201A.txt, read again for each origin loaded
};

// Loads every table of `folder` into `out`. Returns 0, or -1 when a file is
// missing, unreadable or damaged: the entry "FATAL: FILE line N: FAULT" is
// logged under "load_labeling_tables()" and, when `error` is given, the same
// text is put there; `out` is then unspecified.
[[nodiscard]] int load_labeling_tables(const std::string& folder, labeling_tables& out, std::string* error = nullptr);
