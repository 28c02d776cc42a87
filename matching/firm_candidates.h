// The firm candidates of a street candidate: when the ZIP+4 lookup reports
// firm records at the address ('F') and the request carries a firm line,
// the firms of the street at its primary number are fetched by name
// (FirmByName, scored by firm_name_score) and each becomes a clone of
// record type 'F' whose ZIP+4 comes from the firm's own block; without a
// firm row the firm default stands in. A unique ZIP's rows may name a
// firm as well (unique_zip_firm).
//
// Each candidate is a clone (clone_candidate, highrise_candidates.h) of a
// pool record the caller names; a full pool or a failed lookup is logged
// and ends the function with what was kept so far.
//
// Thread-safety: every function works on the calling thread's record.
#pragma once

struct thread_record;
struct unique_zip_entry;

// The firm search run twice: once with pool record p's numbers, and, when
// p also has a previous secondary number (not beginning with '#'), once
// more with its secondary and previous secondary numbers (and the two
// input unit token pairs) swapped, which are swapped back after. Returns 1
// when either run kept a candidate with a carrier route, else 0.
// building_rows: the address also has highrise rows (firm_search).
int firm_search_both(thread_record& r, int p, bool mark_m, bool building_rows);

// The firms of pool record p's street named like the thread's firm line:
//   1. with an input ZIP+4 add-on, the carrier route of the firm range
//      holding it (Frm2Crt) becomes the route of every firm candidate;
//   2. FirmByName with the firm line, p's primary number as the rows'
//      building number ("-" for a leading '0' when its rule byte is set),
//      its street key and its secondary number as the number or word
//      ("-" for a leading '0'); when that finds no row and p has no
//      secondary number, once more without building number and with the
//      primary number as the number, for firms the street records by
//      their street number;
//   3. each row {name, unit, rng, def} becomes an 'F' clone of record
//      block rng with the row's name and unit, evaluated by firm_evaluate;
//   4. no row found: firm_default; but nothing when p has a secondary
//      number and building_rows (the address also has highrise rows, which
//      the caller then searches as without a firm line).
// Returns 1 when a candidate with a carrier route was kept, else 0.
int firm_search(thread_record& r, int p, bool mark_m, bool building_rows);

// The ZIP+4 step of firm clone p and its evaluation: on failure the
// "<USX>" or "<NSN>" mark; on success "M" appended when mark_m, the
// delivery point of its primary number and the "&" marks. A route number
// above 0 becomes its carrier route (unique_zip_route_text: 1005 gives
// "B005"). Record type 'F'. Returns evaluate_phy_candidate's result.
int firm_evaluate(thread_record& r, int p, bool mark_m, int route);

// The firm default: an 'F' clone of p without firm row (record block -1,
// no primary number) with the input's ZIP+4 add-on, "M" when mark_m, the
// delivery point, the marks and route as firm_evaluate, and its DPV result
// from the DPV data; then evaluated. Returns 1 when it was kept with a
// carrier route, else 0 (also when the pool refused it, logged).
int firm_default(thread_record& r, int p, bool mark_m, int route);

// The firm rows of a unique-ZIP entry (its firm key) at pool record p's
// street and primary number: each row becomes an 'F' clone whose ZIP+4
// comes from the firm's block; the first whose add-on is the input's
// and within the entry's range is evaluated and ends the search.
void unique_zip_firm(thread_record& r, int p, const unique_zip_entry& entry);
