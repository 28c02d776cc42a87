// The street key search: counting, fetching and keeping the streets of each
// key set of each delivery line.
#include "matching/street_key_search.h"

#include <cstring>
#include <string_view>

#include "common/log.h"
#include "matching/key_shedding.h"
#include "matching/query_rows_reader.h"
#include "matching/thread_record.h"
#include "refdata/lookup_sql.h"
#include "refdata/street_lookups.h"

namespace {

constexpr const char* kSelect = "key_select()";
// Fields of a fetched street row: key, ZIP key, street key, name.
constexpr int kStreetFields = 4;
// Fields of a range row: rng, apz, sfx, sdr, svc, apu.
constexpr int kRangeFields = 6;
// The usage value up to which an urbanization word of a Puerto Rico address
// without a street line may still be keyed.
constexpr std::uint8_t kKeyableUsage = 7;

// The ZIP the context was entered with when the context covers more ZIPs
// than it (a city or a city group searched around the written ZIP), else -1.
int written_zip_within(const lookup_scope& scope) {
  if (scope.zips.which() == zip_selection::kind::one_zip) return -1;
  return scope.order_zip_key;
}

class street_key_rows final : public key_row_source {
 public:
  street_key_rows(thread_record& r, int state_key, int column) : r_(r), state_key_(state_key), column_(column) {}

  // A key too common in the context is counted again in the written ZIP
  // alone: a name word that many streets of a city share (HOLLY, HILL) is
  // still searched where the address said it is.
  int rows_of(int i) override {
    std::uint8_t& narrowed = r_.search.street_keys.in_written_zip[column_ - 1][i];
    narrowed = 0;
    const int rows = count(i, -1);
    const int zip_key = written_zip_within(r_.scope);
    if (rows <= STREET_KEY_MOST_ROWS || zip_key < 0) return rows;
    const int in_zip = count(i, zip_key);
    if (in_zip < 0 || in_zip > STREET_KEY_MOST_ROWS) return in_zip < 0 ? in_zip : rows;
    narrowed = 1;
    return in_zip;
  }

  // The token's text for key 0, the alternate form's text for the others.
  const char* word_of(int i) const override {
    const street_key_state& k = r_.search.street_keys;
    const input_token& tok = r_.tokens[k.key_tokens[0]];
    return i == 0 ? tok.text : tok.form_text[k.key_tokens[i]];
  }

 private:
  // The rows of key i in the context, or in its ZIP zip_key alone (not -1).
  int count(int i, int zip_key) const {
    sql_statement s;
    s.addf("SELECT count(*) FROM str_%d ", state_key_).zip_area(r_.scope.zips);
    if (zip_key >= 0) s.addf(" AND apz=%d", zip_key);
    s.addf(" AND key%d=%d", column_, r_.search.street_keys.keys[i]);
    return sql_count(s, "key_count()", nullptr);
  }

  thread_record& r_;
  int state_key_;
  int column_;
};

// The rows of the kept keys of one column, as one UNION.
char* fetch_street_rows(const thread_record& r, int state_key, int column, int* count) {
  const street_key_state& k = r.search.street_keys;
  sql_statement s;
  bool any = false;
  for (int i = 0; i < k.key_count; ++i) {
    if (k.row_counts[column - 1][i] == 0) continue;
    if (any) s.add("\nUNION\n");
    any = true;
    s.addf("SELECT key%d,apz,aps,nam FROM str_%d str JOIN pnm ON str.pnm=pnm.pnm ", column, state_key)
        .zip_area(r.scope.zips);
    if (k.in_written_zip[column - 1][i] != 0) s.addf(" AND apz=%d", written_zip_within(r.scope));
    s.addf(" AND key%d=%d", column, k.keys[i]);
  }
  return sql_fetch(s, kSelect, count, nullptr, 0);
}

// Scores and ranks the fetched rows. Returns 0 or STREET_KEY_TOO_MANY
// (not logged: the caller may search a narrower area).
int rank_rows(const thread_record& r, const char* rows, int retry) {
  query_rows_reader reader(rows);
  std::string_view f[kStreetFields];
  for (int n = reader.next(f, kStreetFields); n >= 0; n = reader.next(f, kStreetFields)) {
    int zip_key = 0;
    int street_key = 0;
    if (n != kStreetFields || !read_field_int(f[1], &zip_key) || !read_field_int(f[2], &street_key)) continue;
    CLUE* clue = clue_new();
    if (clue == nullptr) return STREET_KEY_TOO_MANY;
    char name[CLUE_NAME_SIZE];
    copy_field(f[3], name, sizeof name);
    char key_text[8];
    copy_field(f[0], key_text, sizeof key_text);
    if (street_clue_score(r, clue, name, key_text, retry) == 0) continue;
    std::memcpy(clue->name, name, sizeof name);
    clue->second_key = zip_key;
    clue->row_key = street_key;
    if (clue_rank(clue) == 0) return STREET_KEY_TOO_MANY;
  }
  return 0;
}

// A small number field of the range row; `none` when empty or not a number.
int range_field(std::string_view field, int none) {
  int value = none;
  return read_field_int(field, &value) ? value : none;
}

// Fills the clue's range row; false when it cannot be read (Aps2Rng logs).
bool read_range_row(const thread_record& r, CLUE* clue) {
  const char* row = Aps2Rng(r.common.puerto_rico != 0, r.scope.state_key, clue->second_key, clue->row_key);
  query_rows_reader reader(row);
  std::string_view f[kRangeFields];
  if (reader.next(f, kRangeFields) != kRangeFields) return false;
  clue->range_key = range_field(f[0], 0);
  clue->suffix_key = static_cast<std::uint8_t>(range_field(f[2], CLUE_NONE));
  clue->dir_code = static_cast<std::uint8_t>(range_field(f[3], CLUE_NONE));
  clue->service_code = static_cast<std::uint8_t>(range_field(f[4], 0));
  clue->urb_key = static_cast<std::uint16_t>(range_field(f[5], CLUE_NO_URB));
  return true;
}

// Puerto Rico without a street line: the last urbanization line's first
// word may be keyed even when the last-line search took it.
void free_urbanization_word(thread_record& r) {
  if (r.common.puerto_rico == 0) return;
  int urbanization = -1;
  for (int i = 0; i < r.lines.line_count; ++i) {
    if (r.lines.lines[i].role == ROLE_STREET) return;
    if (r.lines.lines[i].role == ROLE_URBANIZATION) urbanization = i;
  }
  if (urbanization < 0 || r.lines.lines[urbanization].first < 0) return;
  usage_pair& u = r.search.usage[r.lines.lines[urbanization].first];
  if (u.value > kKeyableUsage) u.value = kKeyableUsage;
}

// The key search of one line; returns the streets kept.
int search_line(thread_record& r, int line, street_clue_sink sink) {
  street_key_state& k = r.search.street_keys;
  int handed = 0;
  bool kept = false;
  int first_priority = 0;
  bool restart = true;
  for (int p = next_street_key(r, &restart, line, 0); p != 0; p = next_street_key(r, &restart, line, 0)) {
    if (first_priority == 0) first_priority = p;
    const int n = key_select(r, 0, sink);
    if (n < 0) return handed;
    kept = kept || n > 0;
    handed += n;
  }
  // The retry looks at the words of the first priority only.
  if (kept || first_priority != STREET_KEY_FIRST_PRIORITY || k.tries >= 3) return handed;
  restart = true;
  if (next_street_key(r, &restart, line, 1) == 0) return handed;
  const int n = key_select(r, 1, sink);
  return handed + (n > 0 ? n : 0);
}

}  // namespace

