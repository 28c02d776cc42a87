/*
 * Turns a ZIP into destination codes, texts and grouping keys by indexing tables that are already
 * loaded. Nearly every lookup first reduces the ZIP to its 3-digit prefix and reads a code from
 * that row; the code then picks the row or named entry that holds the text. 5-digit schemes
 * instead search sorted pairs on the whole ZIP5, and line-1 texts follow an offset into the
 * l00.dat text held in memory. Malformed ZIPs become -1 early, so each lookup tests for that
 * before indexing. Nothing is cached or changed between calls, so call order is free.
 */
#include "presort/core/labeling_lookup.h"

#include <algorithm>
#include <cstdio>

#include "common/log.h"

namespace {

constexpr std::size_t kL00ReadBytes = 63;  // the most of an l00.dat line read
constexpr std::size_t kLongNameSize = 21;  // a longer name gives way to its short name

// Room for any int: a code out of its range shows whole, not cut.
constexpr std::size_t kIntTextSize = 12;

// Pads but never truncates: 7 gives "007", while 1152 stays "1152".
std::string three_digits(int code) {
  char text[kIntTextSize];
  std::snprintf(text, sizeof text, "%03d", code);
  return text;
}

std::string five_digits(int number) {
  char text[kIntTextSize];
  std::snprintf(text, sizeof text, "%05d", number);
  return text;
}

// The ZIP5 number of a ZIP text, or -1.
int zip5_number(std::string_view zip) {
  // Characters after the fifth are ignored, so "12208-1234" gives 12208; a shorter text is refused
  // rather than padded.
  if (zip.size() < 5) return -1;
  int n = 0;
  for (char ch : zip.substr(0, 5)) {
    if (ch < '0' || ch > '9') return -1;
    n = n * 10 + (ch - '0');
  }
  return n;
}

// Code 0 stands for both a malformed ZIP and a prefix without a destination, so callers need only
// one test.
int code_of(const destination_table& table, int column, std::string_view zip) {
  const int prefix = zip_prefix(zip);
  return prefix < 0 ? 0 : table.codes[static_cast<std::size_t>(prefix)][column];
}

// The bisection relies on pairs being in ascending zip5 order; unsorted pairs would make it miss
// entries without any error.
int scheme5_of(const std::vector<scheme_pair>& pairs, std::string_view zip5) {
  const int zip = zip5_number(zip5);
  if (zip < 0) return -1;
  const auto at =
      std::lower_bound(pairs.begin(), pairs.end(), zip, [](const scheme_pair& p, int z) { return p.zip5 < z; });
  return at != pairs.end() && at->zip5 == zip ? at->scheme : -1;
}

// Tests for >= 0 because -1 alone means no scheme; the fallback keeps at most five characters and
// does not check that they are digits.
std::string scheme5_text(int scheme, std::string_view zip5) {
  return scheme >= 0 ? five_digits(scheme) : std::string(zip5.substr(0, std::min<std::size_t>(zip5.size(), 5)));
}

void log_line1(const char* lookup, const std::string& text) {
  const std::string where = std::string(lookup) + "()";
  NUVLogErr(0, where.c_str(), text.c_str(), nullptr);
}

std::string line1_of(const labeling_tables& t, std::string_view zip5, const char* lookup) {
  const std::string zip(zip5.substr(0, std::min<std::size_t>(zip5.size(), 5)));
  const int number = zip5_number(zip5);
  // The number is checked against the offset table before indexing, and -1 then covers both a bad
  // ZIP and a ZIP without a line, which share one log entry below.
  const int64_t offset = number >= 0 && number <= kLastL00Zip && static_cast<std::size_t>(number) < t.l00_offsets.size()
                             ? t.l00_offsets[static_cast<std::size_t>(number)]
                             : -1;
  if (offset < 0 || static_cast<std::size_t>(offset) >= t.l00.size()) {
    log_line1(lookup, "No OFFSET FOR (" + zip + ")");
    return "";
  }
  // substr stops at the end of the text, so a line near the end gives a shorter view. The line
  // feed must be among these bytes, which leaves at most 62 for the line itself.
  const std::string_view read = std::string_view(t.l00).substr(static_cast<std::size_t>(offset), kL00ReadBytes);
  const std::size_t end = read.find('\n');
  if (end == std::string_view::npos) {
    log_line1(lookup, "no newline for zip (" + std::to_string(offset) + "/" + zip + ") buf");
    return "";
  }
  std::string_view line = read.substr(0, end);
  if (line.ends_with('\r')) line.remove_suffix(1);
  const std::size_t colon = line.find(':');
  // Without a colon, find gives npos and substr takes the whole line as the name.
  const std::string_view name = line.substr(0, colon);
  if (name.empty()) {
    log_line1(lookup, "NULL buffer offset(" + std::to_string(offset) + ") zip (" + zip + ")");
    return "";
  }
  // The length test also guarantees that the name has the two final characters taken as the state.
  // A 21-character name is still used in full; one of 22 is replaced.
  if (colon != std::string_view::npos && name.size() > kLongNameSize) {
    const std::string_view short_name = line.substr(colon + 1);
    const std::string_view state = name.substr(name.size() - 2);
    return std::string(short_name) + " " + std::string(state) + " " + zip;
  }
  return std::string(name) + " " + zip;
}

// The table and class column of each destination_level, by its number.
struct level_members {
  destination_table labeling_tables::*table;
  uint8_t labeling_columns::*column;
};
// Indexed by the numeric value of destination_level, so the rows must stay in the order of that
// enum.
constexpr level_members kLevelMembers[] = {
    {&labeling_tables::adc, &labeling_columns::adc},
    {&labeling_tables::aadc, &labeling_columns::aadc},
    {&labeling_tables::mixed_flats, &labeling_columns::mixed_flats},
    {&labeling_tables::mixed_letters, &labeling_columns::mixed_letters},
};

// The key of a destination from its code and text (see destination_key).
int32_t key_of(int code, const std::string& text) {
  // Code 120 gives 12000. A named code whose text ends in "07099" gives 7099, as the leading zero
  // is lost in the number.
  if (code < kFirstNamedCode) return code * 100;
  const int number = text.size() >= 5 ? zip5_number(std::string_view(text).substr(text.size() - 5)) : -1;
  return number < 0 ? 0 : number;
}

}  // namespace

