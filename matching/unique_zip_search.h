// The unique-ZIP search: a unique ZIP belongs to one organisation, and its
// addresses are coded from the ZIP's unique-ZIP rows (by the input ZIP+4
// add-on when there is one) without a street search.
//
// unique_zip_search fills the thread's unique-ZIP table
// (r.search.unique_zip, its count and mode in r.search.counts) and makes
// at most one candidate of current_candidate.
//
// Thread-safety: the calling thread's record and connection only.
#pragma once

struct thread_record;

// Table modes (r.search.counts.unique_zip_mode).
constexpr int UNIQUE_ZIP_ADDON = 1;    // the entries cover the input add-on
constexpr int UNIQUE_ZIP_OWN_ROW = 2;  // the ZIP's own "0001" row
constexpr int UNIQUE_ZIP_NO_ROW = 3;   // the ZIP has no row

// Writes the carrier route text of a unique-ZIP row's route number into
// out (5 bytes): the letter 'A' + m / 1000 and the three digits m % 1000,
// m being the number without its top bit (0x8000), which makes the letter
// lower case ("A001", "C001", "c001"). A number whose letter would pass
// 'Z' (m of 26000 or more) is no route: out is empty.
void unique_zip_route_text(int route_number, char (&out)[5]);

// Searches the unique ZIP of r.work_cz. With the input's add-on
// (r.lastline.zip4_addon) the rows covering it fill the table (mode 1);
// without one, or when none covers it, r.lastline.no_addon is set and the
// ZIP's first "0001" row is the one entry (mode 2), or the table stays
// empty (mode 3); modes 2 and 3 are also kept in r.lastline.unique_zip_mode.
// The candidate is then built by unique_zip_candidate. A failed lookup is
// logged by the lookup, sets r.data_failure and gives no candidate; more
// than 256 covering rows log "FATAL unique_zip[] overflow" and give none.
// Returns unique_zip_candidate's result, 0 without a candidate.
int unique_zip_search(thread_record& r);

// Builds current_candidate for the unique ZIP of r.work_cz with the record
// type (kept in lower case), add-on and carrier route given, scores it and
// keeps it (evaluate_candidate) with primary number "$" and the
// address's delivery tokens as its delivery-line text. No candidate when
// the primary number token is missing (a box number for a PO box form at
// token 0, else a number word at token 0), when the delivery part is not
// exactly one token line or its tokens joined by blanks pass 192
// characters, or when the city of the ZIP cannot be loaded. A default
// (is_default) has delivery point "99", else the delivery point comes from
// the primary number token. Returns evaluate_candidate's result (1 kept
// with a carrier route), else 0.
int unique_zip_candidate(thread_record& r, const char* route, char record_type, const char* addon, bool is_default);

