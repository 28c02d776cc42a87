// The token usage driver: the begin step, the Publication 28 candidates,
// and the last-ditch steps for tokens still unused.
#include "matching/token_usage.h"

#include <cstdio>
#include <cstring>

#include "common/bounded_text.h"
#include "matching/kind_span.h"
#include "matching/recipient_lines.h"
#include "matching/record_text.h"
#include "matching/street_variants.h"
#include "matching/urbanization_candidates.h"
#include "matching/usage_notes.h"
#include "matching/usage_steps.h"

namespace {

constexpr int METHOD_ALIAS = 2;  // ALIAS_EXACT

// The candidates of an exact search of the chosen street reading: the
// Publication 28 methods, and the number-into-name variant, whose primary
// number only the reading knows (a number after a suffix is no primary
// number to the search of the tokens).
bool built_from_reading(int method) {
  return method < USAGE_PUB28_METHOD_END || method == VARIANT_NUMBER_INTO_NAME;
}

void usage_begin(thread_record& r, phy_candidate& c) {
  // Each candidate explains the input on its own: what an earlier
  // candidate took must not count as taken (or as taken twice) for this
  // one. The dual-exemption token belongs to the search and stays.
  const std::int8_t dual_token = r.search.positions.dual_token;
  r.search.positions = usage_positions{};
  r.search.positions.dual_token = dual_token;
  r.analysis.kind_letter = TYPE_STREET;
  mark_kind_span(r, TYPE_STREET);
  take_recipient_lines(r);
  usage_heading(c.a, " PHYSICAL ADDRESS TOKEN USAGE:");
  if (c.urb_entry >= 0 && c.urb_entry < r.urb.counts.expurb) {
    const urb_match& u = r.urb.expurb[c.urb_entry];
    take_tokens(r, u.first, u.last);
    usage_span_item(c.a, " URBANIZATION (%s)", u.name, u.first, u.last);
  }
  if (c.first_name_token >= 0) {
    take_tokens(r, c.first_name_token, c.last_name_token);
    usage_span_item(c.a, " STREET (%s)", c.a.street, c.first_name_token, c.last_name_token);
  }
  if (c.urb_entry >= 0 && c.urb_entry < r.urb.counts.expurb) {
    usage_irrational_urbanization(r, c, r.urb.expurb[c.urb_entry]);
  }
}

bool puerto_rico(const thread_record& r) { return r.common.puerto_rico != 0; }
bool has_urb_entry(const thread_record& r, const phy_candidate& c) {
  return c.urb_entry >= 0 && c.urb_entry < r.urb.counts.expurb;
}

void use_position(thread_record& r, std::int8_t& position, int t) {
  if (t < 0) return;
  position = static_cast<std::int8_t>(t);
  take_token(r, t);
}

// The directional and suffix tokens of the reading the candidate was
// searched by. The alias search rewrote the reading with its own parts,
// whose suffix token is used with or without a suffix of the candidate.
void use_street_words(thread_record& r, const phy_candidate& c) {
  usage_positions& p = r.search.positions;
  const street_reading& s = r.parse.chosen_street;
  if (c.match_method == VARIANT_GRID) {
    // The directions were split off the grid words, which the name and the
    // primary number take already: a second use would be an overlap.
    p.predir = c.first_name_token;
    p.postdir = c.last_name_token;
  } else {
    use_position(r, p.predir, s.predir_token);
    use_position(r, p.postdir, s.postdir_token);
  }
  if (c.a.suffix[0] != '\0' || c.match_method == METHOD_ALIAS) use_position(r, p.suffix, s.suffix_token);
}

// The one unit reading of the address: its designators and numbers.
void use_unit_reading(thread_record& r, phy_candidate& c) {
  usage_positions& p = r.search.positions;
  const unit_reading& u = r.parse.unit_readings[0];
  for (int slot = 0; slot < u.slots && slot < 2; ++slot) {
    use_position(r, p.unit[slot], u.designator[slot]);
    if (slot == 0) copy_cut(c.a.unit, sizeof c.a.unit, u.designator_text[0]);
    if (u.number_first[slot] < 0) continue;
    p.secondary_first[slot] = u.number_first[slot];
    p.secondary_last[slot] = u.number_last[slot];
    take_tokens(r, u.number_first[slot], u.number_last[slot]);
    // The record holds one secondary number; the second unit's is known
    // by its tokens only.
    if (slot == 0) copy_cut(c.a.secondary, sizeof c.a.secondary, u.number[0]);
    const char* label = slot == 0 ? " SECONDARY" : " SECONDARY(2)";
    if (slot == 0) usage_heading(c.a, " PUB28 SECONDARY");
    char lead[64];
    if (u.designator[slot] >= 0) {
      std::snprintf(lead, sizeof lead, "%s (%s %%s) IDENTIFIED", label, u.designator_text[slot]);
      usage_span_item(c.a, lead, u.number[slot], u.designator[slot], u.number_last[slot]);
    } else {
      std::snprintf(lead, sizeof lead, "%s (%%s) IDENTIFIED", label);
      usage_span_item(c.a, lead, u.number[slot], u.number_first[slot], u.number_last[slot]);
    }
  }
}

// Candidates built from the chosen street reading take its tokens; a grid
// candidate's primary number is the word before its name, without the
// direction grid_variant split off it.
void usage_pub28(thread_record& r, phy_candidate& c) {
  usage_positions& p = r.search.positions;
  const street_reading& s = r.parse.chosen_street;
  use_street_words(r, c);
  if (c.match_method == VARIANT_GRID && c.first_name_token > 0) {
    const int t = c.first_name_token - 1;
    p.primary_first = p.primary_last = static_cast<std::int8_t>(t);
    take_token(r, t);
    copy_cut(c.a.primary, sizeof c.a.primary, s.number);
    usage_heading(c.a, " SALT LAKE PRIMARY");
    usage_span_item(c.a, " PRIMARY (%s) IDENTIFIED", s.number, t, t);
  } else if (s.number_first >= 0) {
    p.primary_first = s.number_first;
    p.primary_last = s.number_last;
    take_tokens(r, s.number_first, s.number_last);
    copy_cut(c.a.primary, sizeof c.a.primary, s.number);
    usage_heading(c.a, " PUB28 PRIMARY");
    usage_span_item(c.a, " PRIMARY (%s) IDENTIFIED", s.number, s.number_first, s.number_last);
  }
  if (c.a.suffix[0] != '\0' && s.suffix_token < 0) {
    // The reading ran its name over the suffix and a unit it did not know
    // ("34TH ST #12"); the candidate's own name ends before them, so the
    // words after it are read as a key-search candidate's would be.
    usage_street_words(r, c);
    usage_explicit_secondary(r, c);
    usage_implicit_secondary(r, c);
  } else if (r.parse.unit_count == 1) {
    use_unit_reading(r, c);
  }
  if (!puerto_rico(r)) return;
  if (s.urb_first >= 0) {
    (void)find_trailing_urbanization(r, c, s.urb_first);
  } else {
    (void)find_urbanization(r, c);
  }
}

// The delivery tokens from delivery_last back to the start of its line,
// when all unused and the last line follows on the same line after a
// resolved city: noise before the last line.
bool usage_leading_noise(thread_record& r, phy_candidate& c) {
  const int d = r.analysis.delivery_last;
  if (r.lastline.city_found == 0 || d < 0 || d + 1 >= r.analysis.token_count) return false;
  if (r.tokens[d + 1].line_first != 0) return false;
  int first = d;
  while (first > 0 && r.tokens[first].line_first == 0) --first;
  for (int t = first; t <= d; ++t) {
    if (!token_unused(r, t)) return false;
  }
  char texts[256];
  bounded_text joined(texts, sizeof texts);
  for (int t = first; t <= d; ++t) {
    take_token(r, t);
    if (t > first) joined.push(' ');
    joined.append(r.tokens[t].text);
  }
  r.search.positions.noise = static_cast<std::int8_t>(first);
  usage_heading(c.a, " LAST LINE LEADING NOISE");
  usage_item(c.a, " REMOVED FROM CONSIDERATION TOKENS (%s)", texts);
  return true;
}

bool usage_alphabetic_primary(thread_record& r, phy_candidate& c) {
  if (c.a.primary[0] != '\0') return false;
  for (int t = 0; t <= r.analysis.delivery_last; ++t) {
    const input_token& tok = r.tokens[t];
    if (!token_unused(r, t) || tok.kind == KIND_NONE || tok.name_number != 0) continue;
    usage_positions& p = r.search.positions;
    p.primary_first = p.primary_last = static_cast<std::int8_t>(t);
    take_token(r, t);
    copy_cut(c.a.primary, PRIMARY_NUMBER_MAX + 1, tok.text);
    usage_heading(c.a, " LAST DITCH ALPHABETIC NUMBER ASSIGNMENT");
    usage_item(c.a, " PRIMARY NUMBER (%s) USING %d", c.a.primary, t + 1);
    return true;
  }
  return false;
}

void usage_last_ditch(thread_record& r, phy_candidate& c) {
  bool changed = usage_leading_noise(r, c);
  if (puerto_rico(r)) {
    changed = usage_floating_number(r, c) || changed;
    if (has_urb_entry(r, c)) changed = usage_reversed_urb(r, c) || changed;
    if (has_urb_entry(r, c) && c.a.shadow[0] == '\0') changed = usage_urb_shadow(r, c) || changed;
  }
  if (r.analysis.forms.secondary_hint == 1) changed = usage_segmented_secondary(r, c) || changed;
  changed = usage_alphabetic_primary(r, c) || changed;
  if (changed) count_unused_tokens(r);
}

}  // namespace

