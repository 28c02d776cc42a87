// The record reply, the label reply and the burst result line of addresses
// of the test universe, byte for byte, and the bounds of the record and
// label replies on candidate lists filled by hand.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "common/config.h"
#include "matching/match_slot.h"
#include "matching/match_testing.h"
#include "matching/request_flags.h"
#include "matching/universe_testing.h"
#include "refdata/dpv_interface.h"
#include "server/reply_forms.h"

namespace {

// SuiteLink, eLOT, RDI and LACSLink: the universe's services besides ZIP+4,
// DPV and EWS.
constexpr int kServices = 120;

// The record reply header of the reply format (reply_forms.h), length
// field 0: count, observation, PMB, chosen, the two best RELs, mode,
// last-line mark, address type, key word, last line index, LACSLink status.
std::string header(int count, int observation, const char* pmb, int chosen, int best, int best_routed, char mode,
                   char mark, char type, const char* key_word, int last_line, int lacs) {
  // The widths add up to 5 + 4 + 4 + 32 + 4 + 4 + 4 + 1 + 1 + 1 + 32 + 1 + 1 = 94, and one byte
  // more holds the NUL. A PMB or key word longer than 32 characters would push the later fields on
  // and be cut at the end by snprintf.
  char text[kRecordHeaderSize + 1];
  // The blank flag of "% 4d" puts a blank before a number that is not negative: 105 gives " 105",
  // but 1234 would give five characters. Pass numbers from -999 to 999 here.
  std::snprintf(text, sizeof text, "00000% 4d% 4d%-32s% 4d% 4d% 4d%c%c%c%-32s%d%d", count, observation, pmb, chosen,
                best, best_routed, mode, mark, type, key_word, last_line, lacs);
  return text;
}

// The reply with its length field set, as the server sends it.
std::string with_length(std::string reply) {
  char field[6];
  // The size includes the five digits themselves, which already stand in the text as "00000": a
  // bare header gives "00094", a header with "empty" gives "00099".
  std::snprintf(field, sizeof field, "%05zu", reply.size());
  return reply.replace(0, 5, field);
}

// Keeps empty parts and adds the rest after the last separator, so 24 TABs give 25 fields even
// when the fields between them are empty.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1) {
    parts.push_back(text.substr(start, at - start));
  }
  parts.push_back(text.substr(start));
  return parts;
}

