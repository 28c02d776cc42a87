/*
 * Reads a city name from the words before the state or ZIP token. city_tokens_apply must hold
 * before take_city_from_tokens is called, because the latter does not check that those tokens
 * exist or stand inside their line. Both share city_bound, so they agree on where the city ends.
 */
#include "matching/lastline_city_tokens.h"

#include <cstdint>

#include "common/bounded_text.h"
#include "matching/record_text.h"
#include "matching/thread_record.h"
#include "matching/token_lines.h"

namespace {

// The token that the city ends before: the state's first token, else the
// ZIP token.
int city_bound(const token_analysis& a) { return a.state_first >= 0 ? a.state_first : a.zip_token; }

}  // namespace

bool city_tokens_apply(const thread_record& r) {
  const token_analysis& a = r.analysis;
  const int bound = city_bound(a);
  if (r.lines.line_count <= 1 || a.zip_token < 0 || bound < 0) return false;
  return r.tokens[a.zip_token].line_first == 0 && r.tokens[bound].line_first == 0;
}

bool take_city_from_tokens(thread_record& r) {
  token_analysis& a = r.analysis;
  lastline_state& l = r.lastline;
  const int city_last = city_bound(a) - 1;
  // A city ending at token 0 would leave no token for the delivery part.
  if (city_last < 1) {
    a.city_first = a.city_last = -1;
    return false;
  }
  // With the state at token 6 on a line starting at token 4, the city is tokens 4 to 5 and
  // delivery_last becomes 3.
  const int city_first = line_start(r, city_last);
  bounded_text city(l.city_name, sizeof l.city_name);
  for (int t = city_first; t <= city_last; ++t) {
    if (t > city_first) city.push(' ');
    city.append(r.tokens[t].text);
  }
  copy_cut(l.city_text, sizeof l.city_text, l.city_name);
  a.city_first = static_cast<std::int8_t>(city_first);
  a.city_last = static_cast<std::int8_t>(city_last);
  l.city_from_tokens = 1;
  l.city_postal = 0;
  l.city_nonpostal = 0;
  a.delivery_last = static_cast<std::int8_t>(city_first - 1);
  r.zip_cz.city_score = 100;
  return true;
}
