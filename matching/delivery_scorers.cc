#include "matching/delivery_scorers.h"

#include <cctype>
#include <cstring>
#include <utility>

#include "common/cass_log.h"
#include "common/compass.h"
#include "common/pr_prefix.h"
#include "matching/score_marks.h"
#include "matching/street_variants.h"
#include "matching/thread_record.h"
#include "refdata/lookup_sql.h"

namespace {

constexpr int METHOD_ANALYSIS = 15;  // match methods from here on found the street by analysis

char record_letter(const candidate_address& a) {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(a.record_type[0])));
}

// A "W" followed somewhere by a "Y".
bool has_w_then_y(const char* text) {
  const char* w = std::strchr(text, 'W');
  return w != nullptr && std::strchr(w + 1, 'Y') != nullptr;
}

bool token_has_w_then_y(const thread_record& r, int t) {
  return t >= 0 && t < r.analysis.token_count && has_w_then_y(r.tokens[t].text);
}

// Note "E" with bit 33 and the flag, once per candidate.
void mark_missing_element(thread_record& r, candidate_address& a, int flag) {
  if (address_flag(r, 33)) return;
  note_add(a, "E");
  address_flag_set(r, 33);
  flags_set(flag);
}

void mark_moved_directional(thread_record& r, candidate_address& a) {
  if (address_flag(r, 23)) return;
  note_add(a, "T");
  address_flag_set(r, 23);
  flags_set(45);
}

// A written directional that stands against the candidate's: a stop.
void mark_directional_stop(thread_record& r, candidate_address& a) {
  note_add(a, "K5");
  address_flag_set(r, 50);
}

void mark_directional_variant(thread_record& r, candidate_address& a, int penalty) {
  note_add(a, "P");
  address_flag_set(r, 34);
  flags_set(44);
  charge_penalty(r, penalty, 5);
}

// One directional of rec by analysis: taken as a variant (position below
// -1), on the other side of the street name, or missing.
struct directional_rule {
  bool before_name;  // the pre-directional; else the post-directional
  int variant_penalty;
  int moved_penalty;
  int missing_penalty;
};

void score_directional(thread_record& r, candidate_address& a, const phy_candidate& rec, const char* mine,
                       int position, const directional_rule& rule) {
  if (mine[0] == '\0') return;
  if (position == -1) {
    mark_missing_element(r, a, 47);
    charge_penalty(r, rule.missing_penalty, 5);
    if (take_unused_directional(r) != 0) mark_directional_stop(r, a);
    return;
  }
  const int token = position < -1 ? -(position + 2) : position;
  if (token < 0 || token >= r.analysis.token_count) return;
  if (position < -1 && std::strcmp(r.tokens[token].std_form, mine) != 0) {
    mark_directional_variant(r, a, rule.variant_penalty);
    // As for the exact searches: another post-directional is another street.
    if (!rule.before_name) mark_directional_stop(r, a);
  }
  // A pre-directional is moved when it was written after the name began, a
  // post-directional when it was written before the name: a
  // post-directional always follows the first name token, and taking that
  // for a shift would charge every address that writes one.
  const bool moved = rule.before_name ? token > rec.first_name_token : token < rec.first_name_token;
  if (rec.first_name_token >= 0 && moved) {
    mark_moved_directional(r, a);
    charge_penalty(r, rule.moved_penalty, 2);
  }
}

// The exact searches of a name that took in its suffix word or was
// respelt (street_variants.h): the input's suffix may be in the name.
bool name_respelt(int method) {
  return method == VARIANT_LEFT_SHIFT || method == VARIANT_SUFFIX_JOINED || method == VARIANT_SPELLING;
}

// The penalties of one directional of a record of an exact search.
struct exact_directional_rule {
  int missing_penalty;  // the record's directional is not in the input
  int missing_points;
  int other_penalty;    // the input has another directional
  int extra_penalty;    // the input has a directional the record lacks
  // Decision: a post-directional names a section of the city (PARK AVE S,
  // M ST SW), so another one, even one compass step away, is another
  // street and stops the candidate; a pre-directional one step away (NW for
  // W 34TH ST) stays a changed directional.
  bool adjacent_stops;
};