int occurrences(const std::string& text, const std::string& part) {
  int n = 0;
  // The search goes on one character after each hit. Neither CR LF nor "//KEY=" can overlap
  // itself, so each line end or block counts once.
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Gives each test its own engine. The members are built before the constructor body runs and
// destroyed after the destructor body, so the writers are installed and replaced while session_
// exists, and saved_county_option_ holds the option as it was before the test body could change
// it.
class ReplyForms : public testing::Test {
 protected:
  ReplyForms() { install_server_reply_writers(); }
  ~ReplyForms() override {
    // A value-initialised set replaces the server's writers, so that they do not stay installed
    // for tests that run later in the same process.
    install_reply_writers({});
    nuv_config.COUNTY_NAME_OPTION = saved_county_option_;
  }

  // The reply that match_request writes for the address ("LINE::LINE")
  // in the form: "NUV" record, "GEN" label.
  std::string request(const char* form, std::string_view joined, std::uint32_t mask,
                      std::string_view name = "JOHN DOE") {
    // The match gets writable pointers, so the texts are copied into members of the fixture; there
    // they also outlive this call, for tests that go on working with the thread record.
    address_ = matchtest::lines_of(joined);
    name_ = std::string(name);
    // If the match left the length unset, the -1 would turn into the largest size_t below and the
    // string constructor would throw, so the test cannot pass by accident.
    std::int32_t length = -1;
    const char* reply = match_request(form, mask, address_.data(), name_.data(), &length);
    return std::string(reply, static_cast<std::size_t>(length));
  }

  // The burst line of the address, matched as the burst thread matches.
  std::string burst(std::string_view joined, std::uint32_t mask, std::string_view name = {}) {
    // matchtest::match takes no mask, so the flags and service bytes have to be in the record
    // before it runs. The line is then written by a direct call, without the installed writers.
    set_request_flags(current_record()->request, RECORD_FORM, mask, current_service_bytes());
    (void)matchtest::match(joined, name);
    char line[1024];
    const int length = format_burst_line(line, sizeof line);
    return length < 0 ? "<none>" : std::string(line, static_cast<std::size_t>(length));
  }

  // Makes the candidate list n copies of the chosen candidate, with the
  // log text given, and none chosen.
  thread_record& repeat_chosen(int n, const char* log_text) {
    thread_record& r = *current_record();
    // Copied by value, because the chosen candidate may itself lie in items, which the loop writes
    // over from items[0] on. The chosen number counts from 1: call this only after a match that
    // chose a candidate, as 0 would read list[-1].
    const match_candidate chosen = *r.candidates.list[r.words.chosen - 1];
    for (int i = 0; i < n; ++i) {
      r.candidates.items[i] = chosen;
      r.candidates.items[i].log_text = log_text;
      r.candidates.list[i] = &r.candidates.items[i];
    }
    // The count must agree with the list entries filled above. With 0 as the chosen number no
    // candidate is singled out, so the writers show all n.
    r.candidates.counters.listed = n;
    r.words.chosen = 0;
    return r;
  }

  universe_test::universe_engine session_{kServices};
  std::string address_;
  std::string name_;
  unsigned char saved_county_option_ = nuv_config.COUNTY_NAME_OPTION;
};

TEST_F(ReplyForms, RecordReplyOfACodedAddress) {
  const std::string reply = request("NUV", "50 W 34TH ST::NEW YORK NY 10001", MASK_BATCH);
  // The candidate line is 74 bytes long: 48 of text, 24 TABs and CR LF. With the 94 of the header
  // the length field reads "00168".
  EXPECT_EQ(reply, with_length(header(1, 29, "", 1, 105, 105, '0', '0', ' ', "", 1, 0) +
                               "105\tS4*\tNEW YORK\tNY\t10001\t1001\t501\tC001\t\t\t\t\t50\tW\t34TH\tST"
                               "\t\t\t\t\t21\t15\t61\t3\t\r\n"));
  // Stops the test here when the reply is too short, since substr throws for a start past the end
  // of the string.
  ASSERT_GT(reply.size(), static_cast<std::size_t>(kRecordHeaderSize));
  const std::vector<std::string> fields = split(reply.substr(kRecordHeaderSize), '\t');
  ASSERT_EQ(fields.size(), 25u);
  // The index is the field number of the format less one: fields[4] is field 5, the ZIP, and
  // fields[23] is field 24, the DPV byte.
  EXPECT_EQ(fields[4], "10001");
  EXPECT_EQ(fields[5], "1001");
  EXPECT_EQ(fields[23], "3");
}

TEST_F(ReplyForms, DiagnosticWordsFollowTheRecordReply) {
  const std::string reply = request("NUV", "50 W 34TH ST::NEW YORK NY 10001", MASK_BATCH | MASK_DIAGNOSTIC);
  ASSERT_GT(reply.size(), static_cast<std::size_t>(kRecordHeaderSize));
  // The length field counts the header and the candidate line alone. The words come later, from a
  // separate call, and do not change it.
  EXPECT_EQ(std::stoi(reply.substr(0, 5)), static_cast<int>(reply.size()));
  const std::vector<std::string> fields = split(reply.substr(kRecordHeaderSize), '\t');
  ASSERT_EQ(fields.size(), 25u);
  EXPECT_NE(fields[24].find("<<"), std::string::npos) << "the CASS log text carries its diagnostics";

  // The words must go into the slot's own buffer, since reply is a copy. The copy then serves to
  // show that the bytes before the words did not change.
  char* buffer = current_record()->slot->reply;
  const int length = append_diagnostic_words(buffer, static_cast<int>(reply.size()), REPLY_BUFFER_SIZE);
  // Eight tokens of 23 characters and the 7 TABs between them make 30 bytes, with no TAB before
  // the first word or after the last.
  EXPECT_EQ(std::string(buffer + reply.size(), length - reply.size()), "50\tW\t34TH\tST\tNEW\tYORK\tNY\t10001");
  EXPECT_EQ(length - static_cast<int>(reply.size()), diagnostic_words_length());
  EXPECT_EQ(std::string(buffer, reply.size()), reply) << "the words leave the reply as it was";

  // Whole words only, within the limit.
  const int tight = append_diagnostic_words(buffer, static_cast<int>(reply.size()), static_cast<int>(reply.size()) + 6);
  // Six bytes are free. "50", a TAB and "W" take 4; another TAB and "34TH" would make 9, so that
  // word is left out whole and the two spare bytes stay unused.
  EXPECT_STREQ(buffer + reply.size(), "50\tW");
  EXPECT_EQ(tight, static_cast<int>(reply.size()) + 4);
}

// The expected reply carries "00000" as its length, which the test fills in. It is a std::string
// because header() builds it at run time, so the table is const and not constexpr.
struct record_case {
  const char* name;
  const char* address;
  std::uint32_t mask;
  std::string expected;
};

// Rows that differ in one point show one rule each. Without candidates the reply ends in "empty",
// but for a batch request it is the bare header. With a batch request and none chosen, the count
// is still 1 though no line follows. The box number row has no chosen candidate either, yet shows
// its line, as it is no batch request. With eLOT, field 23 joins "A0001" and county "127" to
// "A0001127".
const record_case kRecordCases[] = {
    {"NoCandidates", "1 XYZ ST::NOWHERE NY 10001", 0, header(0, 42, "", -1, 0, 0, '0', '0', 'S', "", 1, 0) + "empty"},
    {"NoCandidatesBatch", "1 XYZ ST::NOWHERE NY 10001", MASK_BATCH,
     header(0, 42, "", -1, 0, 0, '0', '0', 'S', "", 1, 0)},
    {"BatchWithNoneChosen", "500 CONGRES ST::AUSTIN TX 78701", MASK_BATCH,
     header(1, 14, "", -2, 87, 87, '0', '0', ' ', "", 1, 0)},
    {"UnknownZip", "1 XYZ ST::NOWHERE NY 99999", 0, header(0, 0, "", -2, 0, 0, '0', '1', ' ', "", 1, 0) + "empty"},
    {"NotConfirmedByDpv", "52 W 34TH ST::NEW YORK NY 10001", 0,
     header(1, 29, "", 1, 105, 105, '0', '0', ' ', "", 1, 0) +
         "105\tS2*\tNEW YORK\tNY\t10001\t\t\tC001\t\t\t\t\t52\tW\t34TH\tST\t\t\t\t\t21\t15\t61\t0\t\r\n"},
    {"BoxNumberIsTheKeyWord", "PO BOX 5000::NEW YORK NY 10008", 0,
     header(1, 26, "", -1, 85, 0, '0', '0', 'P', "5000", 1, 0) +
         "85\tP0<NSN>\tNEW YORK\tNY\t10008\t\t\t\t\t\t\t\t5000\t\tPO BOX\t\t\t\t\t\t21\t-P\t61\t4\t\r\n"},
    {"PmbOfTheAddress", "50 W 34TH ST PMB 12::NEW YORK NY 10001", 0,
     header(1, 29, "12", 1, 105, 105, '0', '0', ' ', "", 1, 0) +
         "105\tS4*\tNEW YORK\tNY\t10001\t1001\t501\tC001\t\t\t\t12\t50\tW\t34TH\tST\t\t\t\t\t21\t15\t61\t11\t\r\n"},
    {"OwnDeliveryLine", "1 MAIN ST::HOLTSVILLE NY 00544", 0,
     header(1, 29, "", 1, 100, 100, '0', '0', ' ', "", 1, 0) +
         "100\ts4$$$\tHOLTSVILLE\tNY\t00544\t0001\t998\tC000\t\t\t\t\t\t\t1 MAIN ST\t\t\t\t\t\t23\t-s\t103\t3\t\r\n"},
    {"PuertoRicoMode", "5 CALLE 1 URB LAS GLADIOLAS::SAN JUAN PR 00926", MASK_ELOT,
     header(1, 29, "", 1, 105, 105, '1', '0', ' ', "", 1, 0) +
         "105\tS4\tSAN JUAN\tPR\t00926\t6001\t051\tC050\tURB LAS GLADIOLAS\t\t\t\t5\t\tCALLE 1"
         "\t\t\t\t\t\t21\t01\tA0001127\t3\t\r\n"},
    // The converted candidate keeps its own code (".01"); the other one
    // gets the code of the status.
    {"LacsLinkConverted", "RR 3 BOX 12::AUSTIN TX 78702", MASK_LACSLINK,
     header(2, 29, "", 1, 101, 100, '0', '0', ' ', "12", 1, 3) +
         "101\tS4.01\tAUSTIN\tTX\t78702\t7301\t500\tC062\t\t\t\t\t1350\tE\t6TH\tST\t\t\t\t\t21\t25\t0\t3\t\r\n"
         "100\tR2L01\tAUSTIN\tTX\t78702\t\t\tR003\t\t\t\t\t12\t\tRR 3\t\t\t\t\t\t21\t-R\t453\t0\t\r\n"},
};

// Each row runs as a test of its own with a fresh fixture, so no row sees the engine, the log or
// the writers of another.
class RecordReplies : public ReplyForms, public testing::WithParamInterface<record_case> {};

TEST_P(RecordReplies, AreByteExact) {
  const record_case& c = GetParam();
  // The length is worked out from the expected text and not from the reply, so a wrong length
  // field fails the comparison too.
  EXPECT_EQ(request("NUV", c.address, c.mask), with_length(c.expected));
}

// The row's name becomes part of the test's name. GoogleTest wants these names unique and made of
// letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Addresses, RecordReplies, testing::ValuesIn(kRecordCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReplyForms, UnknownLacsLinkStatusIsLogged) {
  const std::string reply = request("NUV", "RR 3 BOX 99::AUSTIN TX 78702", MASK_LACSLINK);
  ASSERT_GE(reply.size(), static_cast<std::size_t>(kRecordHeaderSize));
  // The status is the last header byte, at offset 93, just before the first candidate line.
  EXPECT_EQ(reply[kRecordHeaderSize - 1], '5');
  // The code stays a bare "R2L" between its TABs, as status 5 has no return code to add. With
  // status 3 the route box of the table above shows "R2L01".
  EXPECT_NE(reply.find("\tR2L\t"), std::string::npos) << reply;
  EXPECT_NE(session_.log().find("*** WHAT 5 apk=0 ***\nR2L\n"), std::string::npos) << session_.log();
}

