#include "matching/lastline_tokens.h"

#include <cstring>

#include "matching/lastline_city_tokens.h"
#include "matching/lastline_state.h"
#include "matching/lastline_zip.h"
#include "matching/pub28_forms.h"
#include "matching/record_text.h"
#include "matching/thread_record.h"

namespace {

// The ZIP forms of the last token; a well-formed ZIP counts as found.
bool read_zip(thread_record& r) {
  const int t = r.analysis.token_count - 1;
  zip_form form;
  if (t < 0 || !read_zip_form(r.tokens[t].text, sizeof r.tokens[t].text, &form)) return false;
  copy_cut(r.zip_cz.zip_code, sizeof r.zip_cz.zip_code, form.zip);
  copy_cut(r.words.zip5, sizeof r.words.zip5, form.zip);
  if (form.addon[0] != '\0') {
    copy_cut(r.lastline.zip4_addon, sizeof r.lastline.zip4_addon, form.addon);
    copy_cut(r.words.zip4, sizeof r.words.zip4, form.addon);
  }
  r.analysis.zip_token = static_cast<std::int8_t>(t);
  return true;
}

int stop(thread_record& r, std::uint8_t observation) {
  r.words.observation = observation;
  r.words.chosen = CHOSEN_STOPPED;
  return 0;
}

}  // namespace

int lastline_from_tokens(thread_record& r) {
  token_analysis& a = r.analysis;
  if (a.token_count == 0) return stop(r, OBS_STATE);
  lastline_state& l = r.lastline;
  l.zip_found = read_zip(r) ? 1 : 0;
  if (a.zip_token != 0) {
    l.state_found = (state_by_code(r, l.zip_found != 0) != 0 || state_by_name(r, l.zip_found != 0) != 0) ? 1 : 0;
  }
  if (l.zip_found == 0 && l.state_found == 0) return stop(r, OBS_STATE);

  r.common.puerto_rico = std::strcmp(r.city_cz.state_code, "PR") == 0 ? 1 : 0;
  pub28_analysis(r, r.city_cz.state_code);

  // No city can be looked up: without a ZIP the address stops; with one, the
  // city is the words before the state (or ZIP) on the last line.
  if (l.zip_found == 0) return stop(r, OBS_CITY);
  if (city_tokens_apply(r) && !take_city_from_tokens(r)) return stop(r, OBS_CITY_NOISE);
  l.lastline_class = 20;  // a ZIP without a city of the reference data
  trim_token_lists(a.lists, a.delivery_last);
  return 1;
}
