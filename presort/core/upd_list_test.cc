// The presorted list writer over a small hand-made coded list: numbers,
// both files' lines, barcodes, and the failures that must stop a run.
#include "presort/core/upd_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/fault.h"
#include "presort/core/container_fill.h"
#include "presort/core/imb_code.h"
#include "presort/core/logged_test.h"
#include "tests/support/test_support.h"

namespace {

// The fields of one written line.
std::vector<std::string> split_fields(const std::string& line, char) {
  // The second parameter has no name and no effect: the scan splits at commas with the double
  // quote as quote character, whatever the caller passes. If n is zero or negative the loop adds
  // nothing, so callers that index a field rely on the line having scanned.
  csv_store store;
  std::size_t consumed = 0;
  const int n = scan_csv_text(line, &consumed, store, ',', '"', 8192);
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.emplace_back(store.field(i));
  return out;
}

// The USPS-B-3200 worked example with an 11-digit routing code.
constexpr const char* kExampleTracking = "01234567094987654321";
// The bars of kExampleTracking with routing code 01234567891, 65 letters, one for each bar: A
// ascender, D descender, F full, T tracker.
constexpr const char* kExampleBars = "AADTFFDFTDADTAADAATFDTDDAAADDTDTTDAFADADDDTFFFDDTTTADFAAADFTDAADA";

// Fixture: a coded list written record by record, its pieces and groups,
// auto_list.csv and the group files in the test folder.
class UpdListTest : public presort_testing::logged_test {
 protected:
  // Both pointers stay null in a test that never calls writer(), hence the checks.
  void TearDown() override {
    if (input_ != nullptr) std::fclose(input_);
    if (auto_list_ != nullptr) std::fclose(auto_list_);
    logged_test::TearDown();
  }

  // Appends a record; its piece has the record's offset and ZIP5.
  void add(const std::string& record, const char* zip5, const char* route = "C001") {
    // The offset is taken before the text is appended, so it names the record's first byte. The
    // two bytes of CR LF count as well: the second record starts at the first one's length plus 2.
    PIECE p;
    p.offset = int64_t(list_.size());
    std::strcpy(p.zip5, zip5);
    std::strcpy(p.route, route);
    pieces_.push_back(p);
    list_ += record + "\r\n";
  }

  // A group of pieces [from, to] at a level, linked through next.
  SORT_GROUP& group(int from, int to, LEVEL level) {
    // Both ends are included, so group(3, 4) has a total of 2. The next pointer of the piece at to
    // is left as it was, which is what ends the chain for a freshly added piece. The deque keeps
    // earlier groups in place, so a test can hold references to two at once.
    SORT_GROUP& g = groups_.emplace_back();
    for (int i = from; i < to; ++i) pieces_[i].next = &pieces_[i + 1];
    g.first = &pieces_[from];
    g.last = &pieces_[to];
    g.total = to - from + 1;
    g.level = level;
    return g;
  }

  // Opens the files; settings_ and options_ may be changed before.
  presorted_list_writer& writer() {
    // The list reaches the disk here, so a record added later would not be in the file the writer
    // reads. The input is opened in binary mode because PIECE offsets are byte offsets that count
    // each CR.
    nuvtest::write_file(dir_.file("a_list.csv"), list_);
    input_ = std::fopen(dir_.file("a_list.csv").c_str(), "rb");
    auto_list_ = std::fopen(dir_.file("auto_list.csv").c_str(), "wb");
    settings_.input = input_;
    settings_.auto_list = auto_list_;
    // Filled in only when empty, so a test can point the group files at a folder of its own
    // choice.
    if (settings_.group_dir.empty()) settings_.group_dir = dir_.path();
    writer_.emplace_back(settings_, options_);
    return writer_.back();
  }

  std::string file(const std::string& name) {
    // Lines may still sit in the stdio buffer of auto_list_. Without the flush a test that reads
    // the file before finish(), such as LevelDigitWhereTheOelPrints, could miss them.
    std::fflush(auto_list_);
    return nuvtest::read_file(dir_.file(name));
  }

