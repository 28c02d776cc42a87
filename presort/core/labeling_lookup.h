// The destinations of a ZIP code at each presort level, from the labeling
// tables (labeling_tables.h): codes, code texts and destination texts, the
// 5-digit scheme texts and the line-1 texts of l00.dat.
//
// A ZIP argument is a ZIP text whose first five characters are digits; its
// prefix is that number divided by 100. A ZIP that is not of that form, or
// whose prefix has no destination of the kind asked for, gives code 0 and
// empty texts. A code of 1000 or more past the end of its named list (only
// possible in tables not made by load_labeling_tables) gives an empty text
// and the entry "named destination %d past its list (%d)" under the
// lookup's name; no lookup ever indexes outside a table.
//
// Thread-safety: lookups only read the tables; the line-1 texts may log.
// Any thread may call them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "presort/core/labeling_tables.h"

// The class column of each table, chosen by the mail class code.
//
// | table                              | 0 First-Class | 1 Standard | 2, 3 Periodicals |
// |------------------------------------|---------------|------------|------------------|
// | ADC                                | 0             | 1          | 2                |
// | AADC, 3-digit scheme and labels    | 0             | 1          | 1                |
// | mixed ADC, flats and letters       | 0             | 0          | 1                |
struct labeling_columns {
  uint8_t adc = 0;
  uint8_t aadc = 0;  // also the 3-digit table's scheme and label columns
  uint8_t mixed_flats = 0;
  uint8_t mixed_letters = 0;
};

// The columns of mail class code 0 to 3; another code gets those of 0.
labeling_columns labeling_columns_for_class(int class_code);

// The prefix 0 to 999 of a ZIP text, or -1 when its first five characters
// are not digits.
int zip_prefix(std::string_view zip);

// The text of destination `code` of a table: the row of a prefix code, the
// named row of a code of 1000 or more; empty for code 0. `lookup` names the
// caller in the entry of a named code past its list.
std::string destination_text(const destination_table& table, int code, const char* lookup);

// The grouping key of a destination: a prefix code times 100; a named code
// the 5-digit number that ends its text (0 when it has none).
int32_t destination_key(const destination_table& table, int code);

// The code text of a destination: "%03d" of a prefix code, the last five
// characters of a named text; empty for code 0.
std::string destination_code_text(const destination_table& table, int code, const char* lookup);

// Entry SCF of the set-up: the SCF code of the entry ZIP's prefix, that
// SCF's destination text and the text's last three characters.
struct entry_scf {
  int code = 0;
  std::string text;
  std::string number;  // the entry SCF, 3 digits
};
// Returns 0; -1 when the prefix has no SCF destination text, logged "SCF
// ERROR: Entry Zip(%s)"; -2 when the text does not end in a 3-digit code,
// logged "SCF ERROR: L002 empty SCF destination for Entry Zip(%s)"; both
// under "init()" with their result as the code.
[[nodiscard]] int resolve_entry_scf(const labeling_tables& t, std::string_view entry_zip, entry_scf& out);

// The destinations that follow a class column: ADC, AADC and mixed ADC of
// flats and of letters.
enum class destination_level : uint8_t { adc, aadc, mixed_flats, mixed_letters };

// The destination of a ZIP at one of those levels: the code of the class
// column, its code text (3 digits, or the 5 that end a named text), its
// destination text and its grouping key (destination_key); code 0, empty
// texts and key 0 when there is none. A named code past its list logs under
// "destination_of()".
struct level_destination {
  int code = 0;
  std::string code_text;
  std::string text;
  int32_t key = 0;
};
level_destination destination_of(const labeling_tables& t, const labeling_columns& c, destination_level level,
                                 std::string_view zip);

// 3-digit table: the scheme code of the class column and its "%03d" text
// ("000" for a prefix without a row), the prefix's own destination text.
int scheme3_code(const labeling_tables& t, const labeling_columns& c, std::string_view zip);
std::string scheme3_code_text(const labeling_tables& t, const labeling_columns& c, std::string_view zip);
std::string zip3_text(const labeling_tables& t, std::string_view zip);
// True when the prefix's own row has the scheme marker.
bool scheme3_marked(const labeling_tables& t, std::string_view zip);

// The 3-digit scheme tray label: the marker of the scheme's row ('S' or 0)
// and that row's label of the class column, or its destination text when
// the label is empty.
struct scheme_tray_label {
  char marker = 0;
  std::string text;
};
scheme_tray_label scheme3_tray_label(const labeling_tables& t, const labeling_columns& c, std::string_view zip);

// SCF: the prefix's SCF code and the SCF flag (1 when it is the entry SCF
// code), and the SCF's destination text.
int scf_code(const labeling_tables& t, std::string_view zip);
int scf_flag(const labeling_tables& t, std::string_view zip, int entry_scf_code);
std::string scf_text(const labeling_tables& t, std::string_view zip);

// Flats-sack SCF: the number (the code, or the prefix when the code is 0;
// -1 for a ZIP that is not one), its "%03d" text and its destination text.
int flats_scf_number(const labeling_tables& t, std::string_view zip);
std::string flats_scf_code_text(const labeling_tables& t, std::string_view zip);
std::string flats_scf_text(const labeling_tables& t, std::string_view zip);

// 5-digit schemes: the scheme number of a ZIP5 (bisection), or -1 when it
// is in no scheme; the text is "%05d" of the number, or the ZIP5 itself.
int letters_scheme5(const labeling_tables& t, std::string_view zip5);
int flats_scheme5(const labeling_tables& t, std::string_view zip5);
std::string letters_scheme5_text(const labeling_tables& t, std::string_view zip5);
std::string flats_scheme5_text(const labeling_tables& t, std::string_view zip5);

// Line-1 texts from l00.dat. The line of a ZIP5 is read from its offset,
// at most 63 bytes, up to its line feed (a CR before it is dropped). When
// the part before ':' is longer than 21 characters and a ':' is present
// the text is "%s %s %s" of the short name after ':', the two characters
// before ':' (the state) and the ZIP5; otherwise "%s %s" of the part before
// ':' and the ZIP5. Failures give an empty text and log, with code 0 under
// the lookup's name ("Line1_LTRS_5DG_L00()" and so on):
//   "No OFFSET FOR (%s)"                  the ZIP5 has no line (or is not one)
//   "no newline for zip (%d/%s) buf"      no line feed within 63 bytes
//   "NULL buffer offset(%d) zip (%s)"     the name is empty
// (A read failure cannot happen: l00.dat is held in memory and every offset
// was checked against it at load.)
std::string Line1_LTRS_5DG_L00(const labeling_tables& t, std::string_view zip5);
std::string Line1_FLTS_5DG_L00(const labeling_tables& t, std::string_view zip5);
// The line 1 of the ZIP5's letters (flats) 5-digit scheme number, or of the
// ZIP5 when it is in no scheme.
std::string Line1_LTRS_5DGS_L012(const labeling_tables& t, std::string_view zip5);
std::string Line1_FLTS_5DGS_L012(const labeling_tables& t, std::string_view zip5);
