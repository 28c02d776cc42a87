// Random and oversized input through match_address: every table of the
// record stays within its bounds, whatever the address holds.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "matching/match_entry.h"
#include "matching/thread_record.h"

namespace {

// Words that steer the analysis into each of its paths.
const char* const kWords[] = {
    "PO",    "BOX",   "P",      "O",      "POB",     "RR",     "HC",    "HC12",  "RR-3",  "RURAL", "ROUTE", "STAR",
    "R",     "F",     "D",      "GENERAL", "DELIVERY", "GEN",  "DEL",   "GD",    "PSC",   "UNIT",  "CMR",   "APT",
    "STE",   "#",     "#12",    "REAR",   "PH",      "BSMT",   "N",     "NORTH", "SW",    "ST",    "STREET", "AVE",
    "AVENUE", "HWY",  "CMNS",   "MAIN",   "OAK",     "1/2",    "12",    "123",   "4B",    "12-14", "21ST",  "ONE",
    "ADM",   "NUM",   "NO",     "PMB",    "BUZON",   "CALLE",  "C",     "URB",   "LAS",   "500",   "BLQ",   "CASA",
    "B0",    "BAJOS", "JARDINES", "THE",  "HIGHLANDS", "FOOT", "CALLER", "FIRM", "DRAWER", "-",    "A",     "LOWR",
    "AA",    "AE",    "AP",     "PR",     "NY",      "12345",  "00926", "09001", "501",   "12345-6789",
    // Secondary numbers of 9, 16 (the longest kept) and 17 characters.
    "123456789", "1234567890123456", "12345678901234567",
};
constexpr int kWordCount = sizeof kWords / sizeof kWords[0];

class Fuzz {
 public:
  explicit Fuzz(unsigned seed) : rng_(seed) {}

  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  // Bytes 1 to 255: a C text holds no NUL.
  std::string random_bytes(int length) {
    std::string s;
    for (int i = 0; i < length; ++i) s += static_cast<char>(1 + below(255));
    return s;
  }

  // Lines of address words, separators and stray characters.
  std::string random_address(int max_words) {
    static const char kSeparators[] = {' ', ' ', ' ', '\n', ',', '\r', '\t', '.', '\''};
    std::string s;
    const int words = below(max_words + 1);
    for (int i = 0; i < words; ++i) {
      s += below(10) == 0 ? random_bytes(1 + below(4)) : std::string(kWords[below(kWordCount)]);
      s += kSeparators[below(sizeof kSeparators)];
    }
    return s;
  }

