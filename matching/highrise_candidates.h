// The highrise candidates of a street candidate: the buildings and suite
// ranges of its primary number (hgr_candidates, hgr_evaluate), the
// street's default secondary numbers (default_secondary) and the alternate
// buildings of an address (SQLAltAnalysis).
//
// Each candidate is a clone (GetPhyc, PHYC_CLONE) of a pool record that the
// caller names by its index; while the clones are made that record is the
// pool's base, and the base the caller had is restored afterwards. A full
// pool or a failed lookup is logged and ends the function with what was
// kept so far.
//
// Thread-safety: every function works on the calling thread's record.
#pragma once

#include <string_view>

#include "refdata/street_lookups.h"

struct thread_record;

// Modes of hgr_candidates.
constexpr int HGR_OWN_SECONDARY = 0;  // the clone keeps the secondary number of its record
constexpr int HGR_INPUT_SECONDARY = 1;  // the clone takes the input's (the secondary token pair)
constexpr int HGR_BOTH_UNITS = 2;       // as 1, and the second unit's number as previous secondary

// The highrise rows (HgrAt) of pool record p's street key, ZIP key and
// primary number ("-" in front when its primary rule byte is set): each
// row {rng, uty, pnm, def} becomes a clone of p of record type 'H' with
// record block rng, the row's unit designator (Apk2Uty), its building name
// (Pnm2Nam) as firm name and, by mode, the input's secondary number; each
// is evaluated by hgr_evaluate ("M" appended when mark_m). Returns 1 when
// an evaluation kept a candidate with a carrier route, else 0.
// REQUIRES: 0 <= p < r.pool_state.used.
int hgr_candidates(thread_record& r, int p, int mode, bool mark_m);

// The ZIP+4 step of highrise clone p (with the thread's SuiteLink keys set
// to its own when SuiteLink is asked) and its evaluation. A clone without a
// secondary number is evaluated only when its unit designator is unit_a or
// unit_b (null: none), else 0 and nothing else happens. *no_default (may
// be null) is set to 1 when the lookup reported neither 'D' nor 'U'. With
// building_default (p is a clone of the building's default row), a
// secondary number that no range of the block holds is looked up again
// with the block's records without a number admitting it
// (candidate_zip4_default_lookup): the building's default add-on, "D" in
// the notes, the secondary number kept; the delivery point then comes
// from the primary number. Returns evaluate_phy_candidate's result.
int hgr_evaluate(thread_record& r, int p, bool mark_m, const char* unit_a, const char* unit_b, bool building_default,
                 int* no_default);

// The street's default secondary numbers (Aps2DefaultSnos) and its
// highrise rows (HgrOn): each row {rng, sno, uty, pnm, svc} whose sno is a
// default number becomes an 'H' clone of p with that secondary number, and
// is evaluated when its svc is 0. Lists of 0 or more than
// MOST_DEFAULT_SECONDARIES numbers make nothing. Returns 1 when a
// candidate with a carrier route was kept, else 0.
constexpr int MOST_DEFAULT_SECONDARIES = 75;
int default_secondary(thread_record& r, int p);

// The alternate buildings of pool record p in ZIP key zip_key: the pairs
// {baps, bsno} of table ahg for p's street key and secondary number (sno IS
// NULL without one). Each pair becomes a clone of p on street baps
// (Aps2Str) with primary number bsno and no secondary number of its own,
// marked "<ALT-HGR>" ("<PNO<->SNO>" too when primary_as_secondary), which
// goes through hgr_candidates.
// Returns 1 when a candidate with a carrier route was kept, else 0.
int SQLAltAnalysis(thread_record& r, int p, int zip_key, bool primary_as_secondary);

// A clone of pool record p with record type `type` and record block
// record_block (kept from p when negative); the pool's base is p while it
// is made and is restored after. Returns its index, or -1 when the pool
// refused it (logged by GetPhyc).
int clone_candidate(thread_record& r, int p, char type, int record_block);

// The unit designator of a uty key field of a highrise or firm row into
// unit (an empty field: none). False when the key is not a number or the
// lookup failed (logged under where).
bool unit_designator_of(std::string_view field, char (&unit)[kUnitSize], const char* where);