int key_count(thread_record& r, int state_key, int column, bounded_text* diagnostic) {
  street_key_state& k = r.search.street_keys;
  street_key_rows source(r, state_key, column);
  return count_and_shed_keys(source, k.key_count, column, STREET_KEY_MOST_ROWS, k.row_counts[column - 1],
                             key_count_marks{true, "/SKIP-KEY"}, diagnostic);
}

namespace {

// Fetches and ranks the rows of the kept keys of both columns into an empty
// clue set; 0, or the failure (a fetch failure logged).
int fetch_and_rank(thread_record& r, int state_key, const int (&rows_of)[2], int retry) {
  clue_reset();
  for (int column = 1; column <= 2; ++column) {
    if (rows_of[column - 1] == 0) continue;
    int count = 0;
    const char* rows = fetch_street_rows(r, state_key, column, &count);
    if (count < 0) {
      sql_log(STREET_KEY_FETCH_FAILED, kSelect, "FetchAMSII()");
      r.data_failure = 1;
      return STREET_KEY_FETCH_FAILED;
    }
    if (const int rc = rank_rows(r, rows, retry); rc != 0) return rc;
  }
  return 0;
}

// Restricts the fetch of every kept key to the written ZIP; false when the
// context covers no more than that ZIP or every key is restricted already.
bool narrow_to_written_zip(thread_record& r) {
  if (written_zip_within(r.scope) < 0) return false;
  street_key_state& k = r.search.street_keys;
  bool narrowed = false;
  for (int column = 0; column < 2; ++column) {
    for (int i = 0; i < k.key_count; ++i) {
      if (k.row_counts[column][i] == 0 || k.in_written_zip[column][i] != 0) continue;
      k.in_written_zip[column][i] = 1;
      narrowed = true;
    }
  }
  return narrowed;
}

}  // namespace

int key_select(thread_record& r, int retry, street_clue_sink sink) {
  const int state_key = r.scope.state_key;
  if (state_key < 0) return 0;
  int rows_of[2] = {};
  for (int column = 1; column <= 2; ++column) {
    const int n = key_count(r, state_key, column, nullptr);
    if (n < 0) {
      sql_log(STREET_KEY_COUNT_FAILED, kSelect, "key_count()");
      r.data_failure = 1;
      return STREET_KEY_COUNT_FAILED;
    }
    rows_of[column - 1] = n;
  }
  int rc = fetch_and_rank(r, state_key, rows_of, retry);
  // More rows of the area scored than the clues hold: the keys are searched
  // in the written ZIP alone, as a key too common there is (1919 JEFFERSON
  // RD in a city group of many JEFFERSON streets).
  if (rc == STREET_KEY_TOO_MANY && narrow_to_written_zip(r)) rc = fetch_and_rank(r, state_key, rows_of, retry);
  if (rc == STREET_KEY_TOO_MANY) NUVLogErr(STREET_KEY_TOO_MANY, kSelect, "TOO MANY CANDIDATES", nullptr);
  if (rc != 0) return rc;
  const int ranked = clue_collect();
  CLUE* const* clues = clue_ranked_array();
  for (int i = 0; i < ranked; ++i) {
    if (read_range_row(r, clues[i]) && sink != nullptr) sink(r, *clues[i]);
  }
  return ranked;
}

int street_key_search(thread_record& r, street_clue_sink sink) {
  free_urbanization_word(r);
  static constexpr std::uint8_t kRoles[] = {ROLE_NONE, ROLE_STREET, ROLE_UNIT, ROLE_URBANIZATION};
  int handed = 0;
  for (const std::uint8_t role : kRoles) {
    for (int line = 0; line < r.lines.line_count; ++line) {
      const token_line& tl = r.lines.lines[line];
      if (tl.role != role || tl.first < 0 || tl.first > r.analysis.delivery_last) continue;
      handed += search_line(r, line, sink);
    }
  }
  return handed;
}