  std::vector<std::string> lines(const std::string& name) {
    std::vector<std::string> out;
    const std::string text = file(name);
    // Only text closed by CR LF becomes a line: a tail without it is dropped, and an empty file
    // gives no lines. A line break inside a quoted field would split the record.
    for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) {
      out.push_back(text.substr(at, end - at));
    }
    return out;
  }

  // The whole text of a_list.csv; the offsets of pieces_ count bytes in it.
  std::string list_;
  // A deque because next, first and last point into it: push_back leaves the existing elements
  // where they are, while a vector could move them.
  std::deque<PIECE> pieces_;
  std::deque<SORT_GROUP> groups_;
  std::deque<presorted_list_writer> writer_;
  presorted_list_settings settings_;
  presorted_list_options options_;
  std::FILE* input_ = nullptr;
  std::FILE* auto_list_ = nullptr;
};

// Five pieces: three of 62703 and two of 62704.
class UpdListFive : public UpdListTest {
 protected:
  void SetUp() override {
    UpdListTest::SetUp();
    // The eighth field is the routing code, which auto_list.csv does not repeat. Only this record
    // goes on to a sixteenth field, E1, which must come out behind the four numbers.
    add("K1,4av R=C001,JOHN SMITH,,,123 MAIN ST,SPRINGFIELD IL 62703-1234,627031234011,,,,,,,,E1", "62703");
    add("K2,4av R=C001,\"SMITH, ANN\",,,125 MAIN ST,SPRINGFIELD IL 62703-1236,627031236251", "62703");
    // All three name fields are empty, so the group file has to put RECIPIENT in their place.
    add("K3,4av R=C001,,,,127 MAIN ST,SPRINGFIELD IL 62703-1238,627031238271", "62703");
    // A comma and doubled quotes inside a quoted name must survive both reading and writing, and
    // all three name fields are filled.
    add("K4,4av R=C002,\"BOB \"\"B\"\" JONES\",ACME CO,STE 2,1 ELM ST,SPRINGFIELD IL 62704-0001,627040001011", "62704");
    add("K5,4av R=C002,AL ROE,,,3 ELM ST,SPRINGFIELD IL 62704-0003,627040003031", "62704");
  }
};

TEST_F(UpdListFive, TwoContainersOfThreeAndTwo) {
  settings_.shape = kShapeFlat;  // flats always print the OEL
  presorted_list_writer& w = writer();
  SORT_GROUP& a = group(0, 2, LEVEL_AUTO_5DG);
  SORT_GROUP& b = group(3, 4, LEVEL_AUTO_3DG);
  ASSERT_EQ(w.UpdList(a, a.first, 3, 3, 1), kUpdOk);
  // The arguments after the first piece are the number of pieces to place, the running total
  // including them, and the container number. The first SEQ_NO is total minus count plus 1: here 5
  // - 2 + 1 = 4, so the pieces get 4 and 5.
  ASSERT_EQ(w.UpdList(b, b.first, 2, 5, 2), kUpdOk);
  ASSERT_EQ(w.finish(), kUpdOk);
  EXPECT_EQ(w.pieces_written(), 5);
  EXPECT_EQ(file("auto_list.csv"),
            "K1,4av R=C001,***** 5-DIGIT 62703,JOHN SMITH,,,123 MAIN ST,SPRINGFIELD IL 62703-1234,,1,1,1,1,E1\r\n"
            "K2,4av R=C001,***** 5-DIGIT 62703,\"SMITH, ANN\",,,125 MAIN ST,SPRINGFIELD IL 62703-1236,,2,1,1,2\r\n"
            "K3,4av R=C001,***** 5-DIGIT 62703,,,,127 MAIN ST,SPRINGFIELD IL 62703-1238,,3,1,1,3\r\n"
            "K4,4av R=C002,***** 3-DIGIT 627,\"BOB \"\"B\"\" JONES\",ACME CO,STE 2,1 ELM ST,"
            "SPRINGFIELD IL 62704-0001,,4,2,1,1\r\n"
            "K5,4av R=C002,***** 3-DIGIT 627,AL ROE,,,3 ELM ST,SPRINGFIELD IL 62704-0003,,5,2,1,2\r\n");
  // Names move down to stand next to the address, so a single name has two empty fields before it.
  // The last two fields are the container number joined to SEQ_NO, then SEQ_NO alone. SEQ_NO does
  // not restart with a container, which is why group_2.csv begins at 2-4.
  EXPECT_EQ(file("group_1.csv"),
            ",,JOHN SMITH,123 MAIN ST,SPRINGFIELD IL 62703-1234,,***** 5-DIGIT 62703,1-1,1\r\n"
            ",,\"SMITH, ANN\",125 MAIN ST,SPRINGFIELD IL 62703-1236,,***** 5-DIGIT 62703,1-2,2\r\n"
            ",,RECIPIENT,127 MAIN ST,SPRINGFIELD IL 62703-1238,,***** 5-DIGIT 62703,1-3,3\r\n");
  EXPECT_EQ(file("group_2.csv"),
            "\"BOB \"\"B\"\" JONES\",ACME CO,STE 2,1 ELM ST,SPRINGFIELD IL 62704-0001,,***** 3-DIGIT 627,2-4,4\r\n"
            ",,AL ROE,3 ELM ST,SPRINGFIELD IL 62704-0003,,***** 3-DIGIT 627,2-5,5\r\n");
}

