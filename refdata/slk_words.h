// The words of a firm name and the SuiteLink key made of them
// (slk_format.h): the parts of SuiteLink that need no database, shared by
// the lookup and the writer.
//
// Splitting: a word is a run of letters and digits (ASCII). Any other
// character is a mark. A mark that follows a letter or digit ends the
// word, except when at most one letter or digit came since the word began
// or since the last skipped mark and the two characters after the mark are
// not both letters or digits: then the mark is skipped and the word goes on
// ("A&B" is one word, AB; "A&BC" two). Marks that follow marks are ignored.
// Words past the 32nd and characters past the 128th of a word are dropped.
//
// Thread-safety: pure functions; any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "common/words.h"
#include "refdata/slk_format.h"

constexpr int kSlkMaxWords = FCMN_MAX_WORDS;  // 32
constexpr int kSlkMaxWordLength = 128;

// Splits a firm name into words (slots of FCMN_WORD_SLOT bytes,
// NUL-terminated). Returns their number, 0 to 32.
int slk_split_words(std::string_view firm, fcmn_word_list& words);

// Sorts the first n words in ascending byte order (equal words are kept).
void slk_sort_words(fcmn_word_list& words, int n);

// The 48-byte key of a DPV key and the words given.
void slk_make_key(uint64_t dpv_key, std::span<const char* const> words, uint8_t key[slk_format::kKeySize]);
