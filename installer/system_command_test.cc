/*
 * Checks the splitting of command texts by a table of cases, then runs real programs to show that
 * exit statuses come back and that no shell takes part.
 */
#include "installer/system_command.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "installer/installer_exports.h"
#include "tests/support/test_support.h"

namespace {

struct SplitCase {
  const char* name;
  const char* text;
  std::vector<std::string> argv;  // empty with ok false: refused
  bool ok;
};

// In --dir="a b"/c the quotes open and close inside one word, so the parts join into --dir=a b/c.
const SplitCase kSplitCases[] = {
    {"words", "sh -c true", {"sh", "-c", "true"}, true},
    {"blanks_and_tabs", "  a\t b  ", {"a", "b"}, true},
    {"double_quotes_keep_blanks", "cp \"/data/My Files/x\" y", {"cp", "/data/My Files/x", "y"}, true},
    {"single_quotes", "echo 'a \"b\"'", {"echo", "a \"b\""}, true},
    {"quote_joins_word", "--dir=\"a b\"/c", {"--dir=a b/c"}, true},
    {"empty_quotes_argument", "x \"\"", {"x", ""}, true},
    {"shell_characters_are_text", "echo a;rm|b&c>d", {"echo", "a;rm|b&c>d"}, true},
    {"open_quote", "echo \"a", {}, false},
};

class SplitCommand : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommand, GivesTheArguments) {
  std::vector<std::string> argv;
  EXPECT_EQ(split_command(GetParam().text, &argv), GetParam().ok);
  // After a refusal the list may hold the words split before the open quote, so its contents are
  // not compared.
  if (GetParam().ok) {
    EXPECT_EQ(argv, GetParam().argv);
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, SplitCommand, testing::ValuesIn(kSplitCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(AMSystem, ReturnsTheExitStatusWithoutAShell) {
  nuvtest::temp_dir dir;
  nuvtest::scoped_env root("NUV_ROOT", dir.path());
  // The quoted part reaches sh as one argument, and its exit status 3 is returned unchanged.
  EXPECT_EQ(AMSystem("sh -c 'exit 3'"), 3);
  // No shell reads the text: the ';' reaches the program as text.
  const std::string marker = dir.file("made");
  // The program true gets ";", "touch" and the path as arguments, ignores them and exits with 0.
  EXPECT_EQ(AMSystem(("true ; touch " + marker).c_str()), 0);
  EXPECT_FALSE(std::filesystem::exists(marker));
  EXPECT_EQ(AMSystem("\"unclosed"), -1);
  EXPECT_EQ(AMSystem(nullptr), -1);
}

}  // namespace
