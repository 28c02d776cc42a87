/*
 * Checks the eLOT reader and writer through section files in a temporary directory. A reader test
 * builds an image, from hex words or with the writer, saves it under an ML0124 name, opens it,
 * then compares decoded entries or the five-character code. Images built from hex test the reader
 * against the layout itself, so a mistake shared with the writer cannot cancel out. Loaded
 * sections outlive a test unless freed, so the fixture frees them each time. Entries and code live
 * in the calling thread's state, and the next call overwrites them.
 */
#include "refdata/elot.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/log.h"
#include "platform/fault.h"
#include "refdata/elot_writer.h"
#include "refdata/zip4_test_bytes.h"
#include "tests/support/test_support.h"

namespace {

using zip4test::hex_bytes;

// A section file built by hand: each route's key and its words.
struct raw_route {
  // ZIP * 10,000 + route base + number: ZIP 12345, city route 1 is 123451001.
  uint32_t key;
  // Bytes in file order, low byte first: "D2 04" is the word 0x04D2, kind 0 with add-on 1234.
  const char* words_hex;
};

void put_u32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Appends each route's words to one block while its index entry records where they start, then
// joins count, index and words. Routes stay in the order given and nothing is checked, so a test
// can build an image the reader must refuse.
std::vector<uint8_t> section_bytes(const std::vector<raw_route>& routes) {
  std::vector<uint8_t> index;
  std::vector<uint8_t> words;
  // Offsets count from the start of the file, so the words begin after the count and the whole
  // index: 14 for one route, 24 for two.
  const uint32_t start = static_cast<uint32_t>(4 + 10 * routes.size());
  for (const raw_route& r : routes) {
    const std::vector<uint8_t> w = hex_bytes(r.words_hex);
    put_u32(index, r.key);
    put_u32(index, start + static_cast<uint32_t>(words.size()));
    index.push_back(static_cast<uint8_t>(w.size()));
    index.push_back(static_cast<uint8_t>(w.size() >> 8));
    words.insert(words.end(), w.begin(), w.end());
  }
  std::vector<uint8_t> file;
  put_u32(file, static_cast<uint32_t>(routes.size()));
  file.insert(file.end(), index.begin(), index.end());
  file.insert(file.end(), words.begin(), words.end());
  return file;
}

// Writes the first n entries of this thread's table as text. The table holds only the last route
// decoded, so elot_section must run first; passing its result as n ensures that order.
std::string entries_text(int n) {
  const elot_thread_state& st = thread_elot_state();
  std::string t;
  for (int i = 0; i < n; ++i) {
    const elot_entry& e = st.entries[i];
    t += (i == 0 ? "" : "; ") + std::to_string(e.addon_low) + "-" + std::to_string(e.addon_high) + "/" +
         std::to_string(e.point_low) + "-" + std::to_string(e.point_high) + "/" + e.direction +
         std::to_string(e.sequence);
  }
  return t;
}

// Gives each test its own directory and log. NUV_ROOT points at that directory, so a path in the
// "C:\NUV\..." form leads there too.
class ElotFiles : public testing::Test {
 protected:
  void SetUp() override {
    root_ = std::make_unique<nuvtest::scoped_env>("NUV_ROOT", dir_.path());
    NUVLogInit(dir_.file("elot.log").c_str(), "", 0);
  }
  // Without this the sections of one test would still answer lookups in the next.
  void TearDown() override { elot_free(); }
  void write(const std::string& name, const std::vector<uint8_t>& bytes) {
    nuvtest::write_file(dir_.file(name), std::string(bytes.begin(), bytes.end()));
  }
  // Serves only the listed prefixes, each 0 to 99 because it indexes the array. The version is
  // fixed at 0124, so files must be named ML0124.Z<nn> to be found.
  int open(std::initializer_list<int> prefixes) {
    uint8_t served[100] = {};
    for (int p : prefixes) served[p] = 1;
    return openelot(dir_.path().c_str(), "0124", std::span<const uint8_t, 100>(served));
  }
  std::string log() const { return nuvtest::read_file(dir_.file("elot.log")); }

