// City name resolution of the last line: the city text, the search by name
// and the search by keys weighed against each other, and the chosen city
// written to the last line.
#include "matching/city_resolve.h"

#include <cstring>
#include <optional>

#include "common/log.h"
#include "common/state_table.h"
#include "matching/city_detail.h"
#include "matching/city_key_search.h"
#include "matching/city_name_search.h"
#include "matching/city_spelling.h"
#include "matching/city_tie_rules.h"
#include "matching/record_text.h"
#include "matching/thread_record.h"
#include "matching/token_lines.h"
#include "refdata/amsii_status.h"

namespace {

// A city text this long goes straight to the key search.
constexpr std::size_t kNameLookupLength = 32;
constexpr int kKeptNameScore = 60;
constexpr int kSureNameScore = 96;
constexpr std::size_t kCityTextSize = MAX_TOKENS * TOKEN_TEXT_SIZE;

// What one search found.
struct city_result {
  int score = 0;  // negative: a tie at that level
  int first = -1;
  int last = -1;
  std::uint8_t postal = 0;
  std::uint8_t nonpostal = 0;
  cityzip_record cz;  // work_cz as the search left it (a probe: its city name only)
};

// What a probe changes on its way and must put back: the word keys and
// usage values of the tokens, the city key state and the work record.
class probe_guard {
 public:
  explicit probe_guard(thread_record& r) : r_(r), keys_(r.search.city_keys), work_(r.work_cz) {
    std::memcpy(usage_, r.search.usage, sizeof usage_);
    for (int t = 0; t < MAX_TOKENS; ++t) word_keys_[t] = r.tokens[t].word_key;
  }
  void restore() {
    r_.search.city_keys = keys_;
    r_.work_cz = work_;
    std::memcpy(r_.search.usage, usage_, sizeof usage_);
    for (int t = 0; t < MAX_TOKENS; ++t) r_.tokens[t].word_key = word_keys_[t];
  }

 private:
  thread_record& r_;
  city_key_state keys_;
  cityzip_record work_;
  usage_pair usage_[MAX_TOKENS];
  std::int16_t word_keys_[MAX_TOKENS];
};

// The last city token: the token before the state, the saved state, the
// ZIP or the state token, in that order of choice; -1 when there is none.
int city_end_token(const thread_record& r) {
  const token_analysis& a = r.analysis;
  if (a.state_first >= 0) return a.state_first - 1;
  if (a.saved_state_first >= 0) return a.saved_state_first - 1;
  const int after = a.zip_token >= 0 ? a.zip_token : a.state_token;
  // A city cannot end on the line before a ZIP or state that begins its line.
  if (after < 0 || r.tokens[after].line_first != 0) return -1;
  return after - 1;
}

// The search by name: the text, then its spelling variant.
void search_by_name(thread_record& r, int probe, bool zip_found, int state_key, const char* state_code,
                    const char* text, int first, int last, city_result* out) {
  out->first = first;
  out->last = last;
  out->score = is_city_name(r, probe, zip_found, state_key, text, &out->first, &out->last, &out->postal,
                            &out->nonpostal);
  char variant[kCityTextSize];
  if (out->score >= 0 && out->score < kKeptNameScore &&
      city_spelling_variant(text, variant, sizeof variant, state_code) != 0) {
    out->first = first;
    out->last = last;
    out->score = is_city_name(r, probe, zip_found, state_key, variant, &out->first, &out->last, &out->postal,
                              &out->nonpostal);
  }
  // A score of 1 to 59 names no city.
  if (out->score > 0 && out->score < kKeptNameScore) out->score = 0;
  if (out->score > 0) out->cz = r.work_cz;
}

// Equal scores of the two searches: the one that loses drops by 1.
void separate_equal_scores(thread_record& r, int probe, int state_key, city_result& by_name, city_result& by_key) {
  if (by_name.score <= 0 || by_name.score != by_key.score) return;
  if (by_name.postal != by_key.postal) {
    (by_name.postal != 0 ? by_key : by_name).score -= 1;
  } else if (by_name.nonpostal != by_key.nonpostal) {
    (by_name.nonpostal != 0 ? by_key : by_name).score -= 1;
  } else if (by_name.nonpostal != 0 && probe == 0) {
    const int name_rank = mailing_name_rank(r, by_name.cz.npc_name, state_key);
    const int key_rank = mailing_name_rank(r, by_key.cz.npc_name, state_key);
    if (name_rank != key_rank) (name_rank > key_rank ? by_key : by_name).score -= 1;
  }
}

// Writes the chosen city to the last line (real run). Returns 1, or 0 when
// a lookup of its detail failed.
int settle_city(thread_record& r, std::uint8_t* zip_found, int state_key, const city_result& chosen) {
  r.analysis.city_first = static_cast<std::int8_t>(chosen.first);
  r.analysis.city_last = static_cast<std::int8_t>(chosen.last);
  r.city_cz = chosen.cz;
  if (city_detail_fill(r, zip_found, state_key, chosen.postal != 0) == 0) return 0;
  lastline_state& l = r.lastline;
  l.city_is_nonpostal_name = r.city_cz.npc_name[0] != '\0' ? 1 : 0;
  copy_cut(l.city_name, sizeof l.city_name, l.city_is_nonpostal_name != 0 ? r.city_cz.npc_name : r.city_cz.city_name);
  if (!join_tokens(r, chosen.first, chosen.last, l.city_text, sizeof l.city_text)) {
    NUVLogErr(-1, "resolve_city()", "OVERFLOW", nullptr);
    l.city_text[0] = '\0';
  }
  r.analysis.delivery_last = static_cast<std::int8_t>(chosen.first - 1);
  return 1;
}

}  // namespace

