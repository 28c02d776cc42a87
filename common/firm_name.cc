#include "common/firm_name.h"

#include <cstring>

#include "common/firm_words.h"
#include "common/text.h"
#include "common/word_compare.h"

namespace {

bool blank(const char* text) {
  for (; *text != '\0'; ++text) {
    if (!fcmn_is_space(*text)) return false;
  }
  return true;
}

// The engine's pairing: sound-alike words by their phonetic keys, legal
// forms and name-prefix words (in the thread's mode) as noise, two-word
// forms from the second word on on both sides (so a form in the first two
// words, "R R SMITH", pairs as well as a later one), and every request word,
// paired or not, may still name a suffix or directional word of the record.
constexpr word_pairing_rules kFirmRules = {
    &fcmn_number_score,
    &firm_word_normalize,
    1,
    true,
};

}  // namespace

void firm_split_words(const char* record_name, const char* request_name, firm_workspace* ws) {
  split_word_lists(record_name, request_name, ws, ws->text, sizeof ws->text);
}

int firm_name_compare(const char* record_name, const char* request_name, firm_score_parts* parts) {
  // A blank firm line names no business: nothing to compare, and no word
  // count to divide by.
  if (blank(record_name) || blank(request_name)) return 0;
  if (std::strcmp(record_name, request_name) == 0) return 105;
  const int meta = fcmn_meta_score(record_name, request_name);

  firm_workspace ws;
  firm_split_words(record_name, request_name, &ws);
  // Only a first word longer than the workspace leaves a name without words.
  if (ws.a_count == 0 || ws.b_count == 0) return 0;

  word_pairing pairing(ws, kFirmRules);
  const int n = pairing.pair_words();

  parts->words = n;
  parts->meta = meta;
  return blend_phonetic_score(n, meta);
}

int firm_name_score(const char* record_name, const char* request_name) {
  firm_score_parts parts;
  return firm_name_compare(record_name, request_name, &parts);
}
