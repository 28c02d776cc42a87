// The LACSLink street of an address that the engine matched to no
// candidate: the street record of llk_strname.txt (refdata/lacs_street.h)
// for the parse of the address, found by its exact key or, for a street,
// by the scored search.
//
// Thread-safety: works on the calling thread's record r; the table is
// shared and only read.
#pragma once

#include <cstddef>

struct thread_record;

// The LACSLink route name of the address's route form: "HC n" for a
// highway contract, else "RR n". Returns out.
char* lax_route_name(const thread_record& r, char* out, std::size_t size);

// Looks the address's street up in ZIP `zip` (5 characters): the PO box key
// for a PO box, the route key for a route, else, only when the parse has a
// single reading, the exact key of the first street reading and then the
// scored search (with the reading's last name word of a number kind as the
// required word). The record found (or none) becomes the thread's street
// record. Returns 4 when one was found. Else 0, and the LACSLink result
// code becomes 8 after a tie of the scored search, else 7; without a
// single reading nothing is looked up and the code is left as it was.
int lax_street_lookup(thread_record& r, const char* zip);
