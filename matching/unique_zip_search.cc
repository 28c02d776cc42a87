#include "matching/unique_zip_search.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "common/delivery_point.h"
#include "common/log.h"
#include "matching/candidate_eval.h"
#include "matching/query_rows_reader.h"
#include "matching/thread_record.h"
#include "refdata/unique_zip_lookups.h"

namespace {

constexpr int ROUTE_TOP_BIT = 0x8000;
constexpr int ROUTE_LETTERS = 26;
constexpr std::size_t DELIVERY_LINE_MAX = 192;
constexpr const char* kOwnAddon = "0001";
constexpr const char* kNoRowRoute = "C000";

// Columns of Apz2UniqueZ4 and of Apz2UniqueRows.
enum z4_column { Z4_LOW, Z4_HIGH, Z4_ROUTE, Z4_TYPE, Z4_STREET, Z4_DEFAULT, Z4_FIRM, Z4_COLUMNS };
enum own_column { OWN_ROUTE, OWN_TYPE, OWN_LOW, OWN_DEFAULT, OWN_COLUMNS };

int int_field(std::string_view field, int empty) {
  int value = empty;
  return read_field_int(field, &value) ? value : empty;
}

unique_zip_entry entry_of(std::string_view low, std::string_view high, std::string_view route,
                          std::string_view type, std::string_view street, std::string_view is_default,
                          std::string_view firm) {
  unique_zip_entry e{};
  e.street_key = int_field(street, -1);
  e.firm_key = int_field(firm, -1);
  copy_field(low, e.addon_low, sizeof e.addon_low);
  copy_field(high, e.addon_high, sizeof e.addon_high);
  unique_zip_route_text(int_field(route, 0), e.carrier_route);
  copy_field(type, e.record_type, sizeof e.record_type);
  e.is_default = static_cast<std::uint8_t>(int_field(is_default, 1));
  return e;
}

// A highrise row that is not the default makes the candidate a default.
bool makes_default(const unique_zip_entry& e) {
  return e.is_default == 0 && std::toupper(static_cast<unsigned char>(e.record_type[0])) == 'H';
}

bool lookup_failed(thread_record& r, int count) {
  if (count >= 0) return false;
  r.data_failure = 1;  // the lookup logged it
  return true;
}

// Mode 1: the rows whose add-on range covers the input add-on. -1 after a
// failure or an overflow, else the number of entries.
int addon_entries(thread_record& r) {
  const cityzip_record& cz = r.work_cz;
  int count = 0;
  const char* rows = Apz2UniqueZ4(cz.state_key, cz.zip_key, r.lastline.zip4_addon, &count);
  if (lookup_failed(r, count)) return -1;
  if (count > UNIQUE_ZIP_SIZE) {
    NUVLogErr(count, "unique_zip_search()", "FATAL unique_zip[] overflow", nullptr);
    return -1;
  }
  query_rows_reader reader(rows);
  std::string_view f[Z4_COLUMNS];
  int n = 0;
  while (n < UNIQUE_ZIP_SIZE && reader.next(f, Z4_COLUMNS) == Z4_COLUMNS) {
    r.search.unique_zip[n++] =
        entry_of(f[Z4_LOW], f[Z4_HIGH], f[Z4_ROUTE], f[Z4_TYPE], f[Z4_STREET], f[Z4_DEFAULT], f[Z4_FIRM]);
  }
  return n;
}

// Modes 2 and 3: the ZIP's first "0001" row as the one entry. -1 after a
// failure, else the number of entries (0 or 1).
int own_row_entry(thread_record& r) {
  const cityzip_record& cz = r.work_cz;
  int count = 0;
  const char* rows = Apz2UniqueRows(cz.state_key, cz.zip_key, &count);
  if (lookup_failed(r, count)) return -1;
  query_rows_reader reader(rows);
  std::string_view f[OWN_COLUMNS];
  if (count == 0 || reader.next(f, OWN_COLUMNS) != OWN_COLUMNS) return 0;
  unique_zip_entry& e = r.search.unique_zip[0];
  e = entry_of(f[OWN_LOW], {}, f[OWN_ROUTE], f[OWN_TYPE], {}, f[OWN_DEFAULT], {});
  e.record_type[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(e.record_type[0])));
  return 1;
}

// The record type of a unique ZIP without rows: the delivery line's form.
char no_row_type(const delivery_forms& f) {
  if (f.pobox_first >= 0) return TYPE_POBOX;
  if (f.gd_first >= 0) return TYPE_GD;
  if (f.route_first >= 0) return TYPE_ROUTE;
  return TYPE_STREET;
}

// The token that gives the primary number, -1 none.
int primary_token(const thread_record& r) {
  const delivery_forms& f = r.analysis.forms;
  if (f.pobox_first == 0) return f.pobox_number;
  return r.analysis.token_count > 0 && r.tokens[0].kind >= KIND_DIGITS ? 0 : -1;
}

