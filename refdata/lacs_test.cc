/*
 * Tests the LACSLink lookup from single answer bytes up to whole conversions, and the writer that
 * produces its files. A conversion runs in a fixed order: lax_set_key stores ZIP and line,
 * lax_sha_hsl turns them into a found key and secondary value, lax_find_run gives the records of
 * that key, and lax_decode unpacks one record at a time. The steps hand their results on through
 * thread_lax_state(), so tests can also set found_key themselves and start halfway. The later
 * tests damage files, make system calls fail or cut tables short, and check the return code, the
 * log text and the memory counter.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "platform/fault.h"
#include "refdata/dpv_hashed_writer.h"
#include "refdata/lacs_lookup.h"
#include "refdata/lacs_test_files.h"
#include "refdata/zip4_test_bytes.h"

namespace {

using lacstest::lacs_file_test;
namespace lf = lacs_format;

// One call of lax_unpack40: n characters packed in the bytes of hex. Three characters take a
// two-byte word, high byte first, and the one or two left over take a byte each, so 8 characters
// need 2 words and 2 bytes.
struct UnpackCase {
  const char* name;
  int n;
  const char* hex;
  const char* text;  // null: refused
};

class LaxUnpack : public testing::TestWithParam<UnpackCase> {};

// A word holds alphabet[v / 1600], alphabet[(v / 40) mod 40], alphabet[v
// mod 40]; M A I is 26 * 1600 + 14 * 40 + 22 = 0xA4C6, N the byte 27.
TEST_P(LaxUnpack, DecodesPackedText) {
  const UnpackCase& c = GetParam();
  char out[32];
  // Filling the buffer with 'x' means the terminator must come from lax_unpack40, which has to
  // leave an empty string even when it refuses the input.
  std::memset(out, 'x', sizeof out);
  const std::vector<uint8_t> bytes = zip4test::hex_bytes(c.hex);
  const int rc = lax_unpack40(c.n, bytes, out, sizeof out);
  EXPECT_EQ(rc, c.text == nullptr ? -1 : 0);
  EXPECT_STREQ(out, c.text == nullptr ? "" : c.text);
}

// The limits follow from 40 letters: F9 FF is 63999 = 39 * 1600 + 39 * 40 + 39, the last valid
// word, and FA 00 is 64000. For a single byte 39 is the last value, so 28 (40) is refused. The
// word 00 2A is 42 and gives alphabet positions 0, 1 and 2.
INSTANTIATE_TEST_SUITE_P(Texts, LaxUnpack,
                         testing::Values(UnpackCase{"WordAndByte", 4, "A4 C6 1B", "MAIN"},
                                         UnpackCase{"BlanksAndMarks", 4, "00 2A 03", " -./"},
                                         UnpackCase{"TwoBytes", 8, "51 C5 02 0B 04 05", "9/9 9/01"},
                                         UnpackCase{"LastWordValue", 3, "F9 FF", "ZZZ"},
                                         UnpackCase{"WordPastTheAlphabet", 3, "FA 00", nullptr},
                                         UnpackCase{"BytePastTheAlphabet", 1, "28", nullptr},
                                         UnpackCase{"TooFewBytes", 4, "A4 C6", nullptr},
                                         UnpackCase{"Nothing", 0, "", ""}),
                         [](const auto& i) { return std::string(i.param.name); });

// The array has one byte more than the size passed in, so out[4] shows whether the call wrote
// beyond its limit. A size of 0 leaves no room even for the terminator and must be refused.
TEST(LaxUnpackBounds, NeverWritesPastTheBuffer) {
  char out[5] = {'x', 'x', 'x', 'x', 'x'};
  const std::vector<uint8_t> bytes = zip4test::hex_bytes("A4 C6 1B");
  EXPECT_EQ(lax_unpack40(4, bytes, out, 4), -1);  // four characters need five bytes
  EXPECT_EQ(out[0], '\0');
  EXPECT_EQ(out[4], 'x');
  EXPECT_EQ(lax_unpack40(4, bytes, out, 0), -1);
}

// Six answer bytes, one from each byte table: the first five make the 11-digit key, the sixth
// selects the secondary value and its class.
struct AnswerCase {
  const char* name;
  uint8_t b[6];
  int rc;
  const char* key;
  const char* secondary;
  int secondary_class;
};

class LaxAnswers : public testing::TestWithParam<AnswerCase> {};

// The outputs start with marker values because a damaged answer must leave all three untouched;
// the cases with kLaxDamagedAnswer expect exactly these markers back.
TEST_P(LaxAnswers, GiveKeyAndSecondary) {
  const AnswerCase& c = GetParam();
  char key[12] = "unchanged";
  char secondary[5] = "-";
  int cls = -1;
  EXPECT_EQ(lax_decode_answers(c.b, key, secondary, &cls), c.rc);
  EXPECT_STREQ(key, c.key);
  EXPECT_STREQ(secondary, c.secondary);
  EXPECT_EQ(cls, c.secondary_class);
}

// Each key byte is a base-254 digit plus one, lowest digit first. So 7 2 2 2 2 is 6 + 254 + 254^2
// + 254^3 + 254^4 = 4178766096, padded to 11 digits. 66 1A 60 07 19 reaches 99999999999, and one
// more in the first byte needs a twelfth digit. A 0 among these five is damage, while a sixth byte
// of 0 or 254 means no secondary value.
INSTANTIATE_TEST_SUITE_P(
    Bytes, LaxAnswers,
    testing::Values(AnswerCase{"BaseTwoFiftyFour", {7, 2, 2, 2, 2, 0}, 0, "04178766096", "", 0},
                    AnswerCase{"AllOnesAreZero", {1, 1, 1, 1, 1, 254}, 0, "00000000000", "", 0},
                    AnswerCase{"OneHalfIsClassOne", {1, 1, 1, 1, 1, 2}, 0, "00000000000", "1/2", 1},
                    AnswerCase{"BasementIsClassThree", {1, 1, 1, 1, 1, 224}, 0, "00000000000", "BSMT", 3},
                    AnswerCase{"OneLetterIsClassTwo", {1, 1, 1, 1, 1, 222}, 0, "00000000000", "A", 2},
                    AnswerCase{"OneIsClassFour", {1, 1, 1, 1, 1, 1}, 0, "00000000000", "1", 4},
                    AnswerCase{"LastValue", {1, 1, 1, 1, 1, 253}, 0, "00000000000", "X", 2},
                    AnswerCase{"LargestKey", {0x66, 0x1A, 0x60, 0x07, 0x19, 0}, 0, "99999999999", "", 0},
                    AnswerCase{
                        "PastElevenDigits", {0x67, 0x1A, 0x60, 0x07, 0x19, 0}, kLaxDamagedAnswer, "unchanged", "-", -1},
                    AnswerCase{"ZeroIsNoDigit", {1, 1, 0, 1, 1, 0}, kLaxDamagedAnswer, "unchanged", "-", -1}),
    [](const auto& i) { return std::string(i.param.name); });

// A refused call must keep the key set before it, which is why "200 ELM ST" is still there after
// two failures. A nine-digit ZIP is accepted, and its first five digits are kept.
TEST(LaxKey, LinesLongerThan50AreRefused) {
  ASSERT_EQ(lax_set_key("14201", "200 ELM ST"), 0);
  EXPECT_EQ(lax_set_key("14201", std::string(51, 'A')), -1);
  EXPECT_EQ(lax_set_key("1420", "200 ELM ST"), -1);
  EXPECT_STREQ(thread_lax_state().key_line, "200 ELM ST");
  EXPECT_EQ(lax_set_key("142019999", std::string(50, 'A')), 0);
  EXPECT_STREQ(thread_lax_state().key_zip, "14201");
  EXPECT_EQ(std::string(thread_lax_state().key_line), std::string(50, 'A'));
}

// A conversion as the lookups see it: the found key, the secondary value,
// and the decoded records of its run.
struct ConversionCase {
  const char* name;
  const char* zip;
  const char* line;
  // Eleven digits: the ZIP+4 in the first nine, which selects the run of records, then two more.
  // 14201200100 selects the records of 142012001.
  const char* found_key;  // null: the line is not known
  const char* secondary;
  int records;  // records in the run
  // Holds as many texts as records says, in the order of the run.
  std::vector<std::string>
      decoded;  // per record: "type|pre|street|suffix|post|plo-phi par|des slo-shi par|addons|route|lln"
};

// Takes the return code of lax_decode: 0 is a record without an address, a negative value a
// damaged one. For a positive code it reads the thread's record, so it must run before the next
// lax_decode replaces that record.
std::string decoded_text(int rc) {
  if (rc == 0) return "none";
  if (rc < 0) return "damaged";
  const lax_record& r = thread_lax_state().record;
  return std::string(1, r.type) + "|" + r.predir + "|" + r.street + "|" + r.suffix + "|" + r.postdir + "|" +
         r.primary_low + "-" + r.primary_high + " " + r.primary_parity + "|" + r.designator + " " + r.secondary_low +
         "-" + r.secondary_high + " " + r.secondary_parity + "|" + r.addon_low + "-" + r.addon_high + "|" + r.route +
         "|" + r.last_line;
}

// Expected results for lines of small_universe(), so both must change together. An empty field
// still leaves its separators: a record without a secondary range shows "| - |". The last two
// cases differ from a known line only in the house number or only in the ZIP, so both parts must
// count in the key.
const ConversionCase kConversions[] = {
    {"RuralRouteToAStreet",
     "78702",
     "RR 2 BOX 15",
     "78702740115",
     "",
     1,
     {"S||OAK|ST||1500-1598 E| - |7401-7401|R001|X78702"}},
    {"RenamedStreet",
     "78701",
     "100 OLD MILL RD",
     "78701720100",
     "",
     1,
     {"S|N|MILL|ST||100-198 E| - |7201-7201|C061|X78701"}},
    {"PoBox", "10001", "PO BOX 9", "10001100109", "", 1, {"P||PO BOX|||1-99 B| - |1001-1001|B001|X10001"}},
    {"TwoNewAddressesForDpv",
     "14201",
     "200 ELM ST",
     "14201200100",
     "",
     2,
     {"S||ELM|AVE||200-200 E| - |2001-2001|C002|X14201", "S||ELM|CT|SW|200-200 E| - |2001-2001|C002|X14201"}},
    {"NoNewAddress", "14201", "5 DEAD END RD", "14201300105", "", 1, {"none"}},
    {"LeadingZerosDropped",
     "00926",
     "12 HILL RD",
     "00926000112",
     "1/2",
     1,
     {"S||HILL|RD||12-12 |APT 0A-0A |0001-0009|C003|X00926"}},
    {"Highrise",
     "14201",
     "40 TOWER PL",
     "14201400107",
     "BSMT",
     1,
     {"H||TOWER|PL||40-40 E|STE 1-20 B|4001-4001|C004|X14201"}},
    {"UnknownLine", "14201", "201 ELM ST", nullptr, "", 0, {}},
    {"KnownLineOtherZip", "14202", "200 ELM ST", nullptr, "", 0, {}},
};

// The fixture supplies the files, the parameter a conversion and the mode; true loads the hashed
// tables into memory.
class LaxConversion : public lacs_file_test, public testing::WithParamInterface<std::tuple<ConversionCase, bool>> {};

// Memory mode and file mode find the same.
TEST_P(LaxConversion, FindsAndDecodes) {
  const auto& [c, memory_mode] = GetParam();
  write();
  ASSERT_EQ(open(memory_mode), 0) << log();
  lax_thread_state& st = thread_lax_state();
  // An earlier result must survive a lookup that finds nothing, so the marker has to be in place
  // before the call.
  std::snprintf(st.found_key, sizeof st.found_key, "before");
  ASSERT_EQ(lax_set_key(c.zip, c.line), 0);
  if (c.found_key == nullptr) {
    EXPECT_EQ(lax_sha_hsl(), kLaxUnknown);
    EXPECT_STREQ(st.found_key, "before");
    return;
  }
  ASSERT_EQ(lax_sha_hsl(), kLaxKnown) << log();
  EXPECT_STREQ(st.found_key, c.found_key);
  EXPECT_STREQ(st.found_secondary, c.secondary);
  EXPECT_EQ(st.secondary_class, lax_secondary_class(c.secondary));
  const lacs_rv9_record* first = nullptr;
  // This must stop the test on a mismatch, since the loop below indexes first up to c.records.
  ASSERT_EQ(lax_find_run(&first), c.records);
  std::vector<std::string> decoded;
  // Each record is decoded and turned into text before the next one, because all of them pass
  // through the same thread state.
  for (int i = 0; i < c.records; ++i) decoded.push_back(decoded_text(lax_decode(first[i])));
  EXPECT_EQ(decoded, c.decoded);
}

// Nine conversions in two modes make 18 tests.
INSTANTIATE_TEST_SUITE_P(Lines, LaxConversion, testing::Combine(testing::ValuesIn(kConversions), testing::Bool()),
                         [](const auto& i) {
                           // The mode suffix keeps the test names distinct, as each conversion
                           // occurs twice.
                           return std::string(std::get<0>(i.param).name) + (std::get<1>(i.param) ? "_Memory" : "_File");
                         });

// Every line of the index finds its own key, collisions of the byte tables
// included.
TEST_F(lacs_file_test, EveryLineFindsItsKey) {
  const lacs_data_set d = lacstest::small_universe();
  write(d);
  for (bool memory_mode : {true, false}) {
    ASSERT_EQ(open(memory_mode), 0) << log();
    for (const lacs_index_line& l : d.lines) {
      SCOPED_TRACE(l.line);
      ASSERT_EQ(lax_set_key(l.zip, l.line), 0);
      ASSERT_EQ(lax_sha_hsl(), kLaxKnown);
      EXPECT_EQ(thread_lax_state().found_key, l.new_key);
      EXPECT_EQ(thread_lax_state().found_secondary, l.secondary);
    }
    // Closes the tables of the first mode so that the second pass works on its own open.
    lax_close();
  }
}

// The universe holds key 999999998 twice, directly before the end record, so the run starts at the
// third element from the back. A search for the end key itself must give an empty run and a null
// pointer.
TEST_F(lacs_file_test, RunOfTheLastKeyEndsAtTheEndRecord) {
  write();
  ASSERT_EQ(open(true), 0);
  const std::span<const lacs_rv9_record> all = lacs_rv9_records();
  EXPECT_EQ(all.back().key, lf::kRv9EndKey);
  // Sets the found key directly, as no index line leads to this key; 12 is its 11 digits and the
  // terminator.
  std::snprintf(thread_lax_state().found_key, 12, "99999999801");
  const lacs_rv9_record* first = nullptr;
  EXPECT_EQ(lax_find_run(&first), 2);
  EXPECT_EQ(first, &all[all.size() - 3]);
  std::snprintf(thread_lax_state().found_key, 12, "99999999901");
  EXPECT_EQ(lax_find_run(&first), 0);  // the end record is no record
  EXPECT_EQ(first, nullptr);
}

// The byte tables built by hand: llk.hs1 holds 0xFF at the line's positions
// 1 and 2, so its answer comes from position 3; the fifth and sixth tables
// are read at positions 17 and 21, past the first digest.
class LaxByteTables : public lacs_file_test {
 protected:
  // A power of two, so that index() can reduce a position with a mask.
  static constexpr uint64_t kSize = 1 << 16;
  // Writes the full file set first, then replaces llk.hsl by a table that knows the hand-made
  // line. The byte tables are left to each test.
  void SetUp() override {
    lacs_file_test::SetUp();
    write();  // the other tables
    std::string key = "14201" + std::string("7 HAND MADE WAY");
    // The hash covers the key at its full width, so it must be padded with blanks exactly as the
    // lookup pads it, or every position computed here would be off.
    key.resize(lf::kKeySize, ' ');
    sha20(key.data(), key.size(), chain_);
    // The second digest is the digest of the first, and the two lie side by side so that a
    // position can run from one into the other.
    sha20(chain_, kSha20Size, chain_ + kSha20Size);
    hashed_table_image hsl(64);
    hsl.set_bits(chain_);
    std::string error;
    ASSERT_TRUE(hsl.write(file("llk.hsl"), &error)) << error;
  }
  // Reads four chain bytes from p, high byte first, and keeps the low 16 bits: bytes 12 34 56 78
  // give 0x12345678 and index 0x5678. Since p + 3 must stay inside chain_, p can't exceed 2 *
  // kSha20Size - 4.
  uint64_t index(int p) const {
    return (static_cast<uint64_t>(chain_[p]) << 24 | static_cast<uint64_t>(chain_[p + 1]) << 16 |
            static_cast<uint64_t>(chain_[p + 2]) << 8 | chain_[p + 3]) &
           (kSize - 1);
  }
  // Replaces llk.hs<n>, placing each value where the lookup of the hand-made line reads at chain
  // position p.
  void write_table(int n, const std::vector<std::pair<int, uint8_t>>& bytes, uint64_t size = kSize) {
    hashed_table_image t(size);
    for (const auto& [p, v] : bytes) t.set_byte(index(p), v);
    std::string error;
    ASSERT_TRUE(t.write(file("llk.hs" + std::to_string(n)), &error)) << error;
  }
  uint8_t chain_[2 * kSha20Size];
};

// Table n is first read at position 4n - 3, so the tables start at 1, 5, 9, 13, 17 and 21. The two
// extra steps in table 1 don't move the start of table 2. The bytes found are 7 2 2 2 2 224, which
// decode to 04178766096 and "BSMT".
TEST_F(LaxByteTables, LooksFurtherPastFFAndMakesMoreDigests) {
  // If positions 1 or 2 shared a slot with 3, the 7 would overwrite their 0xFF and the lookup
  // would stop early without trying the next position.
  ASSERT_NE(index(1), index(3));
  ASSERT_NE(index(2), index(3));
  write_table(1, {{1, 0xFF}, {2, 0xFF}, {3, 7}});
  write_table(2, {{5, 2}});
  write_table(3, {{9, 2}});
  write_table(4, {{13, 2}});
  write_table(5, {{17, 2}});
  write_table(6, {{21, 224}});
  for (bool memory_mode : {true, false}) {
    ASSERT_EQ(open(memory_mode), 0) << log();
    ASSERT_EQ(lax_set_key("14201", "7 HAND MADE WAY"), 0);
    ASSERT_EQ(lax_sha_hsl(), kLaxKnown) << log();
    EXPECT_STREQ(thread_lax_state().found_key, "04178766096");
    EXPECT_STREQ(thread_lax_state().found_secondary, "BSMT");
    EXPECT_EQ(thread_lax_state().secondary_class, 3);
    // Position 17 uses bytes 17 to 20 and so already needs the second digest; position 21 ends at
    // byte 24, so no third one is made.
    EXPECT_EQ(thread_lax_state().digests, 2);
    lax_close();
  }
}

TEST_F(LaxByteTables, ATableOfOnlyFFFailsAfterSevenDigests) {
  std::vector<std::pair<int, uint8_t>> all_ff;
  hashed_table_image t(64);
  // With every slot at 0xFF, no position can end the search, whatever the digests are. The lookup
  // has to stop by itself at kChainDigests.
  for (uint64_t i = 0; i < 64; ++i) t.set_byte(i, 0xFF);
  std::string error;
  ASSERT_TRUE(t.write(file("llk.hs1"), &error)) << error;
  ASSERT_EQ(open(true), 0) << log();
  ASSERT_EQ(lax_set_key("14201", "7 HAND MADE WAY"), 0);
  EXPECT_EQ(lax_sha_hsl(), kLaxChainFull);
  EXPECT_EQ(thread_lax_state().digests, lf::kChainDigests);
  EXPECT_NE(log().find("LACSLink digest chain full"), std::string::npos) << log();
}

// In file mode the lookup reads from disk, so an I/O error can come in the middle of it. It must
// return a code and leave the tables open: the same open serves all rounds of the loop.
TEST_F(lacs_file_test, FileModeReadFailuresAreReportedNotFatal) {
  write();
  ASSERT_EQ(open(false), 0);
  ASSERT_EQ(lax_set_key("14201", "200 ELM ST"), 0);
  for (int nth : {1, 9, 10, 14}) {  // llk.hsl, then the byte tables
    SCOPED_TRACE(nth);
    // The fault lasts for one round, so nth counts the reads of a single lookup.
    platform::scoped_fault fault(platform::sys_op::read, nth, EIO);
    EXPECT_EQ(lax_sha_hsl(), kLaxReadFailed);
  }
  EXPECT_NE(log().find("*** ERROR -3 *** fx() ***\n-1 = fread() errno=5"), std::string::npos) << log();
  std::filesystem::resize_file(file("llk.hsl"), 0);  // shrunk after the open
  EXPECT_EQ(lax_sha_hsl(), kLaxReadFailed);
  EXPECT_NE(log().find("*** ERROR -2 *** fx() ***\nftell()"), std::string::npos) << log();
  // Asked again, the shrunken file must give the same answer.
  EXPECT_EQ(lax_sha_hsl(), kLaxReadFailed);
}

// Setting the key needs no tables, but each later step must answer without them: a code, an empty
// run or a null pointer.
TEST_F(lacs_file_test, NotOpenTouchesNoTable) {
  ASSERT_EQ(lax_set_key("14201", "200 ELM ST"), 0);
  EXPECT_EQ(lax_sha_hsl(), kLaxNotOpen);
  const lacs_rv9_record* first = nullptr;
  std::snprintf(thread_lax_state().found_key, 12, "14201200100");
  EXPECT_EQ(lax_find_run(&first), 0);
  EXPECT_EQ(lacs_packed_text(lf::kNam, 1), nullptr);
}

// The counter must return to 0 after each close, and the two modes may differ by exactly the sizes
// of the seven hashed files.
TEST_F(lacs_file_test, MemoryCounter) {
  write();
  ASSERT_EQ(open(true), 0);
  const int64_t memory = lacs_memory_bytes();
  lax_close();
  EXPECT_EQ(lacs_memory_bytes(), 0);
  ASSERT_EQ(open(false), 0);
  const auto size = [&](const char* name) { return static_cast<int64_t>(std::filesystem::file_size(file(name))); };
  int64_t hashed = size("llk.hsl");
  for (int n = 1; n <= 6; ++n) hashed += size(("llk.hs" + std::to_string(n)).c_str());
  EXPECT_EQ(lacs_memory_bytes(), memory - hashed);  // file mode holds no hashed table
  lax_close();
  EXPECT_EQ(lacs_memory_bytes(), 0);
}

struct OpenFailure {
  const char* name;
  // Empty when the failure comes from op instead; change is then ignored.
  const char* file;     // the file to change
  int change;           // -1 remove; 0 add one byte; 1 truncate to zero; 2 swap the first two records
  platform::sys_op op;  // a fault, nth 0 for none
  int nth;
  int rc;
  // Text that must appear in the log. Some codes, such as -1, -7 and -47, come from more than one
  // open, and only this text tells them apart.
  const char* logged;
};

// The counts follow small_universe(). Its 5 cities of 49 bytes make 245, so one added byte gives
// 246, which no longer equals 5 * 49. The nth values rely on the order of loading: the four text
// tables take reads 1 to 4, llk.hsl the fifth and llk.hs1 the sixth. An added table or an extra
// allocation shifts them.
const OpenFailure kOpenFailures[] = {
    {"ClnMissing", "llk_cln.dat", -1, platform::sys_op::open, 0, -1, "*** ERROR 2 *** fx() ***\nFATAL: fopen() "},
    {"LeftRiteMissing", "llk_leftrite.txt", -1, platform::sys_op::open, 0, -31, "FATAL: fopen() "},
    {"StrNameMissing", "llk_strname.txt", -1, platform::sys_op::open, 0, -41, "FATAL: fopen() "},
    {"UrbxMissing", "llk_urbx.lst", -1, platform::sys_op::open, 0, -51, "FATAL: fopen() "},
    {"ClnCount", "llk_cln.dat", 0, platform::sys_op::open, 0, -7,
     "*** ERROR -7 *** fx() ***\nFATAL: ro_cln_cnt(5) * CLN_REC_LEN(49) != ro_cln_len(246)\n"},
    {"LeftRiteCount", "llk_leftrite.txt", 0, platform::sys_op::open, 0, -37,
     "FATAL: ro_lr9_cnt(2) * LR9_REC_LEN(11) != ro_lr9_len(23)\n"},
    {"StrNameCount", "llk_strname.txt", 0, platform::sys_op::open, 0, -47,
     "FATAL: ro_str_cnt(11) * STR_REC_LEN(42) != ro_str_len(463)\n"},
    {"UrbxCount", "llk_urbx.lst", 0, platform::sys_op::open, 0, -57,
     "FATAL: ro_urb_cnt(1) * URB_REC_LEN(38) != ro_urb_len(39)"},
    {"StrNameUnsorted", "llk_strname.txt", 2, platform::sys_op::open, 0, -48, "the records are not in order"},
    {"ClnNoMemory", "", 0, platform::sys_op::alloc, 1, -4, "*** ERROR -4 *** fx() ***\nFATAL: LAX_MALLOC(245) for "},
    {"LeftRiteReadFails", "", 0, platform::sys_op::read, 2, -36, "*** ERROR 5 *** fx() ***\nFATAL: fread() "},
    {"HslMissing", "llk.hsl", -1, platform::sys_op::open, 0, kLaxHslOpenFailed, "FATAL: fopen() "},
    {"Hs3Missing", "llk.hs3", -1, platform::sys_op::open, 0, -102, "FATAL: fopen() "},
    {"Hs6Empty", "llk.hs6", 1, platform::sys_op::open, 0, kLaxHslBadSize, "is not a power of two"},
    {"HslWronglySized", "llk.hsl", 0, platform::sys_op::open, 0, kLaxHslBadSize, "is not a power of two"},
    {"HslNoMemory", "", 0, platform::sys_op::alloc, 5, kLaxHslNoMemory,
     "*** ERROR -2 *** fx() ***\nFATAL: LAX_MALLOC("},
    {"Hs1ReadFails", "", 0, platform::sys_op::read, 6, kLaxHslReadFailed, "FATAL: fread() "},
    {"Rv9Missing", "llk_rv9.esd", -1, platform::sys_op::open, 0, -1, " *** lax_rv9_open() ***\nFATAL: fopen() "},
    {"SnoMissing", "llk_sno.dat", -1, platform::sys_op::open, 0, -71, "FATAL: fopen() "},
    {"Rv9Count", "llk_rv9.esd", 0, platform::sys_op::open, 0, -7,
     "FATAL: ro_rv9esd_cnt(10) * RV9ESD_REC_LEN(26) != ro_rv9esd_len(261)"},
    {"CrdCount", "llk_crd.dat", 0, platform::sys_op::open, 0, -17,
     "FATAL: ro_rv9crt_cnt(6) * RV9CRT_REC_LEN(3) != ro_rv9crt_len(19)"},
    {"NamCount", "llk_nam.dat", 0, platform::sys_op::open, 0, -47,
     "FATAL: ro_rv9str_cnt(7) * RV9STR_REC_LEN(19) != ro_rv9str_len(134)"},
    {"SnoCount", "llk_sno.dat", 0, platform::sys_op::open, 0, -77,
     "FATAL: ro_rv9sno_cnt(3) * RV9SNO_REC_LEN(6) != ro_rv9sno_len(19)"},
    {"Rv9Unsorted", "llk_rv9.esd", 2, platform::sys_op::open, 0, -8, "the keys are not in order"},
};

class LaxOpenFailure : public lacs_file_test, public testing::WithParamInterface<OpenFailure> {};

// Each failure ends its open with its code, logged, and leaves that open's
// tables released.
TEST_P(LaxOpenFailure, IsLoggedWithItsCode) {
  const OpenFailure& c = GetParam();
  write();
  if (c.file[0] != '\0') {
    const std::string path = file(c.file);
    const std::string bytes = nuvtest::read_file(path);
    if (c.change < 0) std::filesystem::remove(path);
    if (c.change == 0) nuvtest::write_file(path, bytes + "X");
    if (c.change == 1) nuvtest::write_file(path, "");
    if (c.change == 2) {
      // The record sizes of the two files that are swapped, llk_rv9.esd and llk_strname.txt. The
      // length stays right, so only the check of the order can refuse the file.
      const std::size_t size = std::string(c.file) == "llk_rv9.esd" ? 26 : 42;
      nuvtest::write_file(path, bytes.substr(size, size) + bytes.substr(0, size) + bytes.substr(2 * size));
    }
  }
  {
    // The inner block ends the fault before the log is read and the files are written and opened
    // again.
    platform::scoped_fault fault(c.op, c.nth, EIO);
    EXPECT_EQ(open(true), c.rc);
  }
  EXPECT_NE(log().find(c.logged), std::string::npos) << log();
  // An open that succeeded before the failing one still holds its tables, so the counter reaches 0
  // only after this close.
  lax_close();
  EXPECT_EQ(lacs_memory_bytes(), 0);
  // With the files restored the open must succeed, so a failure leaves nothing behind that blocks
  // the next try.
  write();
  EXPECT_EQ(open(true), 0) << log();
}

INSTANTIATE_TEST_SUITE_P(Steps, LaxOpenFailure, testing::ValuesIn(kOpenFailures),
                         [](const auto& i) { return std::string(i.param.name); });

// Every file cut anywhere: the open refuses it, unless the cut leaves whole
// records (or, for a hashed table, a power-of-two size); whatever opens
// answers lookups without reading outside the tables.
TEST_F(lacs_file_test, EveryTruncationOfEveryFile) {
  const lacs_data_set d = lacstest::small_universe();
  write(d);
  const char* files[] = {"llk_rv9.esd",     "llk_crd.dat",  "llk_dsc.dat", "llk_lln.dat", "llk_nam.dat",
                         "llk_pno.dat",     "llk_suf.dat",  "llk_sno.dat", "llk_cln.dat", "llk_leftrite.txt",
                         "llk_strname.txt", "llk_urbx.lst", "llk.hsl",     "llk.hs1",     "llk.hs6"};
  for (const char* name : files) {
    const std::string whole = nuvtest::read_file(file(name));
    // Files above 400 bytes are cut at every seventh byte to save time. For llk_strname.txt, with
    // records of 42 bytes, this still tries each cut between two records.
    for (std::size_t cut = 0; cut<whole.size(); cut += whole.size()> 400 ? 7 : 1) {
      SCOPED_TRACE(std::string(name) + " cut at " + std::to_string(cut));
      nuvtest::write_file(file(name), whole.substr(0, cut));
      const int rc = open(true);
      if (rc == 0) {
        for (const lacs_index_line& l : d.lines) {
          ASSERT_EQ(lax_set_key(l.zip, l.line), 0);
          const int known = lax_sha_hsl();
          // A shortened table may change an answer, even into a damaged one or a full chain, but
          // in memory mode a read error can't be among the results.
          ASSERT_TRUE(known == kLaxKnown || known == kLaxUnknown || known == kLaxDamagedAnswer ||
                      known == kLaxChainFull)
              << known;
          const lacs_rv9_record* first = nullptr;
          // The found key belongs to this line only after kLaxKnown; otherwise it may be left from
          // an earlier one.
          const int n = known == kLaxKnown ? lax_find_run(&first) : 0;
          for (int i = 0; i < n; ++i) {
            const int r = lax_decode(first[i]);
            ASSERT_TRUE(r >= -1 && r <= 1);
          }
        }
      }
      lax_close();
    }
    // Restores the file, so that only one is cut at a time.
    nuvtest::write_file(file(name), whole);
  }
  EXPECT_EQ(open(true), 0);
}

// Random damage to the records: refused at open, or records that decode,
// carry no address, or are reported damaged.
TEST_F(lacs_file_test, RandomByteFlipsInTheRecords) {
  const lacs_data_set d = lacstest::small_universe();
  write(d);
  const std::string whole = nuvtest::read_file(file("llk_rv9.esd"));
  // The fixed seed makes each run damage the same bytes.
  std::mt19937 rng(141);
  int opened = 0;
  int damaged = 0;
  for (int round = 0; round < 300; ++round) {
    std::string bytes = whole;
    // The XOR value lies between 1 and 255, never 0, so the byte does change.
    bytes[rng() % bytes.size()] ^= static_cast<char>(1 + rng() % 255);
    nuvtest::write_file(file("llk_rv9.esd"), bytes);
    const int rc = open(true);
    // The file keeps its length, so a flip can be refused only for the order of the keys, which is
    // -8.
    ASSERT_TRUE(rc == 0 || rc == -8) << rc;
    if (rc != 0) continue;
    ++opened;
    for (const lacs_rv9_record& r : lacs_rv9_records()) {
      const int decoded = lax_decode(r);
      ASSERT_TRUE(decoded >= -1 && decoded <= 1);
      if (decoded < 0) ++damaged;
      if (decoded > 0) {
        const lax_record& x = thread_lax_state().record;
        // Even a damaged record that decodes must keep the field widths: four add-on digits and at
        // most 28 characters of street.
        EXPECT_EQ(std::strlen(x.addon_low), 4u);
        EXPECT_LE(std::strlen(x.street), 28u);
      }
    }
    lax_close();
  }
  // Without these two checks the test would also pass if no round got as far as decoding or none
  // met a damaged record.
  EXPECT_GT(opened, 0);
  EXPECT_GT(damaged, 0);
}

// Each case breaks one limit of the file format. The writer must refuse it and say why, since a
// caller sees nothing but false and the error text.
TEST(LacsWriter, RefusesWhatTheFilesCannotHold) {
  nuvtest::temp_dir dir;
  struct Case {
    const char* name;
    lacs_data_set data;
  };
  lacs_new_address bad_type;
  bad_type.zip4 = "142012001";
  bad_type.type = 'X';
  lacs_new_address lower_case;
  lower_case.zip4 = "142012001";
  lower_case.street = "Elm";
  lacs_new_address long_suffix;
  long_suffix.zip4 = "142012001";
  long_suffix.suffix = "AVENUE";
  lacs_new_address bad_addon;
  bad_addon.zip4 = "142012001";
  bad_addon.addon_low = "123";
  // The first three members of the data set are lines, records and cities, and the fourth is
  // sides. The 51-character line is one over the limit that lax_set_key applies to lookups.
  const Case cases[] = {
      {"LineOf51Characters", {{{"14201", std::string(51, 'A'), "14201200100", ""}}, {}, {}, {}, {}, {}}},
      {"LineGivenTwice",
       {{{"14201", "1 A ST", "14201200100", ""}, {"14201", "1 A ST", "14201200101", ""}}, {}, {}, {}, {}, {}}},
      {"NewKeyOf10Digits", {{{"14201", "1 A ST", "1420120010", ""}}, {}, {}, {}, {}, {}}},
      {"UnknownSecondary", {{{"14201", "1 A ST", "14201200100", "ATTIC"}}, {}, {}, {}, {}, {}}},
      {"UnknownRecordType", {{}, {bad_type}, {}, {}, {}, {}}},
      {"LowerCaseText", {{}, {lower_case}, {}, {}, {}, {}}},
      {"SuffixOfSixCharacters", {{}, {long_suffix}, {}, {}, {}, {}}},
      {"AddonOfThreeDigits", {{}, {bad_addon}, {}, {}, {}, {}}},
      {"SideOtherThanLOrR", {{}, {}, {}, {{"142012001", 'X'}}, {}, {}}},
      {"CityOf14Characters", {{}, {}, {{"X1", "NY", "ABCDEFGHIJKLMN"}}, {}, {}, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(lacs_write_files(dir.path(), c.data, &error));
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
