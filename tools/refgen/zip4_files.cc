/*
 * Encodes the range lists of each state into one ZIP+4 file and stores the offset of each block in
 * the state's table rows. add_zip4_state_file makes a state_file, whose build walks the
 * description lists; point turns a list into records with record_of, adds the block to the writer
 * and sets the cell found by cell_of. The rows must already exist, in the order of the description
 * lists, because the list index serves as the row number. Errors travel as a bad_range exception
 * and become a false result with error text at the entry point.
 */
#include "tools/refgen/zip4_files.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <stdexcept>

#include "common/state_table.h"
#include "refdata/zip4_format.h"
#include "refdata/zip4_number.h"
#include "refdata/zip4_writer.h"

namespace zf = zip4_format;

namespace {

// A type of its own lets add_zip4_state_file catch description errors alone, while other
// exceptions pass through.
struct bad_range : std::runtime_error {
  using std::runtime_error::runtime_error;
};

[[noreturn]] void fail(const std::string& what) { throw bad_range(what); }

// True for a decimal number without leading zeros of at most `limit`.
bool is_number(const std::string& text, uint64_t limit) {
  // Ten digits are enough for 4294967295, the largest limit used, and cannot overflow the 64-bit
  // sum. "0" is refused as well, so a range with that end is written as text.
  if (text.empty() || text.size() > 10 || text[0] == '0') return false;
  uint64_t v = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  return v <= limit;
}

bool is_numeric_range(const std::string& low, const std::string& high) {
  // "-DR-" stands for no number and does not by itself make a range textual. "1" to "99" is
  // numeric, while "01" or "12A" at either end makes the range text.
  const bool low_ok = low == "-DR-" || is_number(low, zf::kLow32Mask);
  const bool high_ok = high == "-DR-" || is_number(high, 0xFFFFFFFFu);
  return low_ok && high_ok;
}

int32_t addon_of(const std::string& text, const std::string& where) {
  // Checked before stoi, which would otherwise throw its own exception or accept forms such as
  // "12a". "0012" gives 12.
  if (text.size() != 4 || text.find_first_not_of("0123456789") != std::string::npos) {
    fail(where + ": add-on \"" + text + "\" is not four digits");
  }
  return std::stoi(text);
}

void copy_text(char* field, std::size_t size, const std::string& text, const std::string& where) {
  // The size includes the terminating NUL, so a field of 5 bytes takes at most 4 characters; the
  // copy below brings the NUL along.
  if (text.size() >= size) fail(where + ": \"" + text + "\" is too long");
  std::memcpy(field, text.c_str(), text.size() + 1);
}

// The add-on code of a "code" text; 0 for none.
int32_t code_of(const std::string& code, const std::string& where) {
  if (code.empty()) return 0;
  if (code == "NDEL") return zf::kCodeNdel;
  if (code == "ALTR") return zf::kCodeAltr;
  if (code == "FIRM") return zf::kCodeFirm;
  if (code == "BLDG") return zf::kCodeBldg;
  fail(where + ": code must be NDEL, ALTR, FIRM or BLDG");
}

// The record of one description range (table of zip4_files.h).
zip4_record record_of(const u_range& d, const std::map<std::string, int>& city_keys, const std::string& where) {
  zip4_record r;
  const int32_t code = code_of(d.code, where);
  // Relies on the order of the code constants: ALTR, FIRM and BLDG must lie at or below kCodeAltr,
  // while NDEL and the 0 of a plain range lie above it. A new code has to fit this order.
  const bool special = code <= zf::kCodeAltr;
  if (!d.name.empty()) {
    if (!special) fail(where + ": a name belongs to a special record (code ALTR, FIRM or BLDG)");
    // A name has no range, so both ends hold the same text.
    copy_text(r.low, sizeof r.low, d.name, where);
    copy_text(r.high, sizeof r.high, d.name, where);
    r.text = true;
  } else {
    copy_text(r.low, sizeof r.low, d.low, where);
    copy_text(r.high, sizeof r.high, d.high, where);
    r.no_number = d.low == "-DR-";
    r.text = d.text || !is_numeric_range(d.low, d.high);
  }
  // An explicit parity wins, a name gets 'B', and otherwise the parity comes from r.low, which is
  // why the ends are copied first. Whether an explicit parity suits the number is not checked
  // here.
  r.parity = d.parity != 0 ? d.parity : (r.text && !d.name.empty() ? 'B' : zip4_number_parity(r.low));
  if (code != 0) {
    r.special = true;
    // A record with a code has no add-on of its own; the code takes the place of both ends, for
    // NDEL too.
    r.addon_low = r.addon_high = code;
  } else {
    // "0001" alone gives 1 to 1 without addon_range; "0001" with "0009" gives 1 to 9 with it. The
    // block kind is unknown here, so whether it allows a range is left to the writer.
    r.addon_low = r.addon_high = addon_of(d.addon_low, where);
    if (!d.addon_high.empty()) {
      r.addon_high = addon_of(d.addon_high, where);
      r.addon_range = true;
    }
  }
  if (special) {
    if (!d.route.empty()) fail(where + ": a special record takes its route from its code");
    // ALTR gets the route "BLDG" as well; only FIRM differs.
    copy_text(r.route, sizeof r.route, code == zf::kCodeFirm ? "FIRM" : "BLDG", where);
  } else {
    copy_text(r.route, sizeof r.route, d.route, where);
  }
  if (!d.city.empty()) {
    const auto it = city_keys.find(d.city);
    if (it == city_keys.end()) fail(where + ": city " + d.city + " is not a non-postal name of the state");
    r.city_key = it->second;
  }
  r.aux = d.aux;
  if (d.mark_l) r.flags |= kZip4MarkedL;
  return r;
}

// Builds the file of one state.
class state_file {
 public:
  // Keeps references to st and rows, so both must outlive the object. try_emplace keeps the first
  // key if a non-postal name occurs twice.
  state_file(const u_state& st, int ape, const std::string& where, amsii_rows& rows)
      : st_(st), ape_(ape), where_(where), rows_(rows) {
    const std::vector<int> apns = non_postal_keys(st);
    for (size_t i = 0; i < st.non_postal.size(); ++i) city_keys_.try_emplace(st.non_postal[i].name, apns[i]);
  }