// Numbers of each auto_list.csv line: SEQ_NO, GRP_NO, BND_NO, BSQ_NO.
std::vector<std::string> numbers_of(const std::vector<std::string>& lines) {
  // The numbers follow the barcode field, index 8, so they are fields 9 to 12. A line must have at
  // least 13 fields, as the indexes are not checked.
  std::vector<std::string> out;
  for (const std::string& l : lines) {
    const std::vector<std::string> f = split_fields(l, ',');
    out.push_back(f[9] + "," + f[10] + "," + f[11] + "," + f[12]);
  }
  return out;
}

// Each UpdList call is one package. BND_NO goes up with every call for the same container and
// starts at 1 again in the next, while BSQ_NO restarts in every package. The second call places
// one piece at total 3 and so gives 3,1,2,1. It also starts in the middle of its group: the writer
// begins at the piece passed, not at the group's first.
TEST_F(UpdListFive, BundlesWithinAContainer) {
  presorted_list_writer& w = writer();
  SORT_GROUP& a = group(0, 2, LEVEL_AUTO_5DG);
  SORT_GROUP& b = group(3, 4, LEVEL_AUTO_5DG);
  ASSERT_EQ(w.UpdList(a, &pieces_[0], 2, 2, 1), kUpdOk);
  ASSERT_EQ(w.UpdList(a, &pieces_[2], 1, 3, 1), kUpdOk);  // a second package in the same tray
  ASSERT_EQ(w.UpdList(b, &pieces_[3], 1, 4, 2), kUpdOk);
  ASSERT_EQ(w.UpdList(b, &pieces_[4], 1, 5, 2), kUpdOk);
  ASSERT_EQ(w.finish(), kUpdOk);
  EXPECT_EQ(numbers_of(lines("auto_list.csv")),
            (std::vector<std::string>{"1,1,1,1", "2,1,1,2", "3,1,2,1", "4,2,1,1", "5,2,2,1"}));
  EXPECT_EQ(lines("group_1.csv").size(), 3u);
  EXPECT_EQ(lines("group_2.csv").size(), 2u);
}

// Container 1 comes back after container 2 was written. Its file must keep the first two lines and
// gain a third, and its package count must carry on: the last piece is 5,1,2,1, sequence 5 in
// package 2 of container 1.
TEST_F(UpdListFive, AContainerMetAgainIsAppendedTo) {
  presorted_list_writer& w = writer();
  SORT_GROUP& a = group(0, 2, LEVEL_AUTO_5DG);
  SORT_GROUP& b = group(3, 4, LEVEL_AUTO_5DG);
  ASSERT_EQ(w.UpdList(a, &pieces_[0], 2, 2, 1), kUpdOk);
  ASSERT_EQ(w.UpdList(b, &pieces_[3], 2, 4, 2), kUpdOk);
  ASSERT_EQ(w.UpdList(a, &pieces_[2], 1, 5, 1), kUpdOk);
  ASSERT_EQ(w.finish(), kUpdOk);
  const std::vector<std::string> group1 = lines("group_1.csv");
  ASSERT_EQ(group1.size(), 3u);
  EXPECT_EQ(split_fields(group1[2], ',')[8], "5");
  EXPECT_EQ(numbers_of(lines("auto_list.csv")).back(), "5,1,2,1");
}

