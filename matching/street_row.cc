#include "matching/street_row.h"

#include <cstdio>

#include "common/log.h"
#include "common/words.h"
#include "matching/highrise_step.h"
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
  // The keys are 16-bit numbers in the data.
  a.zip_key = static_cast<std::int16_t>(row.zip_key);
  a.street_key = static_cast<std::int16_t>(row.street_key);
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