  nuvtest::temp_dir dir_;
  std::unique_ptr<nuvtest::scoped_env> root_;
};

struct DecodeCase {
  const char* name;
  const char* words_hex;
  const char* entries;  // add-on low-high/points low-high/direction and sequence
};

class ElotDecode : public ElotFiles, public testing::WithParamInterface<DecodeCase> {};

// Puts the words under a single route, C 1 of ZIP 12345, and compares the whole table. A wrong
// entry count shows up as well, since n decides how much text is written.
TEST_P(ElotDecode, DecodesTheRouteWords) {
  const DecodeCase& c = GetParam();
  write("ML0124.Z12", section_bytes({{123451001, c.words_hex}}));
  ASSERT_EQ(open({12}), 0);
  const int n = elot_section("12345", "C001");
  EXPECT_EQ(entries_text(n), c.entries);
}

// Worked example, Kind1PairsCoverPointRanges: 0x44D2 is kind 1 with add-on 1234, the byte 02
// announces two pairs, 0x03FC is 1020 for points 10 to 20, and 0x0897 is 2199 for 21 to 99. In
// Kind2ClosedByKind3, 0x8064 opens at 100 and the next word, 0xC0C8, starts at 200, so the first
// range ends at 199. SequenceUsesBit15 reads 0x8005 as 32768 + 5. The case names become test
// names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Words, ElotDecode,
    testing::Values(
        DecodeCase{"Kind0OneAddonEveryPoint", "D2 04 11 00", "1234-1234/0-99/A17"},
        DecodeCase{"Kind0Descending", "D2 04 11 40", "1234-1234/0-99/D17"},
        DecodeCase{"Kind1PairsCoverPointRanges", "D2 44 02 FC 03 05 00 97 08 06 00",
                   "1234-1234/10-20/A5; 1234-1234/21-99/A6"},
        DecodeCase{"Kind2ClosedByKind3", "64 80 07 00 C8 C0 2B 01 08 00", "100-199/0-99/A7; 200-299/0-99/A8"},
        DecodeCase{"Kind2ClosedByKind2", "64 80 07 00 C8 80 08 00", "100-199/0-99/A7; 200-0/0-99/A8"},
        DecodeCase{"Kind2BeforeKind0KeepsHighZero", "64 80 07 00 0A 00 09 00", "100-0/0-99/A7; 10-10/0-99/A9"},
        DecodeCase{"Kind2BeforeKind1KeepsHighZero", "64 80 07 00 0A 40 01 01 00 09 00", "100-0/0-99/A7; 10-10/0-1/A9"},
        DecodeCase{"Kind2AtTheEndKeepsHighZero", "64 80 07 00", "100-0/0-99/A7"},
        DecodeCase{"Kind3HighTakesLow14Bits", "C8 C0 2B C1 08 00", "200-299/0-99/A8"},
        DecodeCase{"SequenceUsesBit15", "D2 04 05 80", "1234-1234/0-99/A32773"},
        DecodeCase{"WordsEndingInsideAnEntryGiveNothing", "D2 04 11", ""},
        DecodeCase{"PairsCutGiveNothing", "D2 44 02 FC 03 05 00", ""}, DecodeCase{"NoWords", "", ""}),
    [](const auto& i) { return std::string(i.param.name); });

struct CodeCase {
  const char* name;
  const char* zip;
  const char* route;
  const char* addon;
  const char* point;
  const char* code;
};

class ElotCode : public ElotFiles, public testing::WithParamInterface<CodeCase> {};

// Route C 1 holds the interesting words: 0x670F has bit 14 set and leaves 9999, giving D9999,
// while 0x2710 is 10000, one more than four digits can show. The code is checked both as returned
// and in the thread's state, which must agree.
TEST_P(ElotCode, GivesDirectionAndSequence) {
  const CodeCase& c = GetParam();
  // Keys ZIP * 10,000 + route base (B 0, C 1000, H 2000, R 3000) + number.
  write("ML0124.Z12",
        section_bytes({{123450002, "00 00 01 00"},
                       {123451001, "D2 44 01 FC 03 05 00  D3 04 0F 67  D4 04 10 27  64 80 07 00 C8 C0 2B 01 08 00"},
                       {123452003, "00 00 02 00"},
                       {123453004, "00 00 03 00"}}));
  ASSERT_EQ(open({12}), 0);
  EXPECT_STREQ(elot_code(c.zip, c.route, c.addon, c.point), c.code);
  EXPECT_STREQ(thread_elot_state().code, c.code);
}

