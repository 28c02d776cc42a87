// The street words of a candidate found by the key searches: its suffix
// and its directionals among the unused street words of the input.
#include "common/compass.h"
#include "matching/record_text.h"
#include "matching/usage_steps.h"

namespace {

void use_suffix(thread_record& r, phy_candidate& c) {
  if (c.a.suffix[0] == '\0') return;
  for (int t = c.last_name_token + 1; t <= r.analysis.delivery_last; ++t) {
    const input_token& tok = r.tokens[t];
    if (token_unused(r, t) && (tok.word_flags & WORD_SUFFIX) != 0 && same_text(tok.std_form, c.a.suffix)) {
      r.search.positions.suffix = static_cast<std::int8_t>(t);
      take_token(r, t);
      return;
    }
  }
}

bool unused_directional(const thread_record& r, int t) {
  return token_unused(r, t) && (r.tokens[t].word_flags & WORD_DIRECTIONAL) != 0 &&
         token_list_has(r.analysis.lists.street_word, t);
}

// The first unused directional token on one side of the name that equals
// (or, when `near`, lies one compass step from) `wanted`: after the name
// searching forwards, or before it searching backwards; -1 when none.
int find_directional(const thread_record& r, const phy_candidate& c, const char* wanted, bool after, bool near) {
  const int step = after ? 1 : -1;
  const int end = after ? r.analysis.delivery_last + 1 : -1;
  for (int t = after ? c.last_name_token + 1 : c.first_name_token - 1; t != end; t += step) {
    if (!unused_directional(r, t)) continue;
    const char* form = r.tokens[t].std_form;
    if (near ? dir_adjacent(form, wanted) != 0 : same_text(form, wanted)) return t;
  }
  return -1;
}

void use_directionals(thread_record& r, phy_candidate& c) {
  bool post_open = c.a.postdir[0] != '\0';
  bool pre_open = c.a.predir[0] != '\0';
  usage_positions& p = r.search.positions;
  // Rounds: exact on its own side, exact on the other side, one step off on
  // its own side, one step off on the other side.
  for (int round = 0; round < 4 && (post_open || pre_open); ++round) {
    const bool near = round >= 2;
    const bool own_side = round % 2 == 0;
    for (const bool post : {true, false}) {
      bool& open = post ? post_open : pre_open;
      if (!open) continue;
      const char* wanted = post ? c.a.postdir : c.a.predir;
      const int t = find_directional(r, c, wanted, post == own_side, near);
      if (t < 0) continue;
      (post ? p.postdir : p.predir) = static_cast<std::int8_t>(round == 0 ? t : -2 - t);
      take_token(r, t);
      open = false;
    }
  }
}

}  // namespace

// A candidate without name tokens has no side to look on.
void usage_street_words(thread_record& r, phy_candidate& c) {
  if (c.first_name_token < 0 || c.last_name_token < 0) return;
  use_suffix(r, c);
  use_directionals(r, c);
}
