/*
 * Reads the labeling text files of one folder into a labeling_tables and refuses the set at the
 * first fault found. Control runs through one chain of loaders, each of which reads a file whole,
 * splits it into rows, checks a row as it stores it and, where rows refer to each other, checks
 * the references once the last row is in. A loader returns false with the fault in a shared
 * load_fault, which ends the chain and becomes the log entry and the caller's error text. Several
 * loaders append to the output or rely on its zero values, so it must be freshly reset before the
 * chain starts.
 */
#include "presort/core/labeling_tables.h"

#include <cerrno>
#include <cstring>
#include <string_view>

#include "common/log.h"
#include "common/split_fields.h"
#include "platform/file_lookup.h"
#include "platform/pread.h"

namespace {

constexpr const char* kWhere = "load_labeling_tables()";

// The fault of one file, as "FILE line N: FAULT" (line 0: the file as a whole).
struct load_fault {
  std::string text;
};

// The result is false in every case, so a check can record its fault and leave its function in one
// statement, "return fail(...)".
bool fail(load_fault& f, const char* file, int line, const std::string& fault) {
  f.text = std::string(file) + (line > 0 ? " line " + std::to_string(line) : std::string()) + ": " + fault;
  return false;
}

// Reads folder/name whole, letter case of the name ignored.
bool read_data_file(const std::string& folder, const char* name, std::string& contents, std::string* opened,
                    load_fault& f) {
  const int fd = platform::open_nocase(folder, name, opened);
  if (fd < 0) return fail(f, name, 0, std::string("cannot open: ") + std::strerror(errno));
  const int64_t size = platform::file_size(fd);
  bool ok = size >= 0;
  if (ok) {
    contents.assign(static_cast<std::size_t>(size), '\0');
    // A read that returns fewer bytes than the size taken above counts as a failure, so a file
    // that shrinks in between is not accepted with zero bytes at its end.
    ok = platform::pread_full(fd, contents.data(), contents.size(), 0) == size;
  }
  // Saved before close_file, which may change errno; the message below has to describe the read,
  // not the close.
  const int read_errno = errno;
  platform::close_file(fd);
  if (!ok) return fail(f, name, 0, std::string("cannot read: ") + std::strerror(read_errno));
  return true;
}

bool all_digits(std::string_view s) {
  // An empty field is not a number. Without this line it would pass the loop and number_of would
  // turn it into 0, which as a code means no destination.
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Needs digits only and does not check for overflow. The callers test with all_digits first and
// pass at most 5 characters, so the result stays within 99999. Leading zeros vanish: "070" gives
// 70.
int number_of(std::string_view digits) {
  int n = 0;
  for (char c : digits) n = n * 10 + (c - '0');
  return n;
}

bool printable(std::string_view s) {
  for (char c : s) {
    if (c < ' ' || c > '~') return false;
  }
  return true;
}

// The rows of a table file: (line number, fields) of every line that is not
// a comment or empty.
struct table_row {
  int line;
  std::vector<std::string> fields;
};

// Skipped lines still advance the line number, so a fault names the line as an editor shows it.
// The rows hold their own strings and do not depend on the text after the return.
std::vector<table_row> rows_of(std::string_view text) {
  std::vector<table_row> rows;
  int line_number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without LF gives npos. It must be handled apart, because npos + 1 wraps to 0,
    // nothing would be removed and the loop would not end.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++line_number;
    // Done before the empty test, so that a line holding only CR LF is skipped like an empty one.
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    rows.push_back({line_number, split_tabs(line)});
  }
  return rows;
}

// A text of a prefix row: empty, or ending " PPP" with the row's prefix.
bool prefix_text_ok(const std::string& text, int prefix) {
  if (text.empty()) return true;
  // Five characters is the shortest form: one of name, the blank and three digits. The size test
  // also keeps the index size - 4 in range. For "ADC HARTFORD CT 060" the character before "060"
  // is a blank, and 60 must equal the row's prefix.
  if (!printable(text) || text.size() < 5 || text[text.size() - 4] != ' ') return false;
  const std::string_view code = std::string_view(text).substr(text.size() - 3);
  return all_digits(code) && number_of(code) == prefix;
}

// A named text: ending " " and 5 digits.
bool named_text_ok(const std::string& text) {
  // Seven characters is the shortest form: one of name, the blank and five digits. The size test
  // comes before the index size - 6, which would wrap on a shorter text. Unlike a prefix text, the
  // digits are not compared with the row's code.
  return printable(text) && text.size() >= 7 && text[text.size() - 6] == ' ' &&
         all_digits(std::string_view(text).substr(text.size() - 5));
}

// Four digits at most keep the value within 9999, so the cast to uint16_t loses nothing. Shorter
// fields are accepted, "70" and "070" both giving 70, while a row's own prefix needs exactly three
// digits.
bool read_code(const std::string& field, uint16_t& code) {
  if (!all_digits(field) || field.size() > 4) return false;
  code = static_cast<uint16_t>(number_of(field));
  return true;
}

bool read_prefix_key(const std::string& field, int& prefix) {
  if (field.size() != 3 || !all_digits(field)) return false;
  prefix = number_of(field);
  return true;
}

// Reads a destination table whose prefix rows hold `columns` codes and a
// text, and whose named rows hold a text.
bool load_destination_table(const std::string& folder, const char* name, int columns, destination_table& table,
                            load_fault& f) {
  std::string contents;
  if (!read_data_file(folder, name, contents, nullptr, f)) return false;
  // Marks the prefixes that had a row. The stored codes and text cannot show this, since a row may
  // hold zeros and an empty text just like a prefix without a row.
  std::array<bool, kPrefixCount> seen{};
  for (const table_row& row : rows_of(contents)) {
    const std::vector<std::string>& fields = row.fields;
    // The length of the first field alone tells the two kinds of row apart: four characters make a
    // named row, anything else must pass as a 3-digit prefix.
    if (fields[0].size() == 4) {
      if (fields.size() != 2) return fail(f, name, row.line, "a named row needs 2 fields");
      // The code must equal 1000 plus the number of named rows stored so far: 1000 for the first,
      // 1001 for the second. This rules out gaps and duplicates and makes code - 1000 the index
      // into named.
      if (!all_digits(fields[0]) || number_of(fields[0]) != kFirstNamedCode + static_cast<int>(table.named.size())) {
        return fail(f, name, row.line, "named code " + fields[0] + " out of order");
      }
      if (!named_text_ok(fields[1])) return fail(f, name, row.line, "named text does not end in a 5-digit code");
      table.named.push_back(fields[1]);
      continue;
    }
    int prefix = 0;
    if (!read_prefix_key(fields[0], prefix)) return fail(f, name, row.line, "bad prefix \"" + fields[0] + "\"");
    if (seen[prefix]) return fail(f, name, row.line, "prefix " + fields[0] + " given twice");
    seen[prefix] = true;
    // The prefix, the codes and the text make columns + 2 fields, so 6 for a table of four
    // columns. The count is checked before the loop below indexes the fields.
    if (static_cast<int>(fields.size()) != columns + 2) {
      return fail(f, name, row.line, "a prefix row needs " + std::to_string(columns + 2) + " fields");
    }
    for (int c = 0; c < columns; ++c) {
      if (!read_code(fields[1 + c], table.codes[prefix][c])) {
        return fail(f, name, row.line, "bad code \"" + fields[1 + c] + "\"");
      }
    }
    table.texts[prefix] = fields[1 + columns];
    if (!prefix_text_ok(table.texts[prefix], prefix)) {
      return fail(f, name, row.line, "text does not end in its prefix " + fields[0]);
    }
  }
  // Every code must name a destination that has a text.
  for (int prefix = 0; prefix < kPrefixCount; ++prefix) {
    // Checked only after the last row, because a row may name a prefix or named row that stands
    // further down the file.
    for (int c = 0; c < columns; ++c) {
      const int code = table.codes[prefix][c];
      // With one named row, code 1000 passes because 0 < 1, and 1001 is refused because 1 < 1 is
      // false. Code 71 passes only if row 071 has a text.
      const bool ok =
          code == 0 || (code < kFirstNamedCode ? !table.texts[code].empty()
                                               : code - kFirstNamedCode < static_cast<int>(table.named.size()));
      if (!ok) {
        return fail(
            f, name, 0,
            "prefix " + std::to_string(prefix) + " names destination " + std::to_string(code) + ", which has no text");
      }
    }
  }
  return true;
}

bool load_three_digit(const std::string& folder, labeling_tables& t, load_fault& f) {
  const char* name = kLabelingThreeDigitFile;
  std::string contents;
  if (!read_data_file(folder, name, contents, nullptr, f)) return false;
  std::array<bool, kPrefixCount> seen{};
  for (const table_row& row : rows_of(contents)) {
    const std::vector<std::string>& fields = row.fields;
    int prefix = 0;
    if (!read_prefix_key(fields[0], prefix)) return fail(f, name, row.line, "bad prefix \"" + fields[0] + "\"");
    if (seen[prefix]) return fail(f, name, row.line, "prefix " + fields[0] + " given twice");
    seen[prefix] = true;
    if (fields.size() != 9) return fail(f, name, row.line, "a row needs 9 fields");
    three_digit_row& r = t.three_digit[prefix];
    if (!read_code(fields[1], r.scheme[0]) || !read_code(fields[2], r.scheme[1]) || !read_code(fields[3], r.scf)) {
      return fail(f, name, row.line, "bad code");
    }
    // The second pass uses these codes as indexes into three_digit, which has 1000 rows, so a
    // named code must be stopped here.
    if (r.scheme[0] >= kFirstNamedCode || r.scheme[1] >= kFirstNamedCode || r.scf >= kFirstNamedCode) {
      return fail(f, name, row.line, "a scheme or SCF code must be a prefix");
    }
    if (fields[4] != "" && fields[4] != "S") return fail(f, name, row.line, "the marker must be S or empty");
    r.marker = fields[4].empty() ? 0 : 'S';
    r.text = fields[5];
    r.label = {fields[6], fields[7]};
    r.scf_text = fields[8];
    if (!prefix_text_ok(r.text, prefix) || !prefix_text_ok(r.label[0], prefix) || !prefix_text_ok(r.label[1], prefix) ||
        !prefix_text_ok(r.scf_text, prefix)) {
      return fail(f, name, row.line, "a text does not end in its prefix " + fields[0]);
    }
  }
  for (int prefix = 0; prefix < kPrefixCount; ++prefix) {
    const three_digit_row& r = t.three_digit[prefix];
    // Runs when all rows are stored, since a scheme may be a later prefix. Code 0 means no scheme
    // and is not looked up.
    for (uint16_t scheme : r.scheme) {
      if (scheme != 0 && t.three_digit[scheme].text.empty()) {
        return fail(
            f, name, 0,
            "prefix " + std::to_string(prefix) + " names scheme " + std::to_string(scheme) + ", which has no text");
      }
    }
    // An SCF code is checked against scf_text, not text: a prefix can have a destination text of
    // its own and still not be an SCF.
    if (r.scf != 0 && t.three_digit[r.scf].scf_text.empty()) {
      return fail(
          f, name, 0,
          "prefix " + std::to_string(prefix) + " names SCF " + std::to_string(r.scf) + ", which has no SCF text");
    }
  }
  return true;
}

bool load_schemes(const std::string& folder, const char* name, std::vector<scheme_pair>& pairs, load_fault& f) {
  std::string contents;
  if (!read_data_file(folder, name, contents, nullptr, f)) return false;
  for (const table_row& row : rows_of(contents)) {
    const std::vector<std::string>& fields = row.fields;
    if (fields.size() != 2 || fields[0].size() != 5 || fields[1].size() != 5 || !all_digits(fields[0]) ||
        !all_digits(fields[1])) {
      return fail(f, name, row.line, "a row needs a ZIP5 and a 5-digit scheme");
    }
    const scheme_pair pair{number_of(fields[0]), number_of(fields[1])};
    // Comparing with the last stored pair is enough to keep the whole list ascending, and the <=
    // refuses a repeated ZIP5 too. The list must be empty on entry, or the first row would be
    // compared with older pairs.
    if (!pairs.empty() && pair.zip5 <= pairs.back().zip5) return fail(f, name, row.line, "ZIP5 out of order");
    pairs.push_back(pair);
  }
  return true;
}

bool load_l00(const std::string& folder, labeling_tables& t, load_fault& f) {
  // Read before the index, because the offsets are checked against the size and the bytes of this
  // file.
  if (!read_data_file(folder, kL00File, t.l00, nullptr, f)) return false;
  std::string contents;
  if (!read_data_file(folder, kL00IndexFile, contents, nullptr, f)) return false;
  // One slot for each ZIP5 from 0 to 99950, so 99951 in all; the -1 stays where the index has no
  // row.
  t.l00_offsets.assign(kLastL00Zip + 1, -1);
  int last_zip = -1;
  for (const table_row& row : rows_of(contents)) {
    const std::vector<std::string>& fields = row.fields;
    // Ten digits give at most 9999999999, which fits in 64 bits, so std::stoll below can neither
    // throw nor overflow.
    if (fields.size() != 2 || fields[0].size() != 5 || !all_digits(fields[0]) || !all_digits(fields[1]) ||
        fields[1].size() > 10) {
      return fail(f, kL00IndexFile, row.line, "a row needs a ZIP5 and an offset");
    }
    const int zip = number_of(fields[0]);
    if (zip <= last_zip) return fail(f, kL00IndexFile, row.line, "ZIP5 out of order");
    // Must come before the store below, as a higher ZIP5 would write past the end of l00_offsets.
    if (zip > kLastL00Zip) return fail(f, kL00IndexFile, row.line, "ZIP5 above 99950");
    last_zip = zip;
    const int64_t offset = std::stoll(fields[1]);
    if (offset >= static_cast<int64_t>(t.l00.size())) {
      return fail(f, kL00IndexFile, row.line, "offset past the end of l00.dat");
    }
    // An offset begins a line when the byte before it is LF. Offset 0 has no byte before it and is
    // accepted as the start of the file.
    if (offset > 0 && t.l00[static_cast<std::size_t>(offset) - 1] != '\n') {
      return fail(f, kL00IndexFile, row.line, "offset not at the start of an l00.dat line");
    }
    t.l00_offsets[static_cast<std::size_t>(zip)] = offset;
  }
  return true;
}

// Needs a line of the full kL201aLineBytes, which the size check in load_l201a ensures. The three
// origin digits are checked by the caller.
bool l201a_line_ok(std::string_view line) {
  if (line.substr(kL201aReadBytes, 4) != "  \r\n") return false;
  // There are 999 marks and not 1000, because prefix 000 has none.
  for (char c : line.substr(kL201aMarkStart, kPrefixCount - 1)) {
    if (c != '0' && c != '1' && c != ' ') return false;
  }
  const std::string_view name = line.substr(kL201aNameStart, kL201aNameSize);
  if (!printable(name) || name.front() == ' ') return false;
  const std::string_view code = line.substr(kL201aCodeStart, kL201aCodeSize);
  return all_digits(code) || (all_digits(code.substr(0, 3)) && code.substr(3) == "  ");
}

bool load_l201a(const std::string& folder, labeling_tables& t, load_fault& f) {
  std::string contents;
  // The path opened is kept in the tables, since this file is read again after the load.
  if (!read_data_file(folder, kL201aFile, contents, &t.l201a_path, f)) return false;
  // With this check every step of the loop below gets a full line. An empty file passes and leaves
  // no origin with a line.
  if (contents.size() % kL201aLineBytes != 0) {
    return fail(f, kL201aFile, 0, "size is not a multiple of " + std::to_string(kL201aLineBytes));
  }
  std::array<bool, kPrefixCount> has_line{};
  int lines = 0;
  int last_origin = -1;
  for (std::size_t at = 0; at < contents.size(); at += kL201aLineBytes) {
    const std::string_view line = std::string_view(contents).substr(at, kL201aLineBytes);
    ++lines;
    if (!all_digits(line.substr(0, 3))) return fail(f, kL201aFile, lines, "bad origin prefix");
    const int origin = number_of(line.substr(0, 3));
    // Ascending order without repeats is what lets the skip table locate a line: lines must stand
    // in the same order as their prefixes.
    if (origin <= last_origin) return fail(f, kL201aFile, lines, "origin out of order");
    last_origin = origin;
    if (!l201a_line_ok(line)) return fail(f, kL201aFile, lines, "bad line layout");
    has_line[origin] = true;
  }
  // The skip of a prefix: the number of lower prefixes without a line.
  int without = 0;
  for (int prefix = 0; prefix < kPrefixCount; ++prefix) {
    // Stored before the prefix itself is counted, so only lower prefixes enter. The zero-based
    // line of an origin is then prefix - skip: with lines for 100 and 120 alone, skip[120] is 119
    // and its line is 120 - 119 = 1. The count is at most 999 and fits int16_t.
    t.l201a_skip[prefix] = static_cast<int16_t>(without);
    if (!has_line[prefix]) ++without;
  }
  return true;
}

}  // namespace

