/*
 * Compares the footnote functions with a second statement of the same rules, by_rules, over all
 * 256 byte values. The main sweep crosses them with a list of type letters, and the military sweep
 * crosses them with cases that name the type letter expected to take effect. A table of literal
 * results stands beside the sweeps, so that a mistake made in both the code and by_rules can still
 * show. Further tests cover null outputs and a short buffer.
 */
#include "common/dpv_footnotes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Names each case after its name field; both case types have one, so the generic parameter serves
// both tables.
auto case_name = [](const auto& info) { return std::string(info.param.name); };

struct Footnote {
  std::string text;
  char vacant;
  char no_stat;
};

// The footnote rules, restated with arithmetic on the byte's parts so that
// they do not share the code's form.
Footnote by_rules(int v, char t) {
  const int confirmation = v % 4;      // bits 1-0
  const bool cmra = (v / 4) % 2 == 1;  // 4
  const bool pmb = (v / 8) % 2 == 1;   // 8
  const bool bit16 = (v / 16) % 2 == 1;
  const bool no_stat = (v / 32) % 2 == 1;
  const bool vacant = (v / 64) % 2 == 1;
  const bool unconfirmed_type = std::string("GMU").find(t) != std::string::npos && t != '\0';

  // Stands first as in the rules: 64 with type 'G' must give "Y  AAG1" and not the plain "   AA"
  // of the next test.
  if ((confirmation == 3 || v == 64) && unconfirmed_type) {
    const char* second = t == 'G' ? "G1" : t == 'M' ? "F1" : "U1";
    return {std::string("Y  AA") + second, ' ', ' '};
  }
  if (v == 64) return {"   AA", ' ', ' '};
  // The remainder by 8 keeps the low three bits, so 4 means that the 4 bit is set and the
  // confirmation is 0. It must precede the test for confirmation 0, which would match as well.
  if (v % 8 == 4) {
    if (v == 20 || v == 52) return {"   A1M1", ' ', ' '};
    if (v == 36) return {"   A1P1", ' ', ' '};
    return {"   A1", ' ', ' '};
  }
  if (confirmation == 0) {
    std::string note;
    if (no_stat) {
      note = "P1";
    } else if (bit16) {
      note = "M3";
    } else if (t == 'P' || t == 'R' || t == 'p') {
      note = "P3";
    } else {
      note = "M3";
    }
    return {"N NAA" + note, ' ', ' '};
  }
  const char first = confirmation == 3 ? 'Y' : confirmation == 2 ? 'S' : 'D';
  const char second = cmra ? 'Y' : unconfirmed_type ? ' ' : 'N';
  const std::string note1 = first == 'Y' ? "BB" : first == 'S' ? "CC" : "N1";
  const std::string note2 = cmra && pmb ? "RR" : cmra ? "R1" : "";
  // The braces build a string of exactly three characters, to which "AA" and the notes are added.
  return {std::string{first, second, ' '} + "AA" + note1 + note2, vacant ? 'Y' : 'N', no_stat ? 'Y' : 'N'};
}

// The lower-case letters matter: 'p' is treated like 'P' when nothing is confirmed, but 'r', 'g',
// 'm' and 'u' must not act like their capitals.
constexpr char kTypes[] = "GMUPRSHFpsrhfgmu ";

TEST(DpvFootnotes, EveryByteAndRecordTypeFollowsTheRules) {
  for (int v = 0; v < 256; ++v) {
    for (const char* t = kTypes; *t != '\0'; ++t) {
      // Adds the byte and the letter to a failure message, which would otherwise not tell which of
      // the combinations failed.
      SCOPED_TRACE(testing::Message() << "v=" << v << " t='" << *t << "'");
      const Footnote expected = by_rules(v, *t);
      char out[kDpvFootnoteSize];
      // 'x' is none of the blank, 'Y' and 'N' the function may store, so an output left unwritten
      // fails.
      char vacant = 'x', no_stat = 'x';
      EXPECT_EQ(dpv_footnotes(out, sizeof out, static_cast<std::uint8_t>(v), *t, &vacant, &no_stat), out);
      // The expected side is a std::string, so this compares characters up to the NUL, not
      // addresses.
      EXPECT_EQ(out, expected.text);
      EXPECT_EQ(vacant, expected.vacant);
      EXPECT_EQ(no_stat, expected.no_stat);
    }
  }
}

