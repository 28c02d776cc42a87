// NCOALink counters, the statistics request, psr.dat and the list
// service's time answer.
#include "batchsvc/ncoa_stats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "batchsvc/ovsvc_testing.h"

namespace batchsvc {
namespace {

using testing_support::case_name;

// The two lists count differently. Record counters are numbered from 1 as in the request, while
// moves holds plain indexes into the move array. The rows write those as a sum of block start and
// slot: 4 + 21 is return code A, 44 + 20 is age 20, and 29 + 4 is move class 1 in the fifth age
// group, over 18 months.
struct CountCase {
  std::string name;
  std::string result_text;
  std::string ncoa_detail;
  std::string delivery_line;
  std::vector<int> counters;       // record counters raised once (1-based)
  std::vector<size_t> moves;       // move counters raised once besides "submitted"
};
class NcoaCount : public testing::TestWithParam<CountCase> {};

// Runs a real result text through the decoder and then the counting, so a row pins both steps
// together. All counters are compared, not just the listed ones, so one raised by mistake fails
// the case too.
TEST_P(NcoaCount, RaisesExactlyItsCounters) {
  const CountCase& c = GetParam();
  // The decoder takes the text by pointer and the parameter is const, so it is given a copy.
  std::string text = c.result_text;
  diag_record d;
  const int category = decode_result_text(&text, c.ncoa_detail, &d);
  // A negative category ends the case here, before a failed decode can be counted and bury the
  // cause under counter mismatches.
  ASSERT_GE(category, 0);
  ncoa_counts got;
  update_ncoa_stats(&got, category, c.delivery_line, d);
  ncoa_counts expected;
  // Counter 1 lives in record[0]. A 0 in a row would wrap to a huge index, so rows must stay
  // within 1 to 55.
  for (const int n : c.counters) ++expected.record[size_t(n - 1)];
  // Each case submits one record, so move counter 0 is expected even where the row lists no moves.
  expected.move[0] = 1;
  for (const size_t m : c.moves) ++expected.move[m];
  for (size_t i = 0; i < got.record.size(); ++i) EXPECT_EQ(got.record[i], expected.record[i]) << "counter " << i + 1;
  for (size_t i = 0; i < got.move.size(); ++i) EXPECT_EQ(got.move[i], expected.move[i]) << "move counter " << i;
}

// A row must list the side effects of its level as well. For example, level 1 with letter G raises
// 1 and 2 for the level and letter, 39 for the letter again, 18 for level 1 or more, and 36 for
// level 0 or 1.
const CountCase kCountCases[] = {
    {"NoMatch", "0nz X", "", "", {15, 36}, {}},
    {"PhysicalNoPrimary", "1ps  PHY_NO_PRIMARY", "", "", {15, 16, 36}, {}},
    {"OtherNoPrimary", "1ps  XYZ_NO_PRIMARY", "", "", {15, 17, 36}, {}},
    {"ZipLevelGeneralDelivery", "2pn M=1 Q=GS1 F=AA", "", "", {1, 2, 39, 18, 36}, {}},
    {"CarrierRouteStreet", "3ps M=1 Q=PS1 F=AAM3", "", "", {3, 18, 35, 19}, {}},
    {"CarrierRouteClass2CountsWithNoPrimary", "3ps M=1 Q=SS1 F=AAP1", "", "", {8, 18, 35, 17}, {}},
    // Class 6 with letter R is logged, not counted by letter.
    {"RuralHighwayContractLacsSuite", "4av M=1 Q=RS1 F=AAC R=C001 D=42 L=YA S=00", "", "HC 1 BOX 2",
     {4, 46, 13, 50, 54, 18, 22, 33, 37}, {}},
    {"RuralDefaultOtherLine", "4av M=1 Q=RSD F=AAC R=C001 D=42 L=Y14", "", "1 MAIN ST", {7, 46, 52, 18, 22, 33, 37},
     {}},
    {"HighriseDefaultFlagged", "6an M=1 Q=HSD F=AAFXRR R=C001 D=42", "", "", {10, 44, 45, 18, 27, 32, 30, 38}, {}},
    {"MoveWithAge", "4av M=1 Q=SS1 F=AAN R=C001 D=42 N=A", "TYP=I AGE=20", "", {8, 42, 18, 21, 34, 23, 37},
     {1, 4 + 21, 2, 44 + 20, 29 + 4}},
    {"MoveClass3YoungAge", "4av M=1 Q=SS1 F=AAN R=C001 D=42 N=05", "TYP=F AGE=3", "", {8, 42, 18, 21, 34, 23, 37},
     {1, 4 + 5, 2, 44 + 3, 29 + 10 + 0}},
    {"ReturnCodeWithoutMove", "4av M=1 Q=SS1 F=AAN R=C001 D=42 N=66", "", "", {8, 42, 18, 21, 34, 23, 37},
     {1, 4 + 24}},
    // Beyond the counter tables: logged, counted nowhere.
    {"AgeBeyondTheTable", "4av M=1 Q=SS1 F=AAN R=C001 D=42 N=92", "TYP=I AGE=60", "", {8, 42, 18, 21, 34, 23, 37},
     {1, 4 + 23, 2}},
    {"ReturnCodeBeyondTheTable", "4av M=1 Q=SS1 F=AAN R=C001 D=42 N=93", "", "", {8, 42, 18, 21, 34, 23, 37}, {}},
    {"ReturnCodeInTheGap", "4av M=1 Q=SS1 F=AAN R=C001 D=42 N=45", "", "", {8, 42, 18, 21, 34, 23, 37}, {}},
};
INSTANTIATE_TEST_SUITE_P(Records, NcoaCount, testing::ValuesIn(kCountCases), case_name<CountCase>);

struct TimeCase {
  std::string name;
  std::string reply;
  bool good;
};
class ServiceTime : public testing::TestWithParam<TimeCase> {};
TEST_P(ServiceTime, Form) {
  report_date d;
  EXPECT_EQ(parse_service_time(GetParam().reply, &d), GetParam().good);
  // The date is checked only after a successful parse, so a refused reply leaves its content open.
  // All good rows must carry 11/05/2026, whose day also shows that a leading zero is read as plain
  // 5.
  if (GetParam().good) {
    EXPECT_EQ(d.year, 2026);
    EXPECT_EQ(d.month, 11);
    EXPECT_EQ(d.day, 5);
  }
}
// The bad replies miss the form in one way each: 18 or 20 characters instead of 19, dashes for
// slashes, or a letter O where the day's zero belongs.
const TimeCase kTimeCases[] = {
    {"Good", "11/05/2026 10:20:30", true},
    {"EighteenCharacters", "11/05/2026 10:20:3", false},
    {"TwentyCharacters", "11/05/2026 10:20:301", false},
    {"WrongSeparator", "11-05-2026 10:20:30", false},
    {"NotDigits", "11/O5/2026 10:20:30", false},
    {"Refusal", "NO", false},
};
INSTANTIATE_TEST_SUITE_P(Replies, ServiceTime, testing::ValuesIn(kTimeCases), case_name<TimeCase>);

// Builds sixteen owner fields separated by "::", the first four given and the rest O5 to O16. The
// tail after '>' must not reach the output: the request tests expect the last owner field to be
// exactly O16.
std::string owner_text() {
  std::string text = "12::345678::7::OWNER NAME";
  for (int i = 5; i <= 16; ++i) text += "::O" + std::to_string(i);
  return text + ">ignored";
}

// Keeps empty pieces, so n separators give n + 1 fields. The request test relies on this, as its
// unused broker fields are empty yet must still be counted.
std::vector<std::string> cut(const std::string& text, char sep) {
  std::vector<std::string> out;
  size_t at = 0;
  for (size_t end; (end = text.find(sep, at)) != std::string::npos; at = end + 1) {
    out.push_back(text.substr(at, end - at));
  }
  // The piece after the last separator is added even when it is empty.
  out.push_back(text.substr(at));
  return out;
}

TEST(NcoaReports, RequestWithBroker) {
  const ncoa_detail detail = parse_ncoa_detail("S05XCREST");
  const ncoa_parties parties = set_ncoa_ids(owner_text(), "99::000042::G::BROKER", detail);
  ASSERT_TRUE(parties.broker_flag);
  ncoa_counts c;
  // Marks the first and last record counter and the last move counter, so a list that is shifted
  // or cut short shows up at its ends.
  c.record[0] = 3;
  c.record[54] = 4;
  c.move[92] = 5;
  const std::string r = ncoa_stats_request(7, c, parties, detail, {2026, 11, 5}, "1126", "20261115");
  ASSERT_TRUE(r.starts_with("<m2\t7\t3:0:")) << r;
  ASSERT_TRUE(r.ends_with(">"));
  // The closing '>' is cut off first, or it would stick to the last broker field and that field
  // would not compare as empty.
  const std::vector<std::string> fields = cut(r.substr(0, r.size() - 1), '\t');
  // order, counters, broker, month, day, year, owner id, broker id, revision,
  // NCOALink date, detail, 93 move counters, 16 owner and 10 broker fields.
  ASSERT_EQ(fields.size(), 1u + 1 + 4 + 5 + 93 + 16 + 10);
  // This field ends in the last counter, a ':' and the broker flag, as in "...:4:1". Dropping two
  // characters leaves just the 55 counters.
  const std::vector<std::string> counters = cut(fields[2].substr(0, fields[2].size() - 2), ':');
  EXPECT_EQ(counters.size(), 55u) << fields[2];
  EXPECT_EQ(counters.back(), "4");
  EXPECT_EQ(fields[2].substr(fields[2].size() - 2), ":1");  // the broker flag follows the last ':'
  EXPECT_EQ(fields[3], "11");
  EXPECT_EQ(fields[4], "5");
  EXPECT_EQ(fields[5], "2026");
  EXPECT_EQ(fields[6], parties.owner_id);
  // 99 is 2 * 36 + 27, and digit 27 is R, which gives 2R, padded with zeros to five places.
  EXPECT_EQ(fields[7], "QTRX000042G0002R");  // 99 in base 36
  EXPECT_EQ(fields[8], "1126");
  EXPECT_EQ(fields[9], "20261115");
  EXPECT_EQ(fields[10], "S05XCREST");
  // Eleven fields (0 to 10) precede the move counters, so M0 is field 11 and M92 is field 103. The
  // owner fields follow from 104 and the broker fields from 120.
  EXPECT_EQ(fields[10 + 93], "5");
  EXPECT_EQ(fields[11 + 93], "12");
  EXPECT_EQ(fields[11 + 93 + 15], "O16");
  EXPECT_EQ(fields.back(), "");  // broker fields 5 to 10 are empty
  EXPECT_EQ(fields[11 + 93 + 16 + 3], "BROKER");
}

// Owner and broker both have key 12 here. The request then carries flag 0, an empty broker id and
// no broker fields, so it closes right after O16.
TEST(NcoaReports, BrokerWithTheOwnersKeyIsNoBroker) {
  const ncoa_detail detail = parse_ncoa_detail("S05XC");
  const ncoa_parties parties = set_ncoa_ids(owner_text(), "12::000042::G", detail);
  EXPECT_FALSE(parties.broker_flag);
  const std::string r = ncoa_stats_request(7, ncoa_counts{}, parties, detail, {2026, 11, 5}, "1126", "");
  EXPECT_TRUE(r.ends_with("\tO15\tO16>")) << r;
  EXPECT_NE(r.find(":0\t11\t5\t2026\t" + parties.owner_id + "\t\t1126\t\tS05XC\t"), std::string::npos) << r;
}

// 60466176 is 36 to the fifth power, the first number that no longer fits five base 36 digits.
TEST(NcoaReports, OwnerKeyAtTheLimitIsRefused) {
  const ncoa_parties parties = set_ncoa_ids("60466176::1::1", "", parse_ncoa_detail("S05XC"));
  EXPECT_EQ(parties.owner_id, kBadNcoaId);
}

// kind and process are the third and fourth fields of the line; they differ for an ordinary list
// type and agree for the two stages.
struct PsrCase {
  std::string name;
  std::string ov_det;
  std::string kind, process;
};
class PsrLine : public testing::TestWithParam<PsrCase> {};
TEST_P(PsrLine, Fields) {
  const PsrCase& p = GetParam();
  const ncoa_detail detail = parse_ncoa_detail(p.ov_det);
  const ncoa_parties parties = set_ncoa_ids(owner_text(), "", detail);
  ncoa_counts c;
  c.move[0] = 100;
  c.move[2] = 6;
  // Fifteen different values make swapped or shifted columns visible. The loop stops before 44,
  // where the plain age counters begin.
  for (size_t i = 29; i < 44; ++i) c.move[i] = i - 28;  // 1 to 15
  ps3553_counts ps;
  ps.ZP4 = 90;
  ps.DPV = 80;
  ps.LAX = 2;
  ps.SLK = 1;
  // Month 3 and day 9 need a leading zero each to give 20260309.
  const std::string line = psr_line(parties, detail, {2026, 3, 9}, c, ps);
  EXPECT_EQ(line, parties.owner_id + "\tOWNER NAME\t" + p.kind + "\t" + p.process +
                      "\tP\tN\tN\tY\tS\tC\tX\t20260309\t20260309\t100\t6\t0\t90\t80\t2\t1\t"
                      "1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t13\t14\t15\r\n");
}
// Only the fifth character varies. A letter without a description leaves the third field empty,
// but the fourth still says NORMAL.
const PsrCase kPsrCases[] = {
    {"ListType", "S05XC", "Customers (Internal List)", "NORMAL"},
    {"StageOne", "S05X1", "STAGE I", "STAGE I"},
    {"StageTwo", "S05X2", "STAGE II", "STAGE II"},
    {"UnknownLetter", "S05XZ", "", "NORMAL"},
};
INSTANTIATE_TEST_SUITE_P(Lines, PsrLine, testing::ValuesIn(kPsrCases), case_name<PsrCase>);

}  // namespace
}  // namespace batchsvc
