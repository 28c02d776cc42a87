#include "matching/street_searches.h"

#include <cstring>
#include <string_view>

#include "common/log.h"
#include "matching/match_slot.h"
#include "matching/pub28_strategy.h"
#include "matching/query_rows_reader.h"
#include "matching/street_key_search.h"
#include "matching/street_row.h"
#include "matching/street_zip_moves.h"
#include "matching/thread_record.h"
#include "matching/urbanization_candidates.h"
#include "matching/zip_contexts.h"
#include "refdata/name_search.h"
#include "refdata/street_lookups.h"

namespace {

constexpr int WORD_TEXT_SIZE = sizeof phy_candidate{}.word_texts[0];

constexpr const char* kWhere = "Pub28ExecuteSearch()";
// Fields of an exact (method 1) row: nam, rng, aps, apz, sfx, sdr, svc, apu.
constexpr int EXACT_ROW_FIELDS = 8;
// A scored row adds the score, first and last token, word match and three words.
constexpr int SCORED_ROW_FIELDS = 15;
// Methods of StrByName from which on nothing was found.
constexpr int LOOKUP_NOTHING_FOUND = 3;

// An empty field is STREET_ROW_NONE; false when a field holds no number.
bool optional_int(std::string_view field, int* value) {
  if (field.empty()) {
    *value = STREET_ROW_NONE;
    return true;
  }
  return read_field_int(field, value);
}

// Reads the fields of one row; false when a field is malformed.
bool read_street_row(const std::string_view* f, bool scored, street_row* row, char (*words)[WORD_TEXT_SIZE]) {
  int svc = 0;
  // A street without ZIP+4 records has no range (NULL).
  if (!optional_int(f[1], &row->range) || !read_field_int(f[2], &row->street_key) ||
      !read_field_int(f[3], &row->zip_key) || !optional_int(f[4], &row->suffix_key) ||
      !optional_int(f[5], &row->directionals) || !optional_int(f[6], &svc) ||
      !optional_int(f[7], &row->urbanization_key)) {
    return false;
  }
  row->service = svc == STREET_ROW_NONE ? 0 : svc;
  row->scored = scored;
  if (!scored) return true;
  if (!read_field_int(f[8], &row->score) || !read_field_int(f[9], &row->first_token) ||
      !read_field_int(f[10], &row->last_token) || !read_field_int(f[11], &row->word_match)) {
    return false;
  }
  for (int i = 0; i < 3; ++i) {
    copy_field(f[12 + i], words[i], WORD_TEXT_SIZE);
    row->words[i] = words[i];
  }
  return true;
}

// The row text could not be read as street rows: logged with the address.
void short_row(const char* rows) {
  NUVLogErr(0, kWhere, "ERROR: Pub28ExecuteSearch(mbuf)", rows);
  LogSvcAddress();
}

// The urbanizations read outside the street name's first and last tokens
// as the lookup's condition on the streets' apu (none without any).
urbanization_condition urbanizations_outside_name(const thread_record& r) {
  urbanization_condition c;
  const street_reading& s = r.parse.chosen_street;
  int keys[urbanization_condition::kMostKeys];
  const int n = urb_list_keys(r, s.name_first, s.name_last, keys, static_cast<int>(std::size(keys)));
  if (n > 0 && c.keys.assign({keys, static_cast<std::size_t>(n)})) c.which = urbanization_condition::kind::within;
  return c;
}

// The input's ZIP is the context's ZIP text.
bool input_zip_is(const thread_record& r, const char* zip) {
  const int t = r.analysis.zip_token;
  return t >= 0 && std::strlen(zip) == ZIP_SIZE - 1 && std::strncmp(r.tokens[t].text, zip, ZIP_SIZE - 1) == 0;
}

}  // namespace

