// The urbanization of a Puerto Rico street candidate: which urbanization
// the address names for it, found among the urbanizations the
// urbanization search read (r.urb.expurb and the isolated one,
// r.urb.isourb), or as words that trail its street (r.urb.trlurb).
//
// A range is accepted for a candidate by taking its tokens once more
// (r.search.positions.taken), making it the urbanization identified last
// (r.urb.counts.identified_first/last) and giving the candidate the range's
// words, joined by blanks, as its urbanization name. In diagnostic mode
// each finding is written to the candidate's note text as the token usage
// writes its own (usage_notes.h).
//
// Thread-safety: the calling thread's record and connection only.
#pragma once

#include <cstddef>

struct thread_record;
struct phy_candidate;

// The score an urbanization of expurb needs to stand for a candidate's or
// to restrict a street lookup.
constexpr int URB_CANDIDATE_SCORE = 90;
// The longest text of a trailing urbanization looked up by name ('%'
// included).
constexpr std::size_t TRAILING_URB_TEXT_MAX = 28;

// The expurb entry of the candidate's urbanization key (c.a.urb_key) whose
// range lies outside the candidate's street-name tokens and whose score is
// URB_CANDIDATE_SCORE or more: its name becomes the candidate's
// urbanization name, its index the candidate's urb_entry, and the
// candidate's first counter rises. Returns 1 when one was found, else 0
// (the candidate unchanged).
int urb_for_candidate(thread_record& r, phy_candidate& c);

// The urbanization keys (apu) of the expurb entries of score
// URB_CANDIDATE_SCORE or more whose range covers neither token a nor token
// b, in list order, at most `most` of them into keys. Returns their number.
int urb_list_keys(const thread_record& r, int a, int b, int* keys, int most);

// Tokens first..last accepted for the candidate when expurb holds entries
// of exactly that range (the candidate's fourth counter rises), or when the
// isolated urbanization has it. Returns 1 when accepted, 0 otherwise (also
// when the words pass 64 characters; nothing changed then).
int expurb_match(thread_record& r, phy_candidate& c, int first, int last);

// Tokens first..last accepted for the candidate as a trailing
// urbanization: when trlurb holds that range already; else when the words
// (with '%' before them unless the first is an urbanization or street
// prefix word: a name ending in them) are at most TRAILING_URB_TEXT_MAX
// characters and name urbanizations of the candidate's ZIP with service 1,
// or else with service 0 (UrbCount1, UrbCount0), which appends a trlurb
// entry (score 100 for one urbanization, else 90; "FATAL trlurb[] overflow"
// logged when the list is or becomes full); else when the first word is an
// urbanization prefix word or the text is 6 characters or longer (no entry).
// Returns 1 when accepted; 0 otherwise, also when a lookup failed (logged,
// r.data_failure set).
int trlurb_match(thread_record& r, phy_candidate& c, int first, int last);

// Looks for an urbanization of expurb among the runs of untaken delivery
// tokens (each from a token to its run_end) that read as urbanization
// words (pr_urbanization_words), trying at most five runs. Returns 1 when
// expurb_match accepted one.
int find_urbanization(thread_record& r, phy_candidate& c);

// The urbanization that trails the candidate's street from token `start`:
// none when the street ends its line. Taken tokens from start are passed
// over (none when a taken one ends the delivery part or its line); the run
// from the first untaken token to its run_end must be untaken and read as
// urbanization words; it is tried with expurb_match, then trlurb_match.
// Returns 1 when accepted.
int find_trailing_urbanization(thread_record& r, phy_candidate& c, int start);
