#include "matching/usage_raise.h"

#include "common/cass_log.h"
#include "matching/score_marks.h"
#include "matching/thread_record.h"

namespace {

constexpr int RAISE_MIN = 77;  // lowest REL and name score that raise the usage
constexpr int FLAG_PR_PREFIX_NOT_FOUND = 46;

bool any_bit(const thread_record& r, int first, int last) {
  for (int n = first; n <= last; ++n) {
    if (address_flag(r, n)) return true;
  }
  return false;
}

// The token of a usage position: a later-round match is stored as
// -2 - token; -1 none.
int position_token(std::int8_t position) { return position >= 0 ? position : position <= -2 ? -2 - position : -1; }

void set_value(thread_record& r, int t, int v) {
  if (t >= 0 && t < MAX_TOKENS) r.search.usage[t].value = static_cast<std::uint8_t>(v);
}

// How much a changed or missing street element lowers the value of a
// candidate whose name matched exactly.
int element_changes(const thread_record& r) {
  int lower = 0;
  if (address_flag(r, 35)) lower += 3;
  if (address_flag(r, 34)) lower += 2;
  for (int n : {33, 30, 29}) {
    if (address_flag(r, n)) lower += 1;
  }
  if (r.common.puerto_rico != 0 && flags_test(FLAG_PR_PREFIX_NOT_FOUND) != 0) lower += 3;
  return lower;
}

}  // namespace

void raise_token_usage(thread_record& r, int p, int rel) {
  const phy_candidate& c = r.pool[p];
  if (c.a.record_type[0] == 'S' && (address_flag(r, 41) || address_flag(r, 42))) return;
  if (any_bit(r, 48, 55) || rel < RAISE_MIN || c.name_score < RAISE_MIN || c.word_match != 0) return;
  for (const auto& text : c.word_texts) {
    if (text[0] != '\0') return;
  }
  int v = c.name_score / 10;
  const bool changed = address_flag(r, 23) || address_flag(r, 33) || address_flag(r, 34) || address_flag(r, 35);
  if (changed) {
    v -= c.name_score < 100 ? 3 : element_changes(r);
  } else {
    const usage_positions& pos = r.search.positions;
    for (std::int8_t position : {pos.predir, pos.postdir, pos.suffix}) set_value(r, position_token(position), v);
  }
  if (v < 0) v = 0;
  for (int t = c.first_name_token; t >= 0 && t <= c.last_name_token && t < MAX_TOKENS; ++t) {
    if (r.search.usage[t].value < v) r.search.usage[t].value = static_cast<std::uint8_t>(v);
  }
}