labeling_columns labeling_columns_for_class(int class_code) {
  // The braces fill the columns by position: adc, aadc, mixed_flats, mixed_letters. Reordering the
  // struct's fields would silently change the table columns read.
  switch (class_code) {
    case 1:
      return {1, 1, 0, 0};
    case 2:
    case 3:
      return {2, 1, 1, 1};
    default:
      return {0, 0, 0, 0};
  }
}

int zip_prefix(std::string_view zip) {
  const int number = zip5_number(zip);
  return number < 0 ? -1 : number / 100;
}

std::string destination_text(const destination_table& table, int code, const char* lookup) {
  if (code <= 0) return "";
  if (code < kFirstNamedCode) return code < kPrefixCount ? table.texts[static_cast<std::size_t>(code)] : "";
  // Named codes count from kFirstNamedCode, so that code itself is entry 0 of the list.
  const std::size_t named = static_cast<std::size_t>(code - kFirstNamedCode);
  if (named >= table.named.size()) {
    const std::string where = std::string(lookup) + "()";
    const std::string text =
        "named destination " + std::to_string(code) + " past its list (" + std::to_string(table.named.size()) + ")";
    NUVLogErr(code, where.c_str(), text.c_str(), nullptr);
    return "";
  }
  return table.named[named];
}

int32_t destination_key(const destination_table& table, int code) {
  // A prefix code's key comes from the number alone, so its text is not fetched; only a named code
  // needs the text, and can log here.
  return key_of(code, code < kFirstNamedCode ? std::string() : destination_text(table, code, "destination_key"));
}

std::string destination_code_text(const destination_table& table, int code, const char* lookup) {
  if (code <= 0) return "";
  if (code < kFirstNamedCode) return three_digits(code);
  const std::string text = destination_text(table, code, lookup);
  return text.size() >= 5 ? text.substr(text.size() - 5) : "";
}

int resolve_entry_scf(const labeling_tables& t, std::string_view entry_zip, entry_scf& out) {
  // Clears results of an earlier call. On failure out is still partly filled: after -1 the code
  // may be set, and after -2 the text is too, so callers must go by the return value.
  out = entry_scf{};
  out.code = scf_code(t, entry_zip);
  out.text = scf_text(t, entry_zip);
  const std::string zip(entry_zip);
  if (out.text.empty()) {
    const std::string text = "SCF ERROR: Entry Zip(" + zip + ")";
    NUVLogErr(-1, "init()", text.c_str(), nullptr);
    return -1;
  }
  out.number = out.text.size() >= 3 ? out.text.substr(out.text.size() - 3) : "";
  // zip_prefix needs five digits, so "00" is added to reuse its digit check: "120" is tested as
  // "12000".
  if (out.number.size() != 3 || zip_prefix(out.number + "00") < 0) {  // not a 3-digit code
    const std::string text = "SCF ERROR: L002 empty SCF destination for Entry Zip(" + zip + ")";
    NUVLogErr(-2, "init()", text.c_str(), nullptr);
    return -2;
  }
  return 0;
}

level_destination destination_of(const labeling_tables& t, const labeling_columns& c, destination_level level,
                                 std::string_view zip) {
  const level_members& members = kLevelMembers[static_cast<std::size_t>(level)];
  const destination_table& table = t.*members.table;
  level_destination d;
  d.code = code_of(table, c.*members.column, zip);
  d.code_text = destination_code_text(table, d.code, "destination_of");
  d.text = destination_text(table, d.code, "destination_of");
  // Uses the text already fetched; destination_key would look it up again and log a missing name
  // under a different caller.
  d.key = key_of(d.code, d.text);
  return d;
}