// C001 and C0001 both give key 123451001, because only the number counts. C1001 must be refused by
// its range: 1000 + 1001 would make key 123452001, which belongs to highway route 1.
INSTANTIATE_TEST_SUITE_P(
    Points, ElotCode,
    testing::Values(CodeCase{"PointInsideAPair", "12345", "C001", "1234", "15", "A0005"},
                    CodeCase{"PairT1020CoversPoints10To20", "12345", "C001", "1234", "20", "A0005"},
                    CodeCase{"PointOutsideThePair", "12345", "C001", "1234", "21", "D0000"},
                    CodeCase{"RouteCFollowedBy0001", "12345", "C0001", "1234", "10", "A0005"},
                    CodeCase{"Descending9999", "12345", "C001", "1235", "00", "D9999"},
                    CodeCase{"SequencePast9999HasNoCode", "12345", "C001", "1236", "00", "D0000"},
                    CodeCase{"AddonRangeClosedByTheNextWord", "12345", "C001", "0199", "42", "A0007"},
                    CodeCase{"AddonAfterTheRange", "12345", "C001", "0300", "42", "D0000"},
                    CodeCase{"BoxRoute", "12345", "B002", "0000", "01", "A0001"},
                    CodeCase{"HighwayContractRoute", "12345", "H003", "0000", "01", "A0002"},
                    CodeCase{"RuralRoute", "12345", "R004", "0000", "01", "A0003"},
                    CodeCase{"GeneralDeliveryWithoutLookup", "99999", "G001", "", "", "A0001"},
                    CodeCase{"UnknownRouteType", "12345", "X001", "0000", "01", "D0000"},
                    CodeCase{"RouteNumberPast999", "12345", "C1001", "1234", "15", "D0000"},
                    CodeCase{"RouteNotInTheIndex", "12345", "C009", "1234", "15", "D0000"},
                    CodeCase{"SectionNotPresent", "13345", "C001", "1234", "15", "D0000"},
                    CodeCase{"AddonNotFourDigits", "12345", "C001", "12A4", "15", "D0000"},
                    CodeCase{"ZipNotFiveDigits", "1234", "C001", "1234", "15", "D0000"}),
    [](const auto& i) { return std::string(i.param.name); });

// ZIP 00000 with box route 0 is the one route whose key is 0. The index does hold that key and the
// file opens, yet the lookup must return no entries.
TEST_F(ElotFiles, KeyZeroFindsNothing) {
  write("ML0124.Z00", section_bytes({{0, "00 00 01 00"}}));
  ASSERT_EQ(open({0}), 0);
  EXPECT_EQ(elot_section("00000", "B000"), 0);
}

TEST_F(ElotFiles, ARouteOfMoreThan10000EntriesKeepsTheFirst) {
  // 10,050 entries of four bytes each take 40,200 bytes, within the 65,535 that the 16-bit length
  // can hold. Add-on 5 appears early with A 1 and again in the last entry with D 2, which lies
  // past the table's limit.
  elot_route route{12345, 'C', 1, {}};
  for (int i = 0; i < kElotMaxEntries + 50; ++i) route.entries.push_back({i % 10000, i % 10000, 0, 99, 1, 'A'});
  route.entries.back() = {5, 5, 0, 99, 2, 'D'};
  std::string error;
  ASSERT_TRUE(elot_write_section(dir_.file("ML0124.Z12"), std::vector<elot_route>{route}, &error)) << error;
  ASSERT_EQ(open({12}), 0);
  EXPECT_EQ(elot_section("12345", "C001"), kElotMaxEntries);
  EXPECT_STREQ(elot_code("12345", "C001", "0005", "00"), "A0001");
}

TEST_F(ElotFiles, WriterRoundTripOfEveryWordKind) {
  // Together these entries use all four kinds: 1234 is kind 0, the two 1235 entries share one kind
  // 1 group, 100-199 is kind 2 because 200 follows it, and 200-299 is kind 3 because 400 does not
  // adjoin it. The routes are out of key order, so the writer has to sort them, and the last one
  // has no words at all.
  std::vector<elot_route> routes = {
      {12345,
       'C',
       1,
       {{1234, 1234, 0, 99, 17, 'A'},
        {1235, 1235, 10, 20, 5, 'D'},
        {1235, 1235, 21, 99, 6, 'A'},
        {100, 199, 0, 99, 7, 'A'},
        {200, 299, 0, 99, 8, 'D'},
        {400, 450, 0, 99, 9, 'A'},
        {7, 7, 3, 3, 16383, 'A'}}},
      {12399, 'R', 999, {{0, 9999, 0, 99, 1, 'A'}}},
      {12000, 'B', 0, {}},
  };
  std::string error;
  ASSERT_TRUE(elot_write_section(dir_.file("ML0124.Z12"), routes, &error)) << error;
  ASSERT_EQ(open({12}), 0);
  EXPECT_EQ(entries_text(elot_section("12345", "C001")),
            "1234-1234/0-99/A17; 1235-1235/10-20/D5; 1235-1235/21-99/A6; 100-199/0-99/A7; 200-299/0-99/D8; "
            "400-450/0-99/A9; 7-7/3-3/A16383");
  EXPECT_EQ(entries_text(elot_section("12399", "R999")), "0-9999/0-99/A1");
  EXPECT_EQ(elot_section("12000", "B000"), 0);
}

