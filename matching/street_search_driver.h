// The street search of one ZIP context, as the context driver calls it.
//
// The driver (zip_contexts.h) reaches the street strategies only through
// street_search_driver, which calls the installed search. Until the street
// strategies are installed the search finds no candidates and returns 0.
// Tests install a search that records the contexts it is called in.
//
// Install before threads use the engine (or, in a test, on the testing
// thread); any thread may call street_search_driver afterwards.
#pragma once

struct thread_record;

// A street search: runs the street strategies in r's current context
// (r.search.search_cz, the lookup scope's ZIP selection and order) at
// strategy level `level` (0 first pass, 1 and 2 the later passes). Returns
// non-zero when the address is settled.
using street_search_fn = int (*)(thread_record& r, int level);

// Installs the street search; null returns to the one that finds nothing.
void install_street_search(street_search_fn search);

// Runs the installed street search; 0 (no candidates) when none is
// installed.
int street_search_driver(thread_record& r, int level);
