/*
 * Tests the burst block codec, mostly through tables of cases that each feed one parameterized
 * test. Headers, service values, packing, splitting and appending are tested separately; the
 * BurstBlock tests then run the parts together through build_burst_block. Written data is
 * generally checked by reading it back with the matching reader, and some refusals are also
 * checked for leaving the caller's output untouched. The helpers make_header, repeated_text and
 * noise supply the inputs, and their results are the same on every run.
 */
#include "common/burst_block.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "common/bounded_text.h"
#include "common/sha256.h"

namespace {

// ---- header ----------------------------------------------------------------

struct HeaderCase {
  const char* name;
  // A view rather than a C string, so that a case can hold a NUL inside its text, as client_nul
  // does by giving its length, 19.
  std::string_view text;  // parsed
  // Counts the header alone: in the "indexed" case the text goes on with "rest", yet the result is
  // 24, the position just after '>'.
  int length;             // parse result; -1 = bad header format
  // The malformed cases leave this and the fields below at their defaults, since the test returns
  // before comparing them.
  int index = -1;
  int count = 0;
  std::uint32_t service = 0;
  bool dump = false;
  const char* client = "";
};

// The refusals stop at different points. "count_hex" reads the 0 of "0x3" as decimal and then
// fails to find " s=". "index_huge" overflows inside from_chars, while 0x100000000 is exactly
// 2^32, passes the magnitude bound and fails the 32-bit range. "service_overflow" would fit an
// unsigned 32-bit value, but the field is signed, so the same bits have to be written as -1.
constexpr HeaderCase kHeaderCases[] = {
    {"indexed", "<b=7 c=3 s=1 a=ORDER 12>rest", 24, 7, 3, 1, false, "ORDER 12"},
    {"no_index", "<b c=3 s=1 a=x>", 15, -1, 3, 1, false, "x"},
    {"dump", "<B=2 c=0 s=0 a=>", 16, 2, 0, 0, true, ""},
    {"dump_no_index", "<B c=512 s=129 a=y>", 19, -1, 512, 129, true, "y"},
    {"hex_index", "<b=0x1F c=1 s=1 a=>", 19, 31, 1, 1, false, ""},
    {"hex_index_capital", "<b=0X10 c=1 s=1 a=>", 19, 16, 1, 1, false, ""},
    {"octal_index", "<b=017 c=1 s=1 a=>", 18, 15, 1, 1, false, ""},
    {"zero_index", "<b=0 c=1 s=1 a=>", 16, 0, 1, 1, false, ""},
    {"negative_index", "<b=-1 c=1 s=1 a=>", 17, -1, 1, 1, false, ""},
    {"negative_service", "<b=1 c=1 s=-65535 a=>", 21, 1, 1, 0xFFFF0001u, false, ""},
    {"client_40", "<b=1 c=1 s=1 a=1234567890123456789012345678901234567890>", 56, 1, 1, 1, false,
     "1234567890123456789012345678901234567890"},
    {"client_with_lt", "<b=1 c=1 s=1 a=a<b>", 19, 1, 1, 1, false, "a<b"},
    // Malformed: every one is "bad header format".
    {"count_513", "<b=1 c=513 s=1 a=>", -1},
    {"count_100000", "<b=1 c=100000 s=1 a=>", -1},
    {"count_negative", "<b=1 c=-1 s=1 a=>", -1},
    {"count_empty", "<b=1 c= s=1 a=>", -1},
    {"count_plus", "<b=1 c=+3 s=1 a=>", -1},
    {"count_hex", "<b=1 c=0x3 s=1 a=>", -1},
    {"missing_count", "<b=1 s=1 a=>", -1},
    {"missing_service", "<b=1 c=1 a=>", -1},
    {"missing_client", "<b=1 c=1 s=1>", -1},
    {"wrong_order", "<b=1 s=1 c=1 a=>", -1},
    {"no_close", "<b=1 c=1 s=1 a=abc", -1},
    {"client_41_no_close", "<b=1 c=1 s=1 a=12345678901234567890123456789012345678901>", -1},
    {"client_nul", std::string_view("<b=1 c=1 s=1 a=a\0b>", 19), -1},
    {"index_overflow", "<b=2147483648 c=1 s=1 a=>", -1},
    {"index_hex_overflow", "<b=0x100000000 c=1 s=1 a=>", -1},
    {"index_huge", "<b=99999999999999999999999 c=1 s=1 a=>", -1},
    {"index_empty", "<b= c=1 s=1 a=>", -1},
    {"index_hex_no_digits", "<b=0x c=1 s=1 a=>", -1},
    {"index_bad_octal", "<b=08 c=1 s=1 a=>", -1},
    {"index_trailing_junk", "<b=12z c=1 s=1 a=>", -1},
    {"service_overflow", "<b=1 c=1 s=4294967295 a=>", -1},
    {"no_space", "<b=1c=1 s=1 a=>", -1},
    {"other_letter", "<x=1 c=1 s=1 a=>", -1},
    {"command", "<cmd=done>", -1},
    {"empty", "", -1},
    {"cut_after_b", "<b", -1},
    {"cut_in_count", "<b=1 c=5", -1},
};

class BurstHeaderParse : public testing::TestWithParam<HeaderCase> {};

TEST_P(BurstHeaderParse, ReadsFieldsOrRefuses) {
  const HeaderCase& c = GetParam();
  // A copy on the heap of exactly the text's size: a read past it is caught.
  const std::vector<char> text(c.text.begin(), c.text.end());
  burst_header header;
  // A value that differs from the default 0 and that no accepted case uses, so any write to the
  // output on a refusal would show.
  header.count = 99;
  const int length = parse_burst_header({text.data(), text.size()}, &header);
  // Fatal on a mismatch, because the field checks below make sense only when the result is the
  // expected one.
  ASSERT_EQ(length, c.length);
  if (c.length < 0) {
    EXPECT_EQ(header.count, 99) << "a refused header must leave the output alone";
    return;
  }
  EXPECT_EQ(header.index, c.index);
  EXPECT_EQ(header.count, c.count);
  EXPECT_EQ(header.service, c.service);
  EXPECT_EQ(header.dump, c.dump);
  EXPECT_STREQ(header.client, c.client);
}

// The lambda puts the case's name into the test's name. GoogleTest requires these names to be
// unique within the suite and made of letters, digits and underscores, which binds every new row.
INSTANTIATE_TEST_SUITE_P(Headers, BurstHeaderParse, testing::ValuesIn(kHeaderCases),
                         [](const auto& i) { return std::string(i.param.name); });

struct WriteCase {
  const char* name;
  burst_header header;
  const char* text;  // nullptr: refused
};

// Builds a header without checking its values, so that a table can hold headers write_burst_header
// must refuse, such as a count of 513.
burst_header make_header(int index, int count, std::uint32_t service, bool dump, const char* client) {
  burst_header h;
  h.index = index;
  h.count = count;
  h.service = service;
  h.dump = dump;
  // bounded_text cuts a text over 40 characters and keeps the NUL, so a header from here has a
  // terminated client. The unterminated case needs its own test below.
  bounded_text(h.client, sizeof h.client).append(client);
  return h;
}

// "longest" fills every field to its widest and comes to 78 characters, which is kBurstHeaderMax.
// Its index is written as a subtraction because 2147483648 by itself does not fit an int.
// "logic_negative" shows the signed form of the service: 0xFFFF0001 less 2^32 is -65535.
const WriteCase kWriteCases[] = {
    {"indexed", make_header(4, 2, 1, false, "job"), "<b=4 c=2 s=1 a=job>"},
    {"no_index", make_header(-1, 2, 1, false, "job"), "<b c=2 s=1 a=job>"},
    {"dump", make_header(0, 512, 3, true, ""), "<B=0 c=512 s=3 a=>"},
    {"logic_negative", make_header(1, 1, 0xFFFF0001u, false, ""), "<b=1 c=1 s=-65535 a=>"},
    {"longest", make_header(-2147483647 - 1, 512, 0x80000000u, true, "1234567890123456789012345678901234567890"),
     "<B=-2147483648 c=512 s=-2147483648 a=1234567890123456789012345678901234567890>"},
    {"count_513", make_header(1, 513, 1, false, ""), nullptr},
    {"count_negative", make_header(1, -1, 1, false, ""), nullptr},
    {"client_gt", make_header(1, 1, 1, false, "a>b"), nullptr},
};

class BurstHeaderWrite : public testing::TestWithParam<WriteCase> {};

TEST_P(BurstHeaderWrite, WritesTextThatParsesBack) {
  const WriteCase& c = GetParam();
  // Exactly the longest header and its NUL, so the "longest" case also proves that a buffer with
  // no spare byte is enough.
  char out[kBurstHeaderMax + 1];
  const int length = write_burst_header(c.header, out, sizeof out);
  if (c.text == nullptr) {
    EXPECT_EQ(length, -1);
    return;
  }
  ASSERT_EQ(length, static_cast<int>(std::strlen(c.text)));
  EXPECT_STREQ(out, c.text);
  burst_header back;
  // Parsing must consume exactly the written length; a shorter or longer result would misplace the
  // body that follows the header in a block.
  ASSERT_EQ(parse_burst_header({out, static_cast<std::size_t>(length)}, &back), length);
  EXPECT_EQ(back.index, c.header.index);
  EXPECT_EQ(back.count, c.header.count);
  EXPECT_EQ(back.service, c.header.service);
  EXPECT_EQ(back.dump, c.header.dump);
  EXPECT_STREQ(back.client, c.header.client);
  // One byte too small (no room for the NUL) is refused.
  EXPECT_EQ(write_burst_header(c.header, out, static_cast<std::size_t>(length)), -1);
}

INSTANTIATE_TEST_SUITE_P(Headers, BurstHeaderWrite, testing::ValuesIn(kWriteCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(BurstHeaderWrite, RefusesClientTextWithoutNul) {
  burst_header h;
  // Fills all 41 bytes, leaving no NUL. The writer has to notice this from the length before it
  // formats the text.
  std::memset(h.client, 'x', sizeof h.client);
  char out[kBurstHeaderMax + 1];
  EXPECT_EQ(write_burst_header(h, out, sizeof out), -1);
}

struct ServiceCase {
  const char* name;
  std::uint32_t service;
  int mask, logic, months;
};

// 255 and 256 lie on the two sides of the plain-mask limit: 256 has an empty low byte and nothing
// from bit 16 up, so all three results are 0. With 0x0105 in the upper half, logic takes both
// bytes (261) and months only the lower one (5). With 0xFFFE, logic is -2 while months stays
// unsigned at 254.
constexpr ServiceCase kServiceCases[] = {
    {"plain_mask", 131, 131, 0, 0},
    {"mask_255", 255, 255, 0, 0},
    {"logic_and_months", (12u << 16) | 3u, 3, 12, 12},
    {"logic_high_byte", (0x0105u << 16) | 1u, 1, 0x0105, 5},
    {"logic_negative", 0xFFFE0000u | 7u, 7, -2, 0xFE},
    {"only_256", 256, 0, 0, 0},
};

class BurstService : public testing::TestWithParam<ServiceCase> {};

TEST_P(BurstService, SplitsMaskLogicMonths) {
  // All three functions are run on one value, because they read overlapping bits of it.
  const ServiceCase& c = GetParam();
  EXPECT_EQ(burst_request_mask(c.service), c.mask);
  EXPECT_EQ(burst_logic(c.service), c.logic);
  EXPECT_EQ(burst_months(c.service), c.months);
}

INSTANTIATE_TEST_SUITE_P(Services, BurstService, testing::ValuesIn(kServiceCases),
                         [](const auto& i) { return std::string(i.param.name); });

// ---- pack / unpack ---------------------------------------------------------

std::string repeated_text(std::size_t size) {
  std::string text;
  while (text.size() < size) text += "123 MAIN ST\nSPRINGFIELD IL 62701\xff";
  // Whole records are added until the size is reached, then the surplus is cut, so the last record
  // may be incomplete: 3000 bytes take 91 copies of 33 bytes, 3003, less 3. These bodies are
  // therefore for packing and not for splitting.
  text.resize(size);
  return text;
}

struct PackCase {
  const char* name;
  std::size_t plain_size;
};

// The sizes include both ends of the allowed range: an empty body and one of exactly
// kBurstAreaSize bytes.
constexpr PackCase kPackCases[] = {{"empty", 0}, {"one_byte", 1}, {"typical", 20000}, {"area", kBurstAreaSize}};

class BurstPack : public testing::TestWithParam<PackCase> {};

TEST_P(BurstPack, RoundTripsWithDigest) {
  const std::string plain = repeated_text(GetParam().plain_size);
  // Large enough even for the "area" case, because the repeated text compresses to far less than
  // its own size.
  std::vector<char> packed(kBurstAreaSize);
  const long size = burst_pack(plain, packed.data(), packed.size());
  // Strictly more than the digest, even for the empty body: zlib still writes a stream header and
  // a checksum for it.
  ASSERT_GT(size, static_cast<long>(kBurstDigestSize));
  const std::string_view block(packed.data(), static_cast<std::size_t>(size));
  // The digest is sha20 of the compressed bytes that precede it.
  std::uint8_t digest[kSha20Size];
  // The digest is computed here apart from burst_digest_ok, so an error shared by burst_pack and
  // burst_digest_ok would not go unnoticed.
  sha20(block.data(), block.size() - kBurstDigestSize, digest);
  EXPECT_EQ(std::memcmp(digest, block.data() + block.size() - kBurstDigestSize, kSha20Size), 0);
  EXPECT_TRUE(burst_digest_ok(block));
  std::vector<char> plain_out(kBurstAreaSize);
  const long plain_size = burst_unpack(block, plain_out.data(), plain_out.size());
  // Compared before the contents, since the view built below takes its length from plain and not
  // from the returned size.
  ASSERT_EQ(plain_size, static_cast<long>(plain.size()));
  EXPECT_EQ(std::string_view(plain_out.data(), plain.size()), plain);
}

INSTANTIATE_TEST_SUITE_P(Sizes, BurstPack, testing::ValuesIn(kPackCases),
                         [](const auto& i) { return std::string(i.param.name); });

// Gives each of its tests a freshly packed block of 3000 repeated bytes, so a test may cut or
// change its copy without affecting the others.
class BurstPacked : public testing::Test {
 protected:
  void SetUp() override {
    // burst_pack needs the space to exist beforehand. The string is cut to the real size
    // afterwards, so that packed_ ends with the digest, where burst_digest_ok looks for it.
    packed_.resize(4096);
    const long size = burst_pack(plain_, packed_.data(), packed_.size());
    ASSERT_GT(size, 0);
    packed_.resize(static_cast<std::size_t>(size));
  }
  // Initialized when the fixture is constructed, which GoogleTest does before it calls SetUp, so
  // SetUp can pack it.
  const std::string plain_ = repeated_text(3000);
  std::string packed_;
};

TEST_F(BurstPacked, EveryFlippedByteFailsTheDigest) {
  // The loop runs over the compressed bytes and the digest alike. A flip in the first part changes
  // the computed digest, and a flip in the last 20 bytes changes the stored one.
  for (std::size_t i = 0; i < packed_.size(); ++i) {
    std::string bad = packed_;
    // XOR with 1 changes the byte whatever its value, so no round compares an unaltered block.
    bad[i] = static_cast<char>(bad[i] ^ 0x01);
    EXPECT_FALSE(burst_digest_ok(bad)) << "byte " << i;
  }
}

TEST_F(BurstPacked, ExpandingPastCapacityFails) {
  // One byte less than the text needs, 2999 for 3000. The second half of the test repeats the call
  // with exactly 3000, which shows that the limit itself is allowed.
  std::vector<char> out(plain_.size() - 1);
  EXPECT_EQ(burst_unpack(packed_, out.data(), out.size()), -1);
  out.resize(plain_.size());
  EXPECT_EQ(burst_unpack(packed_, out.data(), out.size()), static_cast<long>(plain_.size()));
}

TEST_F(BurstPacked, PackingPastCapacityFails) {
  // With one byte missing, compress is offered one byte less than its output takes, since
  // burst_pack sets the digest's 20 bytes aside first.
  std::vector<char> out(packed_.size() - 1);
  EXPECT_EQ(burst_pack(plain_, out.data(), out.size()), -1);
  // 19 bytes cannot hold even the digest. This reaches the check that stands before the unsigned
  // subtraction in burst_pack, a different path from the call above.
  out.resize(kBurstDigestSize - 1);
  EXPECT_EQ(burst_pack(plain_, out.data(), out.size()), -1);
}

TEST_F(BurstPacked, CutBodyDoesNotUnpack) {
  // The digest stays valid for the bytes left, but the zlib stream is cut.
  std::string cut = packed_.substr(0, packed_.size() / 2);
  std::uint8_t digest[kSha20Size];
  sha20(cut.data(), cut.size(), digest);
  cut.append(reinterpret_cast<const char*>(digest), kSha20Size);
  // Establishes that the digest matches, so the -1 expected below can come only from uncompress
  // meeting an incomplete stream.
  ASSERT_TRUE(burst_digest_ok(cut));
  std::vector<char> out(kBurstAreaSize);
  EXPECT_EQ(burst_unpack(cut, out.data(), out.size()), -1);
}

struct BadPackedCase {
  const char* name;
  std::string_view packed;
};

// The lengths choose the path: 19 characters fail the length check, while 20 pass it and leave a
// stream of zero bytes, which uncompress refuses. The plain text is long enough to have a body,
// but that body does not start as a zlib stream.
constexpr BadPackedCase kBadPackedCases[] = {
    {"empty", ""},
    {"shorter_than_digest", "0123456789012345678"},
    {"digest_only", "01234567890123456789"},
    {"not_zlib", "this is plain text, not a zlib stream at all.........."},
};

class BurstBadPacked : public testing::TestWithParam<BadPackedCase> {};

TEST_P(BurstBadPacked, IsRefused) {
  const std::vector<char> packed(GetParam().packed.begin(), GetParam().packed.end());
  std::vector<char> out(1024);
  EXPECT_EQ(burst_unpack({packed.data(), packed.size()}, out.data(), out.size()), -1);
  // Only inputs under 20 bytes have their digest checked here; for them burst_digest_ok must
  // answer false without reading any digest.
  if (packed.size() < kBurstDigestSize) {
    EXPECT_FALSE(burst_digest_ok({packed.data(), packed.size()}));
  }
}

INSTANTIATE_TEST_SUITE_P(Inputs, BurstBadPacked, testing::ValuesIn(kBadPackedCases),
                         [](const auto& i) { return std::string(i.param.name); });

// ---- records ---------------------------------------------------------------

struct SplitCase {
  const char* name;
  std::string_view body;
  int count;
  burst_split_result result;
  // Left empty in the rows that expect a fault, because the test returns before it looks at the
  // records.
  std::vector<std::pair<std::string_view, std::string_view>> records;  // name, address; on OK
};

// Literals are split after \xff because a hex escape takes in every hex digit that follows:
// "\xffB" would be read as one escape, \xffB, and not as a delimiter and the letter B. Keep the
// split when adding rows whose next name starts with a digit or a letter from A to F.
const SplitCase kSplitCases[] = {
    {"three_under_3", "A\n1 MAIN\xff" "B\n2 OAK\nX\xff" "C\n3 ELM\xff", 3, BURST_SPLIT_OK,
     {{"A", "1 MAIN"}, {"B", "2 OAK\nX"}, {"C", "3 ELM"}}},
    {"three_under_2_ignores_third", "A\n1\xff" "B\n2\xff" "C\n3\xff", 2, BURST_SPLIT_OK, {{"A", "1"}, {"B", "2"}}},
    {"four_under_3", "A\n1\xff" "B\n2\xff" "C\n3\xff" "D\n4\xff", 3, BURST_SPLIT_OK,
     {{"A", "1"}, {"B", "2"}, {"C", "3"}}},
    {"two_under_3", "A\n1\xff" "B\n2\xff", 3, BURST_NO_DELIMITER, {}},
    {"last_without_delimiter", "A\n1\xff" "B\n2", 2, BURST_NO_DELIMITER, {}},
    {"record_without_lf", "A\n1\xff" "B 2\xff", 2, BURST_BAD_REQUEST_FORMAT, {}},
    {"lf_only_in_next_record", "A 1\xff" "B\n2\xff", 2, BURST_BAD_REQUEST_FORMAT, {}},
    {"cr_before_lf_removed", "A\r\n1\r\nX\xff", 1, BURST_SPLIT_OK, {{"A", "1\r\nX"}}},
    {"only_one_cr_removed", "A\r\r\n1\xff", 1, BURST_SPLIT_OK, {{"A\r", "1"}}},
    {"second_name_kept", "A::B\n1\xff", 1, BURST_SPLIT_OK, {{"A::B", "1"}}},
    {"empty_name_and_address", "\n\xff", 1, BURST_SPLIT_OK, {{"", ""}}},
    {"count_0", "A\n1\xff", 0, BURST_SPLIT_OK, {}},
    {"count_0_empty_body", "", 0, BURST_SPLIT_OK, {}},
    {"count_negative", "A\n1\xff", -1, BURST_COUNT_MISMATCH, {}},
    {"count_over_room", "A\n1\xff", 5, BURST_COUNT_MISMATCH, {}},
};

class BurstSplit : public testing::TestWithParam<SplitCase> {};

TEST_P(BurstSplit, FindsRecordsOrFault) {
  const SplitCase& c = GetParam();
  // The records found are views into this copy, so it has to live until the last comparison below.
  const std::vector<char> body(c.body.begin(), c.body.end());
  // Four slots, which is what makes the count of 5 in "count_over_room" a mismatch; a larger array
  // would turn that row into a missing delimiter.
  std::array<burst_record, 4> out;
  ASSERT_EQ(split_burst_records({body.data(), body.size()}, c.count, out), c.result);
  if (c.result != BURST_SPLIT_OK) return;
  // Checks the table row itself: without this, a row listing fewer records than its count would
  // leave the rest uncompared.
  ASSERT_EQ(c.records.size(), static_cast<std::size_t>(c.count));
  for (std::size_t i = 0; i < c.records.size(); ++i) {
    EXPECT_EQ(out[i].name, c.records[i].first) << "record " << i;
    EXPECT_EQ(out[i].address, c.records[i].second) << "record " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Bodies, BurstSplit, testing::ValuesIn(kSplitCases),
                         [](const auto& i) { return std::string(i.param.name); });

struct AppendCase {
  const char* name;
  std::string_view name1, name2;
  std::vector<std::string_view> lines;
  std::string_view record;  // as appended
};

// Replaced bytes become one space each, so a field keeps its length. In "cr_ending_second_name"
// the CR after JOHN stays, because "::" follows it and the reader strips a CR only directly before
// the LF; the one after ACME becomes a space.
const AppendCase kAppendCases[] = {
    {"plain", "JOHN SMITH", "", {"123 MAIN ST", "SPRINGFIELD IL"}, "JOHN SMITH\n123 MAIN ST\nSPRINGFIELD IL\xff"},
    {"second_name", "JOHN", "ACME INC", {"1 OAK"}, "JOHN::ACME INC\n1 OAK\xff"},
    {"no_lines", "JOHN", "", {}, "JOHN\n\xff"},
    {"delimiter_in_name", "JO\xffN", "", {"1 OAK"}, "JO N\n1 OAK\xff"},
    {"lf_in_name", "JO\nN", "A\nB", {"1 OAK"}, "JO N::A B\n1 OAK\xff"},
    {"delimiter_and_lf_in_line", "J", "", {"1\xff" "OAK\nST"}, "J\n1 OAK ST\xff"},
    // The reader takes a CR before the LF for a CR LF line end.
    {"cr_ending_name", "JOHN\r", "", {"1 OAK"}, "JOHN \n1 OAK\xff"},
    {"cr_ending_second_name", "JOHN\r", "ACME\r", {"1 OAK"}, "JOHN\r::ACME \n1 OAK\xff"},
    {"cr_inside_name", "JO\rN", "", {"1 OAK"}, "JO\rN\n1 OAK\xff"},
};

class BurstAppend : public testing::TestWithParam<AppendCase> {};

TEST_P(BurstAppend, WritesOneRecordThatSplitsBack) {
  const AppendCase& c = GetParam();
  std::string body = "X\nY\xff";  // a record before: appending keeps it
  append_burst_record(body, c.name1, c.name2, c.lines);
  // The record placed in body beforehand takes 4 bytes: X, LF, Y and 0xFF.
  EXPECT_EQ(std::string_view(body).substr(4), c.record);
  // Three slots for two records, so the last call, with a count of 3, gets past the count check
  // and fails for want of a third delimiter.
  std::array<burst_record, 3> out;
  ASSERT_EQ(split_burst_records(body, 2, out), BURST_SPLIT_OK);
  EXPECT_EQ(out[0].name, "X");
  // The first LF of the expected record ends the names, since any LF inside them has been turned
  // into a space.
  EXPECT_EQ(out[1].name, c.record.substr(0, c.record.find('\n'))) << "the names read back as written";
  EXPECT_EQ(split_burst_records(body, 3, out), BURST_NO_DELIMITER) << "one record appended, not more";
}

INSTANTIATE_TEST_SUITE_P(Records, BurstAppend, testing::ValuesIn(kAppendCases),
                         [](const auto& i) { return std::string(i.param.name); });

// ---- whole block -----------------------------------------------------------

TEST(BurstBlock, HoldsHeaderPackedBodyAndEndMarker) {
  std::string body;
  const std::vector<std::string_view> lines = {"123 MAIN ST", "SPRINGFIELD IL 62701"};
  append_burst_record(body, "A", "", lines);
  append_burst_record(body, "B", "C", lines);
  // The count of 2 must agree with the two records appended above, because build_burst_block does
  // not count them; the split further down relies on it.
  const burst_header header = make_header(3, 2, 1, false, "client");
  std::string block;
  ASSERT_TRUE(build_burst_block(header, body, &block));
  ASSERT_TRUE(block.ends_with(kBurstEndMarker));

  burst_header back;
  // From here the test follows the receiver's path: header, digest, unpacking, then splitting.
  const int header_size = parse_burst_header(block, &back);
  ASSERT_EQ(header_size, static_cast<int>(std::strlen("<b=3 c=2 s=1 a=client>")));
  // What lies between the header and the end marker: the compressed bytes together with their
  // digest, the form that both burst_digest_ok and burst_unpack expect.
  const std::string_view packed =
      std::string_view(block).substr(header_size, block.size() - header_size - kBurstEndMarker.size());
  EXPECT_TRUE(burst_digest_ok(packed));
  std::vector<char> plain(kBurstAreaSize);
  const long plain_size = burst_unpack(packed, plain.data(), plain.size());
  ASSERT_EQ(plain_size, static_cast<long>(body.size()));
  std::array<burst_record, 2> records;
  // The count comes from the header that was read back, as it would for a receiver that knows only
  // the block.
  ASSERT_EQ(split_burst_records({plain.data(), body.size()}, back.count, records), BURST_SPLIT_OK);
  EXPECT_EQ(records[1].name, "B::C");
  EXPECT_EQ(records[1].address, "123 MAIN ST\nSPRINGFIELD IL 62701");
}

// Incompressible bytes: a body of this size packs to more than itself.
std::string noise(std::size_t size) {
  std::string text(size, '\0');
  // The start value is fixed, so each run gets the same bytes. It must not be 0, because the
  // shifts and XORs below would then yield nothing but zeros.
  std::uint32_t x = 2463534242u;
  for (char& c : text) {
    // One xorshift step: each line mixes the state with a shifted copy of itself, and the low 8
    // bits become the next byte.
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x);
  }
  return text;
}

struct BlockLimitCase {
  const char* name;
  std::string body;
  bool built;
};

// The two refusals have different causes. "over_area" is one byte above the body limit and is
// turned away before packing, although it would compress well. "noise_over_block" is exactly at
// the body limit, but cannot be compressed into the room left by the header, digest and marker.
// The 200000 bytes of noise grow only slightly and still fit.
const BlockLimitCase kBlockLimitCases[] = {
    {"area_compressible", repeated_text(kBurstAreaSize), true},
    {"over_area", repeated_text(kBurstAreaSize + 1), false},
    {"noise_fits", noise(200000), true},
    {"noise_over_block", noise(kBurstAreaSize), false},
};

class BurstBlockLimits : public testing::TestWithParam<BlockLimitCase> {};

TEST_P(BurstBlockLimits, RefusesWhatDoesNotFit) {
  const BlockLimitCase& c = GetParam();
  // Known contents, so a refused build that replaced or cleared the block would be noticed.
  std::string block = "unchanged";
  ASSERT_EQ(build_burst_block(make_header(1, 0, 1, false, ""), c.body, &block), c.built);
  if (!c.built) {
    EXPECT_EQ(block, "unchanged");
    return;
  }
  EXPECT_LE(block.size(), kBurstBlockMax);
}

INSTANTIATE_TEST_SUITE_P(Sizes, BurstBlockLimits, testing::ValuesIn(kBlockLimitCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(BurstBlock, RefusesAHeaderThatCannotBeWritten) {
  std::string block;
  // The body is empty and would fit, so the refusal comes from the count of 513, which
  // write_burst_header rejects before anything is packed.
  EXPECT_FALSE(build_burst_block(make_header(1, 513, 1, false, ""), "", &block));
}

}  // namespace