// One directional of rec against the input token at `position` (-1 none;
// below -1 the token -(position + 2), taken as a variant).
void score_exact_directional(thread_record& r, candidate_address& a, const phy_candidate& rec, const char* mine,
                             int position, const exact_directional_rule& rule) {
  const int token = position < -1 ? -(position + 2) : position;
  if (mine[0] == '\0') {
    if (position == -1) return;
    mark_missing_element(r, a, 46);
    charge_penalty(r, rule.extra_penalty, 5);
    return;
  }
  if (position == -1) {
    mark_missing_element(r, a, 47);
    charge_penalty(r, rule.missing_penalty, rule.missing_points);
    // The token usage takes only a directional equal or one step from the
    // record's: one the input wrote and no role took stands against it
    // (75 E 34TH ST for W 34TH ST), a stop as for the candidates of the
    // key search.
    if (take_unused_directional(r) != 0) mark_directional_stop(r, a);
    return;
  }
  // A grid word holds its number and direction together: its standard
  // form says nothing about the direction.
  if (rec.match_method == VARIANT_GRID || token >= r.analysis.token_count) return;
  const char* input = r.tokens[token].std_form;
  if (std::strcmp(input, mine) == 0) return;
  if (!address_flag(r, 34)) {
    note_add(a, "P");
    address_flag_set(r, 34);
    flags_set(44);
  }
  charge_penalty(r, rule.other_penalty, 5);
  if (rule.adjacent_stops || dir_adjacent(mine, input) == 0) mark_directional_stop(r, a);
}

// Whether the orthographic change (bit 38) counts towards the excessive
// change stop: only for a street name with an inner "WAY" that the input
// did not spell, else only beside a suffix change.
bool orthographic_change_counts(const thread_record& r, const scored_candidate& c) {
  if (!address_flag(r, 38)) return false;
  const char* way = c.a.street[0] != '\0' ? std::strstr(c.a.street + 1, "WAY") : nullptr;
  if (way == nullptr) return address_flag(r, 35);
  if (c.pool == nullptr) return true;
  const phy_candidate& pc = *c.pool;
  for (int t = pc.first_name_token; t >= 0 && t <= pc.last_name_token; ++t) {
    if (token_has_w_then_y(r, t)) return false;
  }
  const int method = pc.match_method;
  if (method >= METHOD_ANALYSIS) {
    const int suffix = r.search.positions.suffix;
    return !(suffix >= 0 && suffix < r.analysis.token_count && std::strcmp(r.tokens[suffix].std_form, "WAY") == 0);
  }
  if (r.parse.single_reading == 0) return true;
  const street_reading& reading = r.parse.chosen_street;
  if (name_respelt(method)) return !token_has_w_then_y(r, reading.name_last);
  return !token_has_w_then_y(r, reading.suffix_token);
}

void count_changes(thread_record& r, const scored_candidate& c) {
  int changes = 0;
  for (const int bit : {33, 20, 19, 34, 35}) changes += address_flag(r, bit) ? 1 : 0;
  if (orthographic_change_counts(r, c)) ++changes;
  if (changes > 1) {
    note_add(c.a, "K9");
    address_flag_set(r, 53);
    charge_penalty(r, 11, 0);
  }
}

void primary_number_use(thread_record& r, const scored_candidate& c) {
  const usage_positions& p = r.search.positions;
  const int first = c.pool != nullptr ? c.pool->first_name_token : -1;
  if (p.primary_first < 0) {
    note_add(c.a, "`");
    address_flag_set(r, 39);
    flags_set(34);
    if (!address_flag(r, 4)) {
      if (address_flag(r, 5)) {
        charge_penalty(r, 10, 4);
      } else if (!(r.common.puerto_rico != 0 && address_flag(r, 18))) {
        grant_bonus(r, 1, 5);
      }
    } else if (first >= 0 && p.secondary_first[0] >= 0 && first < p.secondary_first[0]) {
      charge_penalty(r, 68, 5);
    }
    return;
  }
  if (first >= 0 && first < p.primary_first) {
    charge_penalty(r, 18, 5);
    address_flag_set(r, 41);
  }
}

// A candidate carrying an urbanization text of the input.
void mark_shadow(thread_record& r, candidate_address& a) {
  address_flag_set(r, 18);
  note_add(a, "^");
  flags_set(33);
}

