/*
 * Rates how well a candidate explains the input tokens and turns that into its rel value.
 * score_candidate drives the work: the candidate's notes become address bits, CASS flags,
 * penalties and bonuses, the component scorers follow, and rel_average gives the tokens their
 * rel_score and averages them. The value is that average less the penalties plus the bonuses, and
 * one up to REL_REFUSED_MAX refuses the candidate. The steps share address_flags, the log totals,
 * the token scores and the token usage in the thread record, so record_flags must run before the
 * steps that test its bits.
 */
#include "matching/rel_score.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "common/cass_log.h"
#include "matching/city_scorers.h"
#include "matching/delivery_scorers.h"
#include "matching/perfect_address.h"
#include "matching/score_abbreviations.h"
#include "matching/score_marks.h"
#include "matching/thread_record.h"
#include "matching/unique_zip_score.h"

namespace {

// Match methods below this one are the plain exact searches.
constexpr int METHOD_SHIFTS_FIRST = 4;
constexpr int METHOD_ANALYSIS = 15;

// These two kinds together do not count as Publication 28 kinds; see pub28_kinds_present.
constexpr std::uint8_t KINDS_STREET_WITH_BOX = KINDS_STREET | KINDS_STREET_BOX;
constexpr std::uint8_t FLAG_NO_SUCH_NUMBER = 4;  // phy_candidate flags

// Token classes of the CASS log's token part.
constexpr std::uint8_t CLASS_NSN_PRIMARY = 121;
constexpr std::uint8_t CLASS_NSN_SECONDARY = 122;
constexpr std::uint8_t CLASS_CHANGED = 123;
constexpr std::uint8_t CLASS_EXCLUDED = 124;
constexpr std::uint8_t CLASS_DUAL_EXCLUDED = 125;
constexpr std::uint8_t CLASS_MISSING = 126;
constexpr std::uint8_t CLASS_STATE = 127;

// The size of a score enters the average and its sign chooses the log class. A changed token at
// -100 therefore adds 100, as a matched one does, and a dual-exempt one at -90 adds 90.
constexpr int SCORE_MATCHED = 100;
constexpr int SCORE_CHANGED = -100;
constexpr int SCORE_DUAL_EXEMPT = -90;
constexpr int SCORE_NOISE = 50;

// Lower-case record types answer as their upper-case letters. The cast is needed because toupper
// is undefined for negative char values.
char record_letter(const candidate_address& a) {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(a.record_type[0])));
}

// A negative first stands for a span that was not found, so no token lies within it.
bool within(int t, int first, int last) { return first >= 0 && t >= first && t <= last; }

// Overwrites earlier scores, so where spans overlap the last call wins. The end is cut at the
// token count.
void set_span(thread_record& r, int first, int last, int score) {
  if (first < 0) return;
  for (int t = first; t <= last && t < r.analysis.token_count; ++t) r.tokens[t].rel_score = score;
}

// A token that nothing scores: 0, unless it holds the dual exemption's -90.
void clear_score(input_token& t) {
  if (t.rel_score != SCORE_DUAL_EXEMPT) t.rel_score = 0;
}

// Scores the tokens after delivery_last. They are cleared first and then overwritten span by span,
// in an order that lets the state token and the saved state override the city and state scores. A
// token left at 0 is later tallied as missing or excluded.
void score_last_line(thread_record& r) {
  const token_analysis& an = r.analysis;
  const int d = an.delivery_last;
  if (address_flag(r, 40)) {  // the state token holds the dropped ZIP
    for (int t = d + 1; t < an.token_count; ++t) r.tokens[t].rel_score = t == an.state_token ? SCORE_MATCHED : SCORE_CHANGED;
    return;
  }
  for (int t = d + 1; t < an.token_count; ++t) clear_score(r.tokens[t]);
  const cityzip_record& context = r.search.search_cz;
  set_span(r, an.city_first, an.city_last, context.city_score);
  set_span(r, an.state_first, an.state_last, context.state_score);
  if (an.zip_token >= 0) {
    // The ZIP matches when bit 29 is clear and the search context has a ZIP key; otherwise it
    // counts as changed.
    r.tokens[an.zip_token].rel_score = !address_flag(r, 29) && context.zip_key >= 0 ? SCORE_MATCHED : SCORE_CHANGED;
  }
  set_span(r, an.state_token, an.state_token, SCORE_CHANGED);
  set_span(r, an.saved_state_first, an.saved_state_last, SCORE_CHANGED);
}

