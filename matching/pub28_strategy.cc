#include "matching/pub28_strategy.h"

#include "matching/alias_search.h"
#include "matching/ews_check.h"
#include "matching/resolve_status.h"
#include "matching/street_variants.h"
#include "matching/street_zip_moves.h"
#include "matching/thread_record.h"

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
  if (r.words.ews_hit == 0) {
    street_found = aliases_found(r);
    if (context_zip_text(r)[0] != '\0' || r.parse.alt_reason == ALT_UNIT_NUMBER) {
      if (Pub28ExecuteZipMove(r) > 0) street_found = true;
    } else {
      r.search.counts.street_moves = 0;
    }
  }
  if (st.found != 0) street_found = true;
  if (!street_found || st.alias_stage > 1) {
    for (const auto variant : kVariants) (void)variant(r);
  }
  if (st.found == 0) return 0;
  (void)resolve_status(r, 0);
  return 1;
}