int resolve_city(thread_record& r, int probe, std::uint8_t* zip_found, int state_key, const char* state_code,
                 std::uint8_t* postal, std::uint8_t* nonpostal, int* first, int* last) {
  *postal = 0;
  *nonpostal = 0;
  if (first != nullptr) *first = -1;
  if (last != nullptr) *last = -1;
  // A probe of a state outside the service area answers no city and changes
  // nothing; the real run is stopped with SCOPE before it gets here.
  if (probe != 0) r.work_cz.city_name[0] = '\0';  // a probe that finds no city names none
  if (probe != 0 && limited_service_area() != 0 && state_loaded(state_code) < 0) return 0;

  const int end = city_end_token(r);
  if (end < 1 || end >= r.analysis.token_count) return 0;
  const int start = line_start_of(r, end);
  if (start < 0) return 0;

  // Probes run both searches on the live record; the guard puts back what
  // they touch (several hundred bytes of tokens and the work record).
  std::optional<probe_guard> guard;
  if (probe != 0) guard.emplace(r);
  const bool has_zip = *zip_found != 0;
  char text[kCityTextSize];
  const bool text_whole = join_tokens(r, start, end, text, sizeof text);

  city_result by_name;
  if (text_whole && std::strlen(text) < kNameLookupLength) {
    search_by_name(r, probe, has_zip, state_key, state_code, text, start, end, &by_name);
  }
  city_result by_key;
  int key_tie = 0;
  if (by_name.score < kSureNameScore) {
    const int minimum = by_name.score >= kKeptNameScore ? by_name.score : by_name.score < 0 ? -by_name.score
                                                                                              : kKeptNameScore;
    by_key.score = cty_key_select(r, probe, has_zip, state_key, start, end, minimum, &by_key.first, &by_key.last,
                                  &by_key.postal, &by_key.nonpostal);
    if (by_key.score >= CITY_KEY_TOO_MANY && by_key.score < 0) by_key.score = 0;  // a failure, not a tie
    key_tie = by_key.score < 0 ? -by_key.score : 0;
    if (by_key.score < by_name.score) by_key.score = 0;
    if (by_key.score > 0) by_key.cz = r.work_cz;
  }

  // A tie above both results leaves no city.
  const int name_tie = by_name.score < 0 ? -by_name.score : 0;
  const int tie_level = name_tie > key_tie ? name_tie : key_tie;
  const bool tied_out = tie_level > 0 && by_name.score < tie_level && by_key.score < tie_level;

  separate_equal_scores(r, probe, state_key, by_name, by_key);
  const city_result* chosen = nullptr;
  if (!tied_out && by_name.score > 0 && by_name.score >= by_key.score) chosen = &by_name;
  if (!tied_out && chosen == nullptr && by_key.score > 0) chosen = &by_key;

  if (probe != 0) {
    guard->restore();
    copy_cut(r.work_cz.city_name, sizeof r.work_cz.city_name, chosen != nullptr ? chosen->cz.city_name : "");
  }
  if (chosen == nullptr) return 0;
  *postal = chosen->postal;
  *nonpostal = chosen->nonpostal;
  if (first != nullptr) *first = chosen->first;
  if (last != nullptr) *last = chosen->last;
  if (probe != 0) return chosen->score;
  return settle_city(r, zip_found, state_key, *chosen);
}
