/*
 * Finds words in the Publication 28 tables by scanning only the span of rows that belongs to the
 * word's first character. range_of picks that span, and aids() builds the spans and phonetic keys
 * of a table together before handing them out. Exact lookups then compare text within the span;
 * the sound-alike lookup filters by key, scores what is left and refuses ties between different
 * values. Positions are 0-based inside and become 1-based on return, which leaves 0 free for "not
 * found".
 */
#include "common/xlate.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>

#include "common/meta_key.h"
#include "common/similarity.h"

namespace {

// Index slots: the digits 0 to 9, then the letters A to Z.
constexpr int kDigitSlots = 10;
constexpr int kSlots = kDigitSlots + 26;

// Two sound-alike rows score at least this (75 per cent each way).
constexpr int kMinSoundScore = 150;

struct row_range {
  int first = 0;  // 0-based
  int end = 0;    // one past the last row; first == end when empty
};

struct row_keys {
  uint32_t key1;
  uint32_t key2;
};

// What a table's lookups need beyond its rows, computed once.
struct table_aids {
  std::once_flag once;
  row_range ranges[kSlots];
  std::unique_ptr<row_keys[]> keys;
};

table_aids aids_of_table[PUB28_TABLE_COUNT];

int slot_of(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return kDigitSlots + (c - 'A');
  return -1;
}

void build_aids(const pub28_table& table, table_aids& aids) {
  for (int i = 0; i < table.count; ++i) {
    const int slot = slot_of(table.rows[i].word[0]);
    if (slot < 0) continue;
    row_range& range = aids.ranges[slot];
    // An empty range has first equal to end, so the first row of a slot sets both and later rows
    // only move the end. Rows 3, 4 and 7 of one letter give 3 to 8, with the rows between them
    // included.
    if (range.first == range.end) range.first = i;
    range.end = i + 1;
  }
  aids.keys = std::make_unique<row_keys[]>(table.count);
  for (int i = 0; i < table.count; ++i) {
    meta_word_key(table.rows[i].word, &aids.keys[i].key1, &aids.keys[i].key2);
  }
}

const table_aids& aids(pub28_table_id table) {
  table_aids& a = aids_of_table[table];
  // Other threads asking for the same table wait here until build_aids has finished, so the ranges
  // and keys can be read afterwards without a lock.
  std::call_once(a.once, build_aids, pub28_tables[table], std::ref(a));
  return a;
}

// The rows of the word's first character; empty for a null word or one
// beginning with anything but A to Z (or 0 to 9 with digits).
row_range range_of(pub28_table_id table, const char* word, bool digits) {
  if (word == nullptr) return {};
  const int slot = slot_of(word[0]);
  if (slot < 0 || (slot < kDigitSlots && !digits)) return {};
  return aids(table).ranges[slot];
}

bool kind_passes(char kind, char filter) {
  switch (filter) {
    case 'U':
      return kind != 'P';
    case 'N':
      return kind == 'N';
    case '*':
      return kind != 'N';
    default:
      return true;
  }
}

// Expects word.key1 to be other than 0, which sound_alike_lookup ensures; otherwise it would equal
// the second key of a row that has 0 there.
bool keys_agree(const row_keys& row, const row_keys& word) {
  if (row.key1 == word.key1 || row.key2 == word.key1) return true;
  // A second key of 0 is left out, or a row and a word that both have 0 there would agree whatever
  // they sound like.
  return word.key2 != 0 && (row.key1 == word.key2 || row.key2 == word.key2);
}

int sound_alike_lookup(pub28_table_id table, const char* word, row_range range) {
  row_keys word_keys{};
  meta_word_key(word, &word_keys.key1, &word_keys.key2);
  if (word_keys.key1 == 0) return 0;
  const pub28_table& t = pub28_tables[table];
  const row_keys* keys = aids(table).keys.get();
  int best = -1;
  int best_score = 0;
  bool ambiguous = false;
  for (int i = range.first; i < range.end; ++i) {
    if (!keys_agree(keys[i], word_keys)) continue;
    // Only the sum of both directions is tested against the minimum, so 80 and 70 pass just as 75
    // and 75 do.
    const int score = similarity(t.rows[i].word, word) + similarity(word, t.rows[i].word);
    if (score < kMinSoundScore) continue;
    // A strictly better row also clears an earlier tie: scores of 160, 160 and 170 choose the last
    // row even if the first two had different values. On a tie with the same value, the earlier
    // row stays.
    if (best < 0 || score > best_score) {
      best = i;
      best_score = score;
      ambiguous = false;
    } else if (score == best_score && std::strcmp(t.rows[i].value, t.rows[best].value) != 0) {
      ambiguous = true;
    }
  }
  return best < 0 || ambiguous ? 0 : best + 1;
}

}  // namespace

// The number must not be 0, which would read before the first row, so a lookup's result has to be
// tested first, as xlate_value does.
const XLATE_WORD& xlate_row(pub28_table_id table, int number) { return pub28_tables[table].rows[number - 1]; }

int xlate_find(pub28_table_id table, const char* word, char kind_filter) {
  const row_range range = range_of(table, word, false);
  const XLATE_WORD* rows = pub28_tables[table].rows;
  // A null word has an empty range, so strcmp never receives it.
  for (int i = range.first; i < range.end; ++i) {
    if (kind_passes(rows[i].kind, kind_filter) && std::strcmp(rows[i].word, word) == 0) return i + 1;
  }
  return 0;
}

int xlate_lookup(pub28_table_id table, const char* word, bool sound_alike, bool digit_index) {
  const row_range range = range_of(table, word, digit_index);
  // The range is tested first so that a null word does not reach meta_word_key.
  if (sound_alike) return range.first == range.end ? 0 : sound_alike_lookup(table, word, range);
  const XLATE_WORD* rows = pub28_tables[table].rows;
  for (int i = range.first; i < range.end; ++i) {
    if (std::strcmp(rows[i].word, word) == 0) return i + 1;
  }
  return 0;
}

char xlate_value(pub28_table_id table, const char* word, char (&standard)[XLATE_WORD_SIZE], const char** value) {
  standard[0] = '\0';
  *value = nullptr;
  // 'P' is no case of its own in kind_passes and falls to its default, so rows of every kind
  // match.
  const int number = xlate_find(table, word, 'P');
  if (number == 0) return 0;
  const XLATE_WORD& row = xlate_row(table, number);
  // A flag of 0 takes the word itself, a negative one the whole value, and a positive n at most n
  // characters: with 3, a value of 7 characters is cut to 3, and one of 2 stays whole. *value
  // still points to the uncut value.
  const char* source = row.standard == 0 ? row.word : row.value;
  std::size_t length = std::strlen(source);
  if (row.standard > 0 && static_cast<std::size_t>(row.standard) < length) length = row.standard;
  // Leaves room for the NUL when the text would fill the buffer.
  if (length >= sizeof standard) length = sizeof standard - 1;
  std::memcpy(standard, source, length);
  standard[length] = '\0';
  *value = row.value;
  return row.kind;
}
