// Reading the coded list: selection by category and filter, the integrity
// checks, rejects.csv, the piece orders, and random input under the
// sanitizers.
#include "presort/core/presort_input.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/config.h"
#include "common/log.h"
#include "lists/csv_reader.h"
#include "platform/fault.h"
#include "presort/core/logged_test.h"
#include "presort/core/piece_keys.h"
#include "tests/support/test_support.h"

namespace {

// One coded-list line: key, result text, the delivery line and last line
// in fields 5 and 6, the other fields empty.
std::string coded_line(const std::string& key, const std::string& code, const std::string& delivery,
                       const std::string& last) {
  std::string line;
  qualify_field(line, key, ',', '"');
  line += ',';
  qualify_field(line, code, ',', '"');
  line += ",NAME,,," + delivery + ",";
  qualify_field(line, last, ',', '"');
  line += ",,,,,,,,\r\n";
  return line;
}

// The defaults make a record that passes the integrity checks: category 7 and a last line ending
// in a full ZIP+4. Tests override one argument to break or reorder it.
std::string automation_line(int n, const std::string& code = "7aa M=1 Q=H F=..",
                            const std::string& last = "NEW YORK NY 10001-1001") {
  return coded_line("K" + std::to_string(n), code, "50 W 34TH ST", last);
}

using file_ptr = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// Fixture: nuv_config at its defaults, the log in a temporary folder, and
// a read of an in-memory list with rejects.csv in the same folder.
class PresortRead : public presort_testing::logged_test {
 protected:
  // Runs one read and closes both streams on return, so rejects() sees the finished file
  // afterwards. The value -100 marks a stream that could not be opened and lies outside the
  // presort_read_result codes. Pieces are not released here: a test that reads twice must call
  // release_pieces in between, because read_delimited requires an empty presort_pieces.
  int64_t read(const std::string& list, int32_t filter) {
    list_ = list;
    file_ptr in(fmemopen(list_.data(), list_.size(), "rb"), &std::fclose);
    file_ptr rejects(std::fopen(dir_.file("rejects.csv").c_str(), "wb"), &std::fclose);
    if (in == nullptr || rejects == nullptr) return -100;
    return read_delimited(in.get(), filter, rejects.get(), pieces_);
  }
  std::string rejects() const { return nuvtest::read_file(dir_.file("rejects.csv")); }

  // The pieces of a tree in order.
  static std::vector<PIECE> walk(const LIMB* tree) {
    // The callback has no captures, so it can be passed as a plain function; the vector travels
    // through the user pointer instead. The pieces are copied out, so the result stays valid after
    // the tree is released.
    std::vector<PIECE> out;
    walklimb(
        tree,
        [](void* item, void* user) { static_cast<std::vector<PIECE>*>(user)->push_back(*static_cast<PIECE*>(item)); },
        &out, 0);
    return out;
  }

