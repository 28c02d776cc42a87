/*
 * Reads the leading words of a name one at a time and turns them into the offset where the rest
 * begins. leading_word_len isolates and looks up a word, pr_prefix_len adds the blank after it,
 * and the street and urbanization functions step over articles with these two. pr_name_append acts
 * on the -1 of pr_street_prefix_len.
 */
#include "common/pr_prefix.h"

#include <cstring>

#include "common/xlate.h"

namespace {

// The first word of `text` (up to a blank or the end): its length when it
// is a pr_words word of the filter's kinds, else 0.
int leading_word_len(const char* text, char kind_filter) {
  const char* blank = std::strchr(text, ' ');
  const std::size_t length = blank != nullptr ? static_cast<std::size_t>(blank - text) : std::strlen(text);
  // The limit also keeps the copy and its NUL inside the word buffer.
  if (length == 0 || length >= XLATE_WORD_SIZE) return 0;  // no row is that long
  char word[XLATE_WORD_SIZE];
  std::memcpy(word, text, length);
  word[length] = '\0';
  return pr_word_find(word, kind_filter) != 0 ? static_cast<int>(length) : 0;
}

}  // namespace

int pr_word_find(const char* word, char kind_filter) {
  return word == nullptr ? 0 : xlate_find(PUB28_PR_WORDS, word, kind_filter);
}

const char* pr_word_value(const char* word, int flags, char* kind, char (&standard)[XLATE_WORD_SIZE]) {
  *kind = 0;
  standard[0] = '\0';
  if (word == nullptr) return nullptr;
  const char* value = nullptr;
  if ((flags & PR_WORDS) != 0) {
    *kind = xlate_value(PUB28_PR_WORDS, word, standard, &value);
    // The kind letter, not the value, marks a hit, so a word in both tables is answered from
    // pr_words.
    if (*kind != 0) return value;
  }
  if ((flags & PR_SPANISH_WORDS) != 0) {
    *kind = xlate_value(PUB28_PR_SPANISH_WORDS, word, standard, &value);
    if (*kind != 0) return value;
  }
  return nullptr;
}

int pr_prefix_len(const char* text, char kind_filter) {
  if (text == nullptr) return 0;
  const int length = leading_word_len(text, kind_filter);
  if (length == 0) return 0;
  return text[length] == ' ' ? length + 1 : length;
}

int pr_street_prefix_len(const char* name) {
  int p = pr_prefix_len(name, 'P');
  if (p == 0) return 0;
  if (name[p] == '\0') return -1;
  // An article counts as a prefix only when more of the name follows it.
  for (int article; (article = leading_word_len(name + p, 'N')) != 0;) {
    // In CALLE DE LA LUNA the offset goes 6, 9, 12 and stops at LUNA. In CALLE LA the text ends
    // after LA, so it stays 6.
    if (name[p + article] != ' ' || name[p + article + 1] == '\0') break;
    p += article + 1;
  }
  return name[p] == '\0' ? -1 : p;
}

int pr_urb_prefix_len(const char* name) {
  int p = pr_prefix_len(name, 'U');
  if (p == 0) return 0;
  // Unlike the street loop, this one also takes a last article: URB LA goes from 4 to 6, the end,
  // and gives -1.
  while (name[p] != '\0') {
    const int article = pr_prefix_len(name + p, 'N');
    if (article == 0) break;
    p += article;
  }
  return name[p] == '\0' ? -1 : p;
}

int pr_name_append(char* name, std::size_t name_size, char* extra, char* extra2) {
  if (name == nullptr || pr_street_prefix_len(name) != -1) return 0;
  // extra2 is used only when extra is null or empty; otherwise it stays untouched.
  char* word = extra != nullptr && extra[0] != '\0' ? extra : extra2;
  if (word == nullptr || word[0] == '\0') return 0;
  const std::size_t length = std::strlen(name);
  const std::size_t joined = length + 1 + std::strlen(word);
  // CALLE and LUNA join to 5 + 1 + 4 = 10 characters, so name_size must be at least 11 for the
  // NUL.
  if (joined > PR_STREET_NAME_MAX || joined >= name_size) return 0;
  name[length] = ' ';
  std::strcpy(name + length + 1, word);
  // Emptied in the caller's own buffer, so the word moves into the name and is not left in both
  // places.
  word[0] = '\0';
  return 1;
}
