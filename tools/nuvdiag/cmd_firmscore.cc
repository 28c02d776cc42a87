// nuvdiag firmscore: the firm name comparison of a firm record's name with
// the firm text of a request. No reference data are read.
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "common/firm_name.h"
#include "tools/nuvdiag/command.h"

namespace {

constexpr std::string_view kName = "firmscore";

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// nuvdiag firmscore "RECORD" "REQUEST": prints "SCORE=n WORDS=n META=n",
// the score and the two scores it blends (0 for equal texts and blank names,
// which are scored without them).
int run_firmscore(const std::vector<std::string_view>& args) {
  if (args.size() != 2) return diag_usage_error(kName, "expects \"RECORD\" \"REQUEST\"");
  const std::string record = upper(args[0]);  // as the data hold firm names
  const std::string request = upper(args[1]);
  firm_score_parts parts;
  const int score = firm_name_compare(record.c_str(), request.c_str(), &parts);
  std::printf("SCORE=%d WORDS=%d META=%d\n", score, parts.words, parts.meta);
  return 0;
}

NUVDIAG_COMMAND("firmscore", "\"RECORD\" \"REQUEST\"",
                "firm name score of a firm record's name against a request's firm text, with its word and "
                "phonetic scores",
                &run_firmscore);

}  // namespace
