// nuvdiag subcommands of the state tables.
#include <cstdio>
#include <string>

#include "common/state_names.h"
#include "common/state_table.h"
#include "tools/nuvdiag/command.h"

namespace {

// CODE TAB KEY TAB SCORE. A state name gives its code, key and name score;
// a state code that is no name gives its code and key with an empty score;
// anything else empty fields.
int run_state(const std::vector<std::string_view>& args) {
  if (args.size() != 1) return diag_usage_error("state", "expects one TEXT");
  const std::string text(args[0]);
  int score = 0;
  int continuation = 0;
  const char* code = state_code_of(text.c_str(), &score, &continuation);
  const std::string score_field = score > 0 ? std::to_string(score) : std::string();
  if (const state_entry* entry = score == 0 ? state_by_code(text.c_str()) : nullptr) code = entry->code;
  int key = -1;
  std::string key_field;
  if (code[0] != '\0' && state_key_of(code, &key) > 0) key_field = std::to_string(key);
  std::printf("%s\t%s\t%s\n", code, key_field.c_str(), score_field.c_str());
  return 0;
}

// The states of a ZIP prefix (its first two digits choose the row), as the
// table holds them: codes separated by TAB.
int run_zipstates(const std::vector<std::string_view>& args) {
  if (args.size() != 1) return diag_usage_error("zipstates", "expects one PREFIX");
  const std::string_view prefix = args[0];
  if (prefix.size() < 2 || prefix.size() > 5) return diag_usage_error("zipstates", "PREFIX has 2 to 5 digits");
  for (char c : prefix) {
    if (c < '0' || c > '9') return diag_usage_error("zipstates", "PREFIX has 2 to 5 digits");
  }
  std::printf("%s\n", zip_prefix_states[(prefix[0] - '0') * 10 + (prefix[1] - '0')]);
  return 0;
}

NUVDIAG_COMMAND("state", "TEXT", "state code, state key and name score of a state name or code", &run_state);
NUVDIAG_COMMAND("zipstates", "PREFIX", "the states of a 3-digit ZIP prefix (its first two digits choose them)",
                &run_zipstates);

}  // namespace