int street_context_search(thread_record& r, int pass) {
  const char* zip = context_zip_text(r);
  if (r.scope.zip_move_state >= 0 && zip[0] != '\0') {
    if (Pub28ExecuteZipMove(r) > 0 && input_zip_is(r, zip)) {
      r.scope.zip_move_state = -1;
      // The re-search leaves the moved-to ZIP as the current context, and
      // the input's ZIP holds no streets of its own: nothing follows here.
      return search_moved_zips(r) != 0 ? 1 : 0;
    }
    return 0;
  }
  if (r.scope.zips.empty()) return 0;
  if ((pass == 0 || pass == 1) && r.parse.single_reading != 0) {
    if (Pub28Strategy(r) == 1) return 1;
    if (r.search.street.alias_stage != 0) return 0;
  }
  if (pass == 0 || pass == 2) (void)street_key_search(r, clue_to_candidate);
  return 0;
}

int Pub28ExecuteSearch(thread_record& r, int method, const street_lookup_mode& mode,
                       const urbanization_condition& extra, const char* replaced_name) {
  lookup_scope& scope = r.scope;
  const int saved_zip_key = scope.zip_key;
  const bool replace_zip = mode.one_zip && scope.scope_kind != lookup_scope::kOneZip;
  if (replace_zip) scope.zip_key = mode.zip_key;
  const street_reading& s = r.parse.chosen_street;
  int anchor = s.name_first >= 0 ? s.name_first : 0;
  int rows = 0;
  int lookup = 0;
  char* text = StrByName(mode.one_zip, mode.filter, mode.no_fallback, extra, r.analysis.delivery_last, &anchor,
                         s.name, s.predir, s.postdir, s.suffix, &rows, &lookup);
  if (replace_zip) scope.zip_key = saved_zip_key;
  if (lookup < 0) {
    NUVLogErr(lookup, kWhere, "StrByName()", nullptr);
    r.data_failure = 1;
    return 0;
  }
  if (lookup >= LOOKUP_NOTHING_FOUND || rows <= 0) return 0;

  const bool scored = lookup != 1;
  const int expected = scored ? SCORED_ROW_FIELDS : EXACT_ROW_FIELDS;
  const bool replacing = mode.one_zip && replaced_name != nullptr && replaced_name[0] != '\0';
  int kept = 0;
  query_rows_reader reader(text);
  std::string_view fields[SCORED_ROW_FIELDS];
  char words[3][WORD_TEXT_SIZE];
  for (int n = reader.next(fields, expected); n >= 0; n = reader.next(fields, expected)) {
    street_row row;
    char name[kStreetNameSize];
    copy_field(fields[0], name, sizeof name);
    row.name = name;
    if (n < expected || !read_street_row(fields, scored, &row, words)) {
      short_row(text);
      break;
    }
    const int before = r.pool_state.used;
    if (phyc_from_street_row(r, method, 0, row, replacing ? replaced_name : nullptr) == 1) kept = 1;
    if (r.pool_state.used == before) break;  // the pool is full (logged by GetPhyc)
  }
  return kept;
}

int street_search_urb(thread_record& r, int method, bool strict) {
  street_lookup_mode mode;
  mode.filter = strict;
  mode.no_fallback = strict;
  urbanization_condition condition = urbanizations_outside_name(r);
  if (condition.which == urbanization_condition::kind::within) {
    if (Pub28ExecuteSearch(r, method, mode, condition, nullptr) == 1) return 1;
    condition.which = urbanization_condition::kind::outside;
  }
  if (Pub28ExecuteSearch(r, method, mode, condition, nullptr) == 1) return 1;
  delivery_parse& p = r.parse;
  if (p.alt_reason == ALT_NONE) return 0;
  // Decision: the unit-number alternate reads the whole line as the street,
  // so no urbanization word of it restricts the lookup.
  if (p.alt_reason == ALT_UNIT_NUMBER) condition = urbanization_condition{};
  street_reading_copy(p.chosen_street, p.alt_street);
  const int kept = Pub28ExecuteSearch(r, method, mode, condition, nullptr);
  street_reading_copy(p.chosen_street, p.chosen_saved);
  return kept;
}
