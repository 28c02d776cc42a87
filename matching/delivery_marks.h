// The delivery marks of a kept candidate that the services add: its eLOT
// code and its RDI mark, as the replies and the match report print them.
//
// Each is given only when the request asked for its service and the
// service's data are open (request_flags.h: the flag is the mask bit ANDed
// with the service's availability).
//
// Thread-safety: call on the thread that matched the candidate; elot_of
// decodes into the calling thread's eLOT state (refdata/elot.h).
#pragma once

struct match_candidate;
struct request_flags;

// The eLOT code of c: the order letter ('A' ascending, 'D' descending)
// and the four-digit sequence, such as "A0001" ("A0001" on a general
// delivery route, "D0000" when the route's eLOT data hold no entry for the
// add-on and delivery point, as elot_code gives them). The empty text when
// flags.elot is 0 or c has no carrier route or no ZIP+4. The text lives
// until the calling thread's next eLOT lookup.
const char* elot_of(const request_flags& flags, const match_candidate& c);

// 'R' when RDI marks c's delivery point residential, 'B' when it does not;
// '\0' when flags.rdi is 0 or c has no ZIP+4 or no delivery point.
char rdi_mark_of(const request_flags& flags, const match_candidate& c);
