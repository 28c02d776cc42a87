// Name word scoring: a data name against the tokens of an address around an
// anchor token, with the worked cases of street, city and Puerto Rico names.
#include "matching/name_word_score.h"

#include <gtest/gtest.h>

#include <string>

#include "matching/match_testing.h"

namespace {

// Token indices count from 0 over the whole address: in "10 M L KING
// BLVD::..." 10 is token 0 and KING token 3.
struct ScoreCase {
  // This becomes the suffix of the generated test's name, so it has to be unique in the table and
  // made of letters, digits and underscores, as googletest requires.
  const char* name;
  const char* data_name;
  // A "::" separates address lines, but token numbering runs on across it: in "CALLE::LUNA::SAN
  // JUAN PR 00901" LUNA is token 1.
  const char* address;
  int anchor;
  // The match may not go past this token. With anchor 1 and limit 3, "10 MAIN NORTH GATE" lets
  // NORTHGATE take both tokens 2 and 3.
  int limit;
  // Street mode counts the last name word twice. For M L KING that is (60 + 60 + 2 * 100) / 4 =
  // 80, while name mode gives (60 + 60 + 100) / 3 = 73.
  bool street;
  // The mode is passed in and not read from the address, which is why the same Puerto Rico address
  // can appear in two rows with different scores.
  bool pr;
  // The average is cut to a whole number, not rounded: CALLE LUNA against LUNA alone is (0 + 2 *
  // 100) / 3 = 66 outside Puerto Rico mode.
  int score;
  // The range is 0-based but a positive third is 1-based: with MARTIN LUTHER KING as tokens 1 to
  // 3, the skipped LUTHER is token 2 and gives third 3. A join gives -1 here instead. Rows that
  // score 0 expect -1, -1 and 0.
  int first, last, third;
  // The three word fields hold name words without a token. A row that scores 0 expects all three
  // to be empty, even though none of its words were matched.
  const char* first_word;
  // A word can be reported here and still cost nothing: DE is listed in both CALLE DE DIEGO rows,
  // which score 100 in Puerto Rico mode and (100 + 0 + 2 * 100) / 4 = 75 elsewhere.
  const char* middle_words;
  const char* last_word;
  // The defaults let most rows stop at last_word. A row that sets word must also write out this
  // flag, since the initializers go by position.
  bool skip_first_letter = false;
  const char* word = "";
};

// Many rows come in pairs that differ in one argument, so that the change in score shows the
// effect of that argument alone. When changing a row, keep its partner in step. A skipped token
// also enters the divisor: MARTIN KING over MARTIN LUTHER KING is (100 + 2 * 100) / (3 + 1) = 75.
const ScoreCase kScoreCases[] = {
    // The worked cases.
    {"RunTogetherInTheInput", "MC DONALD", "10 MCDONALD AVE::ANYTOWN NY 12345", 1, 1, true, false, 90, 1, 1, 0, "",
     "", ""},
    {"EveryWordExact", "MARTIN LUTHER KING", "10 MARTIN LUTHER KING BLVD::ANYTOWN NY 12345", 3, 3, true, false, 100,
     1, 3, 0, "", "", ""},
    {"InitialsScoreSixtyAndTheLastWordCountsTwice", "MARTIN LUTHER KING", "10 M L KING BLVD::ANYTOWN NY 12345", 3,
     3, true, false, 80, 1, 3, 0, "", "", ""},
    {"SpanishArticleLeftOutInPuertoRico", "CALLE DE DIEGO", "10 CALLE DIEGO::SAN JUAN PR 00901", 2, 2, true, true,
     100, 1, 2, 0, "", "DE", ""},
    {"SpanishArticleLeftOutElsewhere", "CALLE DE DIEGO", "10 CALLE DIEGO::SAN JUAN PR 00901", 2, 2, true, false, 75,
     1, 2, 0, "", "DE", ""},
    {"AlternateFormOfTheToken", "AVE", "10 MAIN AVENUE::ANYTOWN NY 12345", 2, 2, true, false, 95, 2, 2, 0, "", "",
     ""},
    {"TwoUnmatchedTokensInside", "MARTIN LUTHER KING", "10 MARTIN BIG RED KING BLVD::ANYTOWN NY 12345", 4, 4, true,
     false, 0, -1, -1, 0, "", "", ""},
    {"TwoTokensJoinedForOneWord", "NORTHGATE", "10 NORTH GATE RD::ANYTOWN NY 12345", 2, 2, true, false, 100, 1, 2,
     -1, "", "", ""},
    {"TwoWordsRunTogetherInTheInput", "NORTH GATE", "10 NORTHGATE RD::ANYTOWN NY 12345", 1, 1, true, false, 90, 1, 1,
     0, "", "", ""},
    // The rules around them.
    {"TokenJoinedForwards", "MAIN NORTHGATE", "10 MAIN NORTH GATE::ANYTOWN NY 12345", 1, 3, true, false, 100, 1, 3,
     -1, "", "", ""},
    {"WordsJoinedForwards", "OLD MC DONALD", "10 OLD MCDONALD::ANYTOWN NY 12345", 1, 2, true, false, 100, 1, 2, -1,
     "", "", ""},
    {"WordsJoinedBackwards", "MC DONALD PARK", "10 MCDONALD PARK::ANYTOWN NY 12345", 2, 2, true, false, 100, 1, 2,
     -1, "", "", ""},
    {"JoinedPairSpelledNearlyIsDiscountedTwice", "NORTHGATE", "10 NORTH GAIT RD::ANYTOWN NY 12345", 2, 2, true,
     false, 65, 1, 2, -1, "", "", ""},
    {"InitialsInNameMode", "MARTIN LUTHER KING", "10 M L KING BLVD::ANYTOWN NY 12345", 3, 3, false, false, 73, 1, 3,
     0, "", "", ""},
    {"OneSkippedTokenIsThirdAndCountsInTheDivisor", "MARTIN KING", "10 MARTIN LUTHER KING BLVD::ANYTOWN NY 12345", 3,
     3, true, false, 75, 1, 3, 3, "", "", ""},
    {"LoneInitialWithoutTheLastWord", "J SMITH", "10 J JONES::ANYTOWN NY 12345", 1, 2, true, false, 0, -1, -1, 0, "",
     "", ""},
    {"UnmatchedPuertoRicoFirstWord", "CALLE LUNA", "10 LUNA::SAN JUAN PR 00901", 1, 1, true, true, 93, 1, 1, 0,
     "CALLE", "", ""},
    {"UnmatchedFirstWordElsewhere", "CALLE LUNA", "10 LUNA::SAN JUAN PR 00901", 1, 1, true, false, 66, 1, 1, 0,
     "CALLE", "", ""},
    {"UnmatchedLastWordAfterALongTokenInPuertoRico", "CALLE LUNA NUEVA", "10 CALLE LUNA::SAN JUAN PR 00901", 2, 2,
     true, true, 75, 1, 2, 0, "", "", "NUEVA"},
    {"UnmatchedLastWordElsewhere", "CALLE LUNA NUEVA", "10 CALLE LUNA::SAN JUAN PR 00901", 2, 2, true, false, 50, 1,
     2, 0, "", "", "NUEVA"},
    {"PuertoRicoModeStaysOnTheAnchorsLine", "CALLE LUNA", "CALLE::LUNA::SAN JUAN PR 00901", 1, 1, true, true, 93, 1,
     1, 0, "CALLE", "", ""},
    {"NameModeReachesThePreviousLine", "CALLE LUNA", "CALLE::LUNA::SAN JUAN PR 00901", 1, 1, true, false, 100, 0, 1,
     0, "", "", ""},
    {"NoWordMatchesTheAnchor", "BROADWAY", "10 MAIN ST::ANYTOWN NY 12345", 1, 1, true, false, 0, -1, -1, 0, "", "",
     ""},
    {"SoundAlikeOnlyWithoutTheFirstLetter", "BRAUN", "10 DRAUN ST::ANYTOWN NY 12345", 1, 1, true, false, 0, -1, -1,
     0, "", "", ""},
    {"SoundAlikeRetrySkipsTheFirstLetter", "BRAUN", "10 DRAUN ST::ANYTOWN NY 12345", 1, 1, true, false, 80, 1, 1, 0,
     "", "", "", true},
    {"BeginningWordTakesTheAnchor", "CALLE LUNA", "10 CALLE LUNA::SAN JUAN PR 00901", 1, 2, true, true, 100, 1, 2, 0,
     "", "", "", false, "CALLE"},
    {"NameNotBeginningWithTheWord", "CALLE LUNA", "10 CALLE LUNA::SAN JUAN PR 00901", 1, 2, true, true, 0, -1, -1, 0,
     "", "", "", false, "AVENIDA"},
    {"AnchorBeyondTheTokens", "MAIN", "10 MAIN ST::ANYTOWN NY 12345", 20, 20, true, false, 0, -1, -1, 0, "", "", ""},
    {"EmptyName", "  ", "10 MAIN ST::ANYTOWN NY 12345", 1, 1, true, false, 0, -1, -1, 0, "", "", ""},
};

class NameWordsScore : public testing::TestWithParam<ScoreCase> {};

TEST_P(NameWordsScore, ScoresAndRanges) {
  const ScoreCase& c = GetParam();
  const thread_record& r = matchtest::match(c.address);
  name_words_result out;
  // No row expects 99, so a return path that leaves the range unset fails, including the early
  // ones for an empty name or an anchor beyond the tokens.
  out.first = out.last = 99;  // every field is written
  EXPECT_EQ(name_words_score(r, c.data_name, c.word, c.anchor, c.limit, c.street, c.pr, &out, c.skip_first_letter),
            c.score);
  EXPECT_EQ(out.first, c.first);
  EXPECT_EQ(out.last, c.last);
  EXPECT_EQ(out.third, c.third);
  EXPECT_STREQ(out.first_word, c.first_word);
  EXPECT_STREQ(out.middle_words, c.middle_words);
  EXPECT_STREQ(out.last_word, c.last_word);
}

INSTANTIATE_TEST_SUITE_P(Names, NameWordsScore, testing::ValuesIn(kScoreCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(NameWordsScoreLimits, UnmatchedMiddleWordsAreCutToTheirBuffer) {
  // 30 unmatched words of 120 letters between the two that match: more
  // than the 512 bytes of the middle words.
  const thread_record& r = matchtest::match("10 ALPHA OMEGA ST::ANYTOWN NY 12345");
  // ALPHA, 30 fillers and OMEGA make 32 words, the most a name may have, and 120 letters stay
  // below the limit of 127 for one word.
  std::string name = "ALPHA";
  for (int i = 0; i < 30; ++i) name += " " + std::string(120, static_cast<char>('B' + i % 20));
  name += " OMEGA";
  name_words_result out;
  // The divisor is the 32 words plus one for the doubled last word, so the score is 300 / 33 = 9.
  EXPECT_EQ(name_words_score(r, name.c_str(), "", 2, 2, true, false, &out), (100 + 200) / 33);
  // ALPHA is still found next to OMEGA, because unmatched name words use up no tokens.
  EXPECT_EQ(out.first, 1);
  EXPECT_EQ(out.last, 2);
  // The buffer is filled up to its NUL, so the cut may fall inside a word: four fillers with their
  // blanks take 484 of the 511 characters, and 27 letters of the fifth follow.
  EXPECT_EQ(std::string(out.middle_words).size(), sizeof out.middle_words - 1);
  EXPECT_EQ(std::string(out.middle_words).substr(0, 121), std::string(120, 'B') + " ");
}

// The city tokens of "10 MAIN ST::NEW YORK NY 10001" are NEW and YORK.
struct CityCase {
  const char* name;
  const char* city;
  int matches;
};

const CityCase kCityCases[] = {
    {"SameWords", "NEW YORK", 1},
    {"CoversOnlyTheLastCityToken", "YORK", 0},
    {"NearSpelling", "NEW YORKE", 1},
    {"ScoresButBeginsWithAnotherLetter", "KNEW YORK", 0},
    {"AnotherCity", "NEWARK", 0},
};

class CityWordsMatch : public testing::TestWithParam<CityCase> {};

TEST_P(CityWordsMatch, NeedsTheWholeCityFromItsFirstLetter) {
  const thread_record& r = matchtest::match("10 MAIN ST::NEW YORK NY 10001");
  // These indices are the basis of every row: 10, MAIN and ST are tokens 0 to 2. If the parse
  // changed, the results below would say nothing about the city rule, so the test stops here.
  ASSERT_EQ(r.analysis.city_first, 3);
  ASSERT_EQ(r.analysis.city_last, 4);
  EXPECT_EQ(city_words_match(r, GetParam().city), GetParam().matches);
}

INSTANTIATE_TEST_SUITE_P(Cities, CityWordsMatch, testing::ValuesIn(kCityCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(CityWordsMatchWithoutCity, IsNoMatch) {
  const thread_record& r = matchtest::match("10 MAIN ST");
  ASSERT_LT(r.analysis.city_last, 0);
  // MAIN is a token of this address, so the 0 comes from the absent city and not from a name that
  // fits nowhere.
  EXPECT_EQ(city_words_match(r, "MAIN"), 0);
}

}  // namespace