int load_labeling_tables(const std::string& folder, labeling_tables& out, std::string* error) {
  // Clears what an earlier load left. The named and scheme lists are appended to, and prefixes
  // without a row must read as zero and empty.
  out = labeling_tables{};
  load_fault f;
  // The && chain stops at the first loader that fails, so f holds exactly one fault and later
  // files are not opened. Tables loaded before the fault stay in out.
  const bool ok = load_three_digit(folder, out, f) && load_destination_table(folder, kLabelingAdcFile, 4, out.adc, f) &&
                  load_destination_table(folder, kLabelingAadcFile, 2, out.aadc, f) &&
                  load_destination_table(folder, kLabelingMixedFlatsFile, 2, out.mixed_flats, f) &&
                  load_destination_table(folder, kLabelingMixedLettersFile, 2, out.mixed_letters, f) &&
                  load_destination_table(folder, kLabelingFlatsScfFile, 1, out.flats_scf, f) &&
                  load_schemes(folder, kLabelingLettersSchemeFile, out.letters_schemes, f) &&
                  load_schemes(folder, kLabelingFlatsSchemeFile, out.flats_schemes, f) && load_l00(folder, out, f) &&
                  load_l201a(folder, out, f);
  if (ok) return 0;
  const std::string text = "FATAL: " + f.text;
  NUVLogErr(-1, kWhere, text.c_str(), folder.c_str());
  // The caller gets the fault without the "FATAL: " that the log entry carries.
  if (error) *error = f.text;
  return -1;
}
