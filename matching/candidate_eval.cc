#include "matching/candidate_eval.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "common/delivery_point.h"
#include "common/note_pool.h"
#include "common/text.h"
#include "matching/candidate_list.h"
#include "matching/kind_span.h"
#include "matching/rel_score.h"
#include "matching/score_marks.h"
#include "matching/thread_record.h"
#include "matching/usage_raise.h"

namespace {

constexpr int LOG_TEXT_SIZE = 1024;

template <std::size_t N>
void copy_field(char (&out)[N], const char* text) {
  std::snprintf(out, N, "%s", text);
}

bool same(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// A number with its rule byte set reads "0" in place of its first character.
template <std::size_t N>
void apply_rule(char (&number)[N], std::uint8_t rule) {
  if (rule != 0 && number[0] != '\0') number[0] = '0';
}

template <std::size_t N>
void drop_leading_hash(char (&number)[N]) {
  if (number[0] == '#') std::memmove(number, number + 1, std::strlen(number));
}

// The result fields both kinds of candidate copy as they stand, with the
// delivery point's check digit.
void copy_address(const thread_record& r, const candidate_address& a, match_candidate& c) {
  std::snprintf(c.type_notes, sizeof c.type_notes, "%c %s", a.record_type[0], a.z4_notes);
  copy_field(c.city, r.apz_cz.city_name);
  copy_field(c.state, r.apz_cz.state_code);
  copy_field(c.zip, r.apz_cz.zip_code);
  copy_field(c.zip4, a.zip4);
  copy_field(c.delivery_point, a.delivery_point);
  fu_check_digit(c.zip, c.zip4, c.delivery_point);
  copy_field(c.carrier_route, a.carrier_route);
  copy_field(c.urbanization, a.urbanization);
  copy_field(c.firm, a.firm);
  copy_field(c.shadow, a.shadow);
  copy_field(c.predir, a.predir);
  copy_field(c.street, a.street);
  copy_field(c.suffix, a.suffix);
  copy_field(c.postdir, a.postdir);
  copy_field(c.primary, a.primary);
  copy_field(c.secondary, a.secondary);
  copy_field(c.unit, a.unit);
  copy_field(c.previous_secondary, a.previous_secondary);
  c.dpv_result = a.dpv_result;
}

void fill_result(thread_record& r, const phy_candidate& pc, match_candidate& c) {
  const candidate_address& a = pc.a;
  copy_address(r, a, c);
  c.carrier_route[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(c.carrier_route[0])));
  copy_field(c.pmb, r.words.pmb);
  apply_rule(c.primary, a.primary_rule);
  apply_rule(c.secondary, a.secondary_rule);
  if (c.unit[0] == '\0' && c.secondary[0] != '\0') copy_field(c.unit, "#");
  drop_leading_hash(c.secondary);
  drop_leading_hash(c.previous_secondary);
  c.first_pool_index = static_cast<int>(&pc - r.pool);
  if (r.request.proper_case != 0) {
    for (char* text : {c.city, c.urbanization, c.firm, c.shadow, c.street, c.suffix, c.unit}) proper_case(text);
  }
}

// The first earlier candidate standing for a pool record with the same
// result address as the newest, or -1.
int earlier_duplicate(const thread_record& r) {
  for (int i = 0; i < r.candidates.counters.count; ++i) {
    if (same_candidate(r, 1, i) == 1) return i;
  }
  return -1;
}

void raise_best(candidate_counters& k, int rel, bool with_route) {
  if (rel > k.best_rel) k.best_rel = rel;
  if (with_route && rel > k.best_deliverable_rel) k.best_deliverable_rel = rel;
}

// The marks that scoring left in the record for the candidate just scored.
void keep_marks(const thread_record& r, match_candidate& c) {
  std::memcpy(c.address_flags, r.address_flags, sizeof c.address_flags);
  const CASS_LOG& log = r.common.cass_log;
  c.cass_flags = log.flags;
  c.penalties = log.penalties;
  c.bonuses = log.bonuses;
  std::memcpy(c.penalty_points, log.penalty_points, sizeof c.penalty_points);
  std::memcpy(c.bonus_points, log.bonus_points, sizeof c.bonus_points);
}

// The earlier candidate takes the newer, better-scored record's values.
void settle_duplicate(thread_record& r, match_candidate& earlier, const match_candidate& newer) {
  if (earlier.rel >= newer.rel) return;
  earlier.pool_index = newer.first_pool_index;
  earlier.rel = newer.rel;
  std::memcpy(earlier.type_notes, newer.type_notes, sizeof earlier.type_notes);
  earlier.log_text = newer.log_text;
  keep_marks(r, earlier);
  raise_best(r.candidates.counters, newer.rel, newer.carrier_route[0] != '\0');
  (void)rebuild_candidates(r);  // a refused node is logged there; the list keeps what fits
}

// The diagnostic log text of a new candidate: "%s<<%s>>" in a slot of the
// first note pool; outside diagnostic mode the empty text.
const char* kept_log_text(thread_record& r, const candidate_address& a, const char* log_text) {
  if (r.request.diagnostic == 0) return r.empty_text;
  note_slot slot = note_pool1(false);
  std::snprintf(slot.text, slot.capacity, "%s<<%s>>", log_text != nullptr ? log_text : "",
                a.note_text != nullptr ? a.note_text : "");
  return slot.text;
}

// Exact (bit 7) with none of the change bits 29, 33, 34, 35 and 38.
bool clean_exact(const address_flag_set_bytes& flags) {
  if (!address_flag_bit(flags, 7)) return false;
  for (int n : {29, 33, 34, 35, 38}) {
    if (address_flag_bit(flags, n)) return false;
  }
  return true;
}

bool name_inside_single_reading(const thread_record& r, const phy_candidate& pc) {
  if (r.parse.single_reading == 0) return true;
  const street_reading& s = r.parse.chosen_street;
  return pc.first_name_token >= s.name_first && pc.last_name_token <= s.name_last;
}

// A candidate without carrier route whose name words were all used may
// still raise the best name score.
void note_unrouted(thread_record& r, int p, int rel) {
  const phy_candidate& pc = r.pool[p];
  candidate_counters& k = r.candidates.counters;
  const bool words_used = pc.a.unused_points == 0 && pc.word_texts[0][0] == '\0' && pc.word_texts[1][0] == '\0' &&
                          pc.word_texts[2][0] == '\0';
  if (words_used) {
    if (same(pc.a.z4_notes, "<USX>") && pc.name_score >= 85 && name_inside_single_reading(r, pc)) {
      if (pc.name_score > k.best_name_score) k.best_name_score = pc.name_score;
      if (pc.name_score == 100) raise_token_usage(r, p, rel);
    } else if (same(pc.a.z4_notes, "<NSN>") && pc.name_score == 100 && !any_address_flag_bit(r.address_flags, 32, 39)) {
      k.best_name_score = 100;
      raise_token_usage(r, p, rel);
    }
  }
  if ((pc.a.flags & PHYC_FLAG_NSN) != 0) {
    ++k.no_route_nsn;
  } else {
    ++k.no_route_other;
  }
}

// The result fields of current_candidate: its numbers as they stand (no
// rule byte, no "#" designator), no PMB number for a military record.
void fill_current_result(thread_record& r, match_candidate& c) {
  candidate_address& a = r.current.a;
  a.carrier_route[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(a.carrier_route[0])));
  copy_address(r, a, c);
  if (a.record_type[0] != 'M') copy_field(c.pmb, r.words.pmb);
  c.first_pool_index = -1;
  c.county = r.apz_cz.county;
  std::snprintf(c.match_method, sizeof c.match_method, "-%c", a.record_type[0]);
  if (r.request.proper_case != 0) proper_case(c.city);
}