// A list whose lines pass the reply buffer: the lines that fit are sent
// whole, the count says how many, the diagnostic words still fit after
// them, and the cut is logged.
TEST_F(ReplyForms, RecordReplyStaysWithinItsBuffer) {
  (void)request("NUV", "50 W 34TH ST::NEW YORK NY 10001", MASK_DIAGNOSTIC);
  // Each log text is 604 bytes long, so 256 candidates would need 154,624 bytes for field 25
  // alone. The diagnostic mask above is needed for this: without it field 25 stays empty and the
  // lines are short.
  const std::string log_text = "<<" + std::string(600, 'X') + ">>";
  (void)repeat_chosen(MAX_CANDIDATES, log_text.c_str());
  char* buffer = current_record()->slot->reply;
  // A null target selects the slot's reply buffer, the same one that buffer points to.
  const int length = format_record_reply(nullptr);
  const int words = diagnostic_words_length();
  ASSERT_GT(words, 0);
  // The writer has to stop early enough to leave room for the words, which are not in the buffer
  // yet. The append call below checks that they really fit.
  EXPECT_LE(length + words, static_cast<int>(REPLY_BUFFER_SIZE));
  const std::string reply(buffer, static_cast<std::size_t>(length));
  EXPECT_EQ(std::stoi(reply.substr(0, 5)), length);

  // The count field holds the lines sent, not the 256 listed. stoi skips the blanks that fill it
  // up on the left.
  const int sent = std::stoi(reply.substr(5, 4));
  EXPECT_GT(sent, 0);
  EXPECT_LT(sent, MAX_CANDIDATES);
  EXPECT_EQ(occurrences(reply, "\r\n"), sent);
  EXPECT_EQ(reply.substr(reply.size() - 2), "\r\n");
  // The header and the final CR LF are cut off first; with the last LF kept, split would add an
  // empty part and the field count would fail. The other lines keep their CR at the end of field
  // 25, which adds no TAB.
  for (const std::string& line : split(reply.substr(kRecordHeaderSize, reply.size() - kRecordHeaderSize - 2), '\n')) {
    EXPECT_EQ(split(line, '\t').size(), 25u);
  }
  EXPECT_EQ(append_diagnostic_words(buffer, length, REPLY_BUFFER_SIZE), length + words);
  EXPECT_NE(session_.log().find("record reply cut to " + std::to_string(sent) + " of 256 candidate lines"),
            std::string::npos)
      << session_.log();
}

