// Test helpers of the fuzz tests of match_address: the address words that
// steer the analysis into each of its paths, a seeded generator of random
// bytes and address lines, and the bounds of every table the analysis
// writes.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "matching/thread_record.h"

namespace fuzztest {

// Words that steer the analysis into each of its paths.
inline const char* const kWords[] = {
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
inline void expect_analysis_bounded(const thread_record& r) {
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
      // of it, and at most 16 characters; a floor's ordinal ("11TH FL")
      // gives exactly its digits.
      std::string tokens;
      for (int t = u.number_first[s]; t >= 0 && t <= u.number_last[s]; ++t) {
        if (!tokens.empty()) tokens += ' ';
        tokens += r.tokens[t].text;
      }
      const bool floor_ordinal = std::strcmp(u.designator_text[s], "FL") == 0 && u.number_first[s] >= 0 &&
                                 u.number_first[s] == u.number_last[s] &&
                                 r.tokens[u.number_first[s]].kind == KIND_ORDINAL;
      if (floor_ordinal) tokens.resize(tokens.find_first_not_of("0123456789"));
      ASSERT_EQ(u.number[s], tokens) << "slot " << s;
      ASSERT_LE(tokens.size(), 16u) << "slot " << s;
    }
  }
  ASSERT_LT(std::strlen(r.words.pmb), sizeof r.words.pmb);
  ASSERT_LT(std::strlen(p.box_number), sizeof p.box_number);
}

}  // namespace fuzztest
