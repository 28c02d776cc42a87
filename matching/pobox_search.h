// The PO box search: the box number of a PO box form looked up in the PO
// box blocks of the ZIPs of the search context.
//
// Thread-safety: the calling thread's record, scope and connection only.
#pragma once

struct thread_record;
class sql_statement;

// Searches the PO box form of the delivery line in the current search
// context (r.search.search_cz): nothing when the tokens outside the form
// cost more than RECORD_POINTS_MAX points (record_candidate.h). With a ZIP
// key the ZIP is searched first, then, unless the context is limited to
// its ZIP (r.search.context.single_zip), the rest of the city without it;
// without a ZIP key the city alone, and nothing when limited to a ZIP.
// Each ZIP that serves PO boxes (svc bit 1) makes one candidate "PO BOX"
// with the box number, its ZIP+4 step (record_zip4_step with the unique-ZIP
// default) and evaluate_candidate. Returns 1 when any evaluation kept a
// candidate with a carrier route, else 0.
int pobox_search(thread_record& r);

// The statement of one round in state `state_key`: by ZIP, the PO box ZIP
// `zip_key`; by city, the ZIPs of city_key (or of the comma list
// city_list when city_key is -1) without zip_key when it is 0 or more.
// Rows: rng, apz.
void pobox_statement(sql_statement& s, int state_key, bool by_zip, int zip_key, int city_key, const char* city_list);