// Puerto Rico: the urbanization taken from the urbanization search's list
// corroborates the candidate; an input urbanization text of the candidate
// or an urbanization name of the data alone weigh against it.
void pr_urbanization_score(thread_record& r, const scored_candidate& c, bool shadow) {
  candidate_address& a = c.a;
  const phy_candidate& pc = *c.pool;
  const bool identified = pc.counters[3] > 0;
  if (pc.counters[0] > 0) {
    address_flag_set(r, 47);
    if (address_flag(r, 36) || address_flag(r, 37)) {
      grant_bonus(r, 8, 0);
    } else {
      grant_bonus(r, 9, 5);
    }
    if (shadow && !identified) charge_penalty(r, 58, 5);
  } else if (shadow) {
    if (a.urbanization[0] != '\0') {
      note_add(a, "V");
      address_flag_set(r, 45);
      flags_set(39);
      charge_penalty(r, identified ? 53 : 54, 5);
    } else if (!(record_letter(a) == 'H' && r.search.positions.primary_first >= 0)) {
      charge_penalty(r, 33, 5);
    }
  } else if (a.urbanization[0] == '\0') {
    address_flag_set(r, 46);
    grant_bonus(r, 7, 5);
  }
}

bool begins_with(const char* text, const char* v) { return std::strncmp(text, v, std::strlen(v)) == 0; }

// v is one of the blank-separated words of text.
bool holds_word(const char* text, const char* v) {
  const std::size_t n = std::strlen(v);
  for (const char* p = text; *p != '\0';) {
    const char* end = std::strchr(p, ' ');
    const std::size_t len = end != nullptr ? static_cast<std::size_t>(end - p) : std::strlen(p);
    if (len == n && std::strncmp(p, v, n) == 0) return true;
    if (end == nullptr) break;
    p = end + 1;
  }
  return false;
}

// Puerto Rico: street prefix words of the input (CALLE, AVE...) that the
// candidate's street name lacks, and that its firm name, urbanization name
// and urbanization text do not begin with either.
int missing_street_prefixes(const thread_record& r, const phy_candidate& rec) {
  const candidate_address& a = rec.a;
  int missing = 0;
  const token_list& words = r.analysis.lists.street_word;
  for (int i = 0; i < words.count; ++i) {
    const input_token& tok = r.tokens[words.tokens[i]];
    const char* v = tok.pr_value;
    if ((tok.pr_flags & PR_STREET_PREFIX) != PR_STREET_PREFIX || v[0] == '\0') continue;
    if (begins_with(a.street, v) || holds_word(a.street, v)) continue;
    const char* others[] = {a.firm, a.urbanization, a.shadow};
    bool elsewhere = false;
    for (const char* o : others) elsewhere = elsewhere || (o[0] != '\0' && begins_with(o, v));
    if (!elsewhere) ++missing;
  }
  return missing;
}

}  // namespace

int take_unused_directional(thread_record& r) {
  usage_positions& p = r.search.positions;
  for (int t = 0; t <= r.analysis.delivery_last && t < r.analysis.token_count; ++t) {
    if (p.taken[t] != 0 || (r.tokens[t].word_flags & WORD_DIRECTIONAL) == 0) continue;
    p.taken[t] = 1;
    return 1;
  }
  return 0;
}

void shadow_urbanization(thread_record& r, const scored_candidate& c) {
  candidate_address& a = c.a;
  const bool shadow = a.shadow[0] != '\0';
  if (shadow) mark_shadow(r, a);
  if (r.common.puerto_rico == 0) {
    if (shadow) charge_penalty(r, 33, 5);
  } else if (c.pool != nullptr) {
    pr_urbanization_score(r, c, shadow);
  }
  if (record_letter(a) == 'F' && a.firm[0] != '\0') grant_bonus(r, 3, 10);
}

void name_token_score(thread_record& r, candidate_address& a, const phy_candidate& rec) {
  if (rec.name_score != 100) {
    address_flag_set(r, 38);
    note_add(a, "O");
    flags_set(35);
    charge_penalty(r, 0, 6);
  }
  struct unmatched_word {
    const char* note;
    int penalty;
    int points;
  };
  constexpr unmatched_word kUnmatched[3] = {{"/", 65, 15}, {"|", 66, 10}, {"\\", 67, 15}};
  const bool pr = r.common.puerto_rico != 0;
  // Puerto Rico names are written with and without their Spanish words:
  // an unmatched word costs less there, a leading prefix word nothing.
  constexpr int kPrUnmatchedPoints = 5;
  for (int i = 0; i < 3; ++i) {
    if (rec.word_texts[i][0] == '\0') continue;
    if (pr && i == 0 && pr_word_find(rec.word_texts[i], 'P') != 0) continue;
    address_flag_set(r, 20);
    flags_set(22);
    note_add(a, kUnmatched[i].note);
    charge_penalty(r, kUnmatched[i].penalty, pr ? kPrUnmatchedPoints : kUnmatched[i].points);
  }
  const auto word_match = static_cast<std::int8_t>(rec.word_match);
  if (word_match != 0) {
    address_flag_set(r, 19);
    note_add(a, "X");
    flags_set(21);
    if (word_match < 0) {
      charge_penalty(r, 34, 3);
    } else {
      charge_penalty(r, 52, 5);
    }
  }
  if (pr && missing_street_prefixes(r, rec) > 0) charge_penalty(r, 31, 5);
}