  // Holds the list text as a member because fmemopen reads straight from this buffer and needs a
  // non-const pointer, which the const parameter of read() cannot give.
  std::string list_;
  // Left filled after a read for the assertions; its destructor frees the trees when the test
  // ends.
  presort_pieces pieces_;
};

// One record of each category 0 to 8.
std::string one_of_each_category() {
  // The index equals the category digit that begins the text. Categories 4 to 8 are automation and
  // get a ZIP+4 below, while 0 to 3 get a plain ZIP5, so no record fails on its ZIP and the filter
  // decides alone.
  static const char* kCodes[] = {"0nz", "1ps", "2pn", "3ps", "4av", "5am", "6an", "7aa", "8au"};
  std::string list;
  for (int c = 0; c <= 8; ++c) {
    list +=
        coded_line("K" + std::to_string(c), kCodes[c], "1 MAIN ST", c >= 4 ? "CITY ST 12345-6789" : "CITY ST 12345");
  }
  return list;
}

// A filter bitmap and the counts it must give for the nine records of one_of_each_category; the
// three counts add up to 9 in each row.
struct filter_case {
  const char* name;
  int32_t filter;
  int64_t automation, nonautomation, rejected;
};

// Bit n stands for category n + 1. For example 0xF8 sets bits 3 to 7, which are categories 4 to 8:
// five automation pieces, and 0 to 3 are rejected, four lines. Category 0 has no bit, so even
// 0x1FF and -1 leave one reject. 0x100 is bit 8, which would be category 9, and selects nothing
// here.
constexpr filter_case kFilters[] = {
    {"AllBits", 0x1FF, 5, 3, 1},
    {"Bit3TakesCategory4Only", 8, 1, 0, 8},
    {"NonAutomationBits", 7, 0, 3, 6},
    {"AutomationBits", 0xF8, 5, 0, 4},
    {"NoBits", 0, 0, 0, 9},
    {"BitBeyondCategory8", 0x100, 0, 0, 9},
    {"NegativeBitmap", -1, 5, 3, 1},
};

class PresortReadFilter : public PresortRead, public testing::WithParamInterface<filter_case> {};

// Checks the counters against each other and against the trees themselves: the number of leaves
// found by walking must equal the count kept while reading, and the return value must be the
// automation count.
TEST_P(PresortReadFilter, CountsEachRecordOnce) {
  const filter_case& c = GetParam();
  EXPECT_EQ(read(one_of_each_category(), c.filter), c.automation);
  EXPECT_EQ(pieces_.records, 9);
  EXPECT_EQ(pieces_.automation_count, c.automation);
  EXPECT_EQ(pieces_.nonautomation_count, c.nonautomation);
  EXPECT_EQ(pieces_.rejected, c.rejected);
  EXPECT_EQ(pieces_.non_auto, c.nonautomation > 0);
  EXPECT_EQ(walk(pieces_.automation).size(), size_t(c.automation));
  EXPECT_EQ(walk(pieces_.nonautomation).size(), size_t(c.nonautomation));
}

INSTANTIATE_TEST_SUITE_P(Bitmaps, PresortReadFilter, testing::ValuesIn(kFilters),
                         [](const auto& info) { return std::string(info.param.name); });

// K9 follows the nine category records, so its reject line says record 10. It has category 7 but
// no ZIP+4, which gives reason 2, while K0 is merely not selected, reason 1. The integrity failure
// is also logged, with the key and the offending last line.
TEST_F(PresortRead, RejectsCarryKeyRecordNumberAndReason) {
  const std::string list = one_of_each_category() + automation_line(9, "7aa", "NEW YORK NY 10001");
  EXPECT_EQ(read(list, 0x1FF), 5);
  EXPECT_EQ(rejects(),
            "K0,1,1,not selected\r\n"
            "K9,10,2,AUTO-PRESORT Integrity Failure\r\n");
  EXPECT_NE(log().find("*** AUTO-PRESORT Integrity Failure ***\nK9\nNEW YORK NY 10001\n"), std::string::npos) << log();
}

// The key A,"B" holds both the delimiter and the qualifier, so the reject line must wrap it in
// quotes and double the inner ones to stay readable as CSV.
TEST_F(PresortRead, KeysAreQuotedInRejects) {
  EXPECT_EQ(read(coded_line("A,\"B\"", "0nz", "", ""), 0x1FF), 0);
  EXPECT_EQ(rejects(), "\"A,\"\"B\"\"\",1,1,not selected\r\n");
}

// 499 automation pieces beside 600 non-automation ones: only the first
// count, so a First-Class run (minimum 500) has too few.
TEST_F(PresortRead, OnlyAutomationPiecesAreCounted) {
  // Apart from their keys the automation lines are identical, so the input offset is what keeps
  // 499 separate leaves instead of one.
  std::string list;
  for (int i = 0; i < 499; ++i) list += automation_line(i);
  for (int i = 0; i < 600; ++i) list += coded_line("N" + std::to_string(i), "1ps", "", "CITY ST 12345");
  EXPECT_EQ(read(list, 0x1FF), 499);
  EXPECT_EQ(pieces_.nonautomation_count, 600);
  EXPECT_TRUE(pieces_.non_auto);
}

// The x after the closing quote of field 1 is the error. One good record was read before it, and
// the message counts from 1, so it names record 2. The byte position is left unchecked.
TEST_F(PresortRead, SyntaxErrorEndsTheRead) {
  EXPECT_EQ(read(automation_line(1) + "K2,\"7aa\"x,,\r\n", 0x1FF), kReadSyntax);
  EXPECT_NE(log().find("ERROR: CSV record=2 byte="), std::string::npos) << log();
}

// The second line holds 9000 characters without a break, more than the 8192 allowed, so the scan
// gives up on it. The limit is set here because the message quotes it.
TEST_F(PresortRead, OverflowEndsTheRead) {
  nuv_config.SPC_DELIM = 8192;
  EXPECT_EQ(read(automation_line(1) + std::string(9000, 'x') + "\r\n", 0x1FF), kReadOverflow);
  EXPECT_NE(log().find("ERROR: overflow record=2 [PROFILE DELIMITED].SPC_DELIM=8192"), std::string::npos) << log();
}

// Offsets are each record's first byte, so a record can be read again.
TEST_F(PresortRead, OffsetsPointAtEachRecord) {
  // The extra line break puts an empty line between the records. It must not count as a record,
  // and the second offset must point at K2 and not at the empty line. K2 has the lower ZIP, 10001,
  // so it is the first piece of the tree although it comes second in the file.
  const std::string list =
      automation_line(1, "7aa", "CITY ST 20001-0001") + "\r\n" + automation_line(2, "7aa", "CITY ST 10001-0001");
  EXPECT_EQ(read(list, 0x1FF), 2);
  const std::vector<PIECE> pieces = walk(pieces_.automation);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(list.compare(size_t(pieces[0].offset), 3, "K2,"), 0);
  EXPECT_EQ(list.compare(size_t(pieces[1].offset), 3, "K1,"), 0);
}

// Offsets past 4 GiB: a sparse file whose records begin at 5 GiB, read
// from there, keeps each record's exact position.
TEST_F(PresortRead, OffsetsPast4GiB) {
  // 5 << 30 is 5368709120, above the 4294967296 values of a 32-bit offset, so a position narrowed
  // anywhere on the way would show as a wrong number. The shift is done in off_t because it would
  // overflow an int.
  const off_t start = off_t(5) << 30;
  const std::string first = automation_line(1, "7aa", "CITY ST 20001-0001");
  const std::string path = dir_.file("a_list.csv");
  {
    // The inner block closes the stream, which writes its buffer out before the file is opened
    // again for reading.
    file_ptr out(std::fopen(path.c_str(), "wb"), &std::fclose);
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(fseeko(out.get(), start, SEEK_SET), 0);
    const std::string records = first + automation_line(2, "7aa", "CITY ST 10001-0001");
    ASSERT_EQ(std::fwrite(records.data(), 1, records.size(), out.get()), records.size());
  }
  file_ptr in(std::fopen(path.c_str(), "rb"), &std::fclose);
  file_ptr rejects(std::fopen(dir_.file("rejects.csv").c_str(), "wb"), &std::fclose);
  ASSERT_EQ(fseeko(in.get(), start, SEEK_SET), 0);
  EXPECT_EQ(read_delimited(in.get(), 0x1FF, rejects.get(), pieces_), 2);
  const std::vector<PIECE> pieces = walk(pieces_.automation);
  ASSERT_EQ(pieces.size(), 2u);
  // The second record starts right after the first one's bytes and sorts first, 10001 before
  // 20001.
  EXPECT_EQ(pieces[0].offset, int64_t(start) + int64_t(first.size()));
  EXPECT_EQ(pieces[1].offset, int64_t(start));
}

// A limb refused on the 1st, 2nd, ... allocation: the read ends with
// kReadNoMemory and the trees hold exactly the pieces counted, until a run
// in which no refusal fires reads the whole list.
TEST_F(PresortRead, RefusedAllocationEndsTheReadWhole) {
  NUVLogInit("/dev/null", "", 0);
  std::string list;
  // 37 and 40 share no factor, so i * 37 % 40 takes each value from 0 to 39 once, in the order 0,
  // 37, 34, 31 and so on. The 40 ZIPs are distinct and arrive out of order, so leaves are placed
  // at varied points of the tree.
  for (int i = 0; i < 40; ++i)
    list += automation_line(i, "7aa", "CITY ST " + std::to_string(10000 + i * 37 % 40) + "-0001");
  for (int nth = 1;; ++nth) {
    // Each round must start from empty trees; the pieces of a refused read are still in pieces_.
    release_pieces(pieces_);
    // Lives for one round, so the next one starts with a new fault set one allocation later.
    platform::scoped_fault fault(platform::sys_op::alloc, nth, ENOMEM);
    const int64_t got = read(list, 0x1FF);
    // Checked after failed reads too: a piece whose leaf was refused must be neither counted nor
    // left in the tree.
    EXPECT_EQ(walk(pieces_.automation).size(), size_t(pieces_.automation_count)) << nth;
    if (got != kReadNoMemory) {
      EXPECT_EQ(got, 40) << nth;
      // Shows that at least one round did end in a refusal; otherwise the test would pass without
      // testing anything.
      EXPECT_GT(nth, 1);
      break;
    }
  }
}

// rejects.csv on a full disk: the read fails instead of losing the lines.
TEST_F(PresortRead, FullDiskForRejectsIsAFailure) {
  // Opens the streams itself because read() would send the rejects to a normal file. Category 0
  // yields the one reject line. Such a short line can sit in the stdio buffer, in which case the
  // error shows at the closing fflush of read_delimited; both paths give the same code.
  list_ = one_of_each_category();
  file_ptr in(fmemopen(list_.data(), list_.size(), "rb"), &std::fclose);
  file_ptr full(std::fopen("/dev/full", "wb"), &std::fclose);
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(read_delimited(in.get(), 0x1FF, full.get(), pieces_), kReadRejectsError);
  EXPECT_NE(log().find("ERROR: rejects.csv write"), std::string::npos) << log();
}

// Records that cannot be presorted as they stand; each is dropped into
// rejects.csv and no read leaves its field.
struct integrity_case {
  const char* name;
  // With CRIS_SORT off, the automation rows fail on the last line alone; the rows that set it get
  // as far as the route, eLOT and county tags.
  bool cris_sort;
  const char* county;  // "" not configured
  const char* code;
  // The last line of the address, whose end holds the ZIP.
  const char* last;
  int reason;
};

// Each row spoils one thing. "0001-1001" has nine characters where a ZIP+4 takes ten. "R=C00" is
// one short of a four-character route, and "R=" leaves nothing behind the tag. "Y 10001-1001" has
// a valid ZIP+4, but the two-letter state before it would begin ahead of the line's first byte.
// The last two rows have no usable category digit, so they are refused before their ZIP is looked
// at.
constexpr integrity_case kIntegrity[] = {
    {"AutoZip5Only", false, "", "7aa", "NEW YORK NY 10001", kRejectAutoIntegrity},
    {"AutoEmptyLastLine", false, "", "7aa", "", kRejectAutoIntegrity},
    {"AutoNineCharacters", false, "", "7aa", "0001-1001", kRejectAutoIntegrity},
    {"AutoLetterInZip", false, "", "7aa", "NEW YORK NY 1000A-1001", kRejectAutoIntegrity},
    {"AutoLetterInZip4", false, "", "7aa", "NEW YORK NY 10001-10O1", kRejectAutoIntegrity},
    {"AutoRouteCutShort", true, "", "7aa M=1 R=C00", "NEW YORK NY 10001-1001", kRejectAutoIntegrity},
    {"AutoRouteAtFieldEnd", true, "", "7aa M=1 R=", "NEW YORK NY 10001-1001", kRejectAutoIntegrity},
    {"AutoElotCutShort", true, "", "7aa R=C001 E=A12", "NEW YORK NY 10001-1001", kRejectAutoIntegrity},
    {"AutoElotAtFieldEnd", true, "", "7aa R=C001 E=", "NEW YORK NY 10001-1001", kRejectAutoIntegrity},
    {"AutoElotNotDigits", true, "", "7aa R=C001 E=A12X4", "NEW YORK NY 10001-1001", kRejectAutoIntegrity},
    {"AutoStateBeyondLine", true, "NY 61", "7aa R=C001 E=A0012 C=61", "Y 10001-1001", kRejectAutoIntegrity},
    {"AutoCountyCutShort", true, "NY 61", "7aa R=C001 E=A0012 C=", "NEW YORK NY 10001-1001", kRejectAutoIntegrity},
    {"NonAutoShortLine", false, "", "1ps", "1234", kRejectIntegrity},
    {"NonAutoLetterInZip", false, "", "2pn", "CITY ST 1234X", kRejectIntegrity},
    {"NonAutoCountyStateCut", false, "NY 61", "3ps M=1 C=N", "CITY NY 10001", kRejectIntegrity},
    {"NonAutoCountyNumberMissing", false, "NY 61", "3ps M=1 C=NY", "CITY NY 10001", kRejectIntegrity},
    {"NoCategory", false, "", "", "CITY ST 10001", kRejectIntegrity},
    {"CategoryNotADigit", false, "", "Xaa", "CITY ST 10001-1001", kRejectIntegrity},
};

class PresortReadIntegrity : public PresortRead, public testing::WithParamInterface<integrity_case> {};

// The bad record stands between two good ones, so the count of 2 also proves that the read goes on
// after a reject. It is record 2 in rejects.csv, and its reason text appears in the log together
// with its key.
TEST_P(PresortReadIntegrity, DropsTheRecordWithItsMessage) {
  const integrity_case& c = GetParam();
  nuv_config.CRIS_SORT = c.cris_sort;
  std::snprintf(nuv_config.COUNTY, sizeof nuv_config.COUNTY, "%s", c.county);
  std::snprintf(nuv_config.COUNTY_STATE, sizeof nuv_config.COUNTY_STATE, "%.2s", c.county);
  // "NY 61" gives the state "NY" and, from position 3, the number 61. The test for an empty string
  // comes first because "" has no position 3 to read.
  nuv_config.COUNTY_NUMBER = c.county[0] ? std::atoi(c.county + 3) : 0;
  const std::string bad = coded_line("BAD", c.code, "1 MAIN ST", c.last);
  EXPECT_EQ(read(automation_line(1) + bad + automation_line(3), 0x1FF), 2);
  EXPECT_EQ(pieces_.records, 3);
  EXPECT_EQ(pieces_.rejected, 1);
  const std::string text = reject_reason_text(c.reason);
  EXPECT_EQ(rejects(), "BAD,2," + std::to_string(c.reason) + "," + text + "\r\n");
  EXPECT_NE(log().find("*** " + text + " ***\nBAD\n"), std::string::npos) << log();
}

INSTANTIATE_TEST_SUITE_P(Lines, PresortReadIntegrity, testing::ValuesIn(kIntegrity),
                         [](const auto& info) { return std::string(info.param.name); });

// The keys and the order of automation pieces with CRIS_SORT.
TEST_F(PresortRead, CrisSortOrdersByRouteElotAndPrimary) {
  nuv_config.CRIS_SORT = 1;
  std::string list;
  const auto add = [&](const char* key, const char* tags, const char* delivery, const char* last) {
    list += coded_line(key, std::string("7aa M=1 Q=H F=.. ") + tags, delivery, last);
  };
  // The expected order follows the key chain. FIRST has the lowest ZIP, 09999. In route C001,
  // sequence 3 precedes 5. Direction A sorts primary numbers upwards as text, so 1, 15, 2;
  // direction D sorts them downwards, so 30, 10. Z2 comes last: its sequence of 1 is lower, but
  // route C002 is compared first.
  add("Z2", "R=C002 E=A0001", "1 MAIN ST", "CITY ST 10001-0002");
  add("D10", "R=C001 E=D0005", "10 OAK AVE", "CITY ST 10001-0003");
  add("D30", "R=C001 E=D0005", "30 OAK AVE", "CITY ST 10001-0003");
  add("A2", "R=C001 E=A0003", "2 ELM ST", "CITY ST 10001-0001");
  add("A1", "R=C001 E=A0003", "1 ELM ST", "CITY ST 10001-0009");
  add("BOX", "R=C001 E=A0003", "PO BOX 15", "CITY ST 10001-0009");
  add("FIRST", "R=C009 E=A0001", "9 ANY ST", "CITY ST 09999-0001");
  EXPECT_EQ(read(list, 0x1FF), 7);
  std::vector<std::string> keys;
  for (const PIECE& p : walk(pieces_.automation)) keys.push_back(std::string(p.zip5) + "/" + p.route + "/" + p.primary);
  EXPECT_EQ(keys, (std::vector<std::string>{"09999/C009/9", "10001/C001/1", "10001/C001/15", "10001/C001/2",
                                            "10001/C001/30", "10001/C001/10", "10001/C002/1"}));
  const std::vector<PIECE> pieces = walk(pieces_.automation);
  // Piece 1 is A1: ZIP+4 add-on 0009 is kept as the number 9, and E=A0003 is split into the letter
  // A and the number 3.
  EXPECT_EQ(pieces[1].zip4, 9);
  EXPECT_EQ(pieces[1].elot_sequence, 3);
  EXPECT_EQ(pieces[1].elot_direction, 'A');
  // Piece 4 is D30, the first of the descending pair.
  EXPECT_EQ(pieces[4].elot_direction, 'D');
}

// Without CRIS_SORT only the ZIP and the input order count.
TEST_F(PresortRead, WithoutCrisSortZipThenInputOrder) {
  // Records 2 and 3 share ZIP 10001. Their routes and their ZIP+4 add-ons would both put record 3
  // first, so finding record 2 ahead shows that neither is compared. Record 1 starts at offset 0
  // but has ZIP 10002 and lands last.
  EXPECT_EQ(
      read(automation_line(1, "7aa R=C002", "C ST 10002-0001") + automation_line(2, "7aa R=C001", "C ST 10001-0009") +
               automation_line(3, "7aa R=C000", "C ST 10001-0001"),
           0x1FF),
      3);
  std::vector<int64_t> offsets;
  for (const PIECE& p : walk(pieces_.automation)) {
    offsets.push_back(p.offset);
    EXPECT_STREQ(p.route, "");  // not read without CRIS_SORT
  }
  EXPECT_TRUE(offsets[0] < offsets[1] && offsets[2] == 0);
}

struct county_case {
  const char* name;
  const char* code;
  const char* last;
  char in_county;
};

// The configured county is NY 61. An automation record takes the state from its last line and the
// number from C=61; a non-automation record carries both in the tag, as C=NY61. NY610 must not
// match by its first two digits, and a missing tag on an automation record means not in county,
// not a reject.
constexpr county_case kCounties[] = {
    {"AutoInCounty", "7aa R=C001 E=A0001 C=61", "CITY NY 10001-0001", 1},
    {"AutoOtherCounty", "7aa R=C001 E=A0001 C=62", "CITY NY 10001-0001", 0},
    {"AutoOtherState", "7aa R=C001 E=A0001 C=61", "CITY NJ 10001-0001", 0},
    {"AutoNoCountyTag", "7aa R=C001 E=A0001", "CITY NY 10001-0001", 0},
    {"NonAutoInCounty", "2pn M=1 C=NY61", "CITY NY 10001", 1},
    {"NonAutoOtherCounty", "2pn M=1 C=NY610", "CITY NY 10001", 0},
    {"NonAutoOtherState", "3ps M=1 C=NJ61", "CITY NY 10001", 0},
};

class PresortReadCounty : public PresortRead, public testing::WithParamInterface<county_case> {};

TEST_P(PresortReadCounty, SetsTheInCountyFlag) {
  const county_case& c = GetParam();
  nuv_config.CRIS_SORT = 1;
  std::snprintf(nuv_config.COUNTY, sizeof nuv_config.COUNTY, "NY 61");
  std::snprintf(nuv_config.COUNTY_STATE, sizeof nuv_config.COUNTY_STATE, "NY");
  nuv_config.COUNTY_NUMBER = 61;
  (void)read(coded_line("K", c.code, "1 MAIN ST", c.last), 0x1FF);
  ASSERT_EQ(pieces_.rejected, 0) << rejects();
  // Picks the tree by the category character; '4' and above are automation.
  const std::vector<PIECE> pieces = walk(c.code[0] >= '4' ? pieces_.automation : pieces_.nonautomation);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].in_county, c.in_county);
}

