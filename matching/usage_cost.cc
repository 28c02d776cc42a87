/*
 * Prices the delivery-line tokens that an address candidate leaves unexplained. The taken marks in
 * r.search.positions drive it all: a token taken more than once ends the pricing at once,
 * otherwise each token still at 0 is exempted, set aside as a replacement suffix or charged by its
 * type. The marks are changed along the way, so the usage counts are made again before the summary
 * is written to the candidate's notes.
 */
#include "matching/usage_cost.h"

#include "matching/rel_score.h"
#include "matching/thread_record.h"
#include "matching/usage_notes.h"

namespace {

constexpr int COST_NAME = 10;
constexpr int COST_NAME_AFTER_URBANIZATION = 5;
constexpr int COST_NUMBER = 16;
constexpr int COST_OTHER = 4;

// Clamped to the token array, since the result bounds loops that index tokens and taken. A
// negative delivery_last makes those loops run zero times.
int last_delivery_token(const thread_record& r) {
  return r.analysis.delivery_last < MAX_TOKENS ? r.analysis.delivery_last : MAX_TOKENS - 1;
}

bool taken_several(std::uint8_t taken) { return taken > 1 && taken != TAKEN_DUAL_EXEMPTION; }

// The last token of c's urbanization entry, -1 without one.
int urbanization_end(const thread_record& r, const phy_candidate& c) {
  if (c.urb_entry < 0 || c.urb_entry >= URB_LIST_SIZE) return -1;
  return r.urb.expurb[c.urb_entry].last;
}

// The untaken suffix word right after c's name that c's suffix may stand
// for, -1 none.
int substitution_token(const thread_record& r, const phy_candidate& c) {
  // Applies only when the candidate has a suffix that no input token has supplied yet, and its
  // name ends at a known token.
  if (c.a.suffix[0] == '\0' || r.search.positions.suffix != -1 || c.last_name_token < 0) return -1;
  const int t = c.last_name_token + 1;
  if (t > last_delivery_token(r) || r.search.positions.taken[t] != 0) return -1;
  return (r.tokens[t].word_flags & WORD_SUFFIX) != 0 ? t : -1;
}

// The cost of one untaken token, with its diagnostic item.
int token_cost(const thread_record& r, phy_candidate& c, int t, bool allow) {
  const input_token& tok = r.tokens[t];
  if (tok.name_word != 0) {
    // Both noise cases must come before the name charge: they are noted but cost nothing.
    if ((tok.mark_flags & MARK_NUMBER) != 0) {
      usage_item(c.a, " UNUSED UNIT NOISE (%s)", tok.text);
      return 0;
    }
    if ((tok.mark_flags & MARK_CITY_PREFIX) != 0) {
      usage_item(c.a, " UNUSED TRIVIAL NOISE (%s)", tok.text);
      return 0;
    }
    usage_item(c.a, " UNUSED NAME (%s)", tok.text);
    const int end = urbanization_end(r, c);
    // With an urbanization ending at token 2, an unused name at token 3 costs 5 and one at token 4
    // costs 10.
    return allow && end >= 0 && t == end + 1 ? COST_NAME_AFTER_URBANIZATION : COST_NAME;
  }
  if (tok.kind > KIND_NONE) {
    usage_item(c.a, " UNUSED NUMBER (%s)", tok.text);
    return COST_NUMBER;
  }
  // The prefix test changes only the wording of the note, not the cost.
  const bool pr_prefix = r.common.puerto_rico != 0 && (tok.pr_flags & PR_STREET_PREFIX) == PR_STREET_PREFIX;
  usage_item(c.a, pr_prefix ? " UNUSED PR PREFIX (%s)" : " UNUSED TOKEN (%s)", tok.text);
  return COST_OTHER;
}

// The usage counts, and with kinds the tokens of the kind span that the
// dual exemption took (counted from 1).
void usage_summary(const thread_record& r, phy_candidate& c, int cost) {
  const usage_positions& p = r.search.positions;
  usage_heading(c.a, " TOKEN USAGE SUMMARY:");
  if (cost > 0) usage_item(c.a, " WARNING UNUSED TOKEN");
  const token_analysis& a = r.analysis;
  // A span start of -1 becomes 0 here, which selects the short form without a range.
  const int first = a.kind_span_first + 1;
  const int last = a.kind_span_last + 1;
  if (!pub28_kinds_present(r) || first < 1) {
    usage_item(c.a, " NEVER(%d) ONCE(%d) MULTIPLE(%d)", p.never, p.once, p.several);
  } else if (first == last) {
    usage_item(c.a, " NEVER(%d) ONCE(%d) MULTIPLE(%d) DUAL-EXEMPTION(%d @ %d)", p.never, p.once, p.several, p.dual,
               first);
  } else {
    usage_item(c.a, " NEVER(%d) ONCE(%d) MULTIPLE(%d) DUAL-EXEMPTIONS(%d @ %d-%d)", p.never, p.once, p.several,
               p.dual, first, last);
  }
}

}  // namespace

void count_token_usage(thread_record& r) {
  usage_positions& p = r.search.positions;
  p.never = p.once = p.dual = p.several = 0;
  for (int t = 0; t <= last_delivery_token(r); ++t) {
    switch (p.taken[t]) {
      case 0: ++p.never; break;
      case 1: ++p.once; break;
      case TAKEN_DUAL_EXEMPTION: ++p.dual; break;
      default: ++p.several; break;
    }
  }
}

int dual_exemptions(thread_record& r, phy_candidate& c, bool allow) {
  usage_positions& p = r.search.positions;
  const int last = last_delivery_token(r);
  count_token_usage(r);
  // Checked before any mark is changed, so an overlap leaves taken as it was.
  for (int t = 0; t <= last; ++t) {
    if (!taken_several(p.taken[t])) continue;
    usage_item(c.a, " ABORT TOKEN OVERLAP");
    return USAGE_COST_ABORT_OVERLAP;
  }
  const int substitution = allow ? substitution_token(r, c) : -1;
  int cost = 0;
  for (int t = 0; t <= last; ++t) {
    if (p.taken[t] != 0) continue;
    // Tested ahead of the substitution, so a token that qualifies for both is exempted.
    if (allow && t == p.dual_token) {
      p.taken[t] = TAKEN_DUAL_EXEMPTION;
      continue;
    }
    if (t == substitution) {
      usage_item(c.a, " UNUSED SUFFIX (%s) POSITIONED FOR SUBSTITUTION", r.tokens[t].text);
      p.suffix_substitution = static_cast<std::int8_t>(t);
      // Marked as used once, so the recount no longer lists it under never; charged and noise
      // tokens stay at 0.
      p.taken[t] = 1;
      continue;
    }
    cost += token_cost(r, c, t, allow);
  }
  count_token_usage(r);
  usage_summary(r, c, cost);
  // Sums at or above the limit all return the limit itself.
  if (cost <= USAGE_COST_ABORT_UNUSED - 1) return cost;
  usage_item(c.a, " ABORT UNUSED TOKENS");
  return USAGE_COST_ABORT_UNUSED;
}