// Reads the token usage, which must still be the one of this candidate. A taken byte of 1 gives
// 100, 166 reads as 166 - 256 = -90 and gives -100, and an untaken dual_token gives -90.
void score_delivery(thread_record& r) {
  const usage_positions& p = r.search.positions;
  for (int t = 0; t <= r.analysis.delivery_last && t < r.analysis.token_count; ++t) {
    // The taken byte reads signed: the dual exemption's 166 is below 0.
    const auto taken = static_cast<std::int8_t>(p.taken[t]);
    if (taken > 0) {
      r.tokens[t].rel_score = SCORE_MATCHED;
    } else if (taken < 0) {
      r.tokens[t].rel_score = SCORE_CHANGED;
    } else if (t == p.dual_token) {
      r.tokens[t].rel_score = SCORE_DUAL_EXEMPT;
    } else {
      clear_score(r.tokens[t]);
    }
  }
  // Runs after the loop and replaces its scores from the noise token to the end of the delivery
  // part, even those of taken tokens.
  set_span(r, p.noise, r.analysis.delivery_last, SCORE_NOISE);
}

// Must follow score_delivery, whose scores it replaces for the spans the pool candidate knows
// better.
void score_pool_spans(thread_record& r, const phy_candidate& pc) {
  set_span(r, pc.first_name_token, pc.last_name_token, pc.name_score);
  // A word_match of 3 means token 2. Its score goes back to 0 after the name span is set, so that
  // a skipped word inside the name does not share the name's score.
  const auto skipped = static_cast<std::int8_t>(pc.word_match);  // 1-based token
  if (skipped > 0) set_span(r, skipped - 1, skipped - 1, 0);
  if (pc.a.shadow[0] != '\0') {
    const usage_positions& p = r.search.positions;
    set_span(r, p.urb_first, p.urb_last, pc.counters[3] > 0 ? 95 : 80);
  }
  // Both bounds are tested: -1 stands for no entry, and an index past the count would read an
  // entry that was not filled.
  if (pc.urb_entry >= 0 && pc.urb_entry < r.urb.counts.expurb) {
    const urb_match& u = r.urb.expurb[pc.urb_entry];
    set_span(r, u.first, u.last, u.score);
  }
}

// Excluded tokens leave the divisor of the average, while the missing ones stay in it with 0 and
// so lower the result.
struct token_tally {
  int sum = 0;
  int excluded = 0;
  int missing_clues = 0;
  int missing_numbers = 0;
  int missing_last_line = 0;
  int missing_standard = 0;
};

// Adds token t to the tally; returns its byte of the CASS log's token part.
std::uint8_t tally_token(const thread_record& r, int t, token_tally& tally) {
  const input_token& token = r.tokens[t];
  const int score = token.rel_score;
  // A score above 100 enters the sum in full; the cap applies to the log byte, which keeps it
  // below the class values.
  if (score > 0) {
    tally.sum += score;
    return static_cast<std::uint8_t>(score > 100 ? 100 : score);
  }
  if (score < 0) {
    tally.sum += -score;
    // The kind span is tested first, so a negative token inside it is logged as dual excluded even
    // if it is the state token.
    if (within(t, r.analysis.kind_span_first, r.analysis.kind_span_last)) return CLASS_DUAL_EXCLUDED;
    return t == r.analysis.state_token ? CLASS_STATE : CLASS_CHANGED;
  }
  if ((token.mark_flags & (MARK_NUMBER | MARK_CITY_PREFIX)) != 0) {
    ++tally.excluded;
    return CLASS_EXCLUDED;
  }
  // A missing token goes to the first class that fits: a number in the last line counts there, and
  // a name word of positive kind counts as a clue.
  if (t > r.analysis.delivery_last) {
    ++tally.missing_last_line;
  } else if (token.name_word != 0) {
    ++tally.missing_clues;
  } else if (token.kind > 0) {
    ++tally.missing_numbers;
  } else {
    ++tally.missing_standard;
  }
  return CLASS_MISSING;
}

void log_token_class(const thread_record& r, const scored_candidate& c, int t, std::uint8_t value) {
  // With this flag the log shows which number failed in place of the token's score. The secondary
  // is tested last and wins where the spans overlap. The tally is not touched, so the average
  // stays the same.
  if ((c.a.flags & FLAG_NO_SUCH_NUMBER) != 0) {
    const usage_positions& p = r.search.positions;
    if (within(t, p.primary_first, p.primary_last)) value = CLASS_NSN_PRIMARY;
    if (within(t, p.secondary_first[0], p.secondary_last[0])) value = CLASS_NSN_SECONDARY;
  }
  casslog_set_score(t, value);
}

