// nuvdiag dupname, fuzzyname and wordsim: how duplicate detection reads and
// compares names. No name table is read.
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "dedupe/dup_name.h"
#include "dedupe/fuzzy_name.h"
#include "tools/nuvdiag/command.h"
#include "tools/nuvdiag/diag_escape.h"

namespace {

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// nuvdiag dupname "NAME": "parsed=P first=F middle=M last=L suffix=S
// firmwords=N", P 1 when the name was parsed, else 0 (the parts empty).
int run_dupname(const std::vector<std::string_view>& args) {
  if (args.size() != 1) return diag_usage_error("dupname", "expects \"NAME\"");
  std::string name(args[0]);
  dup_name_parts parts;
  const int parsed = parse_name(name, &parts) == 0 ? 1 : 0;
  std::printf("parsed=%d first=%s middle=%s last=%s suffix=%s firmwords=%d\n", parsed, escaped(parts.first).c_str(),
              escaped(parts.middle).c_str(), escaped(parts.last).c_str(), escaped(parts.suffix).c_str(),
              parts.firm_words);
  return 0;
}

// nuvdiag fuzzyname "A" "B": "score=N", the fuzzy name score of the two
// texts in upper case.
int run_fuzzyname(const std::vector<std::string_view>& args) {
  if (args.size() != 2) return diag_usage_error("fuzzyname", "expects \"A\" \"B\"");
  std::printf("score=%d\n", fuzzy_name_score(upper(args[0]).c_str(), upper(args[1]).c_str()));
  return 0;
}

// nuvdiag wordsim A B: "score=N", the phonetic similarity of two words.
int run_wordsim(const std::vector<std::string_view>& args) {
  if (args.size() != 2) return diag_usage_error("wordsim", "expects A B");
  std::printf("score=%d\n", word_similarity(std::string(args[0]).c_str(), std::string(args[1]).c_str()));
  return 0;
}

NUVDIAG_COMMAND("dupname", "\"NAME\"", "the parts of a personal name as duplicate detection parses it",
                &run_dupname);
NUVDIAG_COMMAND("fuzzyname", "\"A\" \"B\"", "the fuzzy name score of two names, 0 to 105", &run_fuzzyname);
NUVDIAG_COMMAND("wordsim", "A B", "the phonetic similarity of two words, 0 to 100", &run_wordsim);

}  // namespace
