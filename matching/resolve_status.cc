/*
 * Turns a scored candidate list into one settled result or an observation that says why there is
 * none. resolve_status clears the resolution record, resolution_setup narrows the list and tallies
 * what is left, and then the steps run in a fixed order: single exact match, tie-break, not-found
 * codes, stops, and last the codes drawn from the delivery line. The steps hand on their state in
 * the outcome: positive is a list position, 0 is undecided, -1 is nothing chosen.
 */
#include "matching/resolve_status.h"

#include <cctype>
#include <cstring>

#include "matching/candidate_list.h"
#include "matching/primary_name_count.h"
#include "matching/thread_record.h"
#include "matching/tie_break.h"

namespace {

constexpr int STOP_FIRST_BIT = 48;
constexpr int STOP_LAST_BIT = 55;
// Which narrowing resolution_setup applied, kept so that recount_considered can repeat it. With a
// value other than these three the list stays as it is.
constexpr std::uint8_t MODE_TRIMMED = 1;
constexpr std::uint8_t MODE_ABOVE_THRESHOLD = 2;
constexpr std::uint8_t MODE_BELOW_MATCH = 3;

bool has_stop(const address_flag_set_bytes& flags) {
  return any_address_flag_bit(flags, STOP_FIRST_BIT, STOP_LAST_BIT);
}

bool all_digits(const char* text) {
  // An empty text is no number; without this test the loop would pass it and a missing ZIP+4 could
  // count as deliverable.
  if (*text == '\0') return false;
  for (; *text != '\0'; ++text) {
    if (!std::isdigit(static_cast<unsigned char>(*text))) return false;
  }
  return true;
}

// Adds one candidate to the counters, so the record must start cleared. A candidate can raise
// several flag counters but exactly one type counter, picked by the first letter of its notes, so
// the four type counters add up to the considered count.
void count_one(resolution_record& rr, const match_candidate& c) {
  const address_flag_set_bytes& f = c.address_flags;
  struct {
    int bit;
    std::uint16_t* counter;
  } const by_bit[] = {
      {3, &rr.dp_alternate},        {29, &rr.zip_change},       {30, &rr.city_change},
      {2, &rr.alias},               {38, &rr.orthographic_change}, {14, &rr.no_such_number},
      {15, &rr.several_routes},     {44, &rr.perfect},          {43, &rr.visibly_perfect},
      {50, &rr.directionals_not_adjacent},
  };
  for (const auto& b : by_bit) {
    if (address_flag_bit(f, b.bit)) ++*b.counter;
  }
  if (address_flag_bit(f, 4)) {
    ++rr.alternate_highrise;
    if (address_flag_bit(f, 39)) ++rr.alternate_highrise_derived;
  }
  if (address_flag_bit(f, 9) && address_flag_bit(f, 10)) ++rr.unique_table;
  if (candidate_deliverable(c)) ++rr.deliverable;
  switch (c.type_notes[0]) {
    case 'P': ++rr.type_p; break;
    case 'R': ++rr.type_r; break;
    case 'M': ++rr.type_m; break;
    default: ++rr.type_other; break;
  }
}

bool all_noted(const thread_record& r, const char* mark) {
  const resolution_record& rr = r.candidates.resolution;
  for (int i = 0; i < rr.considered; ++i) {
    if (std::strstr(rr.candidates[i].notes, mark) == nullptr) return false;
  }
  return true;
}

// The observation of all-considered candidates of one record type kind:
// codes in the order P, R, M, other.
int by_record_type(const resolution_record& rr, const int (&codes)[4]) {
  // Needs at least one considered candidate: at 0 the first test would hold and give codes[0]. Two
  // of type P and one of type R match no test, as none equals 3.
  const int n = rr.considered;
  if (rr.type_p == n) return codes[0];
  if (rr.type_r == n) return codes[1];
  if (rr.type_m == n) return codes[2];
  if (rr.type_other == n) return codes[3];
  return OBS_NONE;
}

// Step of an open resolution that names why the considered candidates
// found nothing; OBS_NONE when none applies.
int not_found_code(const thread_record& r) {
  const resolution_record& rr = r.candidates.resolution;
  const match_candidate& first = *r.candidates.list[0];
  if (first.rel < REL_MATCH_MIN) {
    // A weak first candidate counts as no such number only when it has bit 14 or 15 and at least
    // one considered candidate is not deliverable; otherwise the later steps find the observation.
    const bool explained = rr.deliverable == rr.considered || (!address_flag_bit(first.address_flags, 14) && !address_flag_bit(first.address_flags, 15));
    return explained ? OBS_NONE : OBS_NSN;
  }
  if (all_noted(r, "<NSN>")) return by_record_type(rr, {OBS_POB_NSN, OBS_RHC_NSN, OBS_MIL_NSN, OBS_PHY_NSN});
  if (all_noted(r, "<USX>")) return by_record_type(rr, {OBS_POB_MLC, OBS_RHC_MLC, OBS_MIL_MLC, OBS_PHY_MLC});
  return OBS_NONE;
}

bool is_stop_code(int code) { return code >= OBS_CASS_STOP_K0 && code <= OBS_CASS_STOP_KX; }

int settle_stop(thread_record& r, int code) {
  r.words.observation = static_cast<std::uint8_t>(code);
  r.candidates.resolution.outcome = -1;
  r.words.chosen = CHOSEN_STOPPED;
  return 1;
}

// Position counts from 1, so position 1 is list[0]. The stop bits are tested before the sibling: a
// candidate with a stop returns 1 even when contested, while a contested one without a stop
// returns 0.
int settle_match(thread_record& r, int position) {
  const match_candidate& c = *r.candidates.list[position - 1];
  if (has_stop(c.address_flags)) return settle_stop(r, candidate_stop_code(c));
  if (street_sibling_contests(r, c)) {
    r.words.observation = OBS_CLOSE_TIE;
    r.candidates.resolution.outcome = -1;
    r.words.chosen = -1;
    return 0;
  }
  r.words.observation = OBS_MATCHED;
  r.candidates.resolution.outcome = static_cast<std::int16_t>(position);
  r.words.chosen = static_cast<std::int16_t>(position);
  return 1;
}

bool single_exact_match(const thread_record& r) {
  if (r.candidates.counters.listed != 1) return false;
  const match_candidate& c = *r.candidates.list[0];
  return address_flag_bit(c.address_flags, 7) && !address_flag_bit(c.address_flags, 6) && !address_flag_bit(c.address_flags, 15) && c.rel >= REL_MATCH_MIN;
}

// Whether a delivery line the data do not know as a primary name still
// calls for a deferral: outside Puerto Rico when its first token of
// non-zero kind begins the line, is no ordinal and does not begin with
// '#'; in Puerto Rico also when any of its tokens has a positive kind.
bool line_calls_for_deferral(const thread_record& r, const token_line& line) {
  const bool pr = r.common.puerto_rico != 0;
  for (int t = line.first; t >= 0 && t <= line.last && t < r.analysis.token_count; ++t) {
    const input_token& tok = r.tokens[t];
    if (tok.kind == KIND_NONE) continue;
    if (t == line.first && tok.kind != KIND_ORDINAL && tok.text[0] != '#') return true;
    if (pr && tok.kind > KIND_NONE) return true;
    // Outside Puerto Rico the first token with a kind decides. If the line's first token has no
    // kind and the second has one, t is past line.first and the answer is false.
    if (!pr) return false;
  }
  return false;
}

// The observation of an undecided address by the record type of its
// delivery line; OBS_NONE leaves it open (a deferral or PNE follows).
int undecided_code(thread_record& r) {
  const char type = r.analysis.record_type;
  r.words.result_type = type;
  if (type == TYPE_STREET || type == TYPE_HIGHRISE) {
    for (int i = 0; i < r.lines.line_count; ++i) {
      const token_line& line = r.lines.lines[i];
      if (line.first < 0 || line.first > r.analysis.delivery_last) continue;
      if (token_line_status(r, i) >= 1) continue;
      if (line_calls_for_deferral(r, line)) return OBS_NONE;
    }
    return OBS_PHY_NO_PRIMARY;
  }
  if (r.parse.has_number != 0) return OBS_NONE;
  switch (type) {
    case TYPE_GD: return OBS_GEN_DEL_DEFER;
    case TYPE_POBOX: return OBS_POB_NO_PRIMARY;
    case TYPE_ROUTE: return OBS_RHC_NO_PRIMARY;
    case TYPE_MILITARY: return OBS_MIL_NO_PRIMARY;
    default: return OBS_NONE;
  }
}

}  // namespace