TEST_F(ReplyForms, RecordReplyThatFitsIsWhole) {
  (void)request("NUV", "50 W 34TH ST::NEW YORK NY 10001", MASK_DIAGNOSTIC);
  (void)repeat_chosen(40, "<<SHORT>>");
  // The counterpart of the cut: the same steps with 40 short lines must give the full count and
  // leave no entry in the log.
  const int length = format_record_reply(nullptr);
  const std::string reply(current_record()->slot->reply, static_cast<std::size_t>(length));
  EXPECT_EQ(reply.substr(5, 4), "  40");
  EXPECT_EQ(occurrences(reply, "\r\n"), 40);
  EXPECT_EQ(session_.log().find("record reply cut"), std::string::npos);
}

// Numbers of four digits and more keep their four characters, so every
// later header field and the first candidate line stay where they belong.
TEST_F(ReplyForms, RecordHeaderNumbersKeepTheirWidth) {
  (void)request("NUV", "50 W 34TH ST::NEW YORK NY 10001", MASK_BATCH);
  thread_record& r = *current_record();
  // The numbers are changed in the engine's counters and not in r.server, because
  // settle_reply_values copies them from the counters into r.server for a reply and would write
  // over a change made there.
  r.candidates.counters.best_rel = 1234;
  r.candidates.counters.best_deliverable_rel = 123456;
  const int length = format_record_reply(nullptr);
  const std::string reply(r.slot->reply, static_cast<std::size_t>(length));
  ASSERT_GT(reply.size(), static_cast<std::size_t>(kRecordHeaderSize));
  // The sum is 49, the offset of the first of the two best RELs, which stand side by side.
  constexpr std::size_t kNumbersAt = 5 + 4 + 4 + 32 + 4;
  // 1234 fills its field without the sign blank, and 123456 is held at the upper bound 9999. A
  // plain "% 4d" would print " 1234" and move all that follows by one.
  EXPECT_EQ(reply.substr(kNumbersAt, 8), "12349999");
  // The last line index 1 and the LACSLink status 0 end the header. If a number before them had
  // grown, other characters would stand here.
  EXPECT_EQ(reply.substr(kRecordHeaderSize - 2, 2), "10");
  EXPECT_EQ(split(reply.substr(kRecordHeaderSize), '\t').size(), 25u);
}

