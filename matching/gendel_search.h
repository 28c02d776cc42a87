// The general delivery search: the ZIPs of the search context that serve
// general delivery, each a candidate of its own without a ZIP+4 lookup.
//
// Thread-safety: the calling thread's record, scope and connection only.
#pragma once

struct thread_record;
class sql_statement;

// Searches the general delivery form of the delivery line in the current
// search context: the context's ZIP when it is limited to it, else the
// ZIPs of its city (key or city-key list); when that keeps nothing, the
// context is not limited to its ZIP and has a city group, the ZIPs of the
// cities of the group. Each ZIP that serves general delivery (svc bit 16)
// makes one candidate "GENERAL DELIVERY" with add-on "9999", delivery point
// "99", carrier route "G" and the three digits of the ZIP's general
// delivery route, DPV result 3, scored and kept by evaluate_candidate.
// Returns 1 when any evaluation kept a candidate with a carrier route.
int gendel_search(thread_record& r);

// The statement of one round in state `state_key`: by ZIP, ZIP zip_key
// when it is 0 or more; else the ZIPs of city_key, or of the comma list
// city_list when city_key is -1. Rows: apz, grt.
void gendel_statement(sql_statement& s, int state_key, int zip_key, int city_key, const char* city_list);
