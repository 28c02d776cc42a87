// Process count, barcode texts and the progress bar.
#include "lists/small_exports.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "lists/progress_bar.h"
#include "tests/support/test_support.h"

namespace {

// Reads through unsigned char because plain char may be signed, and 205 would then come out as -51
// and not match the tables.
std::vector<int> bytes(const char* text) {
  std::vector<int> out;
  for (const char* p = text; *p != '\0'; ++p) out.push_back(static_cast<unsigned char>(*p));
  return out;
}

// One AMSet128 call with its expected return code and output; text stays empty where the call must
// fail.
struct Code128Case {
  const char* name;
  const char* digits;
  int rc;
  std::vector<int> text;
};
// The too_long row has 33 digits, one more than kCode128Digits.
const Code128Case kCode128Cases[] = {
    // 42, 1, 23, 45; check (105 + 102 + 42*2 + 1*3 + 23*4 + 45*5) % 103 = 96
    {"zip_12345", "12345", 0, {205, 202, 74, 33, 55, 77, 196, 206}},
    // 42, 7, 00 (character 194), 1 alone; check (207 + 84 + 21 + 0 + 5) % 103 = 8
    {"pair_00_and_last_digit_alone", "7001", 0, {205, 202, 74, 39, 194, 33, 40, 206}},
    {"empty", "", -1, {}},
    {"not_digits", "12a45", -1, {}},
    {"too_long", "123456789012345678901234567890123", -1, {}},
};
class Code128Text : public testing::TestWithParam<Code128Case> {};
TEST_P(Code128Text, GivesTheFontBytes) {
  // Starts with 'x' so that a failing call must clear out itself to match the empty text.
  char out[kCode128TextSize] = {'x'};
  EXPECT_EQ(AMSet128(GetParam().digits, out), GetParam().rc);
  EXPECT_EQ(bytes(out), GetParam().text);
}
INSTANTIATE_TEST_SUITE_P(Digits, Code128Text, testing::ValuesIn(kCode128Cases),
                         [](const auto& i) { return std::string(i.param.name); });

// check goes in by pointer, and 0 means that no check character is expected.
struct TwoOfFiveCase {
  const char* name;
  int32_t check;
  const char* number;
  int rc;
  std::vector<int> text;
};
// 95 and 99 take the second mapping, 95 + 97 = 192 and 99 + 97 = 196, while a check value of 5
// becomes 5 + 32 = 37.
const TwoOfFiveCase kTwoOfFiveCases[] = {
    {"eight_digits", 0, "12345678", 0, {197, 44, 66, 88, 110, 198}},
    {"with_check_value", 5, "12345678", 0, {197, 44, 66, 88, 110, 37, 198}},
    {"pairs_95_and_above", 0, "95990001", 0, {197, 192, 196, 32, 33, 198}},
    {"short_number_pads_left", 0, "7", 0, {197, 32, 32, 32, 39, 198}},
    {"nine_digits", 0, "123456789", -1, {}},
    {"not_a_number", 0, "12-4", -1, {}},
};
class TwoOfFiveText : public testing::TestWithParam<TwoOfFiveCase> {};
TEST_P(TwoOfFiveText, GivesTheFontBytes) {
  char out[16] = {'x'};
  int32_t check = GetParam().check;
  EXPECT_EQ(AMSet2of5(&check, GetParam().number, out), GetParam().rc);
  EXPECT_EQ(bytes(out), GetParam().text);
}
INSTANTIATE_TEST_SUITE_P(Numbers, TwoOfFiveText, testing::ValuesIn(kTwoOfFiveCases),
                         [](const auto& i) { return std::string(i.param.name); });

// Runs a copy of sleep under its own name and asks for it as written, in upper case, and in mixed
// case with .EXE; all three must find one process.
TEST(ProcessCount, CountsByFileNameWithoutCaseAndWithOptionalExe) {
  nuvtest::temp_dir dir;
  // A name of this process's own, so other test runs on the machine are not counted.
  const std::string name = "lmprobe" + std::to_string(getpid());
  const std::string program = dir.file(name);
  std::filesystem::copy_file("/bin/sleep", program);
  std::filesystem::permissions(program, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
  pid_t pid = 0;
  // Sixty seconds leave time for the checks; the kill below ends the child sooner.
  std::string arg0 = name, arg1 = "60";
  char* argv[] = {arg0.data(), arg1.data(), nullptr};
  // posix_spawn returns once the child runs the program.
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
  std::string upper = name;
  for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  // "lmprobe" has 7 characters, so substr(7) is the process id.
  std::string mixed = "LmProbe" + name.substr(7) + ".EXE";
  for (const std::string& asked : {name, upper, mixed}) {
    // A count still at -1 would show that the call wrote nothing.
    int32_t count = -1;
    EXPECT_EQ(ZentravoActive(asked.c_str(), &count), 0);
    EXPECT_EQ(count, 1) << asked;
  }
  int32_t none = -1;
  EXPECT_EQ(ZentravoActive((name + "-not-running").c_str(), &none), 0);
  EXPECT_EQ(none, 0);
  kill(pid, SIGKILL);
  // Reaps the killed child so that no zombie process stays behind.
  waitpid(pid, nullptr, 0);
}

// Drives one bar through 101 steps, checks that a further step reaches no callback, and then that
// a new bar reports again.
TEST(ProgressBar, HundredAndOneStepsGiveHundredCallbacks) {
  struct seen {
    int calls = 0;
    int last_step = 0;
  } s;
  set_progress_callback(
      [](int step, long, long, void* c) {
        auto* x = static_cast<seen*>(c);
        ++x->calls;
        x->last_step = step;
      },
      &s);
  ASSERT_EQ(NUVCreateProgressBar(nullptr), 0);
  for (int i = 0; i < 101; ++i) step_progress_bar(i, 101);
  EXPECT_EQ(s.calls, 100);
  EXPECT_EQ(s.last_step, 100);
  step_progress_bar(1, 1);
  EXPECT_EQ(s.calls, 100) << "the bar is gone";
  ASSERT_EQ(NUVCreateProgressBar(nullptr), 0);
  step_progress_bar(1, 1);
  EXPECT_EQ(s.last_step, 1) << "a new bar counts from the start";
  // The callback was given the address of the local s, so it is removed before the test ends.
  set_progress_callback(nullptr, nullptr);
  EXPECT_EQ(NUVDetroyProgressBar(), 1);
}

}  // namespace
