// The rural route and highway contract search: the box number of a route
// form looked up in the route's blocks (rhc_N) in the ZIPs of the search
// context.
//
// Thread-safety: the calling thread's record, scope and connection only.
#pragma once

#include <cstdint>

struct thread_record;
class sql_statement;

// The rhc key of a route: its number, with bit 15 set for a rural route
// (ROUTE_RURAL) and not for a highway contract.
std::uint32_t rural_route_key(int route_kind, int route_number);

// Searches the route form of the delivery line in the current search
// context: nothing when the route kind is neither ROUTE_HIGHWAY_CONTRACT
// nor ROUTE_RURAL or when the tokens outside the form cost more than
// RECORD_POINTS_MAX points. Each route row (rhc) of the context's ZIP
// (when the context is limited to it) or of the ZIPs of its city makes one
// candidate "RR n" or "HC n" with the box number, its ZIP+4 step and
// evaluate_candidate. Without a city to search (no state key, or neither a
// city key nor a city-key list) the route's ZIP moves from the context's
// ZIP are looked up instead (rural_zip_moves.h) and their ZIPs searched
// (search_moved_zips_rural); that ends the search with nothing found.
// Rows found: the chosen index 0 and OBSERVATION 255. None, with words
// left over after the route (leftovers.h): nothing changes. None without
// them: when no route
// candidate was kept before for the address (the candidate list holds no
// 'R'), OBSERVATION 35 "<RHC_NSR>" and the chosen index CHOSEN_STOPPED; when one
// was, an OBSERVATION of 35 is reset to 255. A failed lookup is logged and
// changes neither. Returns 1 when any re-search of a moved ZIP settled the
// address, else 0.
int rural_search(thread_record& r);

// The statements of the city round in state `state_key`: the ZIPs of
// city_key (or of the comma list city_list when city_key is -1), and the
// route rows of route key `key` in the comma list of ZIP keys `zips`.
void rural_city_zips_statement(sql_statement& s, int state_key, int city_key, const char* city_list);
void rural_statement(sql_statement& s, int state_key, std::uint32_t key, const char* zips);
// The route rows of route key `key` in ZIP `zip_key`. Rows: rng, apz.
void rural_zip_statement(sql_statement& s, int state_key, std::uint32_t key, int zip_key);
