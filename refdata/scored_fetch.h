// Scored and firm fetches: run the statement that the caller left in the
// thread's statement buffer and keep only the rows whose name is worth a
// candidate.
//
// Scored rows (eval_fetch, in the thread's scored-rows buffer of 65,536
// bytes), for every kept row:
//   each field of the row followed by TAB, then
//   scored:   "%d\t%d\t%d\t%d\t%s\t%s\t%s\r\n" with the score (60 to 100),
//             the first and last matched token, the third value, and the
//             first, middle and last name words that matched nothing
//   unscored: the TAB after the last field replaced by CR LF (query_rows)
//
// Firm rows (firm_fetch, in the thread's firm-rows buffer of 65,536
// bytes), one line per kept row, from the first four fields of the row:
//   name TAB unit TAB range TAB def CR LF
// name at most 40 characters, unit (a unit designator key) at most 4,
// range and def at most 10 each: longer texts are cut to these lengths.
//
// The names are judged by the engine's scorers (lookup_scorers.h); while a
// scorer is not set, a fetch that needs it runs no statement and answers
// kLookupNoScorer.
//
// Thread-safety: the calling thread's connection, buffers and scope only.
#pragma once

// Minimum score of a kept row.
constexpr int kKeepScore = 60;
// Rows that firm_fetch keeps at most.
constexpr int kFirmRowsKept = 100;

// Runs the statement buffer. Each row's first field is scored with
// name_words_score (word, anchor, limit, street, pr); a row below 60 is
// dropped. A negative anchor asks for no scoring: every row is kept, as
// query_rows. Returns the text; *count is the number of rows kept, or -1
// (statement failed), -2 (no result set), -3 ("Buffer Overflow": the text
// is then empty), kLookupNoScorer. location names the caller in the log.
char* eval_fetch(const char* location, bool pr, bool street, int limit, const char* word, int anchor, int* count);

// Runs the statement buffer and keeps the firm rows whose first field
// compares best with firm_text (firm_name_score 60 or more: only the rows
// of the best score, in result order; at most 100). While no row scores
// 60, rows scoring less are kept with an empty name when the scope says
// the address has a firm name and its no-firm mark is clear. Rows with an
// empty first field are skipped. Returns the text; *count is the number of
// lines, or -1 (statement failed), -2 (no result set), kLookupNoScorer.
char* firm_fetch(const char* firm_text, int* count);

class sql_statement;

// The same for a built statement: a statement that can match nothing gives
// the empty text and count 0 without running; a refused one count -1.
char* eval_fetch(sql_statement& s, const char* location, bool pr, bool street, int limit, const char* word, int anchor,
                 int* count);
char* firm_fetch(sql_statement& s, const char* firm_text, int* count);
