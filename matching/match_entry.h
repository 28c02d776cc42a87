// The door of the matching engine: one address request of a server thread.
//
// match_request sets the request flags of the calling thread, matches the
// address and has the server's reply writer write the reply. match_address
// matches one address; the outcome stays in the calling thread's record
// (OBSERVATION, chosen index, candidates, CASS log) until its next address.
//
// Thread-safety: any thread may call these; each works only in the calling
// thread's own record (thread_record.h). Texts passed in are edited in
// place and must stay valid and unchanged until the thread's next request,
// since the slot's line pointers point into them.
#pragma once

#include <cstdint>

// Matches one address and writes its reply. form: empty or "NUV" for the
// record form, any other text for the label form (null counts as empty).
// mask: the request mask (request_flags.h). address: the address lines
// separated by LF or CR LF, edited in place; name: the name line, edited in
// place (either may be null). *reply_length (when not null) gets the
// reply's length. Returns the calling thread's slot reply buffer; when the
// thread's record cannot be allocated, an empty reply of length 0.
char* match_request(const char* form, std::uint32_t mask, char* address, char* name, std::int32_t* reply_length);

// Matches one address in the calling thread's record. address: lines
// separated by LF or CR LF (a single line is split at its commas), edited
// in place; name and name2: the name line and a second name line, either
// null or empty, upper-cased in place. Never fails: an address without
// tokens ends with <NO_ADDRESS>; without a record nothing happens.
void match_address(char* address, char* name, char* name2);
