// The preferred alias and the abbreviations of a scored candidate: a street
// that USPS prefers under another name takes that name, and with a
// delivery-line limit (DEL_LIMIT) a line or city name too long for it
// takes its abbreviation.
//
// Thread-safety: works on the calling thread's record and connection only.
#pragma once

struct thread_record;
struct scored_candidate;

// Longest output city name kept whole when DEL_LIMIT is set.
constexpr int CITY_NAME_LIMIT = 13;

// Without DEL_LIMIT: a pool candidate of a street row with svc bit 0x10
// takes its preferred alias (note ";", flag 52) when AlsTypeP gives one.
// With DEL_LIMIT: a pool candidate with a carrier route whose delivery
// line is longer than the limit takes the abbreviation alias (AlsTypeAC:
// note "(", flag 50), else the preferred alias as above; an output city
// name longer than 13 characters takes the city's abbreviation (note ")",
// flag 51). A failed lookup is logged and changes nothing.
void aliases_and_abbreviations(thread_record& r, const scored_candidate& c);
