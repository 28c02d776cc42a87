// String similarity: edit distance, percent similarity and the similarity
// of a text with a list of words.
//
// No function keeps state; token_similarity reads the calling thread's
// common context for its Puerto Rico flag. Any thread may call them.
#pragma once

#include "common/words.h"

// The number of single-character insertions, deletions and substitutions
// (each costing 1, bytes compared case-sensitively) that turn the first
// `length_a` characters of `a` into the first `length_b` of `b`. Texts of
// any length are safe; a distance to an empty text is the other text's
// length. A negative length counts as 0.
int edit_distance(const char* a, int length_a, const char* b, int length_b);

// The percent similarity of two texts, 0 to 100: with l the sum of their
// lengths and d the sum of the edit distances taken each way,
// (l - d) / l * 100 cut toward zero, and 0 when d exceeds l. Two empty texts
// score 100; an empty text and another score 0.
int similarity(const char* s1, const char* s2);

// The average word similarity of `text` and a list of `count` words:
//   - -1 when `required` is neither null nor empty and no word of the text
//     equals it;
//   - 0 when the text does not have `count` words (fcmn_words), and 0 for a
//     text of no words;
//   - else the mean, cut toward zero, of one score per position: 100 for
//     equal words; the words' similarity when 70 or more; else 70 when
//     fcmn_word_equiv accepts the pair (in the city mode when the thread's
//     Puerto Rico flag is set); else, for every position but the last, 70
//     when the text word abbreviates the list word; else the similarity.
// `words` holds at least `count` NUL-terminated slots.
int token_similarity(const char* text, const char (*words)[FCMN_WORD_SLOT], int count, const char* required);
