// What the PO box, rural route, general delivery and military searches
// share: they build their candidates in current_candidate (phy_candidate.h)
// from one reference row at a time, and each row goes through the same
// steps: its ZIP and city, its box number, its ZIP+4 step.
//
// Thread-safety: every function works on the calling thread's record,
// scope and connection only.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "matching/search_state.h"

struct thread_record;
class sql_statement;

// Most unused-token points a PO box or route search accepts before it
// queries anything.
constexpr int RECORD_POINTS_MAX = 10;

// Restores r's token usage and Publication 28 kind letter and span, as
// the searches before left them, when it goes: a record-type search takes
// its form's tokens for its own candidates only.
class record_usage_scope {
 public:
  explicit record_usage_scope(thread_record& r);
  ~record_usage_scope();
  record_usage_scope(const record_usage_scope&) = delete;
  record_usage_scope& operator=(const record_usage_scope&) = delete;

 private:
  thread_record& r_;
  usage_positions saved_;
  char kind_letter_;
  std::int8_t span_first_;
  std::int8_t span_last_;
};

// Starts a search of record type `type` (TYPE_POBOX, TYPE_ROUTE, TYPE_GD,
// TYPE_MILITARY) whose candidates take street name `street`:
// current_candidate is cleared (its diagnostic texts emptied, their
// buffers kept), the token usage starts afresh with the kind span of a
// dual address exempt (mark_kind_span, kind_span.h) and the form's tokens
// first..last taken (none when first is -1) with the words left over after
// them (leftovers.h), and record_points gives the candidate its
// unused-token points. Returns the points.
int record_form_start(thread_record& r, char type, const char* street, int first, int last);

// The cost of the delivery tokens that r's token usage leaves untaken
// (dual_exemptions without allowances), made current_candidate's
// unused-token points. Returns the points.
int record_points(thread_record& r);

// The city-key list of the search context (r.search.context.city_key_list)
// when it holds keys; the empty text otherwise ("-1" of a context without
// city, or nothing), which selects no ZIP.
const char* record_city_list(const thread_record& r);

// The primary number of a box token: its text, and when `continues` (a
// fraction follows the number) a blank and the next token's text as long
// as the two stay shorter than 10 characters. Empty for token -1.
void record_box_number(thread_record& r, int token, bool continues);

// Starts current_candidate's row: the result of the row before (add-on,
// route, delivery point, notes, flags, DPV result) is cleared, the row's
// ZIP key becomes the candidate's and the city of the ZIP is loaded into
// r.apz_cz (load_apz_city, which logs a failure). Returns false for a
// field that is no key or a failed load.
bool record_row_zip(thread_record& r, std::string_view zip_field);

// The ZIP+4 step of current_candidate in block `rng` of apz_cz's state,
// with its record type and primary number. Assigned: the delivery point
// from the primary number, true. A "USX" failure of a unique ZIP given an
// add-on takes "0000" and "C000" when `usx_default` and counts as
// assigned. Otherwise the notes are "<USX>" (PHYC_FLAG_USX) or begin with
// "<NSN>" (PHYC_FLAG_NSN), the add-on, route and delivery point are
// cleared, and the answer is false.
bool record_zip4_step(thread_record& r, int rng, bool usx_default);

// What record_block_rows did with the rows of one round.
struct record_round {
  int rows = 0;   // rows read; below 0 after a failed fetch
  int kept = 0;   // 1 when an evaluation kept a candidate with a carrier route
};

// Runs statement s (rows rng, apz: a ZIP+4 block and its ZIP) under
// `location` and makes one candidate of each row: its ZIP and city
// (record_row_zip), the primary number of box token `box`
// (record_box_number with `continues`), the ZIP+4 step in block rng
// (record_zip4_step with `usx_default`) and evaluate_candidate.
record_round record_block_rows(thread_record& r, sql_statement& s, const char* location, int box, bool continues,
                               bool usx_default);

// The rows of one round: statement s fetched into a buffer the caller
// keeps while it reads them (later lookups reuse the thread's rows
// buffer); *count gets the number of rows. A failure is logged under
// `location` with the statement and "FetchAMSII()", sets r.data_failure
// and gives the empty text with *count below 0; a statement that can
// match nothing gives *count 0.
const char* record_rows(thread_record& r, sql_statement& s, const char* location, int* count,
                        std::unique_ptr<char[]>& buffer);

// The same for the statement that a lookup left in the statement buffer.
const char* record_pending_rows(thread_record& r, const char* location, int* count, std::unique_ptr<char[]>& buffer);