bool candidate_deliverable(const match_candidate& c) {
  return address_flag_bit(c.address_flags, 7) && all_digits(c.zip4) && c.carrier_route[0] != '\0' &&
         std::strcmp(c.carrier_route, "NDEL") != 0;
}

int candidate_stop_code(const match_candidate& c) {
  // The first K followed by a digit decides; a K without one is passed over. OBS_CASS_STOP_K0 is
  // 5, so "K7" gives 12, while the digits 0, 3, 4 and 8 give OBS_CASS_STOP_KX.
  for (const char* p = c.type_notes; (p = std::strchr(p, 'K')) != nullptr; ++p) {
    if (!std::isdigit(static_cast<unsigned char>(p[1]))) continue;
    switch (p[1]) {
      case '1': case '2': case '5': case '6': case '7': case '9':
        return OBS_CASS_STOP_K0 + (p[1] - '0');
      default:
        return OBS_CASS_STOP_KX;
    }
  }
  return address_flag_bit(c.address_flags, STOP_FIRST_BIT) ? OBS_CASS_STOP_K0 + 1 : OBS_CASS_STOP_KX;
}

void resolution_setup(thread_record& r) {
  candidate_state& s = r.candidates;
  resolution_record& rr = s.resolution;
  const int best = s.counters.best_rel;
  const int deliverable_best = s.counters.best_deliverable_rel;
  int t = rr.threshold;
  if (best < REL_MATCH_MIN) {
    if (t == 0 && best != 0) {
      (void)count_above(r, best - 3);
      rr.mode = MODE_BELOW_MATCH;
    }
  } else {
    // A threshold below the best REL, or less than 3 above it, becomes the best REL, and the cut
    // passed on is 3 lower: threshold 85 with best 92 becomes 92 and cuts at 89. The adjusted
    // value is stored because recount_considered cuts by it again.
    if (t < best || (best < t && t < best + 3)) t = best;
    rr.threshold = static_cast<std::int16_t>(t);
    if (deliverable_best == best) {
      rr.mode = MODE_TRIMMED;
      (void)trim_candidates(r, deliverable_best, t - 3);
    } else {
      rr.mode = MODE_ABOVE_THRESHOLD;
      (void)count_above(r, t - 3);
    }
  }
  rr.considered = static_cast<std::int16_t>(s.counters.listed);
  for (int i = 0; i < rr.considered; ++i) {
    const match_candidate& c = *s.list[i];
    considered_candidate& k = rr.candidates[i];
    k.rel = c.rel;
    std::memcpy(k.address_flags, c.address_flags, sizeof k.address_flags);
    k.name_score = c.pool_index >= 0 ? r.pool[c.pool_index].name_score : 100;
    k.record_type = c.type_notes[0];
    // A pointer, not a copy: the candidate's notes must stay in place while the record is read.
    k.notes = c.type_notes;
    k.dpv_low = static_cast<std::uint8_t>(c.dpv_result & 3);
    count_one(rr, c);
  }
}