  // The order of the calls fixes the offsets, so changing it changes the file and the values in
  // the rows. It is meant for one call per object, since writer_ keeps what was added.
  std::vector<uint8_t> build() {
    zip4_record head;
    // The 5 bytes are four characters and the NUL.
    std::memcpy(head.low, "-DR-", 5);
    std::memcpy(head.high, "-DR-", 5);
    std::memcpy(head.route, "C000", 5);
    head.no_number = head.special = true;
    head.addon_low = head.addon_high = zf::kCodeNdel;
    add_block(zf::kKindStreet, {head}, where_ + ": the head block");

    for (size_t i = 0; i < st_.zips.size(); ++i) {
      point("zp5", i, "rng", zf::kKindBox, st_.zips[i].po_box_ranges, at("zips", i) + ".po_boxes");
    }
    for (size_t i = 0; i < st_.streets.size(); ++i) {
      point("str", i, "rng", zf::kKindStreet, st_.streets[i].ranges, at("streets", i) + ".ranges");
    }
    for (size_t i = 0; i < st_.highrises.size(); ++i) {
      const u_highrise& h = st_.highrises[i];
      point("hgr", i, "rng", zf::kKindHighrise, h.ranges, at("highrises", i) + ".ranges");
      if (!h.default_ranges.empty() && h.sno.empty()) {
        fail(at("highrises", i) + ": default_ranges belong to a highrise with a \"sno\"");
      }
      point("hgr", i, "def", zf::kKindHighrise, h.default_ranges, at("highrises", i) + ".default_ranges");
    }
    for (size_t i = 0; i < st_.firms.size(); ++i) {
      // Firms share the hgr table and their rows follow those of the highrises: with 3 highrises,
      // firm 0 is row 3.
      point("hgr", st_.highrises.size() + i, "rng", zf::kKindHighrise, st_.firms[i].ranges, at("firms", i) + ".ranges");
    }
    for (size_t i = 0; i < st_.routes.size(); ++i) {
      point("rhc", i, "rng", zf::kKindRural, st_.routes[i].ranges, at("routes", i) + ".ranges");
    }
    return writer_.bytes();
  }