// In the group file only the first piece of each package carries the OEL and the
// container-sequence field; the others leave both empty but keep their own sequence number. The
// switch force_oel is set because these letters would otherwise have no OEL at all.
TEST_F(UpdListFive, OelFirstOnlyAndLettersWithoutOel) {
  options_.oel_first_only = true;
  settings_.force_oel = true;
  presorted_list_writer& w = writer();
  SORT_GROUP& a = group(0, 2, LEVEL_AUTO_5DG);
  ASSERT_EQ(w.UpdList(a, a.first, 2, 2, 1), kUpdOk);
  ASSERT_EQ(w.UpdList(a, &pieces_[2], 1, 3, 1), kUpdOk);
  ASSERT_EQ(w.finish(), kUpdOk);
  const std::vector<std::string> g = lines("group_1.csv");
  ASSERT_EQ(g.size(), 3u);
  // The comparison starts at a marker inside the line, so the name and address columns do not
  // matter here. If the marker is absent, substr throws and the test fails.
  EXPECT_EQ(g[0].substr(g[0].find(",,***** ")), ",,***** 5-DIGIT 62703,1-1,1");
  EXPECT_EQ(g[1].substr(g[1].find("62703-1236,")), "62703-1236,,,,2");
  EXPECT_EQ(g[2].substr(g[2].find("62703-1238,")), "62703-1238,,***** 5-DIGIT 62703,1-3,3");
  // The presorted list carries the OEL on every piece.
  for (const std::string& l : lines("auto_list.csv")) EXPECT_EQ(split_fields(l, ',')[2], "***** 5-DIGIT 62703");
}

// With the settings as they stand the OEL is left empty in both files, but its column stays, so
// the fields behind it keep their positions.
TEST_F(UpdListFive, FirstClassLettersPrintNoOelWithoutTheSwitch) {
  presorted_list_writer& w = writer();
  SORT_GROUP& a = group(0, 2, LEVEL_AUTO_5DG);
  ASSERT_EQ(w.UpdList(a, a.first, 3, 3, 1), kUpdOk);
  ASSERT_EQ(w.finish(), kUpdOk);
  for (const std::string& l : lines("auto_list.csv")) EXPECT_EQ(split_fields(l, ',')[2], "");
  for (const std::string& l : lines("group_1.csv")) EXPECT_EQ(split_fields(l, ',')[6], "");
}

// This test sets no imb_base. All five pieces get an empty barcode field, yet the run succeeds,
// imb_errors() stays 0, and the log has a single "No IMb" entry; the second search starts just
// after the first hit to prove that.
TEST_F(UpdListFive, EmptyMailerIdGivesEmptyFieldsLoggedOnce) {
  presorted_list_writer& w = writer();
  SORT_GROUP& a = group(0, 4, LEVEL_AUTO_5DG);
  ASSERT_EQ(w.UpdList(a, a.first, 5, 5, 1), kUpdOk);
  ASSERT_EQ(w.finish(), kUpdOk);
  for (const std::string& l : lines("auto_list.csv")) EXPECT_EQ(split_fields(l, ',')[8], "");
  const std::string l = log();
  const std::size_t first = l.find("No IMb");
  ASSERT_NE(first, std::string::npos) << l;
  EXPECT_EQ(l.find("No IMb", first + 1), std::string::npos) << l;
  EXPECT_EQ(w.imb_errors(), 0);
}

// Barcodes: the base record's first digit by the container's OEL flag, the
// routing code of the record cut to 11 digits.
class UpdListBarcode : public UpdListTest {
 protected:
  void SetUp() override {
    UpdListTest::SetUp();
    add("K1,4av,A,,,1 A ST,X IL 62703-1234,01234567891C", "62703");  // 12 characters: cut to 11
    add("K2,4av,B,,,2 A ST,X IL 62703-1234,627031", "62703");        // 6 digits: an encoder error
    add("K3,4av,C,,,3 A ST,X IL 62703-1234,62703", "62703");
  }
};

