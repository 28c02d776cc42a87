// The street searches of one ZIP context: the search that the context
// driver runs for a street address, and the exact street lookup that the
// street-name variants and the alias search run with their own methods.
//
// Today the context search is the phonetic key search: the exact search,
// the street-name variants, the aliases and the ZIP moves come before it
// once they are built, and until then every street is found by its keys
// (method 15, "ANALYSIS"), which may still score as a perfect address.
//
// Thread-safety: the calling thread's record, scope and connection only.
#pragma once

#include "refdata/lookup_scope.h"

struct thread_record;

// The street search of one context at pass `pass` (0 the first pass, 1 and
// 2 the later ones): passes 0 and 2 run the key search. Returns 1 when the
// address was settled by a ZIP move, else 0 (the candidates found are in
// the candidate list). Installed as the street search of the context
// driver (street_search_driver.h).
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
