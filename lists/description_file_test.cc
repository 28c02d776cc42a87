/*
 * Checks reading, copying and refusing description files, and the result and count of ImpOpen on
 * small CSV files. Files live in a temporary directory, while parse results are read from the
 * shared lists() context.
 */
#include "lists/description_file.h"

#include <gtest/gtest.h>

#include <string>

#include "common/config.h"
#include "lists/list_context.h"
#include "lists/list_files.h"
#include "lists/lists_test_support.h"
#include "platform/fault.h"
#include "tests/support/test_support.h"

namespace {

class DescriptionFiles : public ListsTest {
 protected:
  void TearDown() override {
    config_reset_defaults();
    ListsTest::TearDown();
  }
  nuvtest::temp_dir dir_;
};

TEST_F(DescriptionFiles, StoredFormWithItsNulReadsBack) {
  const std::string text = "9 1 0 DL\r\n15 2 0 LL\r\n";
  nuvtest::write_file(dir_.file("list.ztd"), text + std::string(1, '\0'));
  // Zero lengths with non-zero positions make a delimited description, which is type 3. The copy
  // has no NUL, because the text is cut there before it is written.
  EXPECT_EQ(ReadDescription(dir_.file("list.ztd").c_str(), dir_.file("copy.ztd").c_str()), 3);
  EXPECT_STREQ(lists().file_desc.text, text.c_str());
  EXPECT_EQ(nuvtest::read_file(dir_.file("copy.ztd")), text);
}

TEST_F(DescriptionFiles, OverlongFileIsRefused) {
  // Reading stops one character past the 4,099 allowed, which is enough for the parser to answer
  // -31.
  nuvtest::write_file(dir_.file("big.ztd"), std::string(5000, ' '));
  EXPECT_EQ(ReadDescription(dir_.file("big.ztd").c_str(), nullptr), -31);
}

TEST_F(DescriptionFiles, FailedOpensAreReported) {
  EXPECT_EQ(ReadDescription(dir_.file("missing.ztd").c_str(), nullptr), -1);
  platform::scoped_fault refuse(platform::sys_op::open, 1);
  EXPECT_EQ(WriteDescription(dir_.file("out.ztd").c_str(), "9 1 0 DL\n"), -1);
}

struct CountCase {
  const char* name;
  std::string contents;
  int result;
  int count;
};

// In AllGood the quoted line break belongs to the third record, so the count is 3 and not 4. In
// TwoBad one record has text after a closing quote and one has a quote inside a plain field.
const CountCase kCountCases[] = {
    {"AllGood", "a,b\r\nc,d\r\n\"e\r\nf\",g\r\n", 0, 3},
    {"TwoBad", "a,b\r\n\"x\"y\r\nq\"r\r\nc\r\n", -2, 0},
    {"Empty", "", 0, 0},
};

class CsvCount : public DescriptionFiles, public testing::WithParamInterface<CountCase> {};

TEST_P(CsvCount, ChecksEveryRecord) {
  // The type is set by hand, so no description has to be parsed first.
  lists().file_desc.type = 3;
  nuvtest::write_file(dir_.file("in.csv"), GetParam().contents);
  int32_t count = 0;
  EXPECT_EQ(ImpOpen(dir_.file("in.csv").c_str(), 1, &count, nullptr), GetParam().result);
  EXPECT_EQ(count, GetParam().count);
}

INSTANTIATE_TEST_SUITE_P(Files, CsvCount, testing::ValuesIn(kCountCases),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
