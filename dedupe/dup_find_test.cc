/*
 * Checks which records the duplicate search keeps, and that the list reader under it cuts lines at
 * the right bytes. The search tests build list text, then read it, sort it and search it in that
 * order, and judge the result by the records' marks and the counters in dup_search. A record's
 * line is cut from the list by offset and length, so the text must stay unchanged until the keys
 * have been read back. The reader tests skip the search and compare offsets and line bytes, both
 * from text in memory and from an open file.
 */
#include "dedupe/dup_find.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "dedupe/dedupe_testing.h"
#include "dedupe/dup_list.h"

namespace {

// One record of a case: its key, result code, name and delivery line; all
// at ALBANY NY 12345-6789.
struct Line {
  const char* key;
  // A 4av code needs its D= part, or the read fails as in ParseFailureStopsTheRead. Q=H makes the
  // record a high-rise one, which matters at DUP_LEVEL_HIGHRISE.
  const char* code;
  const char* name;
  // In the unit cases the APT text has to end up in the second address piece and leave the address
  // key alone, since that is the difference the level exception looks for.
  const char* delivery;
};

struct RunCase {
  const char* name;
  std::vector<Line> lines;
  int level;
  const char* kept;        // keys of the kept records, in output order
  const char* duplicates;  // keys of the duplicates, in output order
};

// The keys of the records of one list whose mark is `mark`, in list order.
std::string keys_marked(const std::string& list, const std::vector<DUP_RECORD*>& records, std::int64_t mark) {
  std::string keys;
  for (const DUP_RECORD* r : records) {
    // A record left undecided appears in neither the kept nor the duplicate keys, so a case that
    // expects its key fails.
    if (r->mark != mark) continue;
    const std::string_view line = dup_line_text(list, r->offset, r->length);
    // The key is whatever stands before the first comma, so test keys must hold no comma.
    keys += (keys.empty() ? "" : " ") + std::string(line.substr(0, line.find(',')));
  }
  return keys;
}

// In OthersAreDecidedAmongThemselves, the run from 1 first takes in 2, 3 and 4. Only 3 agrees with
// JOHN SMITH, so 3 is kept and 1 is a duplicate, while 2 and 4 are released. The next run starts
// at 2, takes 4 and keeps it: "3 4" and "1 2". JR and SR fail on their suffixes before the names
// are scored.
const RunCase kRuns[] = {
    {"NicknameSpellingsAgreeAndTheLaterSurvives",
     {{"1", "4av D=12", "JOHN SMITH", "12 MAIN ST"}, {"2", "4av D=12", "JON SMITH", "12 MAIN ST"}},
     DUP_LEVEL_NONE, "2", "1"},
    {"EqualRecords",
     {{"1", "4av D=12", "MARY JONES", "12 MAIN ST"}, {"2", "4av D=12", "MARY JONES", "12 MAIN ST"}},
     DUP_LEVEL_NONE, "2", "1"},
    {"JuniorAndSeniorNeverAgree",
     {{"1", "4av D=12", "SMITH JR", "12 MAIN ST"}, {"2", "4av D=12", "SMITH SR", "12 MAIN ST"}},
     DUP_LEVEL_NONE, "1 2", ""},
    {"RunOfThreeKeepsTheLast",
     {{"1", "4av D=12", "JOHN SMITH", "12 MAIN ST"},
      {"2", "4av D=12", "JOHN SMITH", "12 MAIN ST"},
      {"3", "4av D=12", "JOHN SMITH", "12 MAIN ST"}},
     DUP_LEVEL_NONE, "3", "1 2"},
    {"OthersAreDecidedAmongThemselves",
     {{"1", "4av D=12", "JOHN SMITH", "12 MAIN ST"},
      {"2", "4av D=12", "MARY JONES", "12 MAIN ST"},
      {"3", "4av D=12", "JOHN SMITH", "12 MAIN ST"},
      {"4", "4av D=12", "MARY JONES", "12 MAIN ST"}},
     DUP_LEVEL_NONE, "3 4", "1 2"},
    {"DifferentAddressesFormNoRun",
     {{"1", "4av D=12", "JOHN SMITH", "12 MAIN ST"}, {"2", "4av D=14", "JOHN SMITH", "14 MAIN ST"}},
     DUP_LEVEL_NONE, "1 2", ""},
    {"UnitOnlyDifferenceAtLevel2KeepsBoth",
     {{"1", "4av D=12", "JOHN SMITH", "12 MAIN ST  APT 1"}, {"2", "4av D=12", "JOHN SMITH", "12 MAIN ST  APT 2"}},
     DUP_LEVEL_ALL, "1 2", ""},
    {"UnitOnlyDifferenceAtLevel0",
     {{"1", "4av D=12", "JOHN SMITH", "12 MAIN ST  APT 1"}, {"2", "4av D=12", "JOHN SMITH", "12 MAIN ST  APT 2"}},
     DUP_LEVEL_NONE, "2", "1"},
    {"UnitOnlyDifferenceAtLevel1NotHighrise",
     {{"1", "4av D=12", "JOHN SMITH", "12 MAIN ST  APT 1"}, {"2", "4av D=12", "JOHN SMITH", "12 MAIN ST  APT 2"}},
     DUP_LEVEL_HIGHRISE, "2", "1"},
    {"UnitOnlyDifferenceAtLevel1Highrise",
     {{"1", "4av Q=H D=12", "JOHN SMITH", "12 MAIN ST  APT 1"},
      {"2", "4av Q=H D=12", "JOHN SMITH", "12 MAIN ST  APT 2"}},
     DUP_LEVEL_HIGHRISE, "1 2", ""},
    {"FirmNamesByFuzzyScore",
     {{"1", "4av D=12", "SMITH ACCOUNTING INC", "12 MAIN ST"}, {"2", "4av D=12", "SMITH ACCTG", "12 MAIN ST"}},
     DUP_LEVEL_NONE, "2", "1"},
    // Last names alone: the same initial and a fuzzy score of 85 or more
    // (SMITH and SMYTH sound the same: 80 moved half-way to 100).
    {"NamesWithoutFirstNameAgreeFrom85",
     {{"1", "4av D=12", "SMITH", "12 MAIN ST"}, {"2", "4av D=12", "SMYTH", "12 MAIN ST"}}, DUP_LEVEL_NONE, "2",
     "1"},
    // JONES FAMILY and JONES score (50 + 100) / 2 = 75.
    {"NamesWithoutFirstNameBelow85",
     {{"1", "4av D=12", "THE JONES FAMILY", "12 MAIN ST"}, {"2", "4av D=12", "JONES", "12 MAIN ST"}},
     DUP_LEVEL_NONE, "1 2", ""},
    {"InitialAgreesWithItsName",
     {{"1", "4av D=12", "J SMITH", "12 MAIN ST"}, {"2", "4av D=12", "JOHN SMITH", "12 MAIN ST"}},
     DUP_LEVEL_NONE, "2", "1"},
    {"DifferentMiddleInitials",
     {{"1", "4av D=12", "JOHN A SMITH", "12 MAIN ST"}, {"2", "4av D=12", "JOHN B SMITH", "12 MAIN ST"}},
     DUP_LEVEL_NONE, "1 2", ""},
    {"EmptyNamesAgree",
     {{"1", "4av D=12", "", "12 MAIN ST"}, {"2", "4av D=12", "", "12 MAIN ST"}}, DUP_LEVEL_NONE, "2", "1"},
};

// DedupeTest is already a testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second testing::Test base.
class FindDuplicates : public DedupeTest, public testing::WithParamInterface<RunCase> {};

TEST_P(FindDuplicates, DecidesTheRun) {
  const RunCase& c = GetParam();
  std::string list;
  for (const Line& l : c.lines) list += list_line(l.key, l.code, l.name, l.delivery, "ALBANY NY 12345-6789");
  dup_lists lists;
  ASSERT_EQ(read_dup_list(list, &lists), DUP_READ_OK);
  // The search needs sorted lists: a run ends at the first undecided record with another address,
  // so equal addresses that lie apart would not meet.
  sort_dup_lists(&lists);
  dup_search search;
  search.level = c.level;
  find_duplicates_in_lists(&lists, search);
  const std::vector<DUP_RECORD*>& records = lists.lists[DUP_LIST_AUTOMATION];
  EXPECT_EQ(keys_marked(list, records, DUP_KEPT), c.kept);
  EXPECT_EQ(keys_marked(list, records, DUP_DUPLICATE), c.duplicates);
  // Each record must be decided exactly once. One that is skipped, or decided again in a later
  // run, changes this count.
  EXPECT_EQ(search.processed, static_cast<std::int64_t>(c.lines.size()));
}

INSTANTIATE_TEST_SUITE_P(Runs, FindDuplicates, testing::ValuesIn(kRuns),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DedupeTest, HighriseRecordsWithDifferentZip4FormOneRun) {
  // Non-high-rise records at one address key with different ZIP+4 are two
  // runs; high-rise ones are one.
  std::string list;
  list += list_line("1", "4av D=12", "JOHN SMITH", "1 TOWER PL", "ALBANY NY 12345-0001");
  list += list_line("2", "4av D=12", "JOHN SMITH", "1 TOWER PL", "ALBANY NY 12345-0002");
  list += list_line("3", "4av Q=H D=12", "MARY JONES", "9 TOWER PL", "ALBANY NY 12345-0001");
  list += list_line("4", "4av Q=H D=12", "MARY JONES", "9 TOWER PL", "ALBANY NY 12345-0002");
  dup_lists lists;
  ASSERT_EQ(read_dup_list(list, &lists), DUP_READ_OK);
  sort_dup_lists(&lists);
  dup_search search;
  find_duplicates_in_lists(&lists, search);
  const std::vector<DUP_RECORD*>& records = lists.lists[DUP_LIST_AUTOMATION];
  // Records 1 and 2 differ in ZIP+4, so each is a run of its own and is kept. Records 3 and 4 are
  // high-rise and form one run, where the later one survives.
  EXPECT_EQ(keys_marked(list, records, DUP_KEPT), "1 2 4");
  EXPECT_EQ(keys_marked(list, records, DUP_DUPLICATE), "3");
}

TEST_F(DedupeTest, NicknameListOfTheMemberAgrees) {
  // name_match looks for the first record's name in the member's list, so BOB is sought in the
  // list of ROBERT. With the lines swapped it would need the list of BOB, and no row here has that
  // key.
  write_table("ddn.dat", table_records(nickname_layout, {{"ROBERT", "BOB"}, {"ROBERT", "ROB"}}));
  std::string list;
  list += list_line("1", "4av D=12", "BOB SMITH", "12 MAIN ST", "ALBANY NY 12345-6789");
  list += list_line("2", "4av D=12", "ROBERT SMITH", "12 MAIN ST", "ALBANY NY 12345-6789");
  dup_lists lists;
  ASSERT_EQ(read_dup_list(list, &lists), DUP_READ_OK);
  sort_dup_lists(&lists);
  dup_search search;
  find_duplicates_in_lists(&lists, search);
  EXPECT_EQ(search.duplicates, 1);
}

TEST_F(DedupeTest, ProgressAfterEach500thDecidedRecord) {
  std::string list;
  for (int i = 0; i < 1000; ++i) {
    const std::string number = std::to_string(i);
    list += list_line(number, "4av D=12", "JOHN SMITH", number + " MAIN ST", "ALBANY NY 12345-6789");
  }
  dup_lists lists;
  ASSERT_EQ(read_dup_list(list, &lists), DUP_READ_OK);
  sort_dup_lists(&lists);
  std::vector<std::int64_t> reported;
  dup_search search;
  search.progress = [&](const dup_search& s) { reported.push_back(s.processed); };
  find_duplicates_in_lists(&lists, search);
  // Whatever runs the lines form, each record is decided once, so the count passes 500 and ends at
  // 1000, the two multiples of 500.
  EXPECT_EQ(reported, (std::vector<std::int64_t>{500, 1000}));
}

TEST_F(DedupeTest, ListLinesKeepTheirBytesAndOffsets) {
  // A last line without a line end and a quoted field holding a line end:
  // each record's text is its bytes up to and with its own line end.
  const std::string first = list_line("1", "1ps", "A\r\nB", "", "");
  // The 0nz line counts in total and in uncoded but goes into neither list checked below. Its
  // bytes still shift the offset of the line after it.
  const std::string second = "2,0nz,,,,,";
  const std::string third = "3,2pn,JOHN SMITH,,,12 MAIN ST,ALBANY NY 12345";
  // The second line ends in a lone "\n" and the third has no end, so the third must start at
  // first.size() + second.size() + 1.
  const std::string list = first + second + "\n" + third;
  dup_lists lists;
  ASSERT_EQ(read_dup_list(list, &lists), DUP_READ_OK);
  EXPECT_EQ(lists.total, 3);
  EXPECT_EQ(lists.uncoded, 1);
  ASSERT_EQ(lists.category_1.size(), 1u);
  EXPECT_EQ(dup_line_text(list, lists.category_1[0].offset, lists.category_1[0].length), first);
  ASSERT_EQ(lists.lists[DUP_LIST_CATEGORY_2].size(), 1u);
  const DUP_RECORD& r = *lists.lists[DUP_LIST_CATEGORY_2][0];
  EXPECT_EQ(dup_line_text(list, r.offset, r.length), third);
}

TEST_F(DedupeTest, ParseFailureStopsTheRead) {
  // The code lacks the D= part that the other 4av lines carry.
  const std::string list = list_line("1", "4av", "JOHN SMITH", "12 MAIN ST", "ALBANY NY 12345-6789");
  dup_lists lists;
  EXPECT_EQ(read_dup_list(list, &lists), DUP_READ_PARSE);
  EXPECT_NE(log().find("AUTO DP NOT FOUND"), std::string::npos);
}

// A list read from a file through its window, which is refilled several
// times on the way, gives the same lines and records as the list read
// whole: lines of every ending and empty lines between them, across
// every refill. Long keys keep the records few.
TEST_F(DedupeTest, FileReadMatchesTheTextRead) {
  // The third and fifth entries add empty lines after the record's own end; these must be skipped
  // and not joined to the record.
  const char* const kEnds[] = {"\r\n", "\n", "\r\n\r\n", "\r", "\n\n\n"};
  std::string list;
  // 9u << 20 is 9,437,184 bytes; at just over 4,000 bytes a line that makes about 2,300 lines.
  for (int i = 0; list.size() < (9u << 20); ++i) {
    // The padding varies by up to 6 bytes so that line ends do not fall at regular distances. As
    // 3, 5 and 7 share no factor, each mix of record kind, line end and padding comes round once
    // in 105 lines.
    const std::string key = std::to_string(i) + std::string(4000 + i % 7, 'k');
    const std::string number = std::to_string(i);
    const std::string line = i % 3 == 0
                                 ? list_line(key, "1", "ANN LEE", "5 ELM ST", "ALBANY NY 12345")
                                 : list_line(key, "2pn", "BOB KAY " + number, number + " OAK ST", "ALBANY NY 12345");
    // Takes off the two-byte line end that list_line wrote and puts the chosen one in its place.
    list += line.substr(0, line.size() - 2) + kEnds[i % 5];
  }
  list += "last,2pn,EVE DOE,,,9 ASH ST,ALBANY NY 12345,";  // no line end
  const std::string path = dir_.file("a_list.csv");
  nuvtest::write_file(path, list);

  dup_lists whole;
  ASSERT_EQ(read_dup_list(list, &whole), DUP_READ_OK);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  dup_lists windowed;
  std::vector<std::string> category_1;
  // The line arrives as a view, so it is copied: the window it was read through may be refilled
  // before the comparison.
  const int result = read_dup_list(fd, &windowed, [&](std::string_view line) {
    category_1.emplace_back(line);
    return true;
  });
  ASSERT_EQ(result, DUP_READ_OK);
  ASSERT_EQ(category_1.size(), whole.category_1.size());
  for (std::size_t i = 0; i < category_1.size(); ++i) {
    ASSERT_EQ(category_1[i], dup_line_text(list, whole.category_1[i].offset, whole.category_1[i].length)) << i;
  }
  // Neither result is sorted, so both are still in reading order and can be compared index by
  // index.
  const std::vector<DUP_RECORD*>& records = windowed.lists[DUP_LIST_CATEGORY_2];
  ASSERT_EQ(records.size(), whole.lists[DUP_LIST_CATEGORY_2].size());
  std::string line;
  for (std::size_t i = 0; i < records.size(); ++i) {
    ASSERT_EQ(records[i]->offset, whole.lists[DUP_LIST_CATEGORY_2][i]->offset) << i;
    // Reads the line again from the file by offset and length, which is why the descriptor stays
    // open until the loop is done.
    ASSERT_TRUE(read_dup_line(fd, records[i]->offset, records[i]->length, &line));
    ASSERT_EQ(line, dup_line_text(list, records[i]->offset, records[i]->length)) << i;
    // Takes all line-end bytes at the tail of the line. Anything longer than one line end, such as
    // "\r\n\r\n", would mean that an empty line was counted into the record. Only the last record
    // may have none.
    const std::string_view end = std::string_view(line).substr(line.find_last_not_of("\r\n") + 1);
    ASSERT_TRUE(end == "\r\n" || end == "\n" || end == "\r" || records[i] == records.back()) << i;
  }
  // After the loop, line still holds the last record, which shows that a final line without a line
  // end is read in full.
  EXPECT_EQ(line, "last,2pn,EVE DOE,,,9 ASH ST,ALBANY NY 12345,");
  ::close(fd);
}

}  // namespace
