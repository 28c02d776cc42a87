// The browse commands against the test universe: each reply equals the
// golden text of its reference-data service (refdata/testdata/browse), and
// malformed fields are refused before any service runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "refdata/lookup_test_support.h"
#include "refdata/zip4_scan.h"
#include "server/command_handlers.h"
#include "server/command_test_support.h"
#include "tests/support/test_support.h"

namespace {

using command_test::commands;

// Reads the expected reply from the source tree by its base name: "pz2s" becomes
// refdata/testdata/browse/pz2s.golden. The comparison covers the whole reply, status and text
// alike.
std::string golden(const std::string& name) {
  return nuvtest::read_file(
      (std::filesystem::path(nuvtest::source_dir()) / "refdata" / "testdata" / "browse" / (name + ".golden")).string());
}

// The golden name also serves as the test name, so it must be unique in the table and hold only
// letters, digits and underscores.
struct GoldenCase {
  const char* golden;
  command_handler handler;
  const char* request;
};

// State keys: 0 NY, 1 PR.
const GoldenCase kGolden[] = {
    {"pz2s", handle_pz2s, "<cmd=pz2s00926>"},
    {"pz2s_not_found", handle_pz2s, "<cmd=pz2s99999>"},
    {"pctd_city", handle_pctd, "<cmd=pctdNEW YORK\tC\t0\t1>"},
    {"pctd_city_group", handle_pctd, "<cmd=pctdBUFFALO\tC\t0\t6>"},
    {"pctd_non_postal", handle_pctd, "<cmd=pctdMANHATTAN\tN\t0\t-1>"},
    {"pctd_unknown", handle_pctd, "<cmd=pctdNOWHERE\tN\t0\t-1>"},
    {"pzpd_one_name", handle_pzpd, "<cmd=pzpd0\t4>"},
    {"pzpd_names", handle_pzpd, "<cmd=pzpd0\t5>"},
    {"pzpd_unknown", handle_pzpd, "<cmd=pzpd0\t99>"},
    {"palt", handle_palt, "<cmd=palt0\t4\t1>"},
    {"palt_none", handle_palt, "<cmd=palt0\t4\t2>"},
    {"purb_city", handle_purb, "<cmd=purb\t1\t1\t-1\t-1\t-1>"},
    {"purb_percent_in_zip", handle_purb, "<cmd=purb%\t1\t1\t1\t1\t-1>"},
    {"purb_contains", handle_purb, "<cmd=purbGLAD\t1\t1\t-1\t-1\t-1>"},
    {"purb_ends_with", handle_purb, "<cmd=purbRITA.\t1\t1\t-1\t-1\t-1>"},
    {"purb_key", handle_purb, "<cmd=purb\t1\t1\t-1\t-1\t3>"},
    {"pcty_state", handle_pcty, "<cmd=pcty\t0\t-1>"},
    {"pcty_beginning", handle_pcty, "<cmd=pctyB\t0\t-1>"},
    {"pcty_exact", handle_pcty, "<cmd=pctyMANHATTAN.\t0\t-1>"},
    {"pcty_city_key", handle_pcty, "<cmd=pctyX\t0\t5>"},
    {"pzp5_zip_key", handle_pzp5, "<cmd=pzp5\t0\t9\t-1\t-1>"},
    {"pzp5_zip", handle_pzp5, "<cmd=pzp5\t0\t-1\t10008\t-1>"},
    {"pzp5_city", handle_pzp5, "<cmd=pzp5\t0\t-1\t-1\t3>"},
    {"pzp5_non_postal", handle_pzp5, "<cmd=pzp5MANHATTAN\t0\t-1\t-1\t-2>"},
    {"pzp5_puerto_rico", handle_pzp5, "<cmd=pzp5\t1\t-1\t-1\t2>"},
    {"prhc_zip", handle_prhc, "<cmd=prhc\t0\t8\t-1>"},
    {"prhc_city_ends_with", handle_prhc, "<cmd=prhc5.\t0\t-1\t5>"},
    {"prhc_none", handle_prhc, "<cmd=prhc\t0\t4\t-1>"},
    {"pals_city", handle_pals, "<cmd=pals0\t1\t-1\t\t\t\t\t>"},
    {"pals_zip_name", handle_pals, "<cmd=pals0\t1\t5\t10002\t\tMLK\tBLVD\t>"},
    {"pals_directional", handle_pals, "<cmd=pals0\t1\t5\t10002\tE\t\t\t>"},
    {"pals_none", handle_pals, "<cmd=pals0\t1\t4\t10001\t\tGREAT WHITE\t\t>"},
    {"pbld_zip", handle_pbld, "<cmd=pbld0\t\t\t\t\t0\t0\t1\t4\t1>"},
    {"pbld_name_unit", handle_pbld, "<cmd=pbld0\t\tEMPIRE STATE BLDG\tSTE\t\t0\t0\t1\t4\t1>"},
    {"pbld_street_keys", handle_pbld, "<cmd=pbld0\t1\t\t\t350\t0\t0\t1\t-1\t1>"},
    {"pbld_by_sound", handle_pbld, "<cmd=pbld0\t\tEMPIRE STAT BLDG\t\t\t0\t0\t1\t4\t1>"},
    {"pbld_no_clue", handle_pbld, "<cmd=pbld0\t\t\t\t\t0\t0\t1\t-1\t1>"},
    {"pstr_zip", handle_pstr, "<cmd=pstr0\t\t\t\t\t\t\t0\t0\t1\t4\t1\t-1>"},
    {"pstr_city_name", handle_pstr, "<cmd=pstr0\t\tCOURT\t\t\t\t\t0\t0\t-2\t-1\t2\t-1>"},
    {"pstr_group_pattern", handle_pstr, "<cmd=pstr0\t\t%A%.\t\t\t\t\t0\t0\t6\t-1\t6\t-1>"},
    {"pstr_by_sound", handle_pstr, "<cmd=pstr0\t\tBRODWAY\t\t\t\t\t0\t0\t1\t4\t1\t-1>"},
    {"pstr_directional", handle_pstr, "<cmd=pstr0\t\t\t\tS\tAVE\t\t0\t0\t1\t5\t1\t-1>"},
    {"pstr_puerto_rico_urbanization", handle_pstr, "<cmd=pstr1\t\tCALLE 1\t\t\t\tRITA\t0\t1\t1\t1\t1\t-1>"},
    {"pstr_puerto_rico_prefix_only", handle_pstr, "<cmd=pstr1\t\tCALLE\t\t\t\t\t0\t1\t1\t1\t1\t-1>"},
    {"pstr_no_clue", handle_pstr, "<cmd=pstr0\t\t\t\t\t\t\t0\t0\t1\t-1\t1\t-1>"},
};

// The fixture already brings the googletest base class, so the parameter is added through
// WithParamInterface; TestWithParam would bring in that base a second time.
class BrowseCommandGolden : public commands, public testing::WithParamInterface<GoldenCase> {};

// The session log is printed with a mismatch, because the reply alone does not show why a service
// failed.
TEST_P(BrowseCommandGolden, RepliesItsServicesGoldenText) {
  const GoldenCase& c = GetParam();
  EXPECT_EQ(reply(c.handler, c.request), golden(c.golden)) << log();
}

INSTANTIATE_TEST_SUITE_P(Requests, BrowseCommandGolden, testing::ValuesIn(kGolden),
                         [](const auto& i) { return std::string(i.param.golden); });

// Requests whose fields cannot be read: no service runs.
struct RefusedCase {
  // Becomes the last part of the test name, so it must be unique and without spaces or
  // punctuation.
  const char* name;
  command_handler handler;
  const char* request;
};

// The number cases sit just past their limits: 2147483648 is one more than a 32-bit int holds, 256
// is one more than a byte holds, and 00000000001 has the small value 1 but is refused for its
// eleven digits. The last two rows cover pz4r and pz4l, which refuse bad fields with the same
// text.
const RefusedCase kRefused[] = {
    {"NoClosingBracket", handle_pcty, "<cmd=pcty\t0\t-1"},
    {"TooFewFields", handle_pzpd, "<cmd=pzpd0>"},
    {"TooManyFields", handle_palt, "<cmd=palt0\t4\t1\t9>"},
    {"StateKeyPastTheTable", handle_pzpd, "<cmd=pzpd62\t4>"},
    {"NegativeStateKey", handle_pcty, "<cmd=pcty\t-1\t-1>"},
    {"NumberWithLetters", handle_palt, "<cmd=palt0\t4x\t1>"},
    {"EmptyNumber", handle_palt, "<cmd=palt0\t\t1>"},
    {"NumberOver32Bits", handle_pzp5, "<cmd=pzp5\t0\t-1\t2147483648\t-1>"},
    {"ElevenDigits", handle_pzp5, "<cmd=pzp5\t0\t-1\t00000000001\t-1>"},
    {"FlagOtherThanZeroOrOne", handle_pstr, "<cmd=pstr2\t\t\t\t\t\t\t0\t0\t1\t4\t1\t-1>"},
    {"KindOfNoCharacter", handle_pctd, "<cmd=pctdNEW YORK\t\t0\t1>"},
    {"OnlyTheWord", handle_pz2s, "<cmd=pz2s"},
    {"RangeWithoutState", handle_pz4r, "<cmd=pz4r\t\t84\t>"},
    {"LookupByteOutOfRange", handle_pz4l, "<cmd=pz4l84\t0\t256\t10001\t\t350>"},
};

class BrowseCommandRefused : public commands, public testing::WithParamInterface<RefusedCase> {};

// A refusal is the bare text, without the status column that begins a framed reply, so an exact
// match also shows that no service status was sent.
TEST_P(BrowseCommandRefused, AnswersUnsupportedCommand) {
  const RefusedCase& c = GetParam();
  EXPECT_EQ(reply(c.handler, c.request), "<unsupported command>");
}

INSTANTIATE_TEST_SUITE_P(Requests, BrowseCommandRefused, testing::ValuesIn(kRefused),
                         [](const auto& i) { return std::string(i.param.name); });

// The request is the "pz2s" golden case with CR LF added, so the same golden text must come back.
TEST_F(commands, LineEndAfterTheClosingBracketIsDropped) {
  EXPECT_EQ(reply(handle_pz2s, "<cmd=pz2s00926>\r\n"), golden("pz2s"));
}

TEST_F(commands, FieldsAreReadWithinTheRequestOnly) {
  // The request is the first bytes of a longer text: the rest is never read.
  const std::string text = "<cmd=pzpd0\t4>";
  // Cutting two characters leaves "<cmd=pzpd0\t", which has no closing bracket. The bytes "4>"
  // still follow in memory, so a handler that read past the view would find a complete request and
  // answer it.
  EXPECT_EQ(reply(handle_pzpd, std::string_view(text).substr(0, text.size() - 2)), "<unsupported command>");
}

// W 34TH ST in 10001: range offset 84 of NY (pstr_zip.golden). Its range
// lines: low, high, add-on low and high, route, parity, L-mark, city key.
TEST_F(commands, Pz4rListsTheRangesOfABlock) {
  // The leading 9 is the status, padded to six columns, and equals the number of range lines that
  // follow. In these rows the L-mark column is empty, which is why two TABs stand between the
  // parity and the city key -1, and each line ends in a TAB before its CR LF.
  EXPECT_EQ(reply(handle_pz4r, "<cmd=pz4r0\tunused\t84\t>"),
            "9     "
            "20\t20\tALTR\tALTR\tBLDG\tE\t\t-1\t\r\n"
            "20\t20\tNDEL\tNDEL\tC001\tE\t\t-1\t\r\n"
            "2\t98\t1001\t1001\tC001\tE\t\t-1\t\r\n"
            "1\t99\t1101\t1101\tC001\tO\t\t-1\t\r\n"
            "151\t151\tFIRM\tFIRM\tFIRM\tO\t\t-1\t\r\n"
            "350\t350\tBLDG\tBLDG\tBLDG\tE\t\t-1\t\r\n"
            "350\t350\tFIRM\tFIRM\tFIRM\tE\t\t-1\t\r\n"
            "100\t348\t1002\t1002\tC002\tE\t\t-1\t\r\n"
            "101\t349\t1102\t1102\tC002\tO\t\t-1\t\r\n");
}

// A block that cannot be read answers its error, never "Too much data".
TEST_F(commands, Pz4rOfAStateWithoutFileAnswersItsError) {
  // State 61 passes the field check, unlike the 62 refused above, so the failure comes from
  // reading the block. The reply is then the status -1 padded to six columns, with no text after
  // it.
  EXPECT_EQ(reply(handle_pz4r, "<cmd=pz4r61\t\t84\t>"), "-1    ");
}

// 50 W 34TH ST: add-on 1001, route C001, DPV confirmed (3), found by the
// block's third record.
TEST_F(commands, Pz4lLooksANumberUpInABlock) {
  // The offset 84 is the first field here, whereas pz4r carries it third. The number 50 lies in
  // the range 2 to 98 on the even side, the third line of the list above, and that line supplies
  // add-on 1001 and route C001.
  EXPECT_EQ(reply(handle_pz4l, "<cmd=pz4l84\t0\t0\t10001\t\t50>"), "3     <50\t3\t1001\tC001\t-1\t0\t0\t3\t>");
}

// MAIN ST of 10001 with 3,000 ranges: their range text is larger than the
// data area of a reply.
universe long_block_universe() {
  // Builds on the small universe and adds the ranges to the first street of its first state, so
  // the rest of the data stays as the other helpers make it.
  universe u = amsii_test::small_universe();
  for (int i = 1; i <= 3000; ++i) {
    char addon[8];
    // Four digits with leading zeros: the add-ons run from 0001 to 3000.
    std::snprintf(addon, sizeof addon, "%04d", i);
    u_range r;
    // Low and high are the same number, so each range covers one address: 2 for the first, 4 for
    // the second, up to 6000 for the last. No two ranges are alike.
    r.low = r.high = std::to_string(2 * i);
    r.addon_low = addon;
    r.route = "C001";
    u.states[0].streets[0].ranges.push_back(r);
  }
  return u;
}

TEST(Zip4RangeCommand, ABlockOverTheDataAreaAnswersTooMuchDataWithItsWholeSize) {
  // The session is built on the database and declared after it, so it is also destroyed before it.
  lookup_test::universe_with_files db(long_block_universe());
  lookup_test::session s(db);
  auto slot = command_test::client_slot(command_test::kLoopbackPeer);
  // The block's offset depends on how the files were built, so it is asked of the database instead
  // of being written into the test.
  const std::string rows = command_test::reply_of(handle_psql, *slot, "<cmd=psqlSELECT rng FROM str_0>");
  // The first line feed must be the last character, which means a single row came back. With more
  // rows the conversion below would silently take the first one.
  ASSERT_EQ(rows.find('\n'), rows.size() - 1) << rows;
  // The first six characters are the status column; the offset begins right after them.
  const int offset = std::stoi(rows.substr(6));
  // The whole text, read through a buffer large enough for it.
  std::string whole(1 << 20, '\0');
  zip4_scan_out out;
  out.text = whole.data();
  out.size = whole.size();
  // Calls the scan directly with a buffer of 1,048,576 bytes. The count of 3000 shows that every
  // added range was listed, so out.used is the full size to compare with.
  ASSERT_EQ(Zip4Range(0, offset, 'R', "", "", &out), 3000) << s.log();
  // Guards the premise of the test: if the text fitted the data area, the handler would give an
  // ordinary reply and the last check would prove nothing.
  ASSERT_GT(out.used, 65529u);
  // The size in the message must equal the one measured with the large buffer, so the handler has
  // to report the full length of the text and not just the part that fitted.
  EXPECT_EQ(command_test::reply_of(handle_pz4r, *slot, "<cmd=pz4r0\t\t" + std::to_string(offset) + "\t>"),
            "-1    Too much data " + std::to_string(out.used) + " bytes.");
}

}  // namespace
