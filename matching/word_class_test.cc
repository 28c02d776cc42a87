// The Publication 28 word class of a token and its alternate forms.
#include "matching/word_class.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "matching/thread_record.h"

namespace {

// Token 0 of the calling thread's record, holding `text`, classified.
struct classified {
  int result;
  // Refers into the shared record, so the next classify() call changes what an earlier result
  // shows.
  const input_token& token;
};

// Resets the record and clears token 0 before each word, because classify_word adds to the flags
// and forms it finds. The Puerto Rico flag and line_last are set before the call, since they
// decide whether the second lookup runs and how C is read.
classified classify(const char* text, bool puerto_rico, bool last_on_line = false) {
  thread_record& r = *current_record();
  reset_address(r);
  r.common.puerto_rico = puerto_rico ? 1 : 0;
  r.analysis.token_count = 1;
  r.tokens[0] = input_token{};
  std::strcpy(r.tokens[0].text, text);
  r.tokens[0].line_first = 1;
  r.tokens[0].line_last = last_on_line ? 1 : 0;
  const int result = classify_word(r, 0);
  return {result, r.tokens[0]};
}

// Lists the forms in stored order as kind:text, so a comparison also checks the order: NO gives
// "D:N W:NORTH".
std::string forms(const input_token& t) {
  std::string out;
  for (int i = 0; i < t.form_count; ++i) {
    if (!out.empty()) out += ' ';
    out += t.form_kind[i];
    out += ':';
    out += t.form_text[i];
  }
  return out;
}

// The expected outcome of one word. The flags are plain numbers, so a changed bit value fails the
// table even if the code uses the constants consistently.
struct ClassCase {
  const char* name;
  const char* text;
  bool puerto_rico;
  bool last_on_line;
  int result;
  const char* std_form;
  const char* pr_value;
  // Sums of bits: AVENUE has 0x01 for WORD_SUFFIX, and AVE adds 0x10 for WORD_SUFFIX_STD, giving
  // 0x11. A unit has 0x04, plus 0x08 when it takes no number and 0x40 when written in its standard
  // form, so PH has 0x4C.
  int word_flags;
  int mark_flags;
  // A street prefix sets 0x03, or 0x33 when the text equals its standard value, as CALLE does.
  // Words of the first lookup alone leave it 0.
  int pr_flags;
  const char* forms;
};

// Pairs of rows differ in one input to show one rule: C is CALLE before more words and nothing at
// the end of a line. The last row goes through both lookups: the first gives AVE its suffix flags
// and the form AVENUE, the second its pr_value and the form AVENIDA.
constexpr ClassCase kCases[] = {
    {"SuffixFullWord", "AVENUE", false, false, CLASS_STREET, "AVE", "", 0x01, 0x80, 0, "S:AVE"},
    {"SuffixStandard", "AVE", false, false, CLASS_STREET, "AVE", "", 0x11, 0, 0, "W:AVENUE"},
    {"SuffixStandardSaint", "ST", false, false, CLASS_STREET, "ST", "", 0x11, 0, 0, "W:STREET"},
    {"UnitWithoutNumber", "OFFICE", false, false, CLASS_UNIT, "OFC", "", 0x0C, 0, 0, "X:OFC"},
    {"UnitStandardWithoutNumber", "PH", false, false, CLASS_UNIT, "PH", "", 0x4C, 0, 0, "W:PENTHOUSE"},
    {"UnitFullWord", "APARTMENT", false, false, CLASS_UNIT, "APT", "", 0x04, 0, 0, "X:APT"},
    {"UnitStandard", "STE", false, false, CLASS_UNIT, "STE", "", 0x44, 0, 0, "W:SUITE"},
    {"DirectionalFullWord", "NORTH", false, false, CLASS_STREET, "N", "", 0x22, 0, 0, "D:N"},
    {"DirectionalStandard", "N", false, false, CLASS_STREET, "N", "", 0x22, 0, 0, "W:NORTH"},
    {"DirectionalNo", "NO", false, false, CLASS_STREET, "N", "", 0x22, 0, 0, "D:N W:NORTH"},
    {"OrdinalGetsItsWord", "3RD", false, false, 0, "", "", 0, 0, 0, "C:THIRD"},
    {"OrdinalWordGetsItsNumber", "FIRST", false, false, 0, "", "", 0, 0, 0, "C:1ST"},
    {"UnknownWord", "CHARLES", false, false, 0, "", "", 0, 0, 0, ""},
    {"PrCBeforeMoreWords", "C", true, false, CLASS_STREET, "", "CALLE", 0, 0, 0x03, "P:CALLE"},
    {"PrCLastOnLine", "C", true, true, 0, "", "", 0, 0, 0, ""},
    {"PrStreetPrefixAsValue", "CALLE", true, false, CLASS_STREET, "", "CALLE", 0, 0, 0x33, ""},
    {"PrUrbanizationWord", "URBANIZACION", true, false, CLASS_STREET, "", "URB", 0, 0, 0x01, "U:URB"},
    {"PrUrbanizationVariants", "JARDINES", true, false, CLASS_STREET, "", "JARDS", 0, 0, 0x01,
     "U:JARDS U:JARD U:JARDIN"},
    {"PrSpanishUnit", "PISO", true, false, CLASS_UNIT, "FL", "", 0x04, 0, 0x08, "X:FL"},
    {"PrSpanishUnitWithoutNumber", "OFICINA", true, false, CLASS_UNIT, "OFC", "", 0x0C, 0, 0x08, "X:OFC"},
    {"PrSpanishDirectional", "NORTE", true, false, CLASS_STREET, "N", "", 0x02, 0, 0x04, "D:N"},
    {"PrLowerLevel", "BAJOS", true, false, CLASS_UNIT, "LOWR", "", 0x0C, 0, 0, ""},
    {"PrUpperLevel", "ALTOS", true, false, CLASS_UNIT, "UPPR", "", 0x0C, 0, 0, ""},
    {"PrEnglishAndSpanishPrefix", "AVE", true, false, CLASS_STREET, "AVE", "AVE", 0x11, 0, 0x33, "W:AVENUE P:AVENIDA"},
};

// Holds no state of its own; what a case needs is set up by classify().
class ClassifyWord : public testing::TestWithParam<ClassCase> {};

// Compares the return value and the token's fields separately, so a failure shows which part of
// the classification changed.
TEST_P(ClassifyWord, ClassesAndForms) {
  const ClassCase& c = GetParam();
  const classified got = classify(c.text, c.puerto_rico, c.last_on_line);
  EXPECT_EQ(got.result, c.result);
  EXPECT_STREQ(got.token.std_form, c.std_form);
  EXPECT_STREQ(got.token.pr_value, c.pr_value);
  EXPECT_EQ(got.token.word_flags, c.word_flags);
  EXPECT_EQ(got.token.mark_flags, c.mark_flags);
  EXPECT_EQ(got.token.pr_flags, c.pr_flags);
  EXPECT_EQ(forms(got.token), c.forms);
}

// The name field becomes part of the test name, so it must be unique and hold only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Words, ClassifyWord, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ClassifyWordKeys, OrdinalAndEquivalentFormsCarryWordKeys) {
  const classified got = classify("3RD", false);
  // Stops the test here if no form was stored, before form_key[0] is read as that form's key.
  ASSERT_EQ(got.token.form_count, 1);
  EXPECT_NE(got.token.form_key[0], 0);
  // This call overwrites token 0, which got.token refers to as well, so the ordinal's key has to
  // be checked before it.
  const classified avenue = classify("AVENUE", false);
  EXPECT_EQ(avenue.token.form_key[0], 0);  // a suffix form has no key
}

