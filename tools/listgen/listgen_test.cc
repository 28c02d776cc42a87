/*
 * Checks the list generator and the duplicate detection against each other. The fixture builds the
 * site tables from the compiled-in descriptions and writes them under a temporary directory that
 * NUV_ROOT names, so each test reads tables of its own. One test loads the tables and looks up a
 * few known entries. The parameterized test generates a list, passes its text through reading,
 * sorting and searching in that order, then compares the number of duplicates and the surviving
 * lines with what the generator recorded.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/log.h"
#include "dedupe/dup_list.h"
#include "dedupe/name_tables.h"
#include "listproduct/czp_table.h"
#include "tests/support/test_support.h"
#include "tools/listgen/coded_list.h"
#include "tools/listgen/name_description.h"

namespace {

// The site tables written into an install root of the case's own.
class GeneratedListTest : public testing::Test {
 protected:
  void SetUp() override {
    NUVLogInit(dir_.file("listgen.log").c_str(), nullptr, 0);
    reset_name_tables();
    reset_czp();
    std::string error;
    ASSERT_TRUE(parse_name_description(name_description_text(), &sections_, &error)) << error;
    std::map<std::string, std::string> files;
    ASSERT_TRUE(build_site_tables(sections_, universe_description_text(), &files, &error)) << error;
    std::filesystem::create_directories(dir_.file("bin"));
    for (const auto& [name, bytes] : files) nuvtest::write_file(dir_.file("bin/" + name), bytes);
  }
  void TearDown() override {
    reset_name_tables();
    reset_czp();
    // The log must leave dir_ here, since the members, and the directory with them, are destroyed
    // only after TearDown.
    NUVLogInit("/dev/null", nullptr, 0);
  }

  nuvtest::temp_dir dir_;
  // Declared after dir_ because its initializer calls dir_.path() and members are built in
  // declaration order; destruction runs in reverse.
  nuvtest::scoped_env root_{"NUV_ROOT", dir_.path()};
  name_sections sections_;
};

TEST_F(GeneratedListTest, SiteTablesLoad) {
  EXPECT_EQ(init_gender(), NAME_TABLE_OK);
  EXPECT_EQ(init_nickname(), NAME_TABLE_OK);
  EXPECT_EQ(init_normalize_first(), NAME_TABLE_OK);
  EXPECT_EQ(init_normalize_last(), NAME_TABLE_OK);
  EXPECT_EQ(init_czp(), 0);
  EXPECT_EQ(is_first_name("MARY"), 1);
  std::string list;
  EXPECT_EQ(nickname_list("ROBERT", &list), 1);
  EXPECT_EQ(list, "::BOB::ROB::");
  czp_record record;
  ASSERT_TRUE(czp_lookup("10001", &record));
  EXPECT_EQ(record.city, "NEW YORK");
  EXPECT_EQ(record.state, "NY");
}

struct ListCase {
  const char* name;
  std::int64_t records;
  std::uint64_t seed;
  double dup_rate;
  bool odd;
};

// A rate of 0.3 over 2000 records asks for about 600 in duplicate groups; the last case leaves no
// share for ordinary records.
const ListCase kLists[] = {
    {"Plain", 2000, 1, 0.3, false},
    {"OddBytesAndLineEnds", 2000, 2, 0.3, true},
    {"AllDuplicateGroups", 600, 3, 1.0, false},
};

class GeneratedList : public GeneratedListTest, public testing::WithParamInterface<ListCase> {};

// The kept and removed records together are the input less its category 0
// records, line for line (each with CR LF), and the duplicates are those
// the list was made with.
TEST_P(GeneratedList, OutputsSplitTheInput) {
  const ListCase& c = GetParam();
  coded_options options;
  options.records = c.records;
  options.seed = c.seed;
  options.dup_rate = c.dup_rate;
  options.odd = c.odd;
  coded_list generated;
  std::string error;
  ASSERT_TRUE(generate_coded_list(options, sections_, universe_description_text(), &generated, &error)) << error;
  ASSERT_EQ(static_cast<std::int64_t>(generated.lines.size()), c.records);

  dup_lists lists;
  ASSERT_EQ(read_dup_list(generated.text, &lists), DUP_READ_OK);
  sort_dup_lists(&lists);
  dup_search search;
  find_duplicates_in_lists(&lists, search);
  EXPECT_EQ(search.duplicates, generated.duplicates);

  std::vector<std::string> outputs;
  for (const dup_line_span& s : lists.category_1) {
    outputs.emplace_back(dup_line_text(generated.text, s.offset, s.length));
  }
  for (const std::vector<DUP_RECORD*>& list : lists.lists) {
    for (const DUP_RECORD* r : list) {
      // The search must have settled each listed record; any other mark stops the test before the
      // lines are compared.
      ASSERT_TRUE(r->mark == DUP_KEPT || r->mark == DUP_DUPLICATE);
      outputs.emplace_back(dup_line_text(generated.text, r->offset, r->length));
    }
  }
  // Each record as the file holds it: its text and its own line end (CR
  // LF, LF, or none for the last one).
  std::vector<std::string> expected;
  std::size_t at = 0;
  for (std::size_t i = 0; i < generated.lines.size(); ++i) {
    // An entry of lines ends in CR LF whatever the file holds, so two bytes are cut to get the
    // bare text.
    const std::string_view text = std::string_view(generated.lines[i]).substr(0, generated.lines[i].size() - 2);
    ASSERT_EQ(std::string_view(generated.text).substr(at, text.size()), text) << "record " << i;
    const std::string_view rest = std::string_view(generated.text).substr(at + text.size());
    const std::size_t end = rest.starts_with("\r\n") ? 2 : rest.starts_with("\n") ? 1 : 0;
    if (generated.categories[i] != 0) expected.push_back(generated.text.substr(at, text.size() + end));
    // Moves by the line end actually found, also past category 0 records: a text of 40 bytes ended
    // by LF alone advances at by 41.
    at += text.size() + end;
  }
  // Outputs come in list order, not file order. Sorting both sides compares them as multisets, so
  // a lost or repeated copy still shows.
  std::sort(outputs.begin(), outputs.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(outputs.size(), expected.size());
  EXPECT_TRUE(outputs == expected);
}

INSTANTIATE_TEST_SUITE_P(Lists, GeneratedList, testing::ValuesIn(kLists),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