// Walking all candidates in array order, the best REL and the best routed
// REL afresh.
void recount_best(candidate_counters& k, const match_candidate* items) {
  k.best_rel = 0;
  k.best_deliverable_rel = 0;
  for (int i = 0; i < k.count; ++i) {
    const match_candidate& c = items[i];
    if (c.rel > k.best_rel) {
      k.best_rel = c.rel;
      if (c.carrier_route[0] != '\0' && c.rel > k.best_deliverable_rel) k.best_deliverable_rel = c.rel;
    }
  }
}

// The newer current_candidate takes the place of an earlier candidate of
// the same unique ZIP. Its REL may differ from the earlier one's, so the
// list is ordered again: a list left in the old order would let the
// resolution read a lower REL first.
void replace_duplicate(thread_record& r, match_candidate& earlier, const match_candidate& newer) {
  const char earlier_type = earlier.type_notes[0];
  earlier = newer;
  if (earlier_type != 'P') earlier.type_notes[0] = earlier_type;
  if (earlier.type_notes[0] != '\0') earlier.type_notes[1] = '4';
  recount_best(r.candidates.counters, r.candidates.items);
  (void)rebuild_candidates(r);  // a refused node is logged there; the list keeps what fits
}

// A dual-address candidate carries the other form of the delivery line,
// which it does not code, as its firm text.
void keep_other_form(const thread_record& r, candidate_address& a) {
  if (address_flag(r, ADDRESS_BIT_DUAL)) span_text(r, a.firm, sizeof a.firm);
}

}  // namespace

int evaluate_candidate(thread_record& r, const char* delivery_line) {
  current_candidate_record& cur = r.current;
  char log_text[LOG_TEXT_SIZE] = {};
  std::int16_t rel = 0;
  (void)score_candidate(r, scored_candidate{cur.a, nullptr, cur.a.score_value1}, &rel, log_text, sizeof log_text);
  keep_other_form(r, cur.a);
  cur.rel = rel;
  return keep_scored_current(r, rel, log_text, delivery_line);
}