bool one_delivery_line(const thread_record& r) {
  int lines = 0;
  for (int i = 0; i < r.lines.line_count && i < TOKEN_LINES; ++i) {
    const token_line& l = r.lines.lines[i];
    if (l.first >= 0 && l.first <= r.analysis.delivery_last) ++lines;
  }
  return lines == 1;
}

// The delivery tokens joined by blanks; false when they pass 192 characters.
bool delivery_text(const thread_record& r, std::string& out) {
  out.clear();
  for (int t = 0; t <= r.analysis.delivery_last && t < r.analysis.token_count; ++t) {
    if (!out.empty()) out += ' ';
    out += r.tokens[t].text;
  }
  return out.size() <= DELIVERY_LINE_MAX;
}

}  // namespace

void unique_zip_route_text(int route_number, char (&out)[5]) {
  const int m = route_number & (ROUTE_TOP_BIT - 1);
  out[0] = '\0';
  if (route_number < 0 || m / 1000 >= ROUTE_LETTERS) return;
  const char letter = static_cast<char>('A' + m / 1000);
  std::snprintf(out, sizeof out, "%c%03d",
                (route_number & ROUTE_TOP_BIT) != 0 ? static_cast<char>(std::tolower(letter)) : letter, m % 1000);
}

int unique_zip_search(thread_record& r) {
  search_counts& k = r.search.counts;
  lastline_state& l = r.lastline;
  k.unique_zip_count = 0;
  if (l.zip4_addon[0] != '\0') {
    const int n = addon_entries(r);
    if (n < 0) return 0;
    if (n > 0) {
      k.unique_zip_count = n;
      k.unique_zip_mode = UNIQUE_ZIP_ADDON;
      k.unique_zip_result = UNIQUE_ZIP_ADDON;
      bool is_default = false;
      for (int i = 0; i < n; ++i) is_default = is_default || makes_default(r.search.unique_zip[i]);
      const unique_zip_entry& e = r.search.unique_zip[0];
      return unique_zip_candidate(r, e.carrier_route, e.record_type[0], l.zip4_addon, is_default);
    }
  }
  l.no_addon = 1;
  const int n = own_row_entry(r);
  if (n < 0) return 0;
  k.unique_zip_count = n;
  k.unique_zip_mode = static_cast<std::uint8_t>(n > 0 ? UNIQUE_ZIP_OWN_ROW : UNIQUE_ZIP_NO_ROW);
  k.unique_zip_result = k.unique_zip_mode;
  l.unique_zip_mode = k.unique_zip_mode;
  if (n == 0) return unique_zip_candidate(r, kNoRowRoute, no_row_type(r.analysis.forms), kOwnAddon, true);
  const unique_zip_entry& e = r.search.unique_zip[0];
  return unique_zip_candidate(r, e.carrier_route, e.record_type[0], kOwnAddon, makes_default(e));
}

int unique_zip_candidate(thread_record& r, const char* route, char record_type, const char* addon, bool is_default) {
  candidate_address& a = r.current.a;
  a.record_type[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(record_type)));
  a.record_type[1] = '\0';
  a.z4_notes[0] = '\0';  // a candidate of an earlier pass left its notes
  a.dpv_result = 255;
  std::snprintf(a.zip4, sizeof a.zip4, "%s", addon);
  std::snprintf(a.carrier_route, sizeof a.carrier_route, "%s", route);

  const int number = primary_token(r);
  std::string line;
  if (number < 0 || number >= r.analysis.token_count || !one_delivery_line(r) || !delivery_text(r, line)) return 0;
  const cityzip_record& cz = r.work_cz;
  if (load_apz_city(r, cz.state_key, cz.zip_key, cz.state_code) != 0) return 0;
  a.zip_key = cz.zip_key;
  // The z4 mark "D" of a default is what its delivery point "99" shows; the
  // notes are left to the scoring, as the reply expects ("s $$$").
  if (is_default) {
    std::snprintf(a.delivery_point, sizeof a.delivery_point, "99");
  } else {
    fu_dpc4pno(a.delivery_point, r.tokens[number].text, 0);
  }

  // The whole delivery part is the candidate's; the searches that follow
  // get the usage back as it was.
  usage_positions& p = r.search.positions;
  std::uint8_t saved[MAX_TOKENS];
  std::memcpy(saved, p.taken, sizeof saved);
  for (int t = 0; t <= r.analysis.delivery_last && t < MAX_TOKENS; ++t) p.taken[t] = 1;
  const int kept = evaluate_candidate(r, line.c_str());
  std::memcpy(p.taken, saved, sizeof saved);
  return kept;
}
