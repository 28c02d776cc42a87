// Reading address requests and looking commands up, without a server.
#include "server/requests.h"

#include <gtest/gtest.h>

#include <string>

#include "server/acceptor_commands.h"
#include "server/commands.h"

namespace {

// One request with the fields the parser must report for it. For a row whose form is
// ADDRESS_REJECTED only form and error are compared, so its mask, key and null pointers just fill
// the row.
struct ParseCase {
  const char* name;
  std::string request;
  address_form form;
  address_parse_error error;
  std::uint32_t mask;
  std::int32_t key;
  const char* name_line;  // null: none
  const char* address;    // null: none
};

// Differs from every mask in the record rows, so a record request that wrongly took the label
// form's mask would fail its row.
constexpr std::uint32_t kLabelMask = 121;

// The "::" join comes before the split into name and address: in the first row the first "::"
// becomes the line break that ends the name, and the second stays in the address as CR LF. The
// scan goes on after a joined pair, so ":::A" gives CR LF and then ":A". The numeric limits act
// differently: key 2147483648, one over the signed range, reads as 0 and the request still stands,
// while mask 4294967296 rejects the request. "<<-1>>" has no digit right after "<<", which gives
// mask 0 and no error.
const ParseCase kParseCases[] = {
    {"RecordLinesJoined", "<<3>>JOHN DOE::50 W 34TH ST::NEW YORK NY 10001", ADDRESS_RECORD, PARSE_OK, 3, 0, "JOHN DOE",
     "50 W 34TH ST\r\nNEW YORK NY 10001"},
    {"RecordCrBeforeLf", "<<1>>JOHN DOE\r\n50 W 34TH ST", ADDRESS_RECORD, PARSE_OK, 1, 0, "JOHN DOE", "50 W 34TH ST"},
    {"RecordEmptyName", "<<1>>\n50 W 34TH ST", ADDRESS_RECORD, PARSE_OK, 1, 0, "", "50 W 34TH ST"},
    {"RecordKey", "<<1>><<<77>>>JOHN\nADDR", ADDRESS_RECORD, PARSE_OK, 1, 77, "JOHN", "ADDR"},
    {"RecordNegativeKey", "<<1>><<<-5>>>JOHN\nADDR", ADDRESS_RECORD, PARSE_OK, 1, -5, "JOHN", "ADDR"},
    {"RecordKeyOver32Bits", "<<1>><<<2147483648>>>JOHN\nADDR", ADDRESS_RECORD, PARSE_OK, 1, 0, "JOHN", "ADDR"},
    {"RecordUnclosedKeyJoinsName", "<<1>><<<12 JOHN\nADDR", ADDRESS_RECORD, PARSE_OK, 1, 0, "<<<12 JOHN", "ADDR"},
    // The key's ">>>" may come later in the request; no LF follows it here.
    {"RecordKeyCloseAfterLf", "<<1>><<<12\nADDR>>>", ADDRESS_REJECTED, PARSE_FORMAT, 0, 0, nullptr, nullptr},
    {"RecordLargestMask", "<<4294967295>>N\nA", ADDRESS_RECORD, PARSE_OK, 4294967295u, 0, "N", "A"},
    {"RecordMaskOver32Bits", "<<4294967296>>N\nA", ADDRESS_REJECTED, PARSE_MASK, 0, 0, nullptr, nullptr},
    {"RecordSignIsNoDigit", "<<-1>>N\nA", ADDRESS_RECORD, PARSE_OK, 0, 0, "N", "A"},
    {"RecordNoMaskClose", "<<1NAME", ADDRESS_REJECTED, PARSE_MASK, 0, 0, nullptr, nullptr},
    {"RecordOpenOnly", "<<", ADDRESS_REJECTED, PARSE_MASK, 0, 0, nullptr, nullptr},
    {"RecordNoLf", "<<1>>JOHN DOE", ADDRESS_REJECTED, PARSE_FORMAT, 0, 0, nullptr, nullptr},
    {"LabelName", "@@jo doe@@\r\n50 W 34TH ST::NEW YORK NY", ADDRESS_LABEL, PARSE_OK, kLabelMask, 0, "JO DOE",
     "50 W 34TH ST\r\nNEW YORK NY"},
    {"LabelNameLfOnly", "@@Jo@@\nADDR", ADDRESS_LABEL, PARSE_OK, kLabelMask, 0, "JO", "ADDR"},
    {"LabelNameCrOnly", "@@jo@@\rADDR", ADDRESS_LABEL, PARSE_OK, kLabelMask, 0, "JO", "ADDR"},
    {"LabelNameSkipsOneBreak", "@@jo@@\r\n\r\nADDR", ADDRESS_LABEL, PARSE_OK, kLabelMask, 0, "JO", "\r\nADDR"},
    {"LabelUnclosedName", "@@jo doe\nADDR", ADDRESS_LABEL, PARSE_OK, kLabelMask, 0, nullptr, "@@jo doe\nADDR"},
    {"LabelPlain", "50 W 34TH ST, NEW YORK NY", ADDRESS_LABEL, PARSE_OK, kLabelMask, 0, nullptr,
     "50 W 34TH ST, NEW YORK NY"},
    {"LabelEmpty", "", ADDRESS_LABEL, PARSE_OK, kLabelMask, 0, nullptr, ""},
    {"JoinsScanOn", ":::A", ADDRESS_LABEL, PARSE_OK, kLabelMask, 0, nullptr, "\r\n:A"},
};

// Holds no state. Its tests run under the suite name "Requests/AddressRequestParse", which keeps
// them apart from the plain TEST below that uses the same name without this class.
class AddressRequestParse : public testing::TestWithParam<ParseCase> {};

TEST_P(AddressRequestParse, ReadsFormFields) {
  const ParseCase& c = GetParam();
  // The parser writes CR LF and NULs into its input, so each run works on a copy and the shared
  // row stays as written. The string's own terminator supplies the NUL required at text[length].
  std::string text = c.request;
  const address_request r = parse_address_request(text.data(), static_cast<int>(text.size()), kLabelMask);
  EXPECT_EQ(r.form, c.form);
  EXPECT_EQ(r.error, c.error);
  // The remaining fields carry no expectation once a request is rejected.
  if (c.form == ADDRESS_REJECTED) return;
  EXPECT_EQ(r.mask, c.mask);
  EXPECT_EQ(r.record_key, c.key);
  // A null name and an empty one are different results: "<<1>>" followed directly by LF has a name
  // of no characters, while a label request without a closed "@@" pair has none.
  if (c.name_line == nullptr) {
    EXPECT_EQ(r.name, nullptr);
  } else {
    ASSERT_NE(r.name, nullptr);
    EXPECT_STREQ(r.name, c.name_line);
  }
  if (c.address != nullptr) {
    ASSERT_NE(r.address, nullptr);
    EXPECT_STREQ(r.address, c.address);
  }
}

// The row's name becomes the last part of the test name, so it must be unique in the table and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Requests, AddressRequestParse, testing::ValuesIn(kParseCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Nothing is read past the length: the bytes after it are not the request's.
TEST(AddressRequestParse, ReadsWithinTheLengthOnly) {
  std::string text = "<<1>>JOHN\nADDR";
  const int cut = 9;  // "<<1>>JOHN", the LF beyond
  // Index 9 is where the LF stood: five characters of "<<1>>" and four of "JOHN". The NUL meets
  // the parser's precondition, and "ADDR" stays in the buffer behind it.
  text[cut] = '\0';
  const address_request r = parse_address_request(text.data(), cut, kLabelMask);
  EXPECT_EQ(r.form, ADDRESS_REJECTED);
  EXPECT_EQ(r.error, PARSE_FORMAT);

  // The length 10 is given because a plain C string would end at the NUL. The LF at index 8 must
  // still be found past the NUL at index 6; the name then reads as "A" because a C string ends
  // there.
  std::string binary("<<1>>A\0B\nC", 10);
  const address_request b = parse_address_request(binary.data(), static_cast<int>(binary.size()), kLabelMask);
  ASSERT_EQ(b.form, ADDRESS_RECORD);
  EXPECT_STREQ(b.name, "A");
  EXPECT_STREQ(b.address, "C");
}

// One lookup: the request, the level that asks, and the word of the row that must come back.
struct LookupCase {
  const char* name;
  std::string request;
  command_level level;
  const char* word;  // the row found; null: none
};

// A row's word includes the character that ends the command. "ping>" therefore does not match
// "<cmd=pingx>", and "brst " with its space needs an order after it, so "<cmd=brst>" finds
// nothing. The level counts as much as the text: the same stat request is found for the leader but
// not for the single loop.
const LookupCase kLookupCases[] = {
    {"PingSingle", "<cmd=ping>", AT_SINGLE_LOOP, "ping>"},
    {"PingLeader", "<cmd=ping>", AT_LEADER, "ping>"},
    {"PingWithMoreIsNoPing", "<cmd=pingx>", AT_LEADER, nullptr},
    {"PingNotAtDispatcher", "<cmd=ping>", AT_DISPATCHER, nullptr},
    {"StatNotInSingleLoop", "<cmd=stat>", AT_SINGLE_LOOP, nullptr},
    {"StatLeader", "<cmd=stat>", AT_LEADER, "stat>"},
    {"StopSingle", "<cmd=stop>", AT_SINGLE_LOOP, "stop>"},
    {"BurstWithOrder", "<cmd=brst 12-3>", AT_LEADER, "brst "},
    {"BurstWithoutOrderIsNoBurst", "<cmd=brst>", AT_LEADER, nullptr},
    {"NoPrefix", "cmd=ping>", AT_LEADER, nullptr},
    {"CutPrefix", "<cmd", AT_LEADER, nullptr},
    {"PrefixOnly", "<cmd=", AT_DISPATCHER, nullptr},
};

class CommandLookup : public testing::TestWithParam<LookupCase> {};

TEST_P(CommandLookup, FindsTheRowOfTheLevel) {
  const LookupCase& c = GetParam();
  const server_command* row = find_command(kAcceptorCommands, c.request, c.level);
  // A null word means that no row may be found, either because the text matches none or because
  // the matching row does not serve at this level.
  if (c.word == nullptr) {
    EXPECT_EQ(row, nullptr);
  } else {
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->word, c.word);
  }
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandLookup, testing::ValuesIn(kLookupCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
