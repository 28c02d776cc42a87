// The street searches of one ZIP context: the search that the context
// driver runs for a street address, and the exact street lookup that the
// Publication 28 strategy, its street-name variants and the alias search
// run with their own methods.
//
// The context search follows the ZIP moves of the address's ZIP, runs the
// Publication 28 strategy (pub28_strategy.h) on the single street reading
// and falls back to the phonetic key search (street_key_search.h, method
// 15 "ANALYSIS") when the strategy did not decide the address, and in
// Puerto Rico to the scrap searches (street_scraps.h).
//
// Thread-safety: the calling thread's record, scope and connection only.
#pragma once

#include "refdata/lookup_scope.h"

struct thread_record;

// Match methods of the exact lookups (match_method_names of the CASS log).
constexpr int STREET_METHOD_PUB28_EXACT = 1;
constexpr int STREET_METHOD_ALIAS_EXACT = 2;

// The street search of one context at pass `pass` (0 the first pass, 1 and
// 2 the later ones). Installed as the street search of the context driver
// (street_search_driver.h).
//   1. While the scope's ZIP-move state is set (the input's ZIP is known
//      only from a ZIP-move table) and the context has a ZIP text
//      (street_zip_moves.h), only the street's ZIP moves are looked up;
//      when the context's ZIP is the input's and moves were found, the
//      state is cleared and the moved-to ZIPs are searched
//      (search_moved_zips), whose settled result is returned.
//   2. A context whose ZIP selection is empty searches nothing more.
//   3. Passes 0 and 1 with a single street reading: Pub28Strategy; 1
//      returned when it decided the address; 0 returned when a ranged
//      alias was recorded (the address is decided on its aliases).
//   4. Passes 0 and 2: the key search; then, in Puerto Rico mode with a
//      word score (pr_word_score) of SCRAP_WORD_SCORE_MAX or less, the
//      scrap searches (street_scraps.h).
// Returns 1 when the address is settled, else 0 (the candidates found are
// in the candidate list).
int street_context_search(thread_record& r, int pass);

// How an exact street lookup reads its name.
struct street_lookup_mode {
  // Search this ZIP key alone (unless the context is one ZIP already),
  // without order and without the search by sound.
  bool one_zip = false;
  int zip_key = -1;
  // Restrict the rows to the reading's suffix and directionals.
  bool filter = false;
  // Never fall back to the search by sound.
  bool no_fallback = false;
};

// Looks the current street reading (r.parse.chosen_street) up by name
// (StrByName) within the context and makes a street candidate of every
// row with match method `method`. extra: the urbanization condition (kind
// none for none). replaced_name (may be null or empty): with one_zip, the
// candidates carry this name instead of the row's, counted in their
// replaced-name count. A lookup failure is logged and found nothing; a
// short row logs "ERROR: Pub28ExecuteSearch(mbuf)" with the request lines
// and stops the conversion; a full pool stops it too (logged "GetPhyc()").
// Returns 1 when the highrise step of a row's candidate kept a candidate,
// else 0.
int Pub28ExecuteSearch(thread_record& r, int method, const street_lookup_mode& mode,
                       const urbanization_condition& extra, const char* replaced_name);

// The exact lookup of the current street reading with the urbanization
// rule (Puerto Rico): when urbanizations outside the street name's tokens
// were read (r.urb.expurb, score 90 or more), the streets within them are
// looked up first, and only when that keeps no candidate the others
// (outside them, or without one). When that keeps nothing and the single
// reading has an alternate, the alternate is looked up the same way (for
// an alternate of a unit number, kind ALT_UNIT_NUMBER, without the
// urbanization condition) and the single reading put back. `strict` sets
// both the filter and no-fallback of the lookup mode. Returns 1 when a
// lookup kept a candidate, else 0.
int street_search_urb(thread_record& r, int method, bool strict);
