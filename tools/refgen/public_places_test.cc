// The readers of the public files: their forms, the lines they refuse, the
// ZIPs without coordinates, and the checked-in excerpts.
#include "tools/refgen/public_places.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/support/test_support.h"

namespace {

const std::string kPlaces = nuvtest::source_dir() + "/testdata/universe/places/";

struct TextCase {
  const char* name;
  const char* raw;
  const char* postal;
};
// In the last row the two UTF-8 bytes of one letter each count as a character to drop, yet leave a
// single blank between PE and UELAS.
const TextCase kTexts[] = {
    {"UpperCase", "Holtsville", "HOLTSVILLE"},
    {"KeepsTheApostrophe", "Lincoln's New Salem", "LINCOLN'S NEW SALEM"},
    {"CollapsesBlanks", "  Mc   Kinney ", "MC KINNEY"},
    {"PunctuationBecomesABlank", "St. Louis", "ST LOUIS"},
    {"KeepsHyphenAndAmpersand", "Wilkes-Barre & Co", "WILKES-BARRE & CO"},
    {"DropsNonAscii", "Pe\xc3\xb1uelas", "PE UELAS"},
};

class PostalText : public testing::TestWithParam<TextCase> {};

TEST_P(PostalText, IsUpperCaseAscii) { EXPECT_EQ(postal_text(GetParam().raw), GetParam().postal); }

INSTANTIATE_TEST_SUITE_P(Texts, PostalText, testing::ValuesIn(kTexts),
                         [](const auto& i) { return std::string(i.param.name); });

constexpr const char* kZipHeader = "code,city,state,county,area_code,lat,lon\n";

// `line` is the one data row put after the header, and `error` is the complete expected message,
// line number included.
struct BadZipCase {
  const char* name;
  const char* line;
  const char* error;
};
const BadZipCase kBadZipLines[] = {
    {"ShortZip", "1234,X,NY,K,,1,2", "line 2: the ZIP \"1234\" is not 5 digits"},
    {"LetterInZip", "1234A,X,NY,K,,1,2", "line 2: the ZIP \"1234A\" is not 5 digits"},
    {"TooFewColumns", "12345,X,NY,K,,1", "line 2: 6 columns where 7 are expected"},
    {"BadState", "12345,X,New York,K,,1,2", "line 2: the state \"New York\" is not a 2-letter code"},
    {"NoCity", "12345,,NY,K,,1,2", "line 2: the ZIP 12345 has no city"},
    {"HalfCoordinates", "12345,X,NY,K,,40.1,", "line 2: the ZIP 12345 has only one of latitude and longitude"},
    {"LatitudeOutOfRange", "12345,X,NY,K,,95,2", "line 2: the ZIP 12345 has coordinates that are not degrees"},
    {"LongitudeNotANumber", "12345,X,NY,K,,40,abc", "line 2: the ZIP 12345 has coordinates that are not degrees"},
};

class BadZipLine : public testing::TestWithParam<BadZipCase> {};

TEST_P(BadZipLine, IsRefusedWithItsLine) {
  std::string error;
  EXPECT_FALSE(read_zip_places(std::string(kZipHeader) + GetParam().line + "\n", error).has_value());
  EXPECT_EQ(error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(Lines, BadZipLine, testing::ValuesIn(kBadZipLines),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(ZipPlaces, ReadsCommentsCrLfAndEmptyCoordinates) {
  std::string error;
  // The comment line stands before the header, so it must not be taken for the header itself. The
  // first row ends in CRLF and its longitude must still parse to the end; an empty line follows.
  // The three commas closing the last row make area code, latitude and longitude all empty.
  const auto zips = read_zip_places(
      std::string("# source\n") + kZipHeader + "00501,Holtsville,NY,SUFFOLK,,40.922326,-72.637078\r\n\n" +
          "41901,Migrate,KY,FAYETTE,,,\n",
      error);
  ASSERT_TRUE(zips.has_value()) << error;
  ASSERT_EQ(zips->size(), 2u);
  EXPECT_EQ((*zips)[0].city, "HOLTSVILLE");
  EXPECT_TRUE((*zips)[0].located);
  EXPECT_DOUBLE_EQ((*zips)[0].lon, -72.637078);
  EXPECT_FALSE((*zips)[1].located);
}

// The cities differ, so the refusal rests on the ZIP alone, and the line named is that of the
// second row.
TEST(ZipPlaces, AZipGivenTwiceIsRefused) {
  std::string error;
  EXPECT_FALSE(read_zip_places(std::string(kZipHeader) + "00501,A,NY,K,,1,2\n00501,B,NY,K,,1,2\n", error));
  EXPECT_EQ(error, "line 3: the ZIP 00501 is given twice");
}

// The two located ZIPs average to 41, -71, both for the city Town and for the county ERIE. 10003
// shares only their city, 10004 only their county and 10005 neither, so each of the three outcomes
// is met once.
TEST(ZipPlaces, UnlocatedZipsTakeTheirCitysCentreElseTheirCountys) {
  std::string error;
  auto zips = read_zip_places(std::string(kZipHeader) +
                                  "10001,Town,NY,ERIE,,40,-70\n10002,Town,NY,ERIE,,42,-72\n10003,Town,NY,KINGS,,,\n"
                                  "10004,Other,NY,ERIE,,,\n10005,Lost,NY,NOWHERE,,,\n",
                              error);
  ASSERT_TRUE(zips.has_value()) << error;
  // The count covers 10003 and 10004; 10005 is left out because nothing was found for it.
  EXPECT_EQ(place_unlocated_zips(*zips), 2);
  EXPECT_DOUBLE_EQ((*zips)[2].lat, 41);  // the city's centre, though its county differs
  EXPECT_DOUBLE_EQ((*zips)[2].lon, -71);
  EXPECT_TRUE((*zips)[3].located);  // the county's centre
  EXPECT_DOUBLE_EQ((*zips)[3].lat, 41);
  EXPECT_FALSE((*zips)[4].located);
}

TEST(CityAliases, ReadsPipeSeparatedRowsAndRefusesShortOnes) {
  std::string error;
  const auto rows = read_city_aliases(
      "City|State short|State full|County|City alias\nAdjuntas|PR|Puerto Rico|ADJUNTAS|URB San Joaquin\n", error);
  ASSERT_TRUE(rows.has_value()) << error;
  EXPECT_EQ((*rows)[0].alias, "URB SAN JOAQUIN");
  // The short row lacks the full state name. It is refused for its column count before any field
  // is looked at, so the state check never sees the shifted columns.
  EXPECT_FALSE(read_city_aliases("h\nAdjuntas|PR|ADJUNTAS|URB X\n", error));
  EXPECT_EQ(error, "line 2: 4 columns where 5 are expected");
}

// The excerpts hold what the generator needs: ZIPs of every state and DC,
// the twelve ZIPs without coordinates (each placed), Puerto Rico
// urbanizations, and the one name with an apostrophe.
TEST(PlacesExcerpt, CoversEveryStateAndTheSpecialRows) {
  std::string error;
  auto zips = read_zip_places(nuvtest::read_file(kPlaces + kZipPlacesFile), error);
  ASSERT_TRUE(zips.has_value()) << error;
  std::set<std::string> states;
  int unlocated = 0;
  bool salem = false;
  for (const place_zip& z : *zips) {
    states.insert(z.state);
    // This must be counted before place_unlocated_zips runs below, since that call sets `located`
    // in the same rows.
    unlocated += z.located ? 0 : 1;
    salem = salem || z.city == "LINCOLN'S NEW SALEM";
  }
  // The set holds distinct codes, so the exact count fails on an additional code as well as on a
  // missing one.
  EXPECT_EQ(states.size(), 51u);
  EXPECT_EQ(unlocated, 12);
  // Equal to the count above, so each unlocated ZIP has a located one in its city or county within
  // the excerpt.
  EXPECT_EQ(place_unlocated_zips(*zips), 12);
  EXPECT_TRUE(salem);
  const auto aliases = read_city_aliases(nuvtest::read_file(kPlaces + kAliasPlacesFile), error);
  ASSERT_TRUE(aliases.has_value()) << error;
  int urbanizations = 0;
  // The conditional covers the whole && test. rfind with position 0 looks only at the start of the
  // alias, so "URB " further in does not count.
  for (const place_alias& a : *aliases) urbanizations += a.state == "PR" && a.alias.rfind("URB ", 0) == 0 ? 1 : 0;
  // A lower bound, so urbanizations can be added to the excerpt without changing the test.
  EXPECT_GE(urbanizations, 5);
}

}  // namespace