struct label_case {
  const char* name;
  const char* address;
  std::uint32_t mask;
  bool county_names;
  const char* expected;
};

// In the last line of a block "/100011001501/" is ZIP 10001, add-on 1001 and point 501. Without a
// point, "/10001/" and 7 blanks keep the same 14 characters. The "0x3E9" after an AQF code is the
// add-on in hexadecimal: 3 * 256 + 14 * 16 + 9 = 1001.
constexpr label_case kLabelCases[] = {
    {"Coded", "50 W 34TH ST::NEW YORK NY 10001", MASK_BATCH, false,
     "//KEY=1 REL=105 AQF=S4* CRT=C001 DPV=3 CNTY=61\r\n\r\n50 W 34TH ST\r\nNEW YORK NY 10001-1001\r\n"
     "/100011001501/\r\n"},
    {"WithElot", "50 W 34TH ST::NEW YORK NY 10001", MASK_BATCH | MASK_ELOT, false,
     "//KEY=1 REL=105 AQF=S4* CRT=C001 DPV=3 ELOT=A0001 CNTY=61\r\n\r\n50 W 34TH ST\r\nNEW YORK NY 10001-1001\r\n"
     "/100011001501/\r\n"},
    {"NotConfirmedByDpv", "52 W 34TH ST::NEW YORK NY 10001", MASK_BATCH, false,
     "//KEY=1 REL=105 AQF=S2*0x3E9 CRT=C001 DPV=0 CNTY=61\r\n\r\n52 W 34TH ST\r\nNEW YORK NY 10001\r\n"
     "/10001/       \r\n"},
    {"Urbanization", "5 CALLE 1 URB LAS GLADIOLAS::SAN JUAN PR 00926", MASK_BATCH, false,
     "//KEY=1 REL=105 AQF=S4 CRT=C050 DPV=3 CNTY=127\r\nURB LAS GLADIOLAS\r\n5 CALLE 1\r\nSAN JUAN PR 00926-6001\r\n"
     "/009266001051/\r\n"},
    {"LacsLinkCode", "RR 3 BOX 12::AUSTIN TX 78702", MASK_BATCH | MASK_LACSLINK, false,
     "//KEY=1 REL=101 AQF=S4.0101 CRT=C062 DPV=3 CNTY=0\r\n\r\n1350 E 6TH ST\r\nAUSTIN TX 78702-7301\r\n"
     "/787027301500/\r\n"},
    {"CountyName", "50 W 34TH ST::NEW YORK NY 10001", MASK_BATCH, true,
     "//KEY=1 REL=105 AQF=S4* CRT=C001 DPV=3 CNTY=NEW YORK\r\n\r\n50 W 34TH ST\r\nNEW YORK NY 10001-1001\r\n"
     "/100011001501/\r\n"},
    {"MilitaryCounty", "UNIT 2050 BOX 4190::APO AE 09021", MASK_BATCH, true,
     "//KEY=1 REL=100 AQF=M4 CRT=M001 DPV=3 CNTY=N/A-MILITARY\r\n\r\nUNIT 2050 BOX 4190\r\nAPO AE 09021-0001\r\n"
     "/090210001908/\r\n"},
    {"NoCandidates", "1 XYZ ST::NOWHERE NY 10001", MASK_BATCH, false, "PNE"},
};