int keep_scored_current(thread_record& r, int rel, const char* log_text, const char* delivery_line) {
  if (rel <= REL_REFUSED_MAX) return 0;
  match_candidate* c = candidate_next(r);
  if (c == nullptr) return 0;
  c->rel = rel;
  fill_current_result(r, *c);
  if (delivery_line != nullptr) {
    copy_field(c->primary, "$");
    copy_field(c->delivery_line, delivery_line);
  }
  keep_marks(r, *c);
  c->log_text = kept_log_text(r, r.current.a, log_text);
  const bool with_route = c->carrier_route[0] != '\0';
  candidate_counters& k = r.candidates.counters;
  raise_best(k, rel, with_route);

  for (int i = 0; i < k.count; ++i) {
    if (same_candidate(r, 0, i) != 1) continue;
    if (!with_route) return 0;
    if (r.apz_cz.unique_zip != 0) replace_duplicate(r, r.candidates.items[i], *c);
    return 1;
  }
  if (candidate_add(r, *c) != CANDIDATE_ADDED) return 0;
  ++k.count;
  if (with_route) return 1;
  if ((r.current.a.flags & PHYC_FLAG_NSN) != 0) {
    ++k.no_route_nsn;
  } else {
    ++k.no_route_other;
  }
  return 0;
}

int evaluate_phy_candidate(thread_record& r, int p) {
  phy_candidate& pc = r.pool[p];
  char log_text[LOG_TEXT_SIZE] = {};
  std::int16_t rel = 0;
  (void)score_candidate(r, scored_candidate{pc.a, &pc, pc.a.score_value1}, &rel, log_text, sizeof log_text);
  keep_other_form(r, pc.a);
  return keep_scored_phy(r, p, rel, log_text);
}

int keep_scored_phy(thread_record& r, int p, int rel, const char* log_text) {
  phy_candidate& pc = r.pool[p];
  if (rel <= REL_REFUSED_MAX) {
    pc.a.flags |= PHYC_FLAG_DROPPED;
    return 0;
  }
  match_candidate* c = candidate_next(r);
  if (c == nullptr) return 0;
  c->rel = rel;
  fill_result(r, pc, *c);
  const bool with_route = c->carrier_route[0] != '\0';

  candidate_counters& k = r.candidates.counters;
  const int earlier = earlier_duplicate(r);
  if (earlier >= 0) {
    settle_duplicate(r, r.candidates.items[earlier], *c);
    return with_route ? 1 : 0;
  }

  std::snprintf(c->match_method, sizeof c->match_method, "%02d", pc.match_method % 100);
  c->pool_index = p;
  keep_marks(r, *c);
  if (candidate_add(r, *c) != CANDIDATE_ADDED) return 0;
  c->county = r.apz_cz.county;
  c->log_text = kept_log_text(r, pc.a, log_text);
  raise_best(k, rel, false);
  ++k.count;
  if (clean_exact(r.address_flags)) k.clean_exact = 1;

  if (with_route) {
    raise_best(k, rel, true);
    raise_token_usage(r, p, rel);
    return 1;
  }
  note_unrouted(r, p, rel);
  return 0;
}

int same_candidate(const thread_record& r, int only_pool, int index) {
  const candidate_state& s = r.candidates;
  if (index < 0 || index >= s.counters.count || s.counters.count >= MAX_CANDIDATES) return 0;
  const match_candidate& a = s.items[s.counters.count];
  const match_candidate& b = s.items[index];
  if (only_pool != 0 && b.pool_index < 0) return 0;
  if (!same(a.zip4, b.zip4) || !same(a.carrier_route, b.carrier_route) || !same(a.zip, b.zip)) return 0;
  if (b.primary[0] == '$') return 1;
  if (!same(a.delivery_point, b.delivery_point) || !same(a.state, b.state)) return 0;
  if (r.common.puerto_rico != 0 && !same(a.urbanization, b.urbanization)) return 0;
  const char* const pairs[][2] = {
      {a.primary, b.primary},     {a.predir, b.predir},       {a.street, b.street},
      {a.suffix, b.suffix},       {a.postdir, b.postdir},     {a.unit, b.unit},
      {a.secondary, b.secondary}, {a.previous_secondary, b.previous_secondary},
      {a.city, b.city},           {a.firm, b.firm},           {a.shadow, b.shadow},
      {a.pmb, b.pmb},
  };
  for (const auto& pair : pairs) {
    if (!same(pair[0], pair[1])) return 0;
  }
  return 1;
}

void proper_case(char* text) {
  if (text == nullptr || text[0] == '\0') return;
  for (char* p = text + 1; *p != '\0'; ++p) {
    if (!fcmn_is_space(p[-1])) *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
  }
}