INSTANTIATE_TEST_SUITE_P(Tags, PresortReadCounty, testing::ValuesIn(kCounties),
                         [](const auto& info) { return std::string(info.param.name); });

// A long primary word is cut to the piece's 66 characters.
TEST_F(PresortRead, PrimaryNumberIsCut) {
  nuv_config.CRIS_SORT = 1;
  EXPECT_EQ(read(coded_line("K", "7aa R=C001", std::string(100, '7') + " MAIN ST", "C ST 10001-0001"), 0x1FF), 1);
  // Building a string from primary reads up to its terminating zero, so an exact match also shows
  // that the cut text is terminated.
  EXPECT_EQ(std::string(walk(pieces_.automation)[0].primary), std::string(kPrimarySize, '7'));
}

// Random and mutated lines: every record ends as a piece or a reject, or
// the read ends with a reader error; never a fault (sanitizers) and never a
// record counted twice.
TEST_F(PresortRead, RandomAndMutatedLinesRunClean) {
  NUVLogInit("/dev/null", "", 0);
  nuv_config.CRIS_SORT = 1;
  std::snprintf(nuv_config.COUNTY, sizeof nuv_config.COUNTY, "NY 61");
  std::snprintf(nuv_config.COUNTY_STATE, sizeof nuv_config.COUNTY_STATE, "NY");
  nuv_config.COUNTY_NUMBER = 61;
  // A fixed seed repeats the same sequence on each run, so a failure can be reproduced.
  std::mt19937 rng(102);
  static const char* kSeeds[] = {"7aa M=1 Q=H F=.. R=C001 D=01 E=A0012 C=61", "2pn M=1 C=NY61", "0nz", "1ps",
                                 "4av R=H012 E=D9999"};
  // Mixes digits and tag letters with the delimiter, the qualifier and line breaks. coded_line
  // quotes the field, so these bytes reach the key checks as data instead of splitting the record.
  static constexpr char kBytes[] = "0123456789 -=,\"ACDERNY\r\n";
  std::uniform_int_distribution<int> pick(0, 99);
  int64_t records = 0;
  for (int batch = 0; batch < 100; ++batch) {
    std::string list;
    for (int i = 0; i < 1000; ++i) {
      std::string code = kSeeds[pick(rng) % 5];
      std::string last = "NEW YORK NY 10001-1001";
      std::string* target = pick(rng) < 50 ? &code : &last;
      const int edits = pick(rng) % 4;
      // Up to three edits hit either the result text or the last line. Cutting can empty the
      // string, and the loop must stop then because the modulo below would divide by zero.
      for (int e = 0; e < edits && !target->empty(); ++e) {
        const size_t at = size_t(pick(rng)) % target->size();
        if (pick(rng) < 50) {
          target->erase(at);  // cut short
        } else {
          (*target)[at] = kBytes[size_t(pick(rng)) % (sizeof kBytes - 1)];
        }
      }
      list += coded_line(std::to_string(i), code, "PO BOX 9", last);
    }
    release_pieces(pieces_);
    // About one batch in ten uses a random bitmap from 0 to 99, so the filter path is mixed in.
    // Such a bitmap reaches bit 6 at most, so category 8 is left out in those batches.
    const int64_t got = read(list, pick(rng) < 90 ? 0x1FF : pick(rng));
    if (got >= 0) {
      // Holds for complete reads only; a read that stops on an error is checked for its code
      // alone.
      EXPECT_EQ(pieces_.records, pieces_.automation_count + pieces_.nonautomation_count + pieces_.rejected);
      EXPECT_EQ(walk(pieces_.automation).size() + walk(pieces_.nonautomation).size(),
                size_t(pieces_.automation_count + pieces_.nonautomation_count));
    } else {
      EXPECT_TRUE(got == kReadSyntax || got == kReadOverflow) << got;
    }
    records += pieces_.records;
  }
  // 100 batches of 1000 lines make 100000. Requiring more than half guards against reader errors
  // ending the batches so early that little was tested.
  EXPECT_GT(records, 50000);
}

}  // namespace
