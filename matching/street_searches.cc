#include "matching/street_searches.h"

#include <string_view>

#include "common/log.h"
#include "matching/match_slot.h"
#include "matching/query_rows_reader.h"
#include "matching/street_key_search.h"
#include "matching/street_row.h"
#include "matching/thread_record.h"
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
  if (!read_field_int(f[1], &row->range) || !read_field_int(f[2], &row->street_key) ||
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

}  // namespace

int street_context_search(thread_record& r, int pass) {
  // The ZIP moves, the exact search, the variants and the aliases run
  // before the key search once they are built; until then it finds every
  // street.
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
