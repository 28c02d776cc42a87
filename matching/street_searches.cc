#include "matching/street_searches.h"

#include <cstring>

#include "common/log.h"
#include "matching/pub28_strategy.h"
#include "matching/street_key_search.h"
#include "matching/street_row.h"
#include "matching/street_scraps.h"
#include "matching/street_zip_moves.h"
#include "matching/thread_record.h"
#include "matching/urbanization_candidates.h"
#include "matching/zip_contexts.h"
#include "refdata/name_search.h"
#include "refdata/street_lookups.h"

namespace {

constexpr const char* kWhere = "Pub28ExecuteSearch()";
// Methods of StrByName from which on nothing was found.
constexpr int LOOKUP_NOTHING_FOUND = 3;

// The urbanizations read outside the street name's first and last tokens
// as the lookup's condition on the streets' apu (none without any).
urbanization_condition urbanizations_outside_name(const thread_record& r) {
  urbanization_condition c;
  const street_reading& s = r.parse.chosen_street;
  int keys[urbanization_condition::kMostKeys];
  const int n = urb_list_keys(r, s.name_first, s.name_last, keys, static_cast<int>(std::size(keys)));
  if (n > 0 && c.keys.assign({keys, static_cast<std::size_t>(n)})) c.which = urbanization_condition::kind::within;
  return c;
}

// The input's ZIP is the context's ZIP text.
bool input_zip_is(const thread_record& r, const char* zip) {
  const int t = r.analysis.zip_token;
  return t >= 0 && std::strlen(zip) == ZIP_SIZE - 1 && std::strncmp(r.tokens[t].text, zip, ZIP_SIZE - 1) == 0;
}

}  // namespace

int street_context_search(thread_record& r, int pass) {
  const char* zip = context_zip_text(r);
  if (r.scope.zip_move_state >= 0 && zip[0] != '\0') {
    if (Pub28ExecuteZipMove(r) > 0 && input_zip_is(r, zip)) {
      r.scope.zip_move_state = -1;
      // The re-search leaves the moved-to ZIP as the current context, and
      // the input's ZIP holds no streets of its own: nothing follows here.
      return search_moved_zips(r) != 0 ? 1 : 0;
    }
    return 0;
  }
  if (r.scope.zips.empty()) return 0;
  if ((pass == 0 || pass == 1) && r.parse.single_reading != 0) {
    if (Pub28Strategy(r) == 1) return 1;
    if (r.search.street.alias_stage != 0) return 0;
  }
  if (pass == 0 || pass == 2) {
    (void)street_key_search(r, clue_to_candidate);
    // Decision: the word score is the best name score of the street candidates kept so far.
    r.search.street.pr_word_score = pr_word_score(r);
    if (r.common.puerto_rico != 0 && r.search.street.pr_word_score <= SCRAP_WORD_SCORE_MAX) (void)street_scraps(r);
  }
  return 0;
}

int Pub28ExecuteSearch(thread_record& r, int method, const street_lookup_mode& mode,
                       const urbanization_condition& extra, const char* replaced_name) {
  lookup_scope& scope = r.scope;
  const int saved_zip_key = scope.zip_key;
  const bool replace_zip = mode.one_zip && scope.scope_kind != lookup_scope::kOneZip;
  if (replace_zip) scope.zip_key = mode.zip_key;
  const street_reading& s = r.parse.chosen_street;
  int anchor = s.name_first >= 0 ? s.name_first : 0;
  int rows = 0;
  int lookup = 0;
  char* text = StrByName(mode.one_zip, mode.filter, mode.no_fallback, extra, r.analysis.delivery_last, &anchor,
                         s.name, s.predir, s.postdir, s.suffix, &rows, &lookup);
  if (replace_zip) scope.zip_key = saved_zip_key;
  if (lookup < 0) {
    NUVLogErr(lookup, kWhere, "StrByName()", nullptr);
    r.data_failure = 1;
    return 0;
  }
  if (lookup >= LOOKUP_NOTHING_FOUND || rows <= 0) return 0;

  const bool replacing = mode.one_zip && replaced_name != nullptr && replaced_name[0] != '\0';
  return street_rows_to_candidates(r, text, lookup != 1, method, "Pub28ExecuteSearch",
                                   replacing ? replaced_name : nullptr);
}

int street_search_urb(thread_record& r, int method, bool strict) {
  street_lookup_mode mode;
  mode.filter = strict;
  mode.no_fallback = strict;
  urbanization_condition condition = urbanizations_outside_name(r);
  if (condition.which == urbanization_condition::kind::within) {
    if (Pub28ExecuteSearch(r, method, mode, condition, nullptr) == 1) return 1;
    condition.which = urbanization_condition::kind::outside;
  }
  if (Pub28ExecuteSearch(r, method, mode, condition, nullptr) == 1) return 1;
  delivery_parse& p = r.parse;
  if (p.alt_reason == ALT_NONE) return 0;
  // Decision: the unit-number alternate reads the whole line as the street,
  // so no urbanization word of it restricts the lookup.
  if (p.alt_reason == ALT_UNIT_NUMBER) condition = urbanization_condition{};
  street_reading_copy(p.chosen_street, p.alt_street);
  const int kept = Pub28ExecuteSearch(r, method, mode, condition, nullptr);
  street_reading_copy(p.chosen_street, p.chosen_saved);
  return kept;
}