// Calls token_add_form directly on a token holding MAIN, without the table lookups. Resetting the
// record in SetUp also starts the cut counter afresh, which the tests expecting exactly one cut
// rely on.
class TokenForms : public testing::Test {
 protected:
  void SetUp() override {
    r = current_record();
    reset_address(*r);
    r->analysis.token_count = 1;
    r->tokens[0] = input_token{};
    std::strcpy(r->tokens[0].text, "MAIN");
  }
  thread_record* r = nullptr;
};

TEST_F(TokenForms, AFormEqualToTheTextIsNotStoredExceptAnOrdinal) {
  EXPECT_TRUE(token_add_form(*r, 0, "MAIN", FORM_KIND_SUFFIX));
  EXPECT_EQ(r->tokens[0].form_count, 0);
  // An ordinal form skips the comparison with the token's text, so the same spelling that was just
  // dropped as a suffix is stored.
  EXPECT_TRUE(token_add_form(*r, 0, "MAIN", FORM_KIND_ORDINAL));
  EXPECT_EQ(r->tokens[0].form_count, 1);
}

TEST_F(TokenForms, ADuplicateFormIsStoredOnce) {
  EXPECT_TRUE(token_add_form(*r, 0, "MN", FORM_KIND_PR_URB));
  EXPECT_TRUE(token_add_form(*r, 0, "MN", FORM_KIND_PR_URB));
  // The same text under another kind is a separate form, hence two in the end.
  EXPECT_TRUE(token_add_form(*r, 0, "MN", FORM_KIND_PR_STREET));
  EXPECT_EQ(r->tokens[0].form_count, 2);
}