class LabelReplies : public ReplyForms, public testing::WithParamInterface<label_case> {};

TEST_P(LabelReplies, AreByteExact) {
  const label_case& c = GetParam();
  // Set before the request, because the label is written during it. The fixture's destructor puts
  // the old option back, also when the comparison fails.
  nuv_config.COUNTY_NAME_OPTION = c.county_names ? 1 : 0;
  EXPECT_EQ(request("GEN", c.address, c.mask, "JO DOE"), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Addresses, LabelReplies, testing::ValuesIn(kLabelCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReplyForms, LabelReplyOverflowsPast4088Bytes) {
  // A block like that of the "Coded" row takes 104 bytes with a one-digit key and 105 with two
  // digits. 30 candidates need 9 * 104 + 21 * 105 = 3,141 bytes and fit; 60 need 9 * 104 + 51 *
  // 105 = 6,291 and pass the limit of 4,088.
  for (const int candidates : {30, 60}) {
    SCOPED_TRACE(candidates);
    (void)request("GEN", "50 W 34TH ST::NEW YORK NY 10001", 0, "JO DOE");
    (void)repeat_chosen(candidates, "");
    // Written a second time, as the reply of the request was made before the list was changed.
    const int length = format_label_reply();
    const std::string reply(current_record()->slot->reply, static_cast<std::size_t>(length));
    if (candidates == 30) {
      EXPECT_LE(length, kLabelReplyLimit);
      EXPECT_EQ(occurrences(reply, "//KEY="), 30);
      EXPECT_NE(reply.find("//KEY=30 REL=105"), std::string::npos);
    } else {
      EXPECT_EQ(reply, "<OVERFLOW> 60 candidates");
    }
  }
}

// name_line comes last and has a default, so only the row that needs a firm name has to give one.
struct burst_case {
  const char* name;
  const char* address;
  std::uint32_t mask;
  const char* expected;
  const char* name_line = "";
};

// P= packs the add-on and the two-digit delivery point in base 36: 1001 and 52 give 100152,
// written "25A0". The two SuiteLink rows share address and mask and differ only in the name line:
// with the firm name the suite is found and added to the delivery line.
constexpr burst_case kBurstCases[] = {
    {"Deliverable", "50 W 34TH ST::NEW YORK NY 10001", kServices,
     "7aa M=105 Q=S4* F=YN AABB R=C001 D=501 E=A0001 C=61\t\t50 W 34TH ST\tNEW YORK NY 10001-1001\n"},
    {"Vacant", "51 W 34TH ST::NEW YORK NY 10001", kServices,
     "4av M=105 Q=S4-vacant-*H F=YN AABB R=C001 D=519 RDI E=D0003 C=61\t\t51 W 34TH ST\tNEW YORK NY 10001-1101\n"},
    {"NoStat", "71 W 34TH ST::NEW YORK NY 10001", kServices,
     "6an M=105 Q=S4-nostat-*H F=YN AABB R=C001 D=717 RDI E=D0003 C=61\t\t71 W 34TH ST\tNEW YORK NY 10001-1101\n"},
    {"NotConfirmedByDpv", "52 W 34TH ST::NEW YORK NY 10001", kServices,
     "3ps M=105 Q=S2* F=N NAAM3 R=C001 P=25A0 C=NY61\t\t52 W 34TH ST\tNEW YORK NY 10001\n"},
    {"RouteBoxNotConfirmed", "RR 3 BOX 99::AUSTIN TX 78702", MASK_LACSLINK,
     "3ps M=100 Q=R2L F=N NAAP3 R=R003 P=G2UV\t\tRR 3 BOX 99\tAUSTIN TX 78702\n"},
    {"LacsLinkConverted", "RR 3 BOX 12::AUSTIN TX 78702", MASK_LACSLINK | MASK_ELOT,
     "7aa M=101 Q=S4.01 F=YN AABB R=C062 D=500 L=YA E=D0000 C=453\t\t1350 E 6TH ST\tAUSTIN TX 78702-7301\n"},
    {"SuiteLinkDefault", "350 W 34TH ST::NEW YORK NY 10001", MASK_SUITELINK,
     "7aa M=100 Q=H3=D F=DN AAN1 R=C002 D=509 S=00\t\t350 W 34TH ST\tNEW YORK NY 10001-1201\n"},
    {"SuiteLinkSuite", "350 W 34TH ST::NEW YORK NY 10001", MASK_SUITELINK,
     "7aa M=101 Q=H4:dG F=YN AABB R=C002 D=354 S=A\t\t350 W 34TH ST STE 4510\tNEW YORK NY 10001-1212\n",
     "ACME TRAVEL CO"},
    {"Urbanization", "5 CALLE 1 URB LAS GLADIOLAS::SAN JUAN PR 00926", MASK_ELOT,
     "7aa M=105 Q=S4 F=YN AABB R=C050 D=051 E=A0001 C=127\tURB LAS GLADIOLAS\t5 CALLE 1\tSAN JUAN PR 00926-6001\n"},
    {"Pmb", "50 W 34TH ST PMB 12::NEW YORK NY 10001", 0,
     "7aa M=105 Q=S4* F=YN AABB R=C001 D=501\tPMB 12\t50 W 34TH ST\tNEW YORK NY 10001-1001\n"},
    {"ZipOfTheInput", "1 XYZ ST::NOWHERE NY 10001", MASK_ELOT, "1ps PNE C=NY61\t\t\t\n"},
    {"UnknownZipDropped", "1 XYZ ST::NOWHERE NY 99999", MASK_ELOT, "0nz CITY\t\t\tNOWHERE NY\n"},
    {"NoZip", "1 XYZ ST::NOWHERE ZZ", MASK_ELOT, "0nz STATE\t\t\t\n"},
};

class BurstLines : public ReplyForms, public testing::WithParamInterface<burst_case> {};

TEST_P(BurstLines, AreByteExact) {
  const burst_case& c = GetParam();
  EXPECT_EQ(burst(c.address, c.mask, c.name_line), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Addresses, BurstLines, testing::ValuesIn(kBurstCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A candidate with a carrier route and no ZIP+4 (coded to the route
// only) is category 2pn, without route or point fields.
TEST_F(ReplyForms, BurstLineOfARouteOnlyCandidate) {
  // The steps of burst() are done one by one here, because the candidate has to be changed between
  // the match and the writing of the line.
  set_request_flags(current_record()->request, RECORD_FORM, MASK_ELOT, current_service_bytes());
  thread_record& r = matchtest::match("50 W 34TH ST::NEW YORK NY 10001");
  ASSERT_GT(r.words.chosen, 0);
  // A reference into the candidate list, so that the changes below reach the writer. The check
  // above keeps the index from falling below 0.
  match_candidate& c = *r.candidates.list[r.words.chosen - 1];
  c.zip4[0] = '\0';
  c.delivery_point[0] = '\0';
  // The DPV result of the match has to go as well, or the line would still rest on a confirmation
  // of the add-on removed here.
  c.dpv_result = kDpvNotComputed;
  char line[1024];
  const int length = format_burst_line(line, sizeof line);
  EXPECT_EQ(std::string(line, static_cast<std::size_t>(length)),
            "2pn M=105 Q=S1* F=   AA C=NY61\t\t50 W 34TH ST\tNEW YORK NY 10001\n");
}

TEST_F(ReplyForms, BurstLineThatDoesNotFitIsNotWritten) {
  (void)burst("50 W 34TH ST::NEW YORK NY 10001", 0);
  // The first field alone, "7aa M=105 Q=S4* F=YN AABB R=C001 D=501", has 38 characters, and only
  // 31 fit beside the NUL.
  char line[32] = "untouched";
  EXPECT_EQ(format_burst_line(line, sizeof line), -1);
  EXPECT_STREQ(line, "");
}

}  // namespace