void recount_considered(thread_record& r) {
  resolution_record& rr = r.candidates.resolution;
  const candidate_counters& k = r.candidates.counters;
  switch (rr.mode) {
    case MODE_TRIMMED: (void)trim_candidates(r, k.best_deliverable_rel, rr.threshold - 3); break;
    case MODE_ABOVE_THRESHOLD: (void)count_above(r, rr.threshold - 3); break;
    case MODE_BELOW_MATCH: (void)count_above(r, k.best_rel - 3); break;
    default: break;
  }
  // k is a reference, so this reads the listed count after the narrowing above, not the one before
  // it.
  rr.considered = static_cast<std::int16_t>(k.listed);
}

int resolve_status(thread_record& r, int threshold) {
  if (r.words.chosen == CHOSEN_STOPPED) return 1;
  r.words.chosen = 0;
  r.words.observation = OBS_NONE;
  // Returns before the resolution record is cleared, so that record keeps what the previous
  // resolution stored. A best REL of 90 ends here with threshold 96 but goes on with 85.
  if (r.candidates.counters.best_rel < threshold) return 0;

  resolution_record& rr = r.candidates.resolution;
  rr = resolution_record{};
  rr.threshold = static_cast<std::int16_t>(threshold);
  resolution_setup(r);

  if (single_exact_match(r)) return settle_match(r, 1);
  // A promoted winner with a CASS stop still stops, as a single one does.
  if (rr.considered >= 2 && r.candidates.list[0]->rel >= REL_TIE_BREAK_MIN && !all_noted(r, "<NSN>") &&
      rr.several_routes == 0 && tie_break(r) == 1) {
    return settle_match(r, rr.outcome);
  }

  if (rr.considered > 0) {
    const int code = not_found_code(r);
    if (code != OBS_NONE) {
      r.words.observation = static_cast<std::uint8_t>(code);
      rr.outcome = -1;
    }
  }
  // Comes after the match steps, so a match settled above wins over it, but it replaces a
  // not-found code set just before.
  if (r.words.ews_hit != 0) {
    r.words.result_type = TYPE_STREET;
    return settle_stop(r, OBS_CASS_STOP_K0 + 8);
  }
  if (r.words.observation == OBS_NONE) {
    if (rr.outcome > 0) return settle_match(r, rr.outcome);
    if (r.lastline.unique_search[0] != 0 && r.words.street_stop != 0) {
      r.words.result_type = TYPE_STREET;
      return settle_stop(r, OBS_CASS_STOP_K0 + 4);
    }
  }
  // Also runs after a not-found code has set the outcome to -1; a code from the delivery line then
  // replaces that one, while OBS_NONE leaves it standing.
  if (rr.outcome <= 0) {
    const int code = undecided_code(r);
    // A code here decides; without one the address defers or has no
    // match below (never "nothing decided").
    if (code != OBS_NONE) {
      r.words.observation = static_cast<std::uint8_t>(code);
      rr.outcome = -1;
    }
  }
  if (rr.outcome == 0) {
    rr.outcome = -1;
    r.words.observation = r.candidates.counters.count > 0 ? OBS_DEFER : OBS_PNE;
  }
  if (r.data_failure != 0 && !is_stop_code(r.words.observation)) r.words.observation = OBS_CALL_NUV_SUPPORT;
  r.words.chosen = rr.outcome;
  return 0;
}