struct NamedFootnote {
  const char* name;
  int v;
  char t;
  const char* text;
  char vacant;
  char no_stat;
};

class DpvFootnoteCases : public testing::TestWithParam<NamedFootnote> {};

TEST_P(DpvFootnoteCases, GivesTextAndCharacters) {
  const NamedFootnote& c = GetParam();
  char out[kDpvFootnoteSize];
  char vacant = 'x', no_stat = 'x';
  dpv_footnotes(out, sizeof out, static_cast<std::uint8_t>(c.v), c.t, &vacant, &no_stat);
  EXPECT_STREQ(out, c.text);
  EXPECT_EQ(vacant, c.vacant);
  EXPECT_EQ(no_stat, c.no_stat);
}

// Some bytes look alike but take different branches. 64 for a street gives "   AA", but 72 is 64 +
// 8, no longer equals 64 and falls through to "N NAAM3". Likewise 20 gives "   A1M1", while 28 is
// 20 + 8 and gives the plain "   A1". 99 is 64 + 32 + 3, so it is confirmed with both characters
// 'Y'.
INSTANTIATE_TEST_SUITE_P(
    Cases, DpvFootnoteCases,
    testing::Values(NamedFootnote{"VacantWithPmbStreet", 72, 'S', "N NAAM3", ' ', ' '},
                    NamedFootnote{"PhysicalNoPrimaryWithPmb", 28, 'S', "   A1", ' ', ' '},
                    NamedFootnote{"ConfirmedGeneralDelivery", 3, 'G', "Y  AAG1", ' ', ' '},
                    NamedFootnote{"CarrierRouteMilitary", 64, 'M', "Y  AAF1", ' ', ' '},
                    NamedFootnote{"ConfirmedUniqueZip", 11, 'U', "Y  AAU1", ' ', ' '},
                    NamedFootnote{"CarrierRouteStreet", 64, 'S', "   AA", ' ', ' '},
                    NamedFootnote{"PhysicalNoPrimary", 20, 'S', "   A1M1", ' ', ' '},
                    NamedFootnote{"BoxNoPrimary", 36, 'P', "   A1P1", ' ', ' '},
                    NamedFootnote{"MilitaryNoPrimary", 52, 'M', "   A1M1", ' ', ' '},
                    NamedFootnote{"NoAddOn", 4, 'S', "   A1", ' ', ' '},
                    NamedFootnote{"NotConfirmedBox", 0, 'P', "N NAAP3", ' ', ' '},
                    NamedFootnote{"NotConfirmedLowerBox", 0, 'p', "N NAAP3", ' ', ' '},
                    NamedFootnote{"NotConfirmedStreet", 0, 'S', "N NAAM3", ' ', ' '},
                    NamedFootnote{"NoPrimaryOnBox", 32, 'S', "N NAAP1", ' ', ' '},
                    NamedFootnote{"NoPrimaryOnStreet", 16, 'P', "N NAAM3", ' ', ' '},
                    NamedFootnote{"Confirmed", 3, 'S', "YN AABB", 'N', 'N'},
                    NamedFootnote{"ConfirmedVacantNoStat", 99, 'H', "YN AABB", 'Y', 'Y'},
                    NamedFootnote{"ConfirmedCmraWithPmb", 15, 'S', "YY AABBRR", 'N', 'N'},
                    NamedFootnote{"ConfirmedCmra", 7, 'F', "YY AABBR1", 'N', 'N'},
                    NamedFootnote{"SecondaryNotConfirmed", 2, 'H', "SN AACC", 'N', 'N'},
                    NamedFootnote{"SecondaryMissing", 1, 'F', "DN AAN1", 'N', 'N'},
                    NamedFootnote{"SecondaryMissingGeneralDelivery", 1, 'G', "D  AAN1", 'N', 'N'}),
    case_name);