// An encoder error costs a piece its barcode, not the run: UpdList still returns kUpdOk, K2's
// field is empty and imb_errors() counts 1. No OEL prints here, so the base record keeps its first
// digit 0, and K1 yields the worked example's bars after its code is cut from 12 characters to 11.
TEST_F(UpdListBarcode, BarsOfTheRecordsRoutingCode) {
  settings_.imb_base = kExampleTracking;
  presorted_list_writer& w = writer();
  SORT_GROUP& a = group(0, 2, LEVEL_AUTO_5DG);
  ASSERT_EQ(w.UpdList(a, a.first, 3, 3, 1), kUpdOk);
  ASSERT_EQ(w.finish(), kUpdOk);
  const std::vector<std::string> l = lines("auto_list.csv");
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(split_fields(l[0], ',')[8], kExampleBars);
  EXPECT_EQ(split_fields(l[1], ',')[8], "");  // never another piece's bars
  char bars[kImbBarCount + 1];
  ASSERT_EQ(ImbCode(kExampleTracking, "62703", bars), kImbOk);
  EXPECT_EQ(split_fields(l[2], ',')[8], bars);
  EXPECT_EQ(split_fields(lines("group_1.csv")[0], ',')[5], kExampleBars);
  EXPECT_EQ(w.imb_errors(), 1);
  EXPECT_NE(log().find("ERROR: ImbCode() 01234567094987654321 627031"), std::string::npos) << log();
}

// Periodicals print the OEL without force_oel, so the level replaces the first digit of the base:
// a 3-digit container turns 00700123456000000000 into 30700123456000000000.
TEST_F(UpdListBarcode, LevelDigitWhereTheOelPrints) {
  settings_.imb_base = "00700123456000000000";
  settings_.cls = kClassPeriodicals;
  presorted_list_writer& w = writer();
  SORT_GROUP& a = group(0, 0, LEVEL_AUTO_3DG);
  ASSERT_EQ(w.UpdList(a, a.first, 1, 1, 1), kUpdOk);
  char bars[kImbBarCount + 1];
  ASSERT_EQ(ImbCode("30700123456000000000", "01234567891", bars), kImbOk);
  EXPECT_EQ(split_fields(lines("auto_list.csv")[0], ',')[8], bars);
}

// The digits are written in place of bars: 20 of tracking followed by the routing code, 31 in all
// for K1 and 25 for K3. LEVEL_CRD with a printed OEL makes the first digit 1.
TEST_F(UpdListBarcode, ImbDataWritesTheDigits) {
  settings_.imb_base = "00700123456000000000";
  settings_.force_oel = true;
  options_.imb_data = true;
  presorted_list_writer& w = writer();
  SORT_GROUP& a = group(0, 2, LEVEL_CRD);
  ASSERT_EQ(w.UpdList(a, a.first, 3, 3, 1), kUpdOk);
  const std::vector<std::string> l = lines("auto_list.csv");
  EXPECT_EQ(split_fields(l[0], ',')[8], "1070012345600000000001234567891");
  EXPECT_EQ(split_fields(l[2], ',')[8], "1070012345600000000062703");
  EXPECT_EQ(w.imb_errors(), 1);  // 20 + 6 digits
  EXPECT_NE(log().find("ERROR: ImbCode() data should be 31 or 25 -- 10700123456000000000 -- 627031"),
            std::string::npos)
      << log();
}

// A record that cannot be read again stops the writer: no line is written
// for it, and no later call writes one either.
struct missing_case {
  const char* name;
  int64_t offset;  // -1: past the end of the list
  // Copied into the second piece, whose record holds 62703; a different value makes the ZIP check
  // fail although the record itself reads well.
  const char* zip5;
  int result;
  const char* failure;
};

// The offset of 2 to the power 40 guards the 64-bit seek: cut to 32 bits it would become 0, where
// a record with the matching ZIP 62703 stands. Offset 8 is the letter A just after the opening
// quote, since K1,4av," takes bytes 0 to 7, so the scan meets quotes out of place.
const missing_case kMissing[] = {
    {"PastTheEnd", -1, "62703", kUpdMissingRecord, "update_delimited(missing record)"},
    {"FarPastTheEnd", int64_t(1) << 40, "62703", kUpdMissingRecord, "update_delimited(missing record)"},
    {"AnotherRecord", 0, "62704", kUpdMissingRecord, "update_delimited(missing record)"},
    {"NegativeOffset", -5, "62703", kUpdSeekFailed, "update_delimited.fseek()"},
    {"InsideAQuotedField", 8, "62703", kUpdBadRecord, "update_delimited(bad record)"},
};

