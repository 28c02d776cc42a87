// Random byte strings through the description parser, the delimited reader
// and the fixed-field reader: every one must end in a result or an error,
// never in a fault (the tests run under the sanitizers).
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "lists/csv_reader.h"
#include "lists/description_parser.h"
#include "lists/fixed_field.h"
#include "lists/list_context.h"
#include "lists/lists_test_support.h"

namespace {

constexpr int kStrings = 100000;

// Bytes drawn mostly from what the inputs are made of, so the parsers get
// past their first checks, with any byte now and then.
std::string random_text(std::mt19937& rng, std::size_t longest) {
  static constexpr char kCommon[] = "0123456789 -\t\r\n,\"abcXYZ/=";
  std::uniform_int_distribution<std::size_t> length(0, longest);
  std::uniform_int_distribution<int> pick(0, 99);
  std::uniform_int_distribution<int> any(0, 255);
  std::uniform_int_distribution<std::size_t> common(0, sizeof kCommon - 2);
  std::string text(length(rng), ' ');
  for (char& c : text) c = pick(rng) < 85 ? kCommon[common(rng)] : char(any(rng));
  return text;
}

// Description-like text: lines of small numbers, so types and overlays are reached.
std::string random_description(std::mt19937& rng) {
  static constexpr int kIds[] = {-1000, -4, -3, -2, -1, 0,  1,  2,  3,  4,  5,  9,   10,  11,  12,
                                 15,    16, 20, 22, 25, 26, 28, 29, 31, 38, 39, 101, 201, 330, 1000};
  std::uniform_int_distribution<int> lines(0, 12), id(0, int(std::size(kIds)) - 1), small(0, 12), chance(0, 9);
  std::string text;
  const int n = lines(rng);
  for (int i = 0; i < n; ++i) {
    const bool fixed = chance(rng) < 5;
    text += std::to_string(kIds[id(rng)]) + " " + std::to_string(small(rng)) + " " +
            std::to_string(fixed ? small(rng) : 0) + " C" + std::to_string(small(rng)) +
            (chance(rng) == 0 ? "\r\n" : "\n");
  }
  return text;
}

TEST_F(ListsTest, RandomDescriptionsParseOrFail) {
  std::mt19937 rng(20261217);
  imp_def& def = lists().file_desc;
  for (int i = 0; i < kStrings; ++i) {
    const std::string text = i % 2 == 0 ? random_text(rng, 300) : random_description(rng);
    int bad = 0;
    const int code = parse_description(def, text.c_str(), &bad, i % 3 != 0);
    ASSERT_LE(code, 0);
    ASSERT_GE(code, -36);
    if (code < 0) {
      ASSERT_EQ(def.type, 0);
    }
  }
}

TEST(RandomInput, DelimitedReaderReadsOrFails) {
  std::mt19937 rng(7);
  csv_store store;
  for (int i = 0; i < kStrings; ++i) {
    const std::string text = random_text(rng, 200);
    std::size_t at = 0;
    for (int records = 0; records < 1000; ++records) {
      std::size_t used = 0;
      const int got = scan_csv_text(std::string_view(text).substr(at), &used, store, ',', '"', 64);
      at += used;
      if (got == kCsvEof) break;
      ASSERT_TRUE(got > 0 || got == kCsvSyntax || got == kCsvOverflow) << got;
    }
    ASSERT_EQ(at, text.size());
  }
}

TEST_F(ListsTest, FixedFieldReaderReadsOrFails) {
  std::mt19937 rng(11);
  int bad = 0;
  ASSERT_EQ(parse_description(lists().file_desc, "1 1 5 K\n9 6 20 DL\n15 26 10 LL\n39 36 3 A\n39 39 3 B\n0 41 1 END\n",
                              &bad, false),
            0);
  for (int i = 0; i < kStrings; ++i) {
    std::string text = random_text(rng, 120);
    std::FILE* in = fmemopen(text.data(), text.size() + (text.empty() ? 1 : 0), "rb");
    ASSERT_NE(in, nullptr);
    lists().imp_fp = in;
    lists().line_end_mode = kLineEndUnlearned;
    for (uint32_t n = 0; n < 1000; ++n) {
      const int got = read_fixed_field(n, true);
      if (got == kFixedEof) break;
      ASSERT_TRUE(got == 0 || got == kFixedWrongLength || got == kFixedNulByte || got == kFixedFlagOverflow ||
                  got == kFixedFieldTooLong)
          << got;
    }
    lists().imp_fp = nullptr;
    std::fclose(in);
  }
}

}  // namespace
