// nuvdiag namescore: the name word score of a name from the reference data
// against the tokens of an address, as the engine's searches compute it.
// No reference data are read.
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "matching/name_word_score.h"
#include "matching/thread_record.h"
#include "matching/token_lines.h"
#include "tools/nuvdiag/command.h"
#include "tools/nuvdiag/diag_address.h"

namespace {

constexpr std::string_view kName = "namescore";

// A token index of the engine (-1 none) as the diagnostic texts number
// tokens: from 1, -1 kept for none.
int token_number(int t) { return t < 0 ? -1 : t + 1; }

// nuvdiag namescore [--street] [--pr] "NAME" "LINE1::..." ANCHOR [LIMIT]:
// ANCHOR and LIMIT are token numbers from 1; LIMIT defaults to the last
// token of the anchor's line. Prints SCORE, FIRST, LAST (token numbers, -1
// none), THIRD, FIRST_WORD, MIDDLE_WORDS and LAST_WORD, one NAME=value a
// line.
int run_namescore(const std::vector<std::string_view>& args) {
  bool street = false;
  bool pr = false;
  std::vector<std::string_view> rest;
  for (const std::string_view a : args) {
    if (a == "--street") {
      street = true;
    } else if (a == "--pr") {
      pr = true;
    } else {
      rest.push_back(a);
    }
  }
  if (rest.size() < 3 || rest.size() > 4) {
    return diag_usage_error(kName, "expects [--street] [--pr] \"NAME\" \"LINE1::LINE2::...\" ANCHOR [LIMIT]");
  }
  std::string name(rest[0]);
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));  // as the data hold names

  const thread_record* r = diag_match_address(rest[1]);
  if (r == nullptr) return 1;
  const int count = r->analysis.token_count;
  if (count == 0) return diag_usage_error(kName, "the address gives no tokens");
  const std::string range = "a token number 1 to " + std::to_string(count);
  int anchor = 0;
  if (!diag_parse_int(rest[2], 1, count, anchor)) return diag_usage_error(kName, "ANCHOR must be " + range);
  --anchor;
  int limit = line_end(*r, anchor) + 1;
  if (rest.size() == 4 && !diag_parse_int(rest[3], 1, count, limit)) {
    return diag_usage_error(kName, "LIMIT must be " + range);
  }
  --limit;

  name_words_result out;
  const int score = name_words_score(*r, name.c_str(), "", anchor, limit, street, pr, &out);
  std::printf("SCORE=%d\nFIRST=%d\nLAST=%d\nTHIRD=%d\nFIRST_WORD=%s\nMIDDLE_WORDS=%s\nLAST_WORD=%s\n", score,
              token_number(out.first), token_number(out.last), out.third, out.first_word, out.middle_words,
              out.last_word);
  return 0;
}

NUVDIAG_COMMAND("namescore", "[--street] [--pr] \"NAME\" \"LINE1::...\" ANCHOR [LIMIT]",
                "name word score of a data name against the tokens from ANCHOR (1-based), one NAME=value a line",
                &run_namescore);

}  // namespace
