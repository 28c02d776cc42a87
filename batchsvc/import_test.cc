// The import side of the batch list service: request mask, server list,
// OVD description, burst records, blocks and the list reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batchsvc/address_blocks.h"
#include "batchsvc/input_record.h"
#include "batchsvc/list_reader.h"
#include "batchsvc/ovd_description.h"
#include "batchsvc/request_mask.h"
#include "batchsvc/server_list.h"
#include "batchsvc/ovsvc_testing.h"

namespace batchsvc {
namespace {

using testing_support::case_name;

struct MaskCase {
  const char* name;
  std::uint32_t ov_svc;
  const char* ov_det;
  bool qa;
  std::uint32_t mask;
};
class RequestMask : public testing::TestWithParam<MaskCase> {};
TEST_P(RequestMask, FromConfiguration) {
  const MaskCase& c = GetParam();
  EXPECT_EQ(job_request_mask(c.ov_svc, c.ov_det, c.qa), c.mask);
}
// The rows fix the detail code: its letter picks the high digit and up to two decimal digits are
// added, so R05 gives 0x600 + 5 and C123 gives 0x300 + 12 = 0x30C. Without the 0x100 bit in ov_svc
// the detail is ignored (0x10 gives 0x11), and the quality-assurance row expects 1 alone.
const MaskCase kMaskCases[] = {
    {"NcoaR05", 0x110, "R05", false, 100991249u},  // 0x110 + (0x605 << 16) + 1
    {"QaModeIsOne", 0x110, "R05", true, 1},
    {"NoNcoaNoDetail", 0x10, "R05", false, 0x11},
    {"BaseT", 0x100, "T", false, (0xF00u << 16) + 0x101},
    {"OneDigitOnly", 0x100, "B7x", false, (0x107u << 16) + 0x101},
    {"OnlyTwoDigitsCount", 0x100, "C123", false, (0x30Cu << 16) + 0x101},
    {"OtherLetter", 0x100, "Z", false, (0x700u << 16) + 0x101},
    {"EmptyDetail", 0x100, "", false, (0x700u << 16) + 0x101},
};
INSTANTIATE_TEST_SUITE_P(Jobs, RequestMask, testing::ValuesIn(kMaskCases), case_name<MaskCase>);

struct ServerCase {
  const char* name;
  const char* text;
  bool ok;
  bool local_only;
  std::string servers;  // "host:port:limit" joined by blanks
};
class ServerList : public testing::TestWithParam<ServerCase> {};
TEST_P(ServerList, Parses) {
  const ServerCase& c = GetParam();
  server_list list;
  ASSERT_EQ(parse_server_list(c.text, &list), c.ok);
  if (!c.ok) return;
  EXPECT_EQ(list.local_only, c.local_only);
  std::string got;
  for (const server_entry& s : list.servers) {
    if (!got.empty()) got += ' ';
    got += s.host + ":" + s.port + ":" + std::to_string(s.connection_limit);
  }
  // An empty expectation on an accepted list means exactly kServersMax entries, which spares the
  // 32-server row a long text.
  if (c.servers.empty()) {
    EXPECT_EQ(list.servers.size(), size_t(kServersMax));
  } else {
    EXPECT_EQ(got, c.servers);
  }
}
// Gives "h0,h1,h2" for 3: plain distinct host names, so the rows built from it differ only in
// their count.
std::string many_servers(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += (i ? ",h" : "h") + std::to_string(i);
  return text;
}
// Both strings stand before kServerCases because it takes their c_str() while it is initialized,
// and at namespace scope so the pointers stay valid while the tests run.
const std::string kServers32 = many_servers(32);
const std::string kServers33 = many_servers(33);
// A leading colon sets local_only. A missing or empty port falls back to 7500 and a missing limit
// to 2, while a given limit of 0 is kept.
const ServerCase kServerCases[] = {
    {"LocalOnlyWithLimits", ":hostA:7600:0,hostB", true, true, "hostA:7600:0 hostB:7500:2"},
    {"PortOnly", "h1:7501", true, false, "h1:7501:2"},
    {"EmptyPortKeepsDefault", "h1::5", true, false, "h1:7500:5"},
    {"ThirtyTwo", kServers32.c_str(), true, false, ""},
    {"ThirtyThreeRefused", kServers33.c_str(), false, false, ""},
    {"EmptyHostRefused", "a,,b", false, false, ""},
    {"EmptyListRefused", "", false, false, ""},
    {"ColonOnlyRefused", ":", false, false, ""},
};
INSTANTIATE_TEST_SUITE_P(Lists, ServerList, testing::ValuesIn(kServerCases), case_name<ServerCase>);

// The last number less 112 is a character code: 177 - 112 = 65, which is 'A'. The named host is
// longer than that address and still comes back whole, so length alone does not select the short
// form.
TEST(ServerLabel, ShortFormOrHost) {
  server_entry loopback{"127.0.0.1"};
  EXPECT_EQ(server_label(loopback, false), "127.0.0.1");  // too short for the short form
  server_entry far{"172.16.200.177"};
  EXPECT_EQ(server_label(far, false), "A");  // 177 - 112
  EXPECT_EQ(server_label(far, true), "172.16.200.177");
  server_entry named{"address-server-one"};
  EXPECT_EQ(server_label(named, false), "address-server-one");
}

struct OvdCase {
  const char* name;
  std::string text;
  int result;
};
class OvdParse : public testing::TestWithParam<OvdCase> {};
TEST_P(OvdParse, TypeOrError) {
  ovd_map map;
  EXPECT_EQ(parse_ovd(GetParam().text, &map), GetParam().result);
}
// One nonzero length makes the whole description fixed-field. Among the errors, -1 and -2 mean a
// missing separator, -3 a sixth name part or a third address line, and -4 to -6 a refused keyword.
const OvdCase kOvdCases[] = {
    {"BuiltIn", std::string(kBuiltInOvd), kOvdDelimited},
    {"FixedWhenAnyLength", "key 1 10\nnam_per 11 20\nend 30 0\n", kOvdFixedField},
    {"CrLfAndTabs", "key\t1\t0\r\nlst\t2\t0\r\n", kOvdDelimited},
    {"City", "city 1 0", -6},
    {"Zzz", "zzz 1 0", -5},
    {"SevenLetters", "nam_xyz 1 0", -4},
    {"NoSeparatorAfterKeyword", "key", -1},
    {"NoSeparatorAfterPosition", "key 1", -2},
    {"SixNameParts", "nam_pre 1 0\nnam_1st 2 0\nnam_mid 3 0\nnam_lst 4 0\nnam_suf 5 0\nnam_1st 6 0", -3},
    {"ThreeAddressLines", "ad1 1 0\nad2 2 0\nad1 3 0", -3},
};
INSTANTIATE_TEST_SUITE_P(Descriptions, OvdParse, testing::ValuesIn(kOvdCases), case_name<OvdCase>);

// nam_per arrives after nam_1st yet takes its slot, so the count stays 1 and the position is 2,
// not 4.
TEST(OvdParse, WholeNameTakesTheFirstPartPlace) {
  ovd_map map;
  ASSERT_EQ(parse_ovd("nam_1st 4 0\nnam_per 2 0\nlst 7 0\nzip 9 0\n", &map), kOvdDelimited);
  EXPECT_EQ(map.name_part_count, 1);
  EXPECT_EQ(map.name_parts[0].position, 2);
  EXPECT_EQ(map.last_part_count, 1);
  EXPECT_EQ(map.last_parts[0].position, 9);  // the part given after lst replaces it
}

struct CleanCase {
  const char* name;
  std::string text;
  std::string clean;
};
class CleanText : public testing::TestWithParam<CleanCase> {};
TEST_P(CleanText, FoldsAndDrops) { EXPECT_EQ(clean_burst_text(GetParam().text), GetParam().clean); }
// The capital and small rows together touch every fold range once, and the small letters sit at
// the upper end of their ranges, so a range cut short there shows up.
const CleanCase kCleanCases[] = {
    {"Plain", "123 MAIN ST", "123 MAIN ST"},
    {"Latin1Capitals", "\xC0\xC9\xCE\xD1\xD5\xDC\xDD\x9F", "AEINOUYY"},
    {"Latin1Small", "\xE5\xEB\xEF\xF1\xF6\xFC\xFD\xFF", "aeinouyy"},
    {"ControlsDropped", "A\tB\rC\x01", "ABC"},
    {"DeleteAndSignsDropped", "A\x7F\xA9\xD7Z", "AZ"},
    {"CutAt256", std::string(300, 'x'), std::string(256, 'x')},
};
INSTANTIATE_TEST_SUITE_P(Texts, CleanText, testing::ValuesIn(kCleanCases), case_name<CleanCase>);

struct RecordCase {
  const char* name;
  input_record in;
  std::string burst;
};
class RequestRecord : public testing::TestWithParam<RecordCase> {};
TEST_P(RequestRecord, Formats) {
  std::string body;
  EXPECT_EQ(append_request_record(body, GetParam().in), GetParam().burst.size());
  EXPECT_EQ(body, GetParam().burst);
}
// The fields follow input_record, so the person stands before the company here and after it in the
// burst text. The literal after \xD1 is split because the A that follows would otherwise be read
// as part of the hex escape.
const RecordCase kRecordCases[] = {
    {"AmpersandCompanyQuoted", {"", "JOHN DOE", "A & B CO", "1 MAIN ST", "", "TOWN ST 12345"},
     "\"A & B CO\"::JOHN DOE\n\n1 MAIN ST\nTOWN ST 12345\n\xff"},
    {"PlainCompany", {"", "", "ACME CO", "1 MAIN ST", "STE 5", "TOWN ST 12345"},
     "ACME CO::\n1 MAIN ST\nSTE 5\nTOWN ST 12345\n\xff"},
    {"PersonOnly", {"", "ANN", "", "", "2 OAK AVE", "TOWN ST 12345"}, "::ANN\n\n2 OAK AVE\nTOWN ST 12345\n\xff"},
    {"NoNameNoLines", {"", "", "", "", "", "TOWN  ST   12345-"}, "\n\n\nTOWN ST 12345\n\xff"},
    {"Latin1Folded", {"", "JOS\xC9", "", "1 PE\xD1" "A ST", "", "X"}, "::JOSE\n\n1 PENA ST\nX\n\xff"},
};
INSTANTIATE_TEST_SUITE_P(Records, RequestRecord, testing::ValuesIn(kRecordCases), case_name<RecordCase>);

// Blocks of a generated list: sizes, headers, keys.
std::vector<address_block> build(int records, bool keyed, const input_record& r, std::uint32_t mask = 0x11) {
  std::vector<address_block> blocks;
  block_builder builder(mask, "10.0.0.1", keyed, &blocks);
  std::string error;
  // EXPECT rather than ASSERT, since ASSERT_* returns without a value and cannot be used in a
  // function that returns one.
  for (int i = 0; i < records; ++i) EXPECT_TRUE(builder.add(r, i, &error)) << error;
  EXPECT_TRUE(builder.finish(&error)) << error;
  return blocks;
}

std::string unpacked_body(const address_block& b) {
  burst_header h;
  const int header_len = parse_burst_header(b.request, &h);
  EXPECT_GT(header_len, 0);
  const std::string_view packed(b.request.data() + header_len, b.request.size() - header_len - kBurstEndMarker.size());
  std::string body(kBurstAreaSize, '\0');
  const long n = burst_unpack(packed, body.data(), body.size());
  EXPECT_GE(n, 0);
  // A failed unpack gives an empty body; a negative count turned into size_t would ask for a huge
  // string.
  body.resize(size_t(n < 0 ? 0 : n));
  return body;
}

// 1,025 records make two full blocks and one record over, so the third block shows that finish()
// closes a partly filled one.
TEST(AddressBlocks, RecordsFillBlocksOf512) {
  const input_record r{"K", "ANN", "", "1 MAIN ST", "", "TOWN ST 12345"};
  const std::vector<address_block> blocks = build(1025, true, r, 100991249u);
  ASSERT_EQ(blocks.size(), 3u);
  const int counts[] = {512, 512, 1};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(blocks[size_t(i)].count, counts[i]);
    EXPECT_EQ(blocks[size_t(i)].first_record, i * 512);
    EXPECT_EQ(blocks[size_t(i)].keys.size(), size_t(counts[i]));
    const std::string head = "<b=" + std::to_string(i) + " c=" + std::to_string(counts[i]) + " s=100991249 a=10.0.0.1>";
    EXPECT_EQ(blocks[size_t(i)].request.substr(0, head.size()), head);
    EXPECT_TRUE(blocks[size_t(i)].request.ends_with(kBurstEndMarker));
  }
}

TEST(AddressBlocks, EmptyKeysAreNumberedAndOddBytesStay) {
  std::vector<address_block> blocks;
  block_builder builder(1, "c", true, &blocks);
  std::string error;
  input_record r{"", "ANN", "", "", "", "X"};
  ASSERT_TRUE(builder.add(r, 0, &error));
  // Two literals are needed because B is a hex digit and would extend the \xAD escape.
  r.key = "A\xAD" "B";  // the byte that once ended a key
  ASSERT_TRUE(builder.add(r, 1, &error));
  r.key = "";
  ASSERT_TRUE(builder.add(r, 2, &error));
  ASSERT_TRUE(builder.finish(&error));
  ASSERT_EQ(blocks.size(), 1u);
  // The third key is OV-2, not OV-1: the number is the record's place in the list, not a count of
  // empty keys.
  EXPECT_EQ(blocks[0].keys, (std::vector<std::string>{"OV-0", "A\xAD" "B", "OV-2"}));
}

TEST(AddressBlocks, NoKeyColumnKeepsNoKeys) {
  EXPECT_TRUE(build(3, false, input_record{"K", "A", "", "", "", "X"})[0].keys.empty());
}

// Records of 3 x 256 characters: 512 of them would be ~400 KB of record
// text, so blocks close early and each header counts what its block holds.
TEST(AddressBlocks, WideRecordsCloseBlocksEarly) {
  const std::string wide(256, 'W');
  const input_record r{"", wide, wide, wide, wide, wide};
  const std::vector<address_block> blocks = build(600, false, r);
  // Blocks filled to 512 would give only two for 600 records, so a third proves that the size
  // limit closed one.
  ASSERT_GT(blocks.size(), 2u);
  int total = 0;
  for (const address_block& b : blocks) {
    const std::string body = unpacked_body(b);
    EXPECT_LE(body.size(), kBurstAreaSize);
    // 0xFF ends each record and cannot occur inside a text, because cleaning turns it into 'y', so
    // counting it counts records.
    EXPECT_EQ(std::count(body.begin(), body.end(), '\xff'), b.count);
    burst_header h;
    ASSERT_GT(parse_burst_header(b.request, &h), 0);
    EXPECT_EQ(h.count, b.count);
    EXPECT_LE(b.request.size(), kBurstBlockMax);
    total += b.count;
  }
  // The sum shows that no record is lost or sent twice where a block closes early.
  EXPECT_EQ(total, 600);
  EXPECT_LT(blocks[0].count, 512);
}

TEST(AddressBlocks, DumpMarkIsTheCapitalB) {
  std::vector<address_block> blocks = build(1, false, input_record{"", "A", "", "", "", "X"});
  ASSERT_TRUE(block_builder::mark_for_dump(&blocks[0]));
  // The blank after c=1 ends the count, and the rest of this header start must be unchanged by the
  // mark.
  EXPECT_TRUE(blocks[0].request.starts_with("<B=0 c=1 "));
}

// The list reader over small files.
class ListReader : public testing::Test {
 protected:
  std::string write(const std::string& text) {
    const std::string path = dir_.file("list");
    nuvtest::write_file(path, text);
    return path;
  }
  nuvtest::temp_dir dir_;
};

TEST_F(ListReader, DelimitedFieldsOverflowsAndEcho) {
  ovd_map map;
  ASSERT_EQ(parse_ovd(kBuiltInOvd, &map), kOvdDelimited);
  map.built_in = true;
  const std::string long_name(81, 'N');
  const std::string path = write("K1,ANN,\"A, B & C\",1 MAIN ST,,TOWN ST 12345,\"extra \"\"x\"\"\"\r\n" ",\"" + long_name +
                                 "\",CO,2 OAK,,CITY\r\n");
  list_reader reader;
  ASSERT_TRUE(reader.open(path, map, 8192));
  input_record r;
  ASSERT_EQ(reader.next(&r), 0);
  EXPECT_EQ(r.key, "K1");
  EXPECT_EQ(r.company, "A, B & C");
  // The header text is the raw first line without its CR LF, quotes still in place, while the
  // company field above has lost them.
  EXPECT_EQ(reader.header_text(), "K1,ANN,\"A, B & C\",1 MAIN ST,,TOWN ST 12345,\"extra \"\"x\"\"\"");
  std::string echo;
  reader.append_echo(echo);
  EXPECT_EQ(echo, ",\"extra \"\"x\"\"\"");  // built-in: only the columns after the sixth
  ASSERT_EQ(reader.next(&r), 0);
  EXPECT_EQ(r.person, "");  // over 80: left empty, the record still used
  EXPECT_EQ(r.company, "CO");
  EXPECT_EQ(reader.field_overflows(), 1);
  EXPECT_EQ(reader.next(&r), kListEnd);
  // Rewinding must work even after kListEnd and start again at the first record.
  ASSERT_TRUE(reader.rewind());
  ASSERT_EQ(reader.next(&r), 0);
  EXPECT_EQ(r.key, "K1");
}

TEST_F(ListReader, FixedFieldWithoutEndLineRefusesEveryRecord) {
  ovd_map map;
  ASSERT_EQ(parse_ovd("key 1 3\nnam_per 4 5\n", &map), kOvdFixedField);
  list_reader reader;
  ASSERT_TRUE(reader.open(write("K01ANN  \nK02BOB  \n"), map, 8192));
  input_record r;
  // -2 comes once for each line and the third call gives kListEnd, so a refused record is still
  // consumed and a caller that loops on next() comes to an end.
  EXPECT_EQ(reader.next(&r), -2);
  EXPECT_EQ(r.key, "");
  EXPECT_EQ(reader.next(&r), -2);
  EXPECT_EQ(reader.next(&r), kListEnd);
}

TEST_F(ListReader, FixedFieldCutsSqueezesAndEchoesTheLine) {
  ovd_map map;
  // Each entry is a 1-based position and a length: nam_lst 8 5 covers characters 8 to 12, "DOE  ".
  // The end at 18 matches the last column of lst, 13 + 6 - 1.
  ASSERT_EQ(parse_ovd("key 1 3\nnam_1st 4 4\nnam_lst 8 5\nlst 13 6\nend 18 0\n", &map), kOvdFixedField);
  list_reader reader;
  ASSERT_TRUE(reader.open(write("K01ANN DOE  X  Y  \r\n"), map, 8192));
  input_record r;
  ASSERT_EQ(reader.next(&r), 0);
  EXPECT_EQ(r.key, "K01");
  // The two name parts lose their padding and are joined with one blank: "ANN " and "DOE  " give
  // "ANN DOE".
  EXPECT_EQ(r.person, "ANN DOE");
  EXPECT_EQ(r.last_line, "X Y");
  std::string echo;
  reader.append_echo(echo);
  // The echo keeps the line's own blanks, trailing ones too, and drops the CR LF.
  EXPECT_EQ(echo, ",K01ANN DOE  X  Y  ");
  EXPECT_EQ(reader.header_text(), "fixed_field_input");
}

}  // namespace
}  // namespace batchsvc