TEST_F(TokenForms, ExcessFormsAreCutAndCounted) {
  for (int i = 0; i < MAX_FORMS; ++i) {
    const std::string form = "F" + std::to_string(i);
    EXPECT_TRUE(token_add_form(*r, 0, form.c_str(), FORM_KIND_EQUIVALENT));
  }
  // F0 to F7 have filled the eight slots; the ninth form is refused and leaves the last one, F7,
  // in place.
  EXPECT_FALSE(token_add_form(*r, 0, "NINTH", FORM_KIND_EQUIVALENT));
  EXPECT_EQ(r->tokens[0].form_count, MAX_FORMS);
  EXPECT_STREQ(r->tokens[0].form_text[MAX_FORMS - 1], "F7");
  EXPECT_EQ(r->analysis.cuts.forms, 1);
}

TEST_F(TokenForms, AFormLongerThanFifteenCharactersIsCut) {
  // Fifteen characters and the terminator just fill a form slot; the sixteen of the next form do
  // not fit.
  EXPECT_TRUE(token_add_form(*r, 0, "FIFTEENCHARSXYZ", FORM_KIND_EQUIVALENT));
  EXPECT_FALSE(token_add_form(*r, 0, "SIXTEENCHARSWXYZ", FORM_KIND_EQUIVALENT));
  EXPECT_EQ(r->tokens[0].form_count, 1);
  EXPECT_EQ(r->analysis.cuts.forms, 1);
}

struct EquivalentCase {
  const char* text;
  bool puerto_rico;
  const char* equivalent;  // empty: none
};

// ST and SAINT have a row each way, while UNIV, CHAS, CO and RT are only expanded. ST in Puerto
// Rico and STA elsewhere find nothing, because rows of the other area are skipped.
constexpr EquivalentCase kEquivalents[] = {
    {"ST", false, "SAINT"},   {"SAINT", false, "ST"},     {"UNIV", false, "UNIVERSITY"},
    {"CHAS", false, "CHARLES"}, {"CHARLES", false, ""},   {"CO", false, "COUNTY"},
    {"COUNTY", false, ""},    {"RT", false, "ROUTE"},     {"ROUTE", false, ""},
    {"STA", true, "SANTA"},   {"FERNANDEZ", true, "FDZ"}, {"ST", true, ""},
    {"STA", false, ""},
};

TEST(WordEquivalent, PairsByArea) {
  for (const EquivalentCase& c : kEquivalents) {
    SCOPED_TRACE(std::string(c.text) + (c.puerto_rico ? " in Puerto Rico" : ""));
    char out[16] = "unchanged";
    const int found = word_equivalent(c.text, c.puerto_rico, out, sizeof out);
    EXPECT_EQ(found, c.equivalent[0] != '\0' ? 1 : 0);
    // Without a match word_equivalent writes nothing, so out is compared only after a hit.
    if (found != 0) {
      EXPECT_STREQ(out, c.equivalent);
    }
  }
}

}  // namespace