TEST(DpvFootnotes, CharacterOutputsMayBeNull) {
  char out[kDpvFootnoteSize];
  EXPECT_STREQ(dpv_footnotes(out, sizeof out, 99, 'S', nullptr, nullptr), "YN AABB");
  EXPECT_STREQ(dpv_footnotes_mil(out, sizeof out, nullptr, nullptr, 0, 'S', nullptr, 99), "YN AABB");
}

TEST(DpvFootnotes, SmallBufferCutsText) {
  // Holds three characters and the NUL, so "YY AABBRR" must end after its first blank.
  char out[4];
  EXPECT_STREQ(dpv_footnotes(out, sizeof out, 15, 'S', nullptr, nullptr), "YY ");
}

struct MilitaryCase {
  const char* name;
  int unique_zip;
  char t;
  const char* state;
  // The type letter that by_rules is given, that is, what t should have become after the ZIP and
  // state are looked at.
  char effective;
};

class DpvFootnotesMil : public testing::TestWithParam<MilitaryCase> {};

// The buffer holds the longest text with nothing written past it.
TEST_P(DpvFootnotesMil, ReadsAsEffectiveType) {
  const MilitaryCase& c = GetParam();
  constexpr std::size_t kGuard = 8;
  for (int v = 0; v < 256; ++v) {
    SCOPED_TRACE(v);
    const Footnote expected = by_rules(v, c.effective);
    // Longer than the size passed to the function; the extra bytes at the end are there to reveal
    // a write past that size.
    char out[kDpvFootnoteSize + kGuard];
    std::memset(out, 0x5A, sizeof out);
    char vacant = 'x', no_stat = 'x';
    dpv_footnotes_mil(out, kDpvFootnoteSize, &vacant, &no_stat, c.unique_zip, c.t, c.state,
                      static_cast<std::uint8_t>(v));
    EXPECT_EQ(out, expected.text);
    EXPECT_EQ(vacant, expected.vacant);
    EXPECT_EQ(no_stat, expected.no_stat);
    // The longest text has 9 characters and a NUL, which fill the 10 bytes exactly, so the guard
    // bytes must still hold the fill value.
    for (std::size_t i = kDpvFootnoteSize; i < sizeof out; ++i) ASSERT_EQ(out[i], 0x5A);
  }
}

// The type changes to 'M' just for a capital 'S' in one of the three states: 'H' and the
// lower-case 's' in "AE" stay as they are, as does 'S' in "IL" or with a null state.
INSTANTIATE_TEST_SUITE_P(Cases, DpvFootnotesMil,
                         testing::Values(MilitaryCase{"UniqueZip", 1, 'S', "IL", 'U'},
                                         MilitaryCase{"UniqueZipOverMilitary", 1, 'S', "AE", 'U'},
                                         MilitaryCase{"StreetInAA", 0, 'S', "AA", 'M'},
                                         MilitaryCase{"StreetInAE", 0, 'S', "AE", 'M'},
                                         MilitaryCase{"StreetInAP", 0, 'S', "AP", 'M'},
                                         MilitaryCase{"HighriseInAE", 0, 'H', "AE", 'H'},
                                         MilitaryCase{"LowerStreetInAE", 0, 's', "AE", 's'},
                                         MilitaryCase{"StreetElsewhere", 0, 'S', "IL", 'S'},
                                         MilitaryCase{"NullState", 0, 'S', nullptr, 'S'}),
                         case_name);

}  // namespace
