// nuvdiag pub28 WORD [FLAGS]: the Publication 28 standard form of a word as
// ams_xlate gives it, one line:
//   STANDARD<TAB>KIND<TAB>LENGTH
// KIND is S suffix, X unit designator, D directional, C ordinal; a word
// without a standard form prints an empty STANDARD and KIND and length 0.
// FLAGS (decimal, default 31) chooses the tables as ams_xlate's flags do.
#include <charconv>
#include <cstdio>
#include <string>

#include "common/pub28_words.h"
#include "tools/nuvdiag/command.h"

namespace {

int run_pub28(const std::vector<std::string_view>& args) {
  if (args.size() != 1 && args.size() != 2) return diag_usage_error("pub28", "expects WORD [FLAGS]");
  int flags = XLATE_ALL;
  if (args.size() == 2) {
    const std::string_view text = args[1];
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), flags);
    if (error != std::errc() || end != text.data() + text.size() || flags < 0 || flags > XLATE_ALL) {
      return diag_usage_error("pub28", "FLAGS must be a number 0 to 31");
    }
  }
  const std::string word(args[0]);
  char kind = 0;
  int length = 0;
  const char* standard = ams_xlate(word.c_str(), flags, &kind, &length);
  const char kind_text[2] = {kind, '\0'};
  std::printf("%s\t%s\t%d\n", standard != nullptr ? standard : "", kind_text, length);
  return 0;
}

NUVDIAG_COMMAND("pub28", "WORD [FLAGS]",
                "Publication 28 standard form of a word: standard, kind (S X D C), length; FLAGS 1 sound, 2 suffix, "
                "4 unit, 8 directional, 16 ordinal (default 31)",
                &run_pub28);

}  // namespace