TEST_F(ElotFiles, WriterRefusesWhatTheFormatCannotHold) {
  const std::vector<std::vector<elot_route>> bad = {
      {{12345, 'C', 1, {{100, 199, 0, 50, 1, 'A'}}}},       // an add-on range over some points
      {{12345, 'C', 1, {{100, 100, 0, 99, 0x4000, 'A'}}}},  // bit 14 is the direction
      {{12345, 'C', 1, {}}, {12345, 'C', 1, {}}},           // a route twice
      {{12345, 'C', 1, {}}, {13345, 'C', 1, {}}},           // two sections
      {{12345, 'G', 1, {}}},                                // no such route type
      {{12345, 'C', 1000, {}}},                             // route number past 999
  };
  for (std::size_t i = 0; i < bad.size(); ++i) {
    SCOPED_TRACE(i);
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_FALSE(elot_encode_section(bad[i], &bytes, &error));
    EXPECT_FALSE(error.empty());
  }
}

TEST_F(ElotFiles, ReadsOnlyServedSectionsWhateverTheCase) {
  // 4 + 10 + 4 = 18 bytes. The memory count must equal this, which shows that section 13 was not
  // read although its file exists.
  const std::vector<uint8_t> twelve = section_bytes({{123451001, "D2 04 11 00"}});
  write("ml0124.z12", twelve);
  write("ML0124.Z13", section_bytes({{133451001, "D2 04 11 00"}}));
  ASSERT_EQ(open({12, 14}), 0);  // section 14 has no file: absent
  EXPECT_EQ(elot_memory_bytes(), static_cast<int64_t>(twelve.size()));
  EXPECT_STREQ(elot_code("12345", "C001", "1234", "00"), "A0017");
  EXPECT_STREQ(elot_code("13345", "C001", "1234", "00"), "D0000");  // not served
  EXPECT_EQ(elot_free(), 0);
  EXPECT_EQ(elot_memory_bytes(), 0);
  EXPECT_STREQ(elot_code("12345", "C001", "1234", "00"), "D0000");
  // The folder may end in %v and be given in the original form; a second
  // open replaces the sections.
  std::filesystem::create_directory(dir_.file("lot0124"));
  write("lot0124/ML0124.Z12", twelve);
  uint8_t served[100] = {};
  served[12] = 1;
  ASSERT_EQ(openelot("C:\\NUV\\lot%v", "0124", std::span<const uint8_t, 100>(served)), 0);
  // Were the sections added instead of replaced, the count below would be 36.
  ASSERT_EQ(openelot("C:\\NUV\\lot%v", "0124", std::span<const uint8_t, 100>(served)), 0);
  EXPECT_EQ(elot_memory_bytes(), static_cast<int64_t>(twelve.size()));
  EXPECT_STREQ(elot_code("12345", "C001", "1234", "00"), "A0017");
}

// Each fault strikes the second call of its kind, which falls on section 12 after section 11 has
// loaded. The failure must therefore undo the earlier section too.
TEST_F(ElotFiles, OpenFailuresAreLoggedAndLeaveNothingLoaded) {
  write("ML0124.Z11", section_bytes({{113451001, "D2 04 11 00"}}));
  write("ML0124.Z12", section_bytes({{123451001, "D2 04 11 00"}}));
  struct Case {
    const char* name;
    platform::sys_op op;
    int nth;
    int rc;
    const char* logged;
  };
  const std::string path12 = dir_.file("ML0124.Z12");
  const Case cases[] = {
      {"OpenFails", platform::sys_op::open, 2, kElotOpenFailed, "eLOT OPEN FAILURE "},
      {"NoMemory", platform::sys_op::alloc, 2, kElotNoMemory, "FATAL: LOT_MALLOC(18) for "},
      {"ReadFails", platform::sys_op::read, 2, kElotReadFailed, "FATAL: fread() "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      platform::scoped_fault fault(c.op, c.nth, EACCES);
      EXPECT_EQ(open({11, 12}), c.rc);
    }
    EXPECT_NE(log().find(c.logged + path12), std::string::npos) << log();
    EXPECT_EQ(elot_memory_bytes(), 0);
    EXPECT_STREQ(elot_code("11345", "C001", "1234", "00"), "D0000");  // section 11 was freed again
  }
  const uint8_t none[100] = {};
  // The version is checked even when no prefix is served.
  EXPECT_EQ(openelot(dir_.path().c_str(), "12", std::span<const uint8_t, 100>(none)), kElotOpenFailed);  // bad version
}