int count_unused_tokens(thread_record& r) {
  int unused = 0;
  for (int t = 0; t <= r.analysis.delivery_last && t < r.analysis.token_count; ++t) {
    if (token_unused(r, t)) ++unused;
  }
  r.search.positions.unused_count = static_cast<std::uint8_t>(unused);
  return unused;
}

void token_usage(thread_record& r) {
  if (r.pool_state.last < 0) return;
  phy_candidate& c = usage_candidate(r);
  usage_begin(r, c);
  if (built_from_reading(c.match_method)) {
    usage_pub28(r, c);
  } else {
    usage_street_words(r, c);
    if (c.a.record_type[0] == TYPE_HIGHRISE && c.a.primary[0] != '\0') {
      for (int t = 0; t <= r.analysis.delivery_last; ++t) {
        if (!same_text(r.tokens[t].text, c.a.primary)) continue;
        r.search.positions.primary_first = r.search.positions.primary_last = static_cast<std::int8_t>(t);
        take_token(r, t);
        usage_item(c.a, " EXPLICIT BUILDING PRIMARY NUMBER AT %d", t + 1);
        break;
      }
    }
    usage_explicit_secondary(r, c);
    if (puerto_rico(r) && c.a.shadow[0] == '\0') (void)find_urbanization(r, c);
    if (r.search.positions.primary_first < 0) usage_primary(r, c);
    if (puerto_rico(r) && c.a.shadow[0] == '\0' && !has_urb_entry(r, c)) {
      (void)find_trailing_urbanization(r, c, c.last_name_token + 1);
    }
    usage_implicit_secondary(r, c);
  }
  if (count_unused_tokens(r) > 0) usage_last_ditch(r, c);
}