class UpdListMissing : public UpdListTest, public testing::WithParamInterface<missing_case> {};

// The first piece is good and is written; the second has the offset or ZIP of the case.
TEST_P(UpdListMissing, StopsWithAnError) {
  add("K1,4av,\"A \"\"Q\"\" B\",,,1 A ST,X IL 62703-1234,62703", "62703");
  add("K2,4av,B,,,2 A ST,X IL 62703-1234,62703", "62703");
  PIECE& bad = pieces_[1];
  const missing_case& c = GetParam();
  // The length of the list is known only here, so -1 is a marker for ten bytes past its end. As -1
  // is taken, the real offset -1 is requested by the marker -5.
  bad.offset = c.offset == -1 ? int64_t(list_.size()) + 10 : c.offset == -5 ? -1 : c.offset;
  std::strcpy(bad.zip5, c.zip5);
  presorted_list_writer& w = writer();
  SORT_GROUP& a = group(0, 1, LEVEL_AUTO_5DG);
  EXPECT_EQ(w.UpdList(a, a.first, 2, 2, 1), c.result);
  EXPECT_EQ(w.failure(), c.failure);
  EXPECT_EQ(w.pieces_written(), 1);
  // Piece 0 was written without trouble before, so an error for it now can only be the remembered
  // one.
  SORT_GROUP& again = group(0, 0, LEVEL_AUTO_5DG);
  EXPECT_EQ(w.UpdList(again, again.first, 1, 3, 2), c.result);
  EXPECT_EQ(w.finish(), c.result);
  EXPECT_EQ(lines("auto_list.csv").size(), 1u);
  EXPECT_NE(log().find("update_delimited()"), std::string::npos) << log();
}

INSTANTIATE_TEST_SUITE_P(Records, UpdListMissing, testing::ValuesIn(kMissing),
                         [](const auto& info) { return std::string(info.param.name); });

// The group links two pieces but three are asked for, so the chain ends early. In the log tot is
// the group's own total, 2, and place is the count requested, 3.
TEST_F(UpdListFive, PrematureEndOfTheGroup) {
  presorted_list_writer& w = writer();
  SORT_GROUP& a = group(0, 1, LEVEL_AUTO_5DG);
  EXPECT_EQ(w.UpdList(a, a.first, 3, 3, 1), kUpdPremature);
  EXPECT_EQ(w.failure(), "UpdList(Premature End)");
  const std::string l = log();
  EXPECT_NE(l.find("Premature End (62703)lvl(3)tot(2)place(3)"), std::string::npos) << l;
  EXPECT_NE(l.find("Expected (3) Found (2)"), std::string::npos) << l;
}

// A group file that cannot be created: the sink hears the PANIC EXIT text.
struct panic_record {
  int calls = 0;
  std::string message;
};

// The context must be the address of a panic_record, because the cast from void* is not checked.
void record_panic(void* context, const std::string& message) {
  auto* r = static_cast<panic_record*>(context);
  ++r->calls;
  r->message = message;
}

// The group file is opened before anything goes to the presorted list, so auto_list.csv stays
// empty. The errno of 2 is ENOENT, for the folder that does not exist.
TEST_F(UpdListFive, GroupFileThatCannotBeOpenedIsAPanic) {
  panic_record heard;
  settings_.sink = {&record_panic, &heard};
  settings_.group_dir = dir_.file("no-such-folder");
  presorted_list_writer& w = writer();
  SORT_GROUP& a = group(0, 2, LEVEL_AUTO_5DG);
  EXPECT_EQ(w.UpdList(a, a.first, 3, 3, 1), kUpdPanic);
  EXPECT_EQ(heard.calls, 1);
  EXPECT_EQ(heard.message, "PANIC EXIT ERROR: auto_open() errno=2 on group_1.csv");
  EXPECT_EQ(w.failure(), heard.message);
  EXPECT_EQ(file("auto_list.csv"), "");
  const std::string l = log();
  EXPECT_NE(l.find("auto_open()"), std::string::npos) << l;
  EXPECT_NE(l.find("PANIC EXIT"), std::string::npos) << l;
}

