// The scrap searches of Puerto Rico street addresses: when the street name
// read by the parse did not give a good street, the single name words of
// the delivery lines outside that name, and the runs of name words read
// after the prefix CALLE, are looked up as street names of their own
// (StrScrap, refdata/name_search.h) in the current context.
//
// Every street found becomes a street candidate (street_row.h) scored on
// the tokens that spell it, and goes through the highrise step. Streets
// found before for the address (street candidates of the pool) are left
// out of every lookup, so no street is made twice.
//
// Thread-safety: the calling thread's record, scope and connection only.
#pragma once

struct thread_record;

// Match methods of the scrap searches (match_method_names of the CASS log).
constexpr int SCRAP_METHOD_TEXT = 16;       // "PR_SCRAP_1": the token's text
constexpr int SCRAP_METHOD_JOINED = 17;     // "PR_SCRAP_2": the token run together with the next one
constexpr int SCRAP_METHOD_PRECEDING = 18;  // "PR_SCRAP_3": the street prefix word before it, then the token
constexpr int SCRAP_METHOD_FOLLOWING = 19;  // "PR_SCRAP_4": the token with the letter or number after it
constexpr int SCRAP_METHOD_CALLE = 20;      // "PR_SCRAP_5": a run of name words after CALLE

// The word score up to which the street search runs the scrap searches.
constexpr int SCRAP_WORD_SCORE_MAX = 85;

// The Puerto Rico word score of the address: the best name score of the
// street candidates kept so far (100 for an exact name), 0 when none.
int pr_word_score(const thread_record& r);

// Words searched as a street name, and where they stand in the input.
struct street_scrap {
  const char* prefix = "";  // the street prefix word the data may put before the words
  char text[29] = {};       // the words, as searched (at most 28 characters)
  int first = -1;           // first and last token of the words
  int last = -1;
  int limit = -1;           // last token the name may be scored on (the end of its line)
};

// The scrap searches of the current context:
//   1. every delivery-line token that is a word (class below 8), lies
//      outside the parsed street name and is a possible name word, with the
//      method its neighbours give (scraps_street_search);
//   2. when the word score (taken again into r.search.street.pr_word_score)
//      is then still SCRAP_WORD_SCORE_MAX or less, the runs of name words of
//      each of the first three lines after the prefix CALLE (street_search,
//      SCRAP_METHOD_CALLE).
// Returns 1 when a search kept a candidate with a carrier route, else 0.
int street_scraps(thread_record& r);

// Looks up the scrap's text, then the prefix and the text ("%s %s"), as a
// street name (StrScrap), scored on the scrap's tokens, and makes a
// candidate of match method `method` of every row. When that keeps no
// candidate and name words follow the scrap's on its line, the search runs
// once more (retry false) with those remaining words added. A lookup
// failure is logged "scraps_street_search()" "StrScrap()" and ends the
// search. Returns 1 when a candidate with a carrier route was kept.
int scraps_street_search(thread_record& r, int method, const street_scrap& scrap, bool retry);

// Looks up prefix and the words of tokens first..last ("%s %s") as a
// street name (StrScrap), scored on those tokens, and makes a candidate of
// match method `method` of every row. A name longer than 28 characters is
// not searched. A lookup failure is logged "street_search()" "StrScrap()".
// Returns 1 when a candidate with a carrier route was kept.
int street_search(thread_record& r, int method, const char* prefix, int first, int last);
