/*
 * Runs the last-line steps in a fixed order, each reading what the earlier ones left in the
 * record: ZIP, state, their reconciliation, service area, city, class and output keys. A step that
 * cannot go on leaves through stop, which sets the observation and returns 0. resolve_lastline
 * then publishes the lookup scope in either case, so the scope describes this address even after a
 * stop.
 */
#include "matching/lastline_resolve.h"

#include <cstdint>

#include "common/state_table.h"
#include "matching/city_resolve.h"
#include "matching/lastline_city_tokens.h"
#include "matching/lastline_class.h"
#include "matching/lastline_reconcile.h"
#include "matching/lastline_state.h"
#include "matching/lastline_zip.h"
#include "matching/pub28_forms.h"
#include "matching/record_text.h"
#include "matching/thread_record.h"
#include "refdata/amsii_status.h"
#include "refdata/lookup_scope.h"

namespace {

// A failed lookup overrides the observation passed in, because the missing ZIP, state or city may
// be the result of that failure.
int stop(thread_record& r, std::uint8_t observation) {
  r.words.observation = r.data_failure != 0 ? static_cast<std::uint8_t>(OBS_CALL_NUV_SUPPORT) : observation;
  r.words.chosen = CHOSEN_STOPPED;
  return 0;
}

// The ZIP, add-on and city words that the reference lookups read.
void publish_scope(thread_record& r) {
  lookup_scope& scope = r.scope;
  const lastline_state& l = r.lastline;
  scope.zip_key = l.zip_found != 0 ? r.zip_cz.zip_key : -1;
  scope.zip_resolved = scope.zip_key >= 0;
  scope.zip_move_state = l.zip_move_state >= 0 ? l.zip_move_state : -1;
  copy_cut(scope.zip4_addon, sizeof scope.zip4_addon, l.zip4_addon);
  const char* words[MAX_TOKENS];
  int count = 0;
  // A city_first of -1 skips the loop and leaves the list empty.
  for (int t = r.analysis.city_first; t >= 0 && t <= r.analysis.city_last && count < MAX_TOKENS; ++t) {
    words[count++] = r.tokens[t].text;
  }
  lookup_scope_set_city_words(scope, {words, static_cast<std::size_t>(count)});
}

// With the ZIP or the state at token 0, no token before it is left to hold a state.
bool first_token_known(const token_analysis& a) { return a.zip_token == 0 || a.state_token == 0; }

int resolve(thread_record& r) {
  token_analysis& a = r.analysis;
  lastline_state& l = r.lastline;
  l.zip_found = static_cast<std::uint8_t>(ResolveZipcode(r));
  if (!first_token_known(a)) {
    l.state_found = static_cast<std::uint8_t>(state_by_code(r, l.zip_found != 0));
    if (l.state_found == 0 && l.zip_found != 0) l.state_found = static_cast<std::uint8_t>(state_from_zip_names(r));
    if (l.state_found == 0) l.state_found = static_cast<std::uint8_t>(state_by_name(r, l.zip_found != 0));
  }
  if (l.zip_found == 0 && l.state_found == 0) return stop(r, OBS_STATE);

  (void)reconcile_zip_state(r, &l.zip_found, &l.state_found, &l.zip_dropped);
  // After the reconciliation a ZIP still found carries the agreed state; otherwise city_cz does.
  const cityzip_record& home = l.zip_found != 0 ? r.zip_cz : r.city_cz;
  char state_code[STATE_CODE_SIZE];
  copy_cut(state_code, sizeof state_code, home.state_code);
  const int state_key = home.state_key;
  if (limited_service_area() != 0 && state_loaded(state_code) < 0) return stop(r, OBS_SCOPE);

  r.common.puerto_rico = same_text(state_code, "PR") ? 1 : 0;
  pub28_analysis(r, state_code);
  int first = -1;
  int last = -1;
  // resolve_city can clear zip_found: BUFFALO NY 00501 ends without a ZIP and in class 10. The
  // tests below must therefore read the flag afresh.
  l.city_found = static_cast<std::uint8_t>(
      resolve_city(r, 0, &l.zip_found, state_key, state_code, &l.city_postal, &l.city_nonpostal, &first, &last));
  if (l.city_found == 0) {
    if (l.zip_found == 0) return stop(r, OBS_CITY);
    // When the ZIP won over the state, state_found is 0 and this step is skipped; the address goes
    // on as a ZIP without a city.
    if (l.state_found != 0 && city_tokens_apply(r) && !take_city_from_tokens(r)) return stop(r, OBS_CITY_NOISE);
  }

  // The relation's value is the row index: unique_zip_in_city is 3, and row 3 holds class 23.
  l.lastline_class = lastline_class_table[static_cast<int>(classify_lastline(r))].code;
  if (l.zip_is_unique != 0 && l.unique_zip_city_invalid == 0 && a.forms.pobox_first >= 0) {
    l.unique_search[0] = l.unique_search[1] = 1;
  }
  trim_token_lists(a.lists, a.delivery_last);
  l.out_zip_city_key = l.zip_found != 0 ? r.zip_cz.city_key : -1;
  l.out_zip_key = l.zip_found != 0 ? r.zip_cz.zip_key : -1;
  l.out_city_key = l.city_found != 0 ? r.city_cz.city_key : -1;
  return 1;
}

}  // namespace

int resolve_lastline(thread_record& r) {
  const int resolved = resolve(r);
  publish_scope(r);
  return resolved;
}