int scheme3_code(const labeling_tables& t, const labeling_columns& c, std::string_view zip) {
  const int prefix = zip_prefix(zip);
  // The AADC column also selects the scheme, so both follow the same class choice.
  return prefix < 0 ? 0 : t.three_digit[static_cast<std::size_t>(prefix)].scheme[c.aadc];
}
std::string scheme3_code_text(const labeling_tables& t, const labeling_columns& c, std::string_view zip) {
  return three_digits(scheme3_code(t, c, zip));
}
std::string zip3_text(const labeling_tables& t, std::string_view zip) {
  const int prefix = zip_prefix(zip);
  return prefix < 0 ? "" : t.three_digit[static_cast<std::size_t>(prefix)].text;
}
bool scheme3_marked(const labeling_tables& t, std::string_view zip) {
  const int prefix = zip_prefix(zip);
  // Reads the row of the ZIP's own prefix, whereas scheme3_tray_label takes the marker from the
  // scheme's row.
  return prefix >= 0 && t.three_digit[static_cast<std::size_t>(prefix)].marker == 'S';
}

scheme_tray_label scheme3_tray_label(const labeling_tables& t, const labeling_columns& c, std::string_view zip) {
  const int scheme = scheme3_code(t, c, zip);
  if (scheme <= 0) return {};
  // The scheme code is itself a prefix and indexes the same table: prefix 101 in scheme 100 takes
  // its label from row 100. The code must therefore be below the table's size.
  const three_digit_row& row = t.three_digit[static_cast<std::size_t>(scheme)];
  return {row.marker, row.label[c.aadc].empty() ? row.text : row.label[c.aadc]};
}

int scf_code(const labeling_tables& t, std::string_view zip) {
  const int prefix = zip_prefix(zip);
  return prefix < 0 ? 0 : t.three_digit[static_cast<std::size_t>(prefix)].scf;
}
int scf_flag(const labeling_tables& t, std::string_view zip, int entry_scf_code) {
  const int code = scf_code(t, zip);
  // The test for 0 keeps a ZIP without an SCF from matching an entry SCF code that is also 0.
  return code != 0 && code == entry_scf_code ? 1 : 0;
}
std::string scf_text(const labeling_tables& t, std::string_view zip) {
  const int code = scf_code(t, zip);
  // Takes two steps through one table: the ZIP's row gives the SCF code, and the row of that code
  // holds the text. ZIP 12101 with SCF 120 reads row 120.
  return code <= 0 ? "" : t.three_digit[static_cast<std::size_t>(code)].scf_text;
}

int flats_scf_number(const labeling_tables& t, std::string_view zip) {
  const int prefix = zip_prefix(zip);
  if (prefix < 0) return -1;
  const int code = t.flats_scf.codes[static_cast<std::size_t>(prefix)][0];
  // A prefix with no code acts as its own SCF, so 103 with code 0 gives 103.
  return code != 0 ? code : prefix;
}
std::string flats_scf_code_text(const labeling_tables& t, std::string_view zip) {
  const int prefix = zip_prefix(zip);
  return prefix < 0 ? "" : three_digits(t.flats_scf.codes[static_cast<std::size_t>(prefix)][0]);
}
std::string flats_scf_text(const labeling_tables& t, std::string_view zip) {
  // A malformed ZIP arrives here as -1, which destination_text turns into an empty text without
  // logging.
  return destination_text(t.flats_scf, flats_scf_number(t, zip), "flats_scf_text");
}

int letters_scheme5(const labeling_tables& t, std::string_view zip5) { return scheme5_of(t.letters_schemes, zip5); }
int flats_scheme5(const labeling_tables& t, std::string_view zip5) { return scheme5_of(t.flats_schemes, zip5); }
std::string letters_scheme5_text(const labeling_tables& t, std::string_view zip5) {
  return scheme5_text(letters_scheme5(t, zip5), zip5);
}
std::string flats_scheme5_text(const labeling_tables& t, std::string_view zip5) {
  return scheme5_text(flats_scheme5(t, zip5), zip5);
}

std::string Line1_LTRS_5DG_L00(const labeling_tables& t, std::string_view zip5) {
  return line1_of(t, zip5, "Line1_LTRS_5DG_L00");
}
std::string Line1_FLTS_5DG_L00(const labeling_tables& t, std::string_view zip5) {
  return line1_of(t, zip5, "Line1_FLTS_5DG_L00");
}
std::string Line1_LTRS_5DGS_L012(const labeling_tables& t, std::string_view zip5) {
  // The scheme number is passed on as if it were a ZIP5. A ZIP in no scheme passes through
  // unchanged and gets its own line.
  return line1_of(t, letters_scheme5_text(t, zip5), "Line1_LTRS_5DGS_L012");
}
std::string Line1_FLTS_5DGS_L012(const labeling_tables& t, std::string_view zip5) {
  // With 10003 in flats scheme 10001, the line of 10001 is read and the text ends in 10001.
  return line1_of(t, flats_scheme5_text(t, zip5), "Line1_FLTS_5DGS_L012");
}
