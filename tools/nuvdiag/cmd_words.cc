// nuvdiag subcommands of the word helpers: phonetic and word keys,
// similarity and the last-line split.
#include <cstdint>
#include <cstdio>
#include <string>

#include "common/last_line.h"
#include "common/meta_key.h"
#include "common/metaphone.h"
#include "common/similarity.h"
#include "common/word_key.h"
#include "common/words.h"
#include "tools/nuvdiag/command.h"

namespace {

// Copies one argument because a string_view carries no terminator, while the word helpers take C
// strings. In arg(args, 0).c_str() the temporary string lives to the end of the full expression,
// long enough for the call it is passed to, but the pointer must not be stored. The index is not
// checked here, so each command tests args.size() first.
std::string arg(const std::vector<std::string_view>& args, std::size_t i) { return std::string(args[i]); }

// PRIMARY TAB ALTERNATE TAB KEY1 TAB KEY2, the keys as 8 hex digits.
int run_metaphone(const std::vector<std::string_view>& args) {
  if (args.size() != 1) return diag_usage_error("metaphone", "expects one WORD");
  // Named, not a temporary, because both calls below read the same word.
  const std::string word = arg(args, 0);
  char primary[META_CODE_SIZE];
  char alternate[META_CODE_SIZE];
  double_metaphone(word.c_str(), primary, alternate);
  uint32_t key1 = 0;
  uint32_t key2 = 0;
  meta_word_key(word.c_str(), &key1, &key2);
  // Zero padding keeps the keys at a fixed width: 0x1A prints as 0000001A.
  std::printf("%s\t%s\t%08X\t%08X\n", primary, alternate, key1, key2);
  return 0;
}

int run_wordkey(const std::vector<std::string_view>& args) {
  if (args.size() != 1) return diag_usage_error("wordkey", "expects one WORD");
  std::printf("%d\n", fcmn_word_key(arg(args, 0).c_str(), FCMN_KEY_BY_SHAPE));
  return 0;
}

int run_soundkey(const std::vector<std::string_view>& args) {
  if (args.size() != 1) return diag_usage_error("soundkey", "expects one WORD");
  std::printf("%d\n", fcmn_sound_key(arg(args, 0).c_str()));
  return 0;
}

int run_similarity(const std::vector<std::string_view>& args) {
  if (args.size() != 2) return diag_usage_error("similarity", "expects two texts A B");
  std::printf("%d\n", similarity(arg(args, 0).c_str(), arg(args, 1).c_str()));
  return 0;
}

// The text against the words of the list text.
int run_tokensim(const std::vector<std::string_view>& args) {
  if (args.size() != 2 && args.size() != 3) {
    return diag_usage_error("tokensim", "expects \"TEXT\" \"LIST WORDS\" [REQUIRED]");
  }
  fcmn_word_list words;
  // The second argument is split into the list, while the first stays one whole text. count tells
  // token_similarity how many entries of words to use.
  const int count = fcmn_words(arg(args, 1).c_str(), words);
  // An absent third argument becomes an empty string, so the helper gets a valid pointer, not
  // null.
  const std::string required = args.size() == 3 ? arg(args, 2) : std::string();
  std::printf("%d\n", token_similarity(arg(args, 0).c_str(), words, count, required.c_str()));
  return 0;
}

// RESULT TAB CITY TAB STATE TAB ZIP TAB ZIP+4.
int run_parselast(const std::vector<std::string_view>& args) {
  if (args.size() != 1) return diag_usage_error("parselast", "expects one \"LAST LINE\"");
  // Only city is passed with its size. The other three buffers go as bare pointers, so they must
  // keep the sizes the AMS_ constants give.
  char city[FCMN_MAX_WORDS * FCMN_WORD_SLOT];
  char state[AMS_STATE_SIZE];
  char zip[AMS_ZIP_SIZE];
  char zip4[AMS_ZIP4_SIZE];
  const int result = ams_parse_last(arg(args, 0).c_str(), city, sizeof city, state, zip, zip4);
  // The exit status is 0 for any result, so a script has to read the first column to learn how the
  // split went.
  std::printf("%d\t%s\t%s\t%s\t%s\n", result, city, state, zip, zip4);
  return 0;
}

// Each use defines a static object named after its source line, whose constructor appends the
// command during static initialization. Two uses on one line would therefore clash.
NUVDIAG_COMMAND("metaphone", "WORD", "Double Metaphone codes and the two keys of a word (hex)", &run_metaphone);
NUVDIAG_COMMAND("wordkey", "WORD", "the 16-bit word key of a word", &run_wordkey);
NUVDIAG_COMMAND("soundkey", "WORD", "the sound key of a word", &run_soundkey);
NUVDIAG_COMMAND("similarity", "A B", "percent similarity of two texts", &run_similarity);
NUVDIAG_COMMAND("tokensim", "\"TEXT\" \"LIST\" [REQUIRED]", "token similarity of a text and the words of a list",
                &run_tokensim);
NUVDIAG_COMMAND("parselast", "\"CITY ST 12345-6789\"", "split of a last line: result, city, state, ZIP, ZIP+4",
                &run_parselast);

}  // namespace
