// The key search of the browse builders: one word turned into the name keys
// (`pnm`) of the street names (or building names) of a state that share its
// phonetic key, each kept when the word spells one of its words well
// enough. Installed as the painter_analysis hook of the reference-data
// lookups (refdata/lookup_scorers.h) by engine_start.
#pragma once

#include <cstddef>

// A column whose key has more names than this is skipped.
constexpr int PAINTER_MOST_NAMES = 128;
// The score a name needs to be kept.
constexpr int PAINTER_MIN_SCORE = 60;

// pr: Puerto Rico mode (the leading street prefix words of a name are not
// compared); state_key: the state (`ape`); word: the word to look up;
// where_clause: the area's condition, SQL of the builder's own ending in
// "WHERE" or "AND"; building: search the building names of hgr_N instead
// of the street names of str_N.
//
// Writes the kept names' keys to out_list (out_size bytes) as "%d" items
// joined by ",", without repeats, in rank order; a key that does not fit
// is left out with those after it (the list stays well formed). Returns
// the number listed: 0 when the word has no key, nothing scored 60, or
// the thread's clue pool ran out; -1 when a count failed ("clue_count()")
// and -2 when a fetch failed ("clue_select()"), both logged under
// " PainterAnalysis()". Works on the calling thread's connection and clue
// set.
int PainterAnalysis(bool pr, int state_key, const char* word, char* out_list, std::size_t out_size,
                    const char* where_clause, bool building);
