/*
 * Scores how alike two texts are. edit_distance fills a table of prefix distances while keeping a
 * single row of it, similarity turns two such distances into a percentage, and token_similarity
 * averages that over words at equal positions, lifting known pairs and abbreviations to 70.
 */
#include "common/similarity.h"

#include <cstring>
#include <memory>
#include <utility>

#include "common/thread_context.h"
#include "common/word_compare.h"

namespace {

// Rows of up to this many counters live on the stack; longer texts take
// their row from the heap.
constexpr int kStackRow = 512;

}  // namespace

int edit_distance(const char* a, int length_a, const char* b, int length_b) {
  if (length_a < 0) length_a = 0;
  if (length_b < 0) length_b = 0;
  if (length_a == 0) return length_b;
  if (length_b == 0) return length_a;
  // The row runs over the shorter text: the distance is symmetric.
  if (length_a > length_b) {
    std::swap(a, b);
    std::swap(length_a, length_b);
  }
  int stack_row[kStackRow];
  std::unique_ptr<int[]> heap_row;
  int* row = stack_row;
  // The row has one counter more than the text has characters, for the empty prefix: 511
  // characters still fit the stack, 512 do not.
  if (length_a + 1 > kStackRow) {
    heap_row = std::make_unique<int[]>(static_cast<std::size_t>(length_a) + 1);
    row = heap_row.get();
  }
  for (int i = 0; i <= length_a; ++i) row[i] = i;
  for (int j = 1; j <= length_b; ++j) {
    // The row is overwritten in place, so diagonal carries the previous row's value for column i -
    // 1, which is gone from the row by then.
    int diagonal = row[0];
    row[0] = j;
    for (int i = 1; i <= length_a; ++i) {
      const int above = row[i];
      const int substitute = diagonal + (a[i - 1] == b[j - 1] ? 0 : 1);
      int best = above + 1;
      if (row[i - 1] + 1 < best) best = row[i - 1] + 1;
      if (substitute < best) best = substitute;
      row[i] = best;
      diagonal = above;
    }
  }
  return row[length_a];
}

int similarity(const char* s1, const char* s2) {
  const int l1 = static_cast<int>(std::strlen(s1));
  const int l2 = static_cast<int>(std::strlen(s2));
  const int sum = l1 + l2;
  if (sum == 0) return 100;  // two empty texts are alike
  const int distances = edit_distance(s1, l1, s2, l2) + edit_distance(s2, l2, s1, l1);
  if (sum < distances) return 0;
  // MAIN and MAINE: sum 9, distances 1 + 1, so 7 / 9 gives 77.
  return static_cast<int>(static_cast<double>(sum - distances) / static_cast<double>(sum) * 100.0);
}

int token_similarity(const char* text, const char (*words)[FCMN_WORD_SLOT], int count, const char* required) {
  fcmn_word_list text_words;
  const int n = fcmn_words(text, text_words);
  if (required != nullptr && required[0] != '\0') {
    bool found = false;
    for (int i = 0; i < n && !found; ++i) found = std::strcmp(text_words[i], required) == 0;
    if (!found) return -1;
  }
  // Equal counts keep words[i] below within its slots, and a count of zero must not reach the
  // division.
  if (count != n || n == 0) return 0;
  const int equiv_mode = thread_common_context().puerto_rico ? FCMN_EQUIV_CITY : FCMN_EQUIV_STREET;
  int sum = 0;
  for (int i = n - 1; i >= 0; --i) {
    const char* mine = text_words[i];
    const char* theirs = words[i];
    if (std::strcmp(mine, theirs) == 0) {
      sum += 100;
      continue;
    }
    const int s = similarity(mine, theirs);
    if (s >= 70) {
      // Taken before the pair and abbreviation tests, so their flat 70 can only raise a score.
      sum += s;
    } else if (fcmn_word_equiv(mine, theirs, equiv_mode)) {
      sum += 70;
    } else if (i < n - 1 && fcmn_abbrev_of(mine, theirs)) {
      sum += 70;
    } else {
      sum += s;
    }
  }
  return sum / n;
}
