/*
 * Breaks an address text into lines and turns lines into the tokens of a thread record.
 * split_address_lines cuts the text in place and gives pointers into it. load_address_lines clears
 * the earlier line table, parse and token count, then passes the slot's lines in order to
 * add_line_tokens, which appends to the same tables. The token analysis also keeps counters of
 * what was cut for lack of room.
 */
#include "matching/address_lines.h"

#include <cstring>

#include "common/text.h"
#include "common/word_shape.h"
#include "common/words.h"
#include "matching/edit_address.h"
#include "matching/record_text.h"
#include "matching/thread_record.h"

namespace {

// Copies text into a field of the record, counting a cut.
void copy_counting_cut(char* out, std::size_t size, const char* text, std::uint16_t* cuts) {
  if (!copy_cut(out, size, text)) ++*cuts;
}

// The number of words of a text, counted as fcmn_words splits them but
// without its bound of 32.
int count_words(const char* text) {
  int words = 0;
  bool in_word = false;
  for (const char* p = text; *p != '\0'; ++p) {
    const bool space = fcmn_is_space(*p);
    if (!space && !in_word) ++words;
    in_word = !space;
  }
  return words;
}

}  // namespace

// The lines point into text, so text must outlive them; entries from the returned count on are not
// set.
int split_address_lines(char* text, char separator, bool drop_cr, char* (&lines)[SLOT_ADDRESS_LINES]) {
  int count = 0;
  char* fourth_end = nullptr;  // the NUL of the fourth line, where further pieces go
  char* p = text;
  while (p != nullptr) {
    char* end = std::strchr(p, separator);
    char* next = nullptr;
    if (end != nullptr) {
      *end = '\0';
      next = end + 1;
      if (drop_cr && end > p && end[-1] == '\r') end[-1] = '\0';
    }
    const int length = fcmn_squeeze(p);
    if (length > 0) {
      if (count < SLOT_ADDRESS_LINES) {
        lines[count++] = p;
        if (count == SLOT_ADDRESS_LINES) fourth_end = p + length;
      } else {
        // The piece lies after the fourth line: move it up behind a blank.
        *fourth_end = ' ';
        // With five pieces A to E the fourth line becomes "D E"; memmove is needed because source
        // and target may overlap.
        std::memmove(fourth_end + 1, p, static_cast<std::size_t>(length) + 1);
        fourth_end += length + 1;
      }
    }
    p = next;
  }
  return count;
}

int load_address_lines(thread_record& r, char* first_line) {
  r.lines = line_table{};
  r.parse = delivery_parse{};
  r.analysis.token_count = 0;
  match_slot& slot = *r.slot;
  char* first = first_line != nullptr ? first_line : slot.address_lines[0];
  // A first line that begins with "//" gives no tokens.
  if (first != nullptr && std::strncmp(first, "//", 2) != 0) add_line_tokens(r, first);
  for (int i = 1; i < SLOT_ADDRESS_LINES; ++i) {
    if (slot.address_lines[i] != nullptr) add_line_tokens(r, slot.address_lines[i]);
  }
  r.common.input_token_count = r.analysis.token_count;
  return r.analysis.token_count;
}

void add_line_tokens(thread_record& r, char* line) {
  line_table& lines = r.lines;
  token_analysis& a = r.analysis;
  fcmn_squeeze_upper(line);
  if (line[0] == '\0') return;
  if (lines.text_count >= LINE_TEXTS) {
    ++a.cuts.lines;
    return;
  }
  char* stored = lines.texts[lines.text_count];
  // Stored before edit_address runs, so texts keeps the squeezed upper-case line while the tokens
  // come from the edited one.
  copy_counting_cut(stored, LINE_TEXT_SIZE, line, &a.cuts.line_texts);
  edit_address(line, 0);

  // A whole word slot is copied into each token's text below, so both must have the same size.
  static_assert(FCMN_WORD_SLOT == TOKEN_TEXT_SIZE);
  fcmn_word_list words;
  int count = fcmn_words(line, words);
  if (count == 0) return;  // the next line takes the same text slot
  ++lines.text_count;
  const int all_words = count_words(line);
  if (all_words > count) a.cuts.words = static_cast<std::uint16_t>(a.cuts.words + (all_words - count));

  // The first PMB with a word after it gives the PMB number.
  for (int i = 0; i < count; ++i) {
    if (std::strcmp(words[i], "PMB") != 0) continue;
    // "12 ELM ST PMB 7 REAR" keeps 12 ELM ST REAR; a PMB that ends the line stays a word.
    if (i + 1 < count) {
      copy_counting_cut(r.words.pmb, sizeof r.words.pmb, words[i + 1], &a.cuts.pmb);
      for (int j = i + 2; j < count; ++j) std::memcpy(words[j - 2], words[j], sizeof words[j]);
      count -= 2;
    }
    break;
  }
  if (count == 0) return;

  const int room = MAX_TOKENS - a.token_count;
  // With room for 2 and 5 words, the first 2 are kept and 3 are counted as cut.
  if (count > room) {
    a.cuts.words = static_cast<std::uint16_t>(a.cuts.words + (count - room));
    count = room;
  }
  if (count == 0 || lines.line_count >= TOKEN_LINES) return;
  token_line& tl = lines.lines[lines.line_count++];
  tl = token_line{};
  tl.first = static_cast<std::int8_t>(a.token_count);
  for (int i = 0; i < count; ++i) {
    const int t = a.token_count++;
    input_token& tok = r.tokens[t];
    tok = input_token{};
    r.search.usage[t] = usage_pair{};
    std::memcpy(tok.text, words[i], sizeof tok.text);
    // A one-word line has both marks set.
    tok.line_first = i == 0 ? 1 : 0;
    tok.line_last = i == count - 1 ? 1 : 0;
    tok.shape = static_cast<std::uint8_t>(fcmn_word_class(tok.text));
  }
  tl.last = static_cast<std::int8_t>(a.token_count - 1);
}