 private:
  std::string at(const char* list, size_t i) const { return where_ + "." + list + "[" + std::to_string(i) + "]"; }

  int64_t add_block(int kind, const std::vector<zip4_record>& records, const std::string& where) {
    std::string error;
    const int64_t offset = writer_.add_block(kind, records, &error);
    // The writer reports a refused block as a negative offset; the place is put before its message
    // here.
    if (offset < 0) fail(where + ": " + error);
    return offset;
  }

  // Writes the block of a range list, and its offset into the row's column.
  void point(const char* table, size_t row, const char* column, int kind, const std::vector<u_range>& ranges,
             const std::string& where) {
    if (ranges.empty()) return;
    std::vector<zip4_record> records;
    for (size_t i = 0; i < ranges.size(); ++i) {
      records.push_back(record_of(ranges[i], city_keys_, where + "[" + std::to_string(i) + "]"));
    }
    const int64_t offset = add_block(kind, records, where);
    sql_value* cell = cell_of(table, row, column);
    // A missing table, column or row all end here. It would mean that the rows were not built from
    // this description.
    if (cell == nullptr) fail(where + ": no row " + std::to_string(row) + " of " + table + "_" + std::to_string(ape_));
    *cell = sql_value::of(offset);
  }

  // The cell of a row of the state's table. The tables and columns are
  // found once per state: a national universe has thousands of tables and
  // millions of blocks.
  sql_value* cell_of(const char* table, size_t row, const char* column) {
    const std::string key = std::string(table) + "." + column;
    auto it = columns_.find(key);
    // A table or column that is not found is remembered as a null pointer too, so the search is
    // not repeated. The stored pointers go into rows_.tables, which must not grow or be reordered
    // while this object is in use.
    if (it == columns_.end()) {
      const std::string name = std::string(table) + "_" + std::to_string(ape_);
      std::pair<table_rows*, size_t> found{nullptr, 0};
      for (table_rows& t : rows_.tables) {
        if (t.table != name) continue;
        for (size_t c = 0; c < t.columns.size(); ++c) {
          if (t.columns[c] == column) found = {&t, c};
        }
      }
      it = columns_.emplace(key, found).first;
    }
    const auto [t, c] = it->second;
    // The cache covers table and column, so the row still needs its own bounds test on each call.
    return t != nullptr && row < t->rows.size() ? &t->rows[row][c] : nullptr;
  }

  const u_state& st_;
  int ape_;
  std::string where_;
  amsii_rows& rows_;
  std::map<std::string, int> city_keys_;
  std::map<std::string, std::pair<table_rows*, size_t>> columns_;  // "table.column" -> the table and column
  zip4_file_writer writer_;
};

}  // namespace

bool add_zip4_state_file(const u_state& st, const std::string& where, const std::string& version, amsii_rows& rows,
                         std::vector<data_file>& files, std::string& error) {
  try {
    int ape = -1;
    // state_key_of also sets ape, the number in the table names: with ape 0 the streets are in
    // str_0.
    if (st.code.size() != 2 || state_key_of(st.code.c_str(), &ape) == 0) fail(where + ": unknown state code");
    // The file is built before push_back runs, so a failed state adds nothing to files. Its rows
    // may already hold offsets of blocks written before the failure.
    files.push_back({data_folder::zip4, st.code + version + ".ZP4", state_file(st, ape, where, rows).build()});
  } catch (const bad_range& e) {
    error = e.what();
    return false;
  }
  return true;
}

bool add_zip4_files(const universe& u, const std::string& version, amsii_rows& rows, std::vector<data_file>& files,
                    std::string& error) {
  // Stops at the first state that fails; files and offsets of the states before it stay in place.
  for (size_t i = 0; i < u.states.size(); ++i) {
    if (!add_zip4_state_file(u.states[i], "states[" + std::to_string(i) + "]", version, rows, files, error)) {
      return false;
    }
  }
  return true;
}
