// Lists made by tools/listgen read back through the batch list reader.
#include <gtest/gtest.h>

#include <string>

#include "batchsvc/list_reader.h"
#include "batchsvc/ovd_description.h"
#include "tests/support/test_support.h"

namespace batchsvc {
namespace {

// One row per form the generator can write; the test body is the same for both, and the row picks
// the option, the file name and the expected type.
struct ListgenCase {
  const char* name;
  bool fixed;
  int type;
  int overflows;  // at least: the names over 80 characters (delimited)
};
class Listgen : public testing::TestWithParam<ListgenCase> {
 protected:
  nuvtest::temp_dir dir_;
};

TEST_P(Listgen, ListsReadBackWhole) {
  const ListgenCase& c = GetParam();
  std::vector<std::string> argv = {LISTGEN_PROGRAM, "input", "300", "5", dir_.path()};
  if (c.fixed) argv.push_back("--fixed");
  ASSERT_EQ(nuvtest::run_program(argv).exit_code, 0);
  const std::string list = dir_.file(c.fixed ? "list.dat" : "list.csv");
  const std::string first = nuvtest::read_file(list);
  // The second run writes the same path again, so the bytes of the first run have to be in memory
  // by now.
  ASSERT_EQ(nuvtest::run_program(argv).exit_code, 0);
  EXPECT_EQ(nuvtest::read_file(list), first);  // the same seed, the same bytes
  // Both bytes lie above 127, so the records read below include text outside ASCII.
  EXPECT_NE(first.find('\xAD'), std::string::npos);
  EXPECT_NE(first.find('\xC9'), std::string::npos);
  ovd_map map;
  ASSERT_EQ(parse_ovd(nuvtest::read_file(dir_.file("list.ovd")), &map), c.type);
  list_reader reader;
  ASSERT_TRUE(reader.open(list, map, 8192));
  input_record r;
  int records = 0, empty_keys = 0, companies_with_ampersand = 0;
  // An error code other than kListEnd stops the test at the assertion, so a reader that keeps
  // failing cannot hold the loop. The count rises after a record has passed.
  for (int rc; (rc = reader.next(&r)) != kListEnd; ++records) {
    ASSERT_EQ(rc, 0) << "record " << records;
    empty_keys += r.key.empty();
    companies_with_ampersand += r.company.find('&') != std::string::npos;
  }
  EXPECT_EQ(records, 300);
  EXPECT_GT(empty_keys, 0);
  EXPECT_GT(companies_with_ampersand, 0);
  // The fixed form expects at least 0, so the minimum matters for the delimited form.
  EXPECT_GE(reader.field_overflows(), c.overflows);
}

const ListgenCase kListgenCases[] = {
    {"Delimited", false, kOvdDelimited, 4},
    {"FixedField", true, kOvdFixedField, 0},
};
INSTANTIATE_TEST_SUITE_P(Forms, Listgen, testing::ValuesIn(kListgenCases),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace batchsvc