struct write_case {
  const char* name;
  // Counted from 1, starting when the fault is set up in the test.
  int nth_write;
  const char* failure;
};

// For each piece the group line is written before the auto_list.csv line, so write 1 hits the
// group file and write 2 the presorted list. A change of that order changes these numbers.
const write_case kWrites[] = {
    {"GroupFile", 1, "update_delimited.group_write()"},
    {"AutoList", 2, "update_delimited.a_list_write()"},
    {"GroupFileClose", 7, "update_delimited.group_write()"},  // 3 pieces x 2 lines, then the close
};

class UpdListWrite : public UpdListFive, public testing::WithParamInterface<write_case> {};

TEST_P(UpdListWrite, AFailedWriteIsAFailure) {
  presorted_list_writer& w = writer();
  SORT_GROUP& a = group(0, 2, LEVEL_AUTO_5DG);
  SORT_GROUP& b = group(3, 4, LEVEL_AUTO_5DG);
  int rc = kUpdOk;
  {
    // The fault ends with this block, so finish() runs with working writes and must still return
    // the earlier failure. The second container is placed only if the first went through, as it
    // does when the fault waits for write 7.
    platform::scoped_fault fault(platform::sys_op::write, GetParam().nth_write, ENOSPC);
    rc = w.UpdList(a, a.first, 3, 3, 1);
    if (rc == kUpdOk) rc = w.UpdList(b, b.first, 2, 5, 2);
  }
  EXPECT_EQ(rc, kUpdWriteFailed);
  EXPECT_EQ(w.failure(), GetParam().failure);
  EXPECT_EQ(w.finish(), kUpdWriteFailed);
}

INSTANTIATE_TEST_SUITE_P(Writes, UpdListWrite, testing::ValuesIn(kWrites),
                         [](const auto& info) { return std::string(info.param.name); });

// The sink's place call passes a count and a container but no running total, so the sink has to
// add up its own: 3, then 5. That makes the second container start at SEQ_NO 4.
TEST_F(UpdListFive, FillSinkNumbersByItsOwnTotal) {
  presorted_list_writer& w = writer();
  SORT_GROUP& a = group(0, 2, LEVEL_AUTO_5DG);
  SORT_GROUP& b = group(3, 4, LEVEL_AUTO_5DG);
  const container_sink sink = presorted_list_fill_sink(w);
  const PACK pack;
  sink.place(sink.context, pack, a, a.first, 3, 1);
  sink.place(sink.context, pack, b, b.first, 2, 2);
  ASSERT_EQ(w.finish(), kUpdOk);
  EXPECT_EQ(numbers_of(lines("auto_list.csv")),
            (std::vector<std::string>{"1,1,1,1", "2,1,1,2", "3,1,1,3", "4,2,1,1", "5,2,1,2"}));
}

}  // namespace

namespace {

// The two switches turn from numbers into booleans, while EDIT_CASE passes through as the number
// 2.
TEST(PresortedListOptions, ReadFromTheConfiguration) {
  nuv_config_record config;
  config.IMB_DATA = 1;
  config.OEL_1ST_ONLY = 1;
  config.EDIT_CASE = 2;
  std::strcpy(config.XTRA_NAD_DATA, "T::1");
  std::strcpy(config.MAILERID, "123456");
  config.SPC_DELIM = 100;  // raised as the input reader raises it
  const presorted_list_options o = presorted_list_options_of(config);
  EXPECT_TRUE(o.imb_data);
  EXPECT_TRUE(o.oel_first_only);
  EXPECT_EQ(o.edit_case, 2);
  EXPECT_EQ(o.keyline, "T::1");
  EXPECT_EQ(o.mailer_id, "123456");
  // The expected limit comes from the same csv_longest call rather than a fixed number, so the
  // test follows a change in that rule.
  EXPECT_EQ(o.longest, csv_longest(kListCsv, 100));
}

}  // namespace
