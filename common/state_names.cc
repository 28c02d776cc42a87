/*
 * Finds the code for a written state name and the names for a code, in both directions searching
 * only the rows that share the first letter. state_code_of tries weaker and weaker matches and
 * returns at the first that succeeds; a sound or prefix match shared by several rows is passed
 * over. The row ranges and sound keys come from index(), which is filled on first use and only
 * read afterwards.
 */
#include "common/state_names.h"

#include <cstdint>
#include <cstring>
#include <mutex>

#include "common/meta_key.h"
#include "common/words.h"

namespace {

// The rows of one first letter: [first, end).
struct letter_rows {
  int first;
  int end;
};

// Computed once from the constant table: the rows' Double Metaphone keys
// and the first-letter index.
struct name_index {
  uint32_t key[STATE_NAME_ROWS];
  uint32_t alternate_key[STATE_NAME_ROWS];
  letter_rows by_letter[26];
};

// call_once makes other threads wait until the first caller has filled the index, so none sees it
// half built.
const name_index& index() {
  static name_index built;
  static std::once_flag once;
  std::call_once(once, [] {
    for (int i = 0; i < STATE_NAME_ROWS; ++i) {
      meta_word_key(state_name_table[i].name, &built.key[i], &built.alternate_key[i]);
    }
    // This needs the table sorted by name, so that the rows of a letter stand together. A letter
    // without rows gets first equal to end, and searches over it do nothing.
    for (int letter = 0; letter < 26; ++letter) {
      int first = 0;
      while (first < STATE_NAME_ROWS && state_name_table[first].name[0] < 'A' + letter) ++first;
      int end = first;
      while (end < STATE_NAME_ROWS && state_name_table[end].name[0] == 'A' + letter) ++end;
      built.by_letter[letter] = {first, end};
    }
  });
  return built;
}

bool is_letter(char c) { return c >= 'A' && c <= 'Z'; }

// The code of a run-together NDAKOTA, SCAR and the like; nullptr for none.
const char* run_together_code(const char* name) {
  // The forms with a leading O serve NO and SO: NODAKOTA is N followed by ODAKOTA.
  static constexpr const char* kDakota[] = {"DAKOTA", "ODAKOTA", "DAK", "ODAK"};
  static constexpr const char* kCarolina[] = {"CAROLINA", "OCAROLINA", "CAR", "OCAR"};
  if (name[0] != 'N' && name[0] != 'S') return nullptr;
  const bool north = name[0] == 'N';
  for (const char* rest : kDakota) {
    // Only the length of the listed word is compared, so further text after it does not prevent a
    // match.
    if (std::strncmp(name + 1, rest, std::strlen(rest)) == 0) return north ? "ND" : "SD";
  }
  for (const char* rest : kCarolina) {
    if (std::strncmp(name + 1, rest, std::strlen(rest)) == 0) return north ? "NC" : "SC";
  }
  return nullptr;
}

const char* found(const state_name_row& row, int score_value, int* score, int* continuation) {
  *score = score_value;
  *continuation = row.continuation;
  return row.code;
}

}  // namespace

const char* state_code_of(const char* name, int* score, int* continuation) {
  *score = STATE_SCORE_NONE;
  *continuation = STATE_NAME_COMPLETE;
  if (name == nullptr || !is_letter(name[0])) return "";
  const name_index& ix = index();
  // The letter check above keeps this subscript within 0 to 25.
  const letter_rows rows = ix.by_letter[name[0] - 'A'];

  for (int i = rows.first; i < rows.end; ++i) {
    const state_name_row& row = state_name_table[i];
    if (std::strcmp(row.name, name) == 0) return found(row, STATE_SCORE_EXACT, score, continuation);
    if (fcmn_in_list(name, row.alternates, ',')) return found(row, STATE_SCORE_ALTERNATE, score, continuation);
  }

  uint32_t key = 0;
  uint32_t alternate_key = 0;
  meta_word_key(name, &key, &alternate_key);
  if (key != 0) {
    int match = -1;
    int matches = 0;
    for (int i = rows.first; i < rows.end; ++i) {
      // An alternate key of 0 is not compared, since it would match every row whose alternate key
      // is also 0.
      if (ix.key[i] == key || (alternate_key != 0 && ix.alternate_key[i] == alternate_key)) {
        match = i;
        ++matches;
      }
    }
    if (matches == 1) return found(state_name_table[match], STATE_SCORE_SOUND, score, continuation);
  }

  const std::size_t len = std::strlen(name);
  // A single letter would otherwise pass for a state wherever just one row begins with it.
  if (len >= 2) {
    int match = -1;
    int matches = 0;
    for (int i = rows.first; i < rows.end; ++i) {
      if (std::strncmp(state_name_table[i].name, name, len) == 0) {
        match = i;
        ++matches;
      }
    }
    if (matches == 1) return found(state_name_table[match], STATE_SCORE_PREFIX, score, continuation);
  }

  // The continuation flag keeps the STATE_NAME_COMPLETE set at the start, since no table row is
  // involved.
  if (const char* code = run_together_code(name)) {
    *score = STATE_SCORE_PREFIX;
    return code;
  }
  return "";
}

char* state_names(const char* code, char* text, std::size_t size) {
  if (size == 0) return text;
  text[0] = '\0';
  if (code == nullptr || !is_letter(code[0])) return text;
  // Searching by the code's first letter works because a row's code begins with the same letter as
  // its name; a new row must keep to that.
  const letter_rows rows = index().by_letter[code[0] - 'A'];
  std::size_t len = 0;
  const auto append = [&](const char* part) {
    // One byte is held back for the NUL: a size of 9 takes 8 characters.
    for (; *part != '\0' && len + 1 < size; ++part) text[len++] = *part;
    text[len] = '\0';
  };
  for (int i = rows.first; i < rows.end; ++i) {
    const state_name_row& row = state_name_table[i];
    if (std::strcmp(row.code, code) != 0) continue;
    if (len > 0) append(",");
    append(row.name);
    if (row.alternates[0] != '\0') {
      append(",");
      append(row.alternates);
    }
  }
  return text;
}