 private:
  std::mt19937 rng_;
};

// The bounds of every table the analysis writes.
void expect_bounded(const thread_record& r) {
  const token_analysis& a = r.analysis;
  ASSERT_LE(a.token_count, MAX_TOKENS);
  ASSERT_LE(r.lines.line_count, TOKEN_LINES);
  ASSERT_LE(r.lines.text_count, LINE_TEXTS);
  ASSERT_LT(a.delivery_last, a.token_count);
  for (const token_list* list : {&a.lists.unit, &a.lists.street_word, &a.lists.name_word, &a.lists.number,
                                 &a.lists.box_word, &a.lists.hash, &a.lists.number_marker}) {
    ASSERT_LE(list->count, TOKEN_LIST_SIZE);
    for (int i = 0; i < list->count; ++i) ASSERT_LT(list->tokens[i], a.token_count);
  }
  for (int t = 0; t < a.token_count; ++t) {
    const input_token& tok = r.tokens[t];
    ASSERT_LT(std::strlen(tok.text), sizeof tok.text);
    ASSERT_GT(std::strlen(tok.text), 0u);
    ASSERT_LE(tok.form_count, MAX_FORMS);
    for (int i = 0; i < tok.form_count; ++i) ASSERT_LT(std::strlen(tok.form_text[i]), sizeof tok.form_text[i]);
  }
  for (int i = 0; i < r.lines.line_count; ++i) {
    ASSERT_LE(r.lines.lines[i].first, r.lines.lines[i].last);
    ASSERT_LT(r.lines.lines[i].last, a.token_count);
  }
  const delivery_parse& p = r.parse;
  ASSERT_LE(p.street_count, 5);
  ASSERT_LE(p.unit_count, 5);
  for (int i = 0; i < p.street_count; ++i) {
    ASSERT_LE(std::strlen(p.street_readings[i].name), 28u);
    ASSERT_LE(std::strlen(p.street_readings[i].number), 10u);
  }
  for (int i = 0; i < p.unit_count; ++i) {
    const unit_reading& u = p.unit_readings[i];
    ASSERT_LE(u.slots, 2);
    for (int s = 0; s < u.slots; ++s) {
      // The secondary number is the whole text of its tokens, never a cut
      // of it, and at most 16 characters.
      std::string tokens;
      for (int t = u.number_first[s]; t >= 0 && t <= u.number_last[s]; ++t) {
        if (!tokens.empty()) tokens += ' ';
        tokens += r.tokens[t].text;
      }
      ASSERT_EQ(u.number[s], tokens) << "slot " << s;
      ASSERT_LE(tokens.size(), 16u) << "slot " << s;
    }
  }
  ASSERT_LT(std::strlen(r.words.pmb), sizeof r.words.pmb);
  ASSERT_LT(std::strlen(p.box_number), sizeof p.box_number);
  ASSERT_TRUE(r.words.observation <= OBS_CALL_NUV_SUPPORT || r.words.observation == OBS_NONE);
  ASSERT_EQ(r.words.chosen, CHOSEN_STOPPED);  // no search ran
}

TEST(MatchFuzz, HundredThousandRandomAddresses) {
  Fuzz fuzz(20240611);
  for (int i = 0; i < 100000; ++i) {
    std::string address;
    std::string name;
    switch (i % 4) {
      case 0:
        address = fuzz.random_bytes(fuzz.below(300));
        break;
      case 1:
        address = fuzz.random_address(40);
        break;
      case 2:
        address = fuzz.random_address(12) + "\n" + fuzz.random_address(3) + " PR 00926";
        name = fuzz.random_address(6);
        break;
      default:
        address = fuzz.random_address(20) + "\nAPO " + (i % 8 == 3 ? "AE" : "NY") + " 09001";
        name = fuzz.random_bytes(fuzz.below(40));
        break;
    }
    SCOPED_TRACE(i);
    match_address(address.data(), name.empty() ? nullptr : name.data(), nullptr);
    expect_bounded(*current_record());
    if (testing::Test::HasFatalFailure()) return;
  }
}

TEST(MatchFuzz, LinesOfAThousandWords) {
  Fuzz fuzz(7);
  for (int round = 0; round < 20; ++round) {
    std::string address;
    const int lines = 1 + round % 6;
    int words = 0;
    for (int l = 0; l < lines; ++l) {
      for (int w = 0; w < 1000; ++w, ++words) address += std::string(kWords[fuzz.below(kWordCount)]) + " ";
      address += "\n";
    }
    address += "ANYTOWN NY 12345";
    words += 3;
    SCOPED_TRACE(round);
    match_address(address.data(), nullptr, nullptr);
    const thread_record& r = *current_record();
    expect_bounded(r);
    EXPECT_EQ(r.analysis.token_count, MAX_TOKENS);
    // The four stored lines keep their words; the joined fourth line counts
    // its words beyond the table too.
    EXPECT_GE(r.analysis.cuts.words, 1000 - MAX_TOKENS);
  }
}

TEST(MatchFuzz, OneLineOfAThousandWordsEndingInALastLine) {
  std::string address;
  for (int w = 0; w < 1000; ++w) address += "MAIN ";
  address += "ANYTOWN NY 12345";
  match_address(address.data(), nullptr, nullptr);
  const thread_record& r = *current_record();
  expect_bounded(r);
  EXPECT_EQ(r.analysis.token_count, MAX_TOKENS);
  EXPECT_EQ(r.analysis.cuts.words, 1003 - MAX_TOKENS);
  // The ZIP did not fit in the table: the address has no ZIP.
  EXPECT_EQ(r.analysis.zip_token, -1);
  EXPECT_EQ(r.lastline.zip_found, 0);
}

}  // namespace
