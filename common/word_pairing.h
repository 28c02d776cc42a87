// Pairing the words of two names, step by step from the surest kind of
// agreement to the loosest: equal words (100), abbreviations of the firm
// word table and street suffix or directional words (90), ordinals and
// sound-alike words (80 or more), noise words (80), and last similar
// spellings (their similarity). The engine's firm comparison
// (common/firm_name.h) and duplicate detection's fuzzy name score
// (dedupe/fuzzy_name.h) run the same steps; where they differ, a
// word_pairing_rules says how.
//
// Thread-safety: a pairing works on the caller's lists only; any thread may
// run one on lists of its own.
#pragma once

#include <cstddef>
#include <cstdint>

// The words of one comparison: name A and name B, each word a pointer into
// a text store that the caller owns.
struct word_pair_lists {
  static constexpr int kMaxWords = 21;

  const char* a_words[kMaxWords];
  int a_count;
  std::uint8_t a_score[kMaxWords];  // 0 not yet paired, else the score of its pairing
  const char* b_words[kMaxWords];
  int b_count;
  // 0 not paired; k > 0 paired with A word k-1 by a full pairing; -(k+1)
  // paired with A word k by similarity.
  std::int8_t b_mark[kMaxWords];
};

// Splits a and b at white space into lists, copying the words into `store`
// (`store_size` bytes), A's words first; clears every score and mark. A
// name keeps at most kMaxWords words (the rest is left out); the words of
// both together keep at most store_size bytes with their NULs: the first
// word that does not fit whole ends its name.
void split_word_lists(const char* a, const char* b, word_pair_lists* lists, char* store, std::size_t store_size);

// How one comparison's steps differ from another's.
struct word_pairing_rules {
  // The sound step's score of an unscored A word and an unpaired B word:
  // not 0 pairs them, at that score but at least 80.
  int (*sound_score)(const char* a_word, const char* b_word);
  // 80 for a noise word (legal forms, joining words), else 0.
  int (*noise_word)(const char* word);
  // The first A word (from 0) at which the reverse pass tries a form of two
  // A words in a row ending there.
  int reverse_two_word_from;
  // The reverse pass's last look at street suffix and directional words:
  // true looks up every B word, false only the unpaired ones.
  bool reverse_street_every_b;
};

// One pairing over `lists`.
class word_pairing {
 public:
  word_pairing(word_pair_lists& lists, const word_pairing_rules& rules) : ws_(lists), rules_(rules) {}

  // Runs the steps below in their order (the reverse pass and the similar
  // spellings only while words are left unpaired on both sides, the last
  // abbreviation only for a score of 50 to 74) and returns the score less
  // the noise penalty, 0 to 100. Both lists have words.
  int pair_words();

 private:
  int unpaired_a() const;
  int unpaired_b() const;

  // Each A word equal to an unpaired B word: 100, paired with the first.
  void exact_words();
  // Each unscored A word whose firm word table row lists an unpaired B
  // word, or two or three unpaired B words in a row ending at one (as the
  // row's kind allows): 90.
  void table_pairs();
  // Each unscored A word that is the full suffix or directional word of an
  // unpaired B word: 90.
  void street_words();
  // Each unscored A word and the first unpaired B word that names the same
  // ordinal (80) or has a sound score (that score, at least 80).
  void ordinals_and_sounds();
  // The first unscored noise word of A scores 80; the first unpaired noise
  // word of B counts as paired and costs a penalty of 5, which is returned
  // (0 when there is none).
  int noise_words();
  // The mirror of table_pairs with B's words looked up; then, while words
  // remain unpaired on both sides, B's suffix and directional words against
  // the unscored A words.
  void reverse_pairs();
  // Each unscored A word takes the unpaired B word of the highest
  // similarity, 40 or more (the first of equal ones).
  void similar_words();
  // The mean of A's word scores and the mean of B's values (100 paired, the
  // referenced score for a word paired by similarity), each in integer
  // division, then halved. Both lists have words.
  int score() const;
  // With exactly one word left on each side: the A word as an abbreviation
  // of a table word that the B word spells out or abbreviates otherwise
  // (90). True when it paired them.
  bool last_abbreviation();

  void pair(int i, int j, int score);
  bool names_word_of(const char* a_word, const char* b_word) const;
  void pair_first_equal(const char* full, int p);

  word_pair_lists& ws_;
  const word_pairing_rules& rules_;
};

// The pairing score moved toward a phonetic score of the whole texts when
// that is 85 or more and higher: half-way when the pairing score is above
// 60, else all the way.
int blend_phonetic_score(int pairing_score, int phonetic_score);
