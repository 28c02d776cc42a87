#include "matching/pub28_strategy.h"

#include "matching/alias_search.h"
#include "matching/ews_check.h"
#include "matching/resolve_status.h"
#include "matching/record_text.h"
#include "matching/street_searches.h"
#include "matching/street_variant_steps.h"
#include "matching/street_variants.h"
#include "matching/street_zip_moves.h"
#include "matching/thread_record.h"
#include "matching/token_lines.h"

namespace {

// The street-name variants, in their order.
constexpr int (*kVariants[])(thread_record&) = {&street_variants, &grid_variant, &directional_name_variant,
                                                 &directional_word_variants};

// The alias stages until one keeps a candidate; true when one did.
bool aliases_found(thread_record& r) {
  street_strategy_state& st = r.search.street;
  bool kept = false;
  for (int stage = 0; stage < ALIAS_STAGES && !kept; ++stage) {
    st.stage = static_cast<std::uint8_t>(stage);
    kept = alias_search(r, stage) == 1;
  }
  st.stage = 0;
  return kept;
}

// Puerto Rico streets are named by their words as written (CALLE 1, AVE
// PONCE DE LEON ST): a post-directional that is a suffix word, or the
// suffix, is read as the last word of the name, and the name is looked up
// with the urbanization rule.
int pr_street_search(thread_record& r) {
  if (!has_street_name(r)) return 0;
  reading_edit edit(r);
  street_reading& v = edit.street();
  if (v.suffix_token < 0 && v.postdir_token > v.name_last && (r.tokens[v.postdir_token].word_flags & WORD_SUFFIX) != 0) {
    v.name_last = v.postdir_token;
    clear_postdir(v);
  } else if (v.suffix_token > v.name_last) {
    char joined[STREET_NAME_MAX + 1];
    if (join_tokens(r, v.name_first, v.suffix_token, joined, sizeof joined)) {
      v.name_last = v.suffix_token;
      clear_suffix(v);
    }
  }
  char name[STREET_NAME_MAX + 1];
  if (join_tokens(r, v.name_first, v.name_last, name, sizeof name)) copy_cut(v.name, sizeof v.name, name);
  return street_search_urb(r, STREET_METHOD_PUB28_EXACT, false);
}

}  // namespace

int Pub28Strategy(thread_record& r) {
  // The exact-search flag of the contexts, which would run only the exact
  // lookup here, is set by no context: that branch is not built.
  street_strategy_state& st = r.search.street;
  st.found = 0;
  st.alias_stage = 0;
  bool street_found = false;
  if (r.request.ews != 0 && ews_check(r) == 1) {
    st.found = 1;
    street_found = true;
  }
  bool alias_kept = false;
  if (r.words.ews_hit == 0) {
    alias_kept = aliases_found(r);
    street_found = alias_kept;
    if (context_zip_text(r)[0] != '\0' || r.parse.alt_reason == ALT_UNIT_NUMBER) {
      if (Pub28ExecuteZipMove(r) > 0) street_found = true;
    } else {
      r.search.counts.street_moves = 0;
    }
  }
  if (!alias_kept && r.common.puerto_rico != 0) (void)pr_street_search(r);
  if (st.found != 0) street_found = true;
  if (!street_found || st.alias_stage > 1) {
    for (const auto variant : kVariants) (void)variant(r);
  }
  if (st.found == 0) return 0;
  (void)resolve_status(r, 0);
  return 1;
}