void directionals_suffix(thread_record& r, candidate_address& a, const phy_candidate& rec) {
  const usage_positions& p = r.search.positions;
  const int method = rec.match_method;
  int predir = p.predir;
  int postdir = p.postdir;
  const bool has_predir = rec.a.predir[0] != '\0';
  const bool has_postdir = rec.a.postdir[0] != '\0';
  // The input's only directional stands on the other side of the name: it
  // is scored as the record's.
  if ((has_predir && !has_postdir && predir == -1 && postdir != -1) ||
      (has_postdir && !has_predir && postdir == -1 && predir != -1)) {
    mark_moved_directional(r, a);
    charge_penalty(r, 35, 2);
    std::swap(predir, postdir);
  }
  // A directional joined into the name (9) or split off grid words (7)
  // costs less where the input lacks it.
  const bool joined = method == VARIANT_DIRECTIONAL_WORD;
  score_exact_directional(r, a, rec, rec.a.predir, predir, {joined ? 41 : 42, joined ? 2 : 5, 44, 43, false});
  const bool grid = method == VARIANT_GRID;
  score_exact_directional(r, a, rec, rec.a.postdir, postdir, {grid ? 38 : 37, grid ? 2 : 5, 40, 39, true});

  const int suffix = p.suffix;
  if (rec.a.suffix[0] == '\0') {
    if (suffix == -1) return;
    mark_missing_element(r, a, 37);
    charge_penalty(r, 47, 5);
    return;
  }
  if (suffix == -1) {
    const bool respelt = name_respelt(method);
    mark_missing_element(r, a, 38);
    charge_penalty(r, respelt ? 48 : 50, respelt ? 2 : 5);
    return;
  }
  const int token = suffix < -1 ? -(suffix + 2) : suffix;
  if (token >= r.analysis.token_count || std::strcmp(r.tokens[token].std_form, rec.a.suffix) == 0) return;
  note_add(a, "S");
  address_flag_set(r, 35);
  flags_set(36);
  charge_penalty(r, 51, 5);
}

void directionals_alt(thread_record& r, candidate_address& a, const phy_candidate& rec) {
  const usage_positions& p = r.search.positions;
  score_directional(r, a, rec, rec.a.predir, p.predir, {true, 44, 45, 42});
  score_directional(r, a, rec, rec.a.postdir, p.postdir, {false, 40, 36, 37});
  if (rec.a.suffix[0] == '\0' || p.suffix != -1) return;
  if (p.suffix_substitution >= 0) {
    note_add(a, "S");
    address_flag_set(r, 35);
    flags_set(36);
    charge_penalty(r, 47, 5);
  } else {
    mark_missing_element(r, a, 38);
    charge_penalty(r, 49, 2);
  }
}

