// The Publication 28 strategy of the street search: the single street
// reading of the address checked against the early-warning table, read as
// a street alias, followed to the ZIPs its numbers moved to, and searched
// in its Publication 28 variants (street_variants.h), before the context
// search falls back to the phonetic key search (street_searches.h).
//
// Thread-safety: the calling thread's record, scope and connection only.
#pragma once

struct thread_record;

// Runs the strategy in the current search context:
//   1. With EWS requested (r.request.ews), a street that the EWS table
//      holds (ews_check.h) sets the found flag.
//   2. Without an EWS hit: the alias stages 0 to 5 (alias_search.h), each
//      with r.search.street.stage set to its number while it runs, until
//      one keeps a candidate; then the street's ZIP moves
//      (street_zip_moves.h) when the context has a ZIP text or the
//      alternate reading is of a unit number, else the ZIP-move list is
//      emptied.
//   3. In Puerto Rico, unless an alias kept a candidate: the street name
//      as its words are written, a suffix (or a post-directional that is
//      a suffix word) after it read as its last word, looked up with the
//      urbanization rule (street_search_urb, method PUB28_EXACT).
//   4. The street-name variants, unless steps 1 and 2 found the street
//      (the EWS hit, an alias, a ranged alias or ZIP moves) without
//      dropping a part of the reading (recorded alias stage 1 or less).
//   5. With the found flag (an EWS hit or a ranged alias) the candidates
//      are resolved (resolve_status, threshold 0) and the result is 1:
//      the address is decided. Else 0.
// The found flag and the alias stage start clear on each call.
// REQUIRES: r.parse.single_reading is set.
int Pub28Strategy(thread_record& r);