TEST_F(ElotFiles, ADamagedIndexIsRefusedAtOpen) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* fault;
  };
  std::vector<uint8_t> unsorted = section_bytes({{123451002, "D2 04 11 00"}, {123451001, "D2 04 11 00"}});
  std::vector<uint8_t> outside = section_bytes({{123451001, "D2 04 11 00"}});
  // Bytes 12 and 13 hold the first route's length. With 5 the words would end at 14 + 5 = 19 in a
  // file of 18 bytes.
  outside[12] = 5;  // the words' length passes the end
  std::vector<uint8_t> into_index = section_bytes({{123451001, "D2 04 11 00"}});
  // Byte 8 is the low byte of the offset, which drops from 14 to 2.
  into_index[8] = 2;  // the words' offset lies in the index
  std::vector<uint8_t> huge_count = section_bytes({{123451001, "D2 04 11 00"}});
  // The count becomes 0x80000001. Ten times that wraps to 10 in 32 bits, which would seem to fit
  // this file, so the size check needs wider arithmetic.
  huge_count[3] = 0x80;
  const Case cases[] = {
      {"Empty", {}, "the file is shorter than its count"},
      {"CountPastTheEnd", huge_count, "the index passes the end of the file"},
      {"KeysOutOfOrder", unsorted, "the index keys are not strictly ascending"},
      {"WordsPastTheEnd", outside, "a route's words lie outside the words part"},
      {"WordsInTheIndex", into_index, "a route's words lie outside the words part"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write("ML0124.Z12", c.bytes);
    EXPECT_EQ(open({12}), kElotDamaged);
    EXPECT_NE(log().find(std::string("FATAL: damaged eLOT file ") + dir_.file("ML0124.Z12") + "\n" + c.fault),
              std::string::npos)
        << log();
    EXPECT_EQ(elot_memory_bytes(), 0);
  }
}

// Every cut of a section loses the end of the last route's words, or the
// index: the file is refused at open.
TEST_F(ElotFiles, EveryTruncationIsRefusedAtOpen) {
  // 4 + 20 + 4 + 17 = 45 bytes. Cuts below 4 lose the count, below 24 the index, and the rest the
  // end of some route's words. Opening the whole file at the end shows that the cuts alone caused
  // the refusals.
  const std::vector<uint8_t> whole =
      section_bytes({{123450002, "00 00 01 00"}, {123451001, "D2 44 01 FC 03 05 00 64 80 07 00 C8 C0 2B 01 08 00"}});
  for (std::size_t cut = 0; cut < whole.size(); ++cut) {
    SCOPED_TRACE(cut);
    write("ML0124.Z12", std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)));
    EXPECT_EQ(open({12}), kElotDamaged);
    EXPECT_STREQ(elot_code("12345", "C001", "1234", "15"), "D0000");
  }
  write("ML0124.Z12", whole);
  ASSERT_EQ(open({12}), 0);
  EXPECT_STREQ(elot_code("12345", "C001", "1234", "15"), "A0005");
}

// Random damage is refused at open or answers with a well-formed code.
TEST_F(ElotFiles, RandomByteFlipsNeverReadOutsideTheFile) {
  const std::vector<uint8_t> whole = section_bytes({{123450002, "00 00 01 00"},
                                                    {123451001, "D2 44 01 FC 03 05 00 64 80 07 00 C8 C0 2B 01 08 00"},
                                                    {123452003, "D2 04 0F 67 D3 04 10 27"}});
  // The fixed seed repeats the same damage on every run, so a failing round can be reproduced.
  std::mt19937 rng(124);
  int opened = 0;
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    std::vector<uint8_t> damaged = whole;
    // The mask is 1 to 255, never 0, so the chosen byte always changes.
    damaged[rng() % damaged.size()] ^= static_cast<uint8_t>(1 + rng() % 255);
    write("ML0124.Z12", damaged);
    const int rc = open({12});
    ASSERT_TRUE(rc == 0 || rc == kElotDamaged) << rc;
    if (rc != 0) continue;
    ++opened;
    for (const char* route : {"B002", "C001", "H003"}) {
      for (const char* addon : {"0000", "1234", "0150", "1235"}) {
        // Copied into a string because the returned text lasts only until this thread's next call.
        const std::string code = elot_code("12345", route, addon, "15");
        EXPECT_EQ(code.size(), 5u);
        EXPECT_TRUE(code[0] == 'A' || code[0] == 'D') << code;
      }
    }
  }
  EXPECT_GT(opened, 0);  // flips in the words leave the index whole
}

}  // namespace
