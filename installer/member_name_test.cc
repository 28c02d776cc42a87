/*
 * Checks the name normaliser and the wildcard matcher from two tables. Each row becomes a test of
 * its own, named by the row's first field, so a failure points at its row. A new case needs only a
 * new row with a unique name.
 */
#include "installer/member_name.h"

#include <gtest/gtest.h>

#include "installer/wildcard.h"

namespace {

struct NameCase {
  const char* name;
  const char* raw;
  const char* normalised;  // nullptr: refused
};

constexpr NameCase kNameCases[] = {
    {"plain", "usa/ny_0.MYD", "usa/ny_0.MYD"},
    {"backslash_separator", "usa\\ny_0.MYD", "usa/ny_0.MYD"},
    {"dot_and_empty_parts", "./usa//x.frm", "usa/x.frm"},
    {"folder_member", "usa/", "usa"},
    {"dotdot_first", "../x", nullptr},
    {"dotdot_inside", "a/../../x", nullptr},
    {"dotdot_backslash", "a\\..\\x", nullptr},
    {"dotdot_alone", "..", nullptr},
    {"absolute", "/etc/passwd", nullptr},
    {"absolute_backslash", "\\x", nullptr},
    {"drive", "C:\\NUV\\x", nullptr},
    {"drive_relative", "d:x", nullptr},
    {"control", "a\nb", nullptr},
    {"delete_character", "a\x7f", nullptr},
    {"nothing_left", "./", nullptr},
};

class MemberName : public testing::TestWithParam<NameCase> {};

TEST_P(MemberName, NormalisesOrRefuses) {
  // The starting value of out is a marker: a refusal must leave it as it was and give a reason.
  std::string out = "unchanged", why;
  const bool ok = normalise_member_name(GetParam().raw, &out, &why);
  if (GetParam().normalised == nullptr) {
    EXPECT_FALSE(ok);
    EXPECT_EQ(out, "unchanged");
    EXPECT_FALSE(why.empty());
  } else {
    ASSERT_TRUE(ok) << why;
    EXPECT_EQ(out, GetParam().normalised);
  }
}

INSTANTIATE_TEST_SUITE_P(Names, MemberName, testing::ValuesIn(kNameCases),
                         [](const auto& i) { return std::string(i.param.name); });

struct MatchCase {
  const char* name;
  const char* pattern;
  const char* member;
  bool matches;
};

// In "backtracking" the first star takes "x" and the second has to stretch over "xxa" before the
// final 'b' fits. A pattern without '/' is held against the last part of the member name, one with
// '/' against the whole name. "*.*" also takes a name without a dot, while "*.x*" does not.
constexpr MatchCase kMatchCases[] = {
    {"state_files", "*_12.*", "zip_12.MYD", true},
    {"state_key_differs", "*_12.*", "zip_1.MYD", false},
    {"letter_case", "DPH.HSC", "dph.hsc", true},
    {"question_mark", "lcd.z0?", "lcd.z07", true},
    {"question_needs_one", "lcd.z0?", "lcd.z0", false},
    {"star_empty_run", "sl*.*", "sl.x", true},
    {"last_part_only", "*.frm", "usa/ews.frm", true},
    {"whole_name_with_slash", "usa/*.frm", "usa/ews.frm", true},
    {"whole_name_other_folder", "usa/*.frm", "other/ews.frm", false},
    {"backtracking", "*a*b", "xaxxab", true},
    {"every_file", "*.*", "README", true},
    {"extension_required", "*.x*", "README", false},
};

class Wildcard : public testing::TestWithParam<MatchCase> {};

TEST_P(Wildcard, MatchesLikeTheCommandInterpreter) {
  EXPECT_EQ(member_matches(GetParam().pattern, GetParam().member), GetParam().matches);
}

INSTANTIATE_TEST_SUITE_P(Patterns, Wildcard, testing::ValuesIn(kMatchCases),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
