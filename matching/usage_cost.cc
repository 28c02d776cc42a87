#include "matching/usage_cost.h"

#include "matching/thread_record.h"

namespace {

constexpr std::uint8_t TAKEN_DUAL_EXEMPTION = 166;
constexpr int COST_NAME = 10;
constexpr int COST_NUMBER = 16;
constexpr int COST_OTHER = 4;

int token_cost(const input_token& t) {
  if (t.name_word != 0) return (t.mark_flags & (MARK_NUMBER | MARK_CITY_PREFIX)) != 0 ? 0 : COST_NAME;
  return t.kind > KIND_NONE ? COST_NUMBER : COST_OTHER;
}

}  // namespace

int unused_token_cost(const thread_record& r) {
  const usage_positions& p = r.search.positions;
  const int last = r.analysis.delivery_last < MAX_TOKENS ? r.analysis.delivery_last : MAX_TOKENS - 1;
  for (int t = 0; t <= last; ++t) {
    if (p.taken[t] > 1 && p.taken[t] != TAKEN_DUAL_EXEMPTION) return USAGE_COST_ABORT_OVERLAP;
  }
  int cost = 0;
  for (int t = 0; t <= last; ++t) {
    if (p.taken[t] != 0 || t == p.dual_token) continue;
    cost += token_cost(r.tokens[t]);
  }
  return cost > USAGE_COST_ABORT_UNUSED - 1 ? USAGE_COST_ABORT_UNUSED : cost;
}