namespace {

// The unit of the input confirms a candidate unless an exact candidate
// has been seen and this one is not as clean.
bool unit_corroborated(const thread_record& r) {
  if (r.candidates.counters.clean_exact == 0) return true;
  if (!address_flag(r, 7)) return false;
  for (const int bit : {29, 33, 34, 35, 38}) {
    if (address_flag(r, bit)) return false;
  }
  return true;
}

// A unit designator that the candidate carries without the input's.
void unasked_designator(thread_record& r, candidate_address& a) {
  note_add(a, "J");
  address_flag_set(r, 42);
  charge_penalty(r, 60, 3);
}

// The building and unit of a highrise candidate against the input's.
void highrise_unit_score(thread_record& r, const scored_candidate& c) {
  candidate_address& a = c.a;
  const usage_positions& p = r.search.positions;
  const bool corroborated = unit_corroborated(r);
  const bool primary = p.primary_first >= 0;
  if (corroborated && primary) {
    if (address_flag(r, 4)) {
      grant_bonus(r, 0, 5);
    } else if (c.pool != nullptr && c.pool->counters[1] != 0 && !(r.common.puerto_rico != 0 && address_flag(r, 18))) {
      grant_bonus(r, 1, 5);
    }
  }
  const int designator = p.unit[0];
  if (designator >= r.analysis.token_count) return;
  if (designator < 0) {
    const bool rewritten = c.pool != nullptr && c.pool->counters[2] != 0;
    if (a.unit[0] != '\0' && !rewritten && primary && !note_has(a, "G")) unasked_designator(r, a);
    return;
  }
  const input_token& t = r.tokens[designator];
  if (t.std_form[0] == '\0') return;
  if (!address_flag(r, 5)) {
    if (std::strcmp(a.unit, t.std_form) != 0) {
      charge_penalty(r, 59, 5);
    } else if (corroborated) {
      grant_bonus(r, 10, 5);
    }
  } else if (std::strcmp(t.text, t.std_form) != 0 && !note_has(a, "G")) {
    unasked_designator(r, a);
  }
}

// The unit of a firm candidate against the input's.
void firm_unit_score(thread_record& r, const scored_candidate& c) {
  const candidate_address& a = c.a;
  if (address_flag(r, 4)) grant_bonus(r, 2, 2);
  const int designator = r.search.positions.unit[0];
  if (designator >= r.analysis.token_count) return;
  if (designator < 0) {
    const bool rewritten = c.pool != nullptr && c.pool->counters[2] != 0;
    const bool primary = r.search.positions.primary_first >= 0;
    if (a.unit[0] != '\0' && !rewritten && primary && !note_has(a, "G")) charge_penalty(r, 14, 5);
    return;
  }
  const input_token& t = r.tokens[designator];
  if (t.std_form[0] == '\0' || address_flag(r, 5)) return;
  if (std::strcmp(a.unit, t.std_form) == 0) {
    grant_bonus(r, 4, 5);
  } else {
    charge_penalty(r, 13, 5);
  }
}

}  // namespace

void unit_firm_score(thread_record& r, const scored_candidate& c) {
  candidate_address& a = c.a;
  const char type = record_letter(a);
  if (type == 'H') {
    highrise_unit_score(r, c);
  } else if (type == 'F') {
    firm_unit_score(r, c);
  } else {
    const int designator = r.search.positions.unit[0];
    if (designator >= 0 && designator < r.analysis.token_count && !note_has(a, "G")) {
      unasked_designator(r, a);
      if (a.unit[0] == 'B' && std::strcmp(r.tokens[designator].text, "BLD") == 0) {
        copy_text(a.unit, sizeof a.unit, "BLD");
      }
    }
    if (a.secondary[0] != '\0') charge_penalty(r, 63, 3);
  }
  if (a.previous_secondary[0] != '\0') charge_penalty(r, 64, 5);
  if (a.unused_points > 0) charge_penalty(r, 19, 2 * a.unused_points);
}

void delivery_components(thread_record& r, const scored_candidate& c) {
  candidate_address& a = c.a;
  const char type = record_letter(a);
  if (address_flag(r, 5)) charge_penalty(r, 9, address_flag(r, 4) ? 15 : 5);
  if (r.analysis.forms.form_bits != 0) {
    if (type == TYPE_GD) {
      charge_penalty(r, 71, 15);
    } else if (type == TYPE_ROUTE) {
      charge_penalty(r, 70, 10);
    } else if (type == TYPE_STREET && pub28_kinds_present(r)) {
      charge_penalty(r, 69, 5);
    }
  }
  if (r.search.positions.noise >= 0) charge_penalty(r, 16, 5);
  if (c.pool != nullptr && c.pool->counters[2] > 0) charge_penalty(r, 32, 6);
  if (address_flag(r, 36) && address_flag(r, 37) &&
      (a.dpv_result == 255 || a.dpv_result == 128 || (a.dpv_result & 3) == 0)) {
    address_flag_set(r, 48);
    charge_penalty(r, 29, 20);
  } else {
    if (address_flag(r, 36)) charge_penalty(r, 28, 5);
    if (address_flag(r, 37)) charge_penalty(r, 30, 5);
  }
  if (c.pool == nullptr) {
    if (a.shadow[0] != '\0') {
      mark_shadow(r, a);
      charge_penalty(r, 33, 5);
    }
    return;
  }
  shadow_urbanization(r, c);
  if (!address_flag(r, 2)) {
    name_token_score(r, a, *c.pool);
    if (c.pool->match_method < METHOD_ANALYSIS) {
      directionals_suffix(r, a, *c.pool);
    } else {
      directionals_alt(r, a, *c.pool);
    }
  }
  unit_firm_score(r, c);
  primary_number_use(r, c);
  count_changes(r, c);
}