// Address bit, CASS flag and note of one kind of token the average found.
void mark_found(thread_record& r, candidate_address& a, int count, int bit, int flag, const char* note) {
  // The count matters just as zero or not: three missing numbers add one "#".
  if (count <= 0) return;
  address_flag_set(r, bit);
  flags_set(flag);
  note_add(a, note);
}

void mark_tally(thread_record& r, const scored_candidate& c, const token_tally& tally) {
  mark_found(r, c.a, tally.excluded, 16, 25, "~");
  mark_found(r, c.a, tally.missing_clues, 21, 23, "?");
  const char type = record_letter(c.a);
  // Puerto Rico, routes and boxes are spared this penalty, though the mark above is set for them
  // as well.
  if (tally.missing_clues > 0 && r.common.puerto_rico == 0 && type != TYPE_ROUTE && type != TYPE_POBOX) {
    charge_penalty(r, 46, 10);
  }
  mark_found(r, c.a, tally.missing_numbers, 22, 26, "#");
  mark_found(r, c.a, tally.missing_last_line, 31, 24, "_");
  mark_found(r, c.a, tally.missing_standard, 17, 27, "%");
}

// The ZIP+4 letters of the notes: marker, address bit, CASS flag (-1 none).
struct notes_mark {
  const char* marker;
  int address_bit;
  int flag;
};
constexpr notes_mark kNotesMarks[] = {
    {"A", 36, 31}, {"B", 1, 9}, {"F", 0, 10}, {"D", 5, 7},  {"U", 32, 29},
    {"L", 13, 19}, {"@", 3, 43}, {"M", 37, 30}, {"G", -1, 48},
};

// CASS flag of each record type letter.
int record_type_flag(char type) {
  // Other letters and an empty record type give -1, for which record_flags sets no flag.
  switch (type) {
    case 'G': return 0;
    case 'F': return 1;
    case 'H': return 2;
    case 'M': return 3;
    case 'P': return 4;
    case 'R': return 5;
    case 'S': return 6;
    default: return -1;
  }
}

// Diagnostic mode: "K" and a digit d in the notes is the stop flag 55 + d.
void stop_flags(const candidate_address& a) {
  // "K3" in the notes, for example, sets flag 58.
  for (int d = 0; d <= 9; ++d) {
    const char mark[3] = {'K', static_cast<char>('0' + d), '\0'};
    if (note_has(a, mark)) flags_set(55 + d);
  }
}

// A pool candidate that was assigned may repeat the input exactly. The test
// runs for the exact methods and the key search, or whenever the delivery
// line has kinds; only without kinds does it mark the notes and the bonus.
void perfect_address_marks(thread_record& r, const scored_candidate& c) {
  // Bits 7 and 6 come from record_flags, which must have run: bit 7 marks an assigned candidate,
  // bit 6 one whose add-on does not begin with a digit.
  if (c.pool == nullptr || !address_flag(r, 7) || address_flag(r, 6)) return;
  const int method = c.pool->match_method;
  const bool kinds = pub28_kinds_present(r);
  // Without kinds, methods below 4 and method 15 go on; method 7, for instance, ends here.
  if (!kinds && method >= METHOD_SHIFTS_FIRST && method != METHOD_ANALYSIS) return;
  const int result = perfect_address(r, *c.pool);
  if (kinds) return;
  if (result == ADDRESS_PERFECT) {
    note_prepend(c.a, "*");
    grant_bonus(r, 13, 5);
  } else if (result == ADDRESS_VISIBLY_PERFECT) {
    note_prepend(c.a, "=");
    grant_bonus(r, 14, 0);
  }
}

}  // namespace

bool pub28_kinds_present(const thread_record& r) {
  // A mask of 0 holds no form, and the street and street box pair is left out; other nonzero masks
  // count.
  const std::uint8_t mask = r.analysis.forms.form_bits;
  return mask != 0 && mask != KINDS_STREET_WITH_BOX;
}

