#include "matching/street_row.h"

#include <cstdio>
#include <string_view>

#include "common/log.h"
#include "common/words.h"
#include "matching/highrise_step.h"
#include "matching/match_slot.h"
#include "matching/phy_pool.h"
#include "matching/query_rows_reader.h"
#include "matching/thread_record.h"
#include "matching/urbanization_candidates.h"
#include "refdata/street_lookups.h"

namespace {

constexpr int SVC_STREET = 0x10;
constexpr int SVC_STREET_BOTH = 0x20;
constexpr const char* kWhere = "phyc_from_street_row()";

// The name tokens of an exact row: the street name span of the parse's
// single street reading, none without one.
void exact_name_span(const thread_record& r, phy_candidate& c) {
  c.name_score = 100;
  if (r.parse.single_reading == 0) return;
  c.first_name_token = r.parse.chosen_street.name_first;
  c.last_name_token = r.parse.chosen_street.name_last;
}

void take_scoring(const street_row& row, phy_candidate& c) {
  c.name_score = static_cast<std::uint8_t>(row.score);
  c.first_name_token = static_cast<std::int8_t>(row.first_token);
  c.last_name_token = static_cast<std::int8_t>(row.last_token);
  c.word_match = static_cast<std::uint8_t>(row.word_match);
  for (int i = 0; i < 3; ++i) {
    if (row.words[i] != nullptr) copy_field(row.words[i], c.word_texts[i], sizeof c.word_texts[i]);
  }
}

// Directionals and suffix of the row; false when the suffix lookup failed.
bool take_street_words(const street_row& row, candidate_address& a) {
  if (row.directionals != STREET_ROW_NONE) {
    fcmn_dir_text(row.directionals >> 4, a.predir, sizeof a.predir);
    fcmn_dir_text(row.directionals & 0x0F, a.postdir, sizeof a.postdir);
  }
  if (row.suffix_key == STREET_ROW_NONE) return true;
  char suffix[kSuffixSize];
  if (const int rc = Apk2Sfx(row.suffix_key, suffix); rc != 0) {
    NUVLogErr(rc, kWhere, "Apk2Sfx()", nullptr);
    return false;
  }
  copy_field(suffix, a.suffix, sizeof a.suffix);
  return true;
}

// The urbanization key, and its name: the urbanization the address names
// for the candidate when the urbanization search read it, else the data's
// name. False when the name lookup failed.
bool take_urbanization(thread_record& r, const street_row& row, phy_candidate& c) {
  if (row.urbanization_key == STREET_ROW_NONE) return true;
  c.a.urb_key = static_cast<std::int16_t>(row.urbanization_key);
  if (urb_for_candidate(r, c) == 1) return true;
  char name[kStreetNameSize];
  if (const int rc = Apu2Urb(row.urbanization_key, name); rc != 0) {
    NUVLogErr(rc, kWhere, "Apu2Urb()", nullptr);
    return false;
  }
  copy_field(name, c.a.urbanization, sizeof c.a.urbanization);
  return true;
}

constexpr int WORD_TEXT_SIZE = sizeof phy_candidate{}.word_texts[0];
// Fields of an exact row: nam, rng, aps, apz, sfx, sdr, svc, apu.
constexpr int EXACT_ROW_FIELDS = 8;
// A scored row adds the score, first and last token, word match and three words.
constexpr int SCORED_ROW_FIELDS = 15;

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
void short_row(const char* routine, const char* rows) {
  char where[64];
  char text[80];
  std::snprintf(where, sizeof where, "%s()", routine);
  std::snprintf(text, sizeof text, "ERROR: %s(mbuf)", routine);
  NUVLogErr(0, where, text, rows);
  LogSvcAddress();
}

// A byte field of a clue's range row, CLUE_NONE when empty.
int row_field(std::uint8_t value) { return value == CLUE_NONE ? STREET_ROW_NONE : value; }

}  // namespace

int phyc_from_street_row(thread_record& r, int method, int creator, const street_row& row,
                         const char* replaced_name) {
  if (GetPhyc(r, row.zip_key, method, creator, 'S', row.range, 0, "", "") != PHYC_DONE) return 0;
  phy_candidate& c = r.pool[r.pool_state.last];
  candidate_address& a = c.a;
  copy_field(replaced_name != nullptr ? replaced_name : row.name, a.street, sizeof a.street);
  if (replaced_name != nullptr) ++c.replaced_names;
  // Whole keys: a state of many streets has street keys above 32767.
  a.zip_key = row.zip_key;
  a.street_key = row.street_key;
  if (!take_street_words(row, a)) return 0;
  if ((row.service & SVC_STREET) != 0) {
    a.flags |= (row.service & SVC_STREET_BOTH) != 0 ? PHYC_FLAG_SVC_BOTH : PHYC_FLAG_SVC_ONLY;
  }
  if (row.scored) {
    take_scoring(row, c);
  } else {
    exact_name_span(r, c);
  }
  if (!take_urbanization(r, row, c)) return 0;
  return HgrAt_step(r, row.zip_key, row.service);
}

int street_rows_to_candidates(thread_record& r, const char* text, bool scored, int method, const char* routine,
                              const char* replaced_name) {
  const int expected = scored ? SCORED_ROW_FIELDS : EXACT_ROW_FIELDS;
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
      short_row(routine, text);
      break;
    }
    const int before = r.pool_state.used;
    if (phyc_from_street_row(r, method, 0, row, replaced_name) == 1) kept = 1;
    if (r.pool_state.used == before) break;  // the pool is full (logged by GetPhyc)
  }
  return kept;
}

int clue_to_candidate(thread_record& r, const CLUE& clue) {
  street_row row;
  row.name = clue.name;
  row.range = clue.range_key;
  row.street_key = clue.row_key;
  row.zip_key = clue.second_key;
  row.suffix_key = row_field(clue.suffix_key);
  row.directionals = row_field(clue.dir_code);
  row.service = clue.service_code;
  row.urbanization_key = clue.urb_key == CLUE_NO_URB ? STREET_ROW_NONE : clue.urb_key;
  row.scored = true;
  row.score = clue.score;
  row.first_token = clue.first_token;
  row.last_token = clue.last_token;
  row.word_match = clue.third_result;
  row.words[0] = clue.word1;
  row.words[1] = clue.word2;
  row.words[2] = clue.word3;
  return phyc_from_street_row(r, STREET_ROW_METHOD_ANALYSIS, clue.matching_token, row, nullptr);
}