void record_flags(thread_record& r, const scored_candidate& c) {
  candidate_address& a = c.a;
  // Drops the bits of the candidate scored before. A bit set ahead of this call is lost, so a step
  // whose bits are read later has to run after it.
  std::fill(std::begin(r.address_flags), std::end(r.address_flags), 0);
  if (note_has(a, "ND2")) address_flag_set(r, 52);
  if (const int flag = record_type_flag(record_letter(a)); flag >= 0) flags_set(flag);
  if (note_has(a, "!")) {
    address_flag_set(r, 4);
    flags_set(8);
  }
  if (note_has(a, "&")) {
    address_flag_set(r, 2);
    flags_set(32);
  }
  if (note_has(a, "<NSN>")) {
    address_flag_set(r, 14);
    if (!pub28_kinds_present(r)) {
      // Bit 4 was set above from the "!" note, so such a candidate is charged 25 instead of 15.
      charge_penalty(r, 22, address_flag(r, 4) ? 25 : 15);
    } else {
      charge_penalty(r, 21, 20);
    }
    // A failed candidate leaves here without bit 7 and without the letter marks below, so
    // perfect_address_marks passes it over.
    return;
  }
  if (note_has(a, "<USX>")) {
    address_flag_set(r, 15);
    charge_penalty(r, 20, 0);
    return;
  }
  address_flag_set(r, 7);
  for (const notes_mark& m : kNotesMarks) {
    if (!note_has(a, m.marker)) continue;
    address_flag_set(r, m.address_bit);
    flags_set(m.flag);
  }
  if (note_has(a, "U")) charge_penalty(r, 12, 5);
  // An empty add-on fails the digit test too.
  if (!std::isdigit(static_cast<unsigned char>(a.zip4[0]))) {
    flags_set(28);
    charge_penalty(r, 27, 0);
    if (!note_has(a, "N")) {
      address_flag_set(r, 6);
      note_add(a, "N");
    }
  }
  if (r.analysis.swapped != 0) {
    address_flag_set(r, 8);
    note_add(a, "Q");
    flags_set(41);
  }
}

// Later scorers overwrite earlier ones, so the pool spans come last and the tally follows them.
// Scores of 100, 100, -100 and 0 sum to 300 and average 300 / 4 = 75; if the 0 token is excluded,
// the result is 300 / 3 = 100. The division drops the fraction.
int rel_average(thread_record& r, const scored_candidate& c) {
  score_last_line(r);
  score_delivery(r);
  if (c.pool != nullptr) score_pool_spans(r, *c.pool);

  token_tally tally;
  const bool diagnostic = r.request.diagnostic != 0;
  for (int t = 0; t < r.analysis.token_count; ++t) {
    const std::uint8_t value = tally_token(r, t, tally);
    if (diagnostic) log_token_class(r, c, t, value);
  }
  if (diagnostic) casslog_set_excluded(static_cast<std::uint8_t>(tally.excluded));
  mark_tally(r, c, tally);
  // Every token excluded (or none at all): nothing to average, and no
  // division by zero.
  const int counted = r.analysis.token_count - tally.excluded;
  return counted > 0 ? tally.sum / counted : 0;
}

int score_candidate(thread_record& r, const scored_candidate& c, std::int16_t* rel, char* log_text,
                    std::size_t log_size) {
  candidate_address& a = c.a;
  CASS_LOG& log = r.common.cass_log;
  // Totals, flags and marks belong to one candidate; left standing, those of the candidate before
  // would enter this value.
  log.penalty_total = 0;
  log.bonus_total = 0;
  flags_clear();
  penalty_clear();
  bonus_clear();
  const bool diagnostic = r.request.diagnostic != 0;
  if (diagnostic) casslog_reset();
  // One token usage serves every candidate scored from a street (its
  // highrise rows, its building default): what the scoring of one takes of
  // it (an unused directional) must not hide that token from the next.
  const usage_positions usage = r.search.positions;

  // Runs before record_flags, which reads the notes and the add-on as this step leaves them.
  forced_zip4_retention(r, c);
  record_flags(r, c);
  if (r.words.pass_kind == 0) {
    city_zip_score(r, c);
  } else {
    moved_zip_city_score(r, c);
  }
  if (std::isupper(static_cast<unsigned char>(a.record_type[0]))) delivery_components(r, c);
  perfect_address_marks(r, c);
  if (pub28_kinds_present(r) && r.analysis.span_failed == 0) {
    address_flag_set(r, ADDRESS_BIT_DUAL);
    flags_set(42);
    note_add(a, "Y");
  }
  const int value = rel_average(r, c) - log.penalty_total + log.bonus_total;
  *rel = static_cast<std::int16_t>(value);
  // The value and *rel are already fixed here, so nothing this step does to the totals changes
  // them.
  aliases_and_abbreviations(r, c);
  r.search.positions = usage;

  if (diagnostic) {
    stop_flags(a);
    if (log_text != nullptr && log_size > 0) {
      casslog_text(log_text, log_size, a.note, log.penalty_total, log.bonus_total);
    }
  }
  // A refused candidate returns 0, but *rel keeps the real value and the notes show it: a value of
  // 12, if refused, replaces z4_notes with "<REL=12>".
  if (value <= REL_REFUSED_MAX) {
    std::snprintf(a.z4_notes, sizeof a.z4_notes, "<REL=%d>", value);
    return 0;
  }
  return value;
}
