// The server with its own parts (default_svc_parts()) on a copy of the
// test universe, through the socket: its replies byte for byte, the PS
// Form 3553 counters it keeps in the table ps3553 and the merge file, and
// the start that the table stops.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "refdata/lookup_test_support.h"
#include "refdata/refdata_open.h"
#include "server/reply_forms.h"
#include "server/svc_testing.h"
#include "tools/refgen/universe.h"

namespace {

using svc_test::running_server;
using svc_test::server_options;

constexpr char kFin[] = "<<FIN>>";

std::string golden(const std::string& name) {
  return nuvtest::read_file(
      (std::filesystem::path(nuvtest::source_dir()) / "refdata" / "testdata" / "browse" / (name + ".golden")).string());
}

server_options own_parts() {
  server_options options;
  options.pool_threads = 4;
  options.own_parts = true;
  return options;
}

// The record reply of 50 W 34TH ST: the length field (168), then the
// header (one candidate, observation 29, no PMB, candidate 1 chosen, REL
// 105 and 105 with a route, mode 0, last-line mark 0, no type letter, no
// key word, last address line 1, LACSLink 0), then the candidate's 25
// fields: REL, AQF, city, state, ZIP, add-on, delivery point, route, four
// empty, the street's parts, four empty, candidate 21, method 15, county
// 61, DPV 3 and, without the diagnostic bit, no log text.
constexpr char kRecordHeader[] =
    "00168   1  29                                   1 105 10500                                 10";
constexpr char kRecordLine[] =
    "105\tS4*\tNEW YORK\tNY\t10001\t1001\t501\tC001\t\t\t\t\t50\tW\t34TH\tST\t\t\t\t\t21\t15\t61\t3\t\r\n";
// With the diagnostic bit the log text fills field 25 and the input words follow.
constexpr char kDiagnosticLog[] =
    "0864646464646464640000054000000000000000000000000000000000000020100050/1001/C001/<<\x1E PHYSICAL ADDRESS TOKEN "
    "USAGE:\x1E\x1D STREET (34TH) USING 3\x1E IDENTIFY PRIMARY\x1E\x1D PRIMARY NUMBER (50) IDENTIFIED USING 1\x1E "
    "TOKEN USAGE SUMMARY:\x1E\x1D NEVER(0) ONCE(4) MULTIPLE(0)>>";
// No candidates: the header with count 0, observation 42, none chosen.
constexpr char kNoneHeader[] =
    "   0  42                                  -1   0   000S                                10";

std::string record_line_with(const std::string& log) {
  std::string line = kRecordLine;
  return line.insert(line.size() - 2, log);
}

struct ReplyCase {
  const char* name;
  std::string request;
  std::string reply;  // what the client reads until the server closes
};

const std::vector<ReplyCase>& reply_cases() {
  static const std::vector<ReplyCase> cases = [] {
    std::vector<ReplyCase> c = {
        {"RecordForm", "<<1>>JOHN DOE\n50 W 34TH ST::NEW YORK NY 10001",
         std::string(kRecordHeader) + kRecordLine + kFin},
        {"RecordFormDiagnosticWordsFollow", "<<3>>JOHN DOE\n50 W 34TH ST::NEW YORK NY 10001",
         "00420" + std::string(kRecordHeader).substr(5) + record_line_with(kDiagnosticLog) +
             "50\tW\t34TH\tST\tNEW\tYORK\tNY\t10001" + kFin},
        {"RecordFormNoCandidatesIsEmpty", "<<0>>JOHN DOE\n1 XYZ ST::NOWHERE NY 10001",
         std::string("00099") + kNoneHeader + "empty" + kFin},
        {"BatchRecordNoneChosenIsTheHeaderAlone", "<<1>>JOHN DOE\n1 XYZ ST::NOWHERE NY 10001",
         std::string("00094") + kNoneHeader + kFin},
        {"MaskWithoutClose", "<<1NAME", kFin},
        {"LabelForm", "@@jo doe@@\r\n50 W 34TH ST\r\nNEW YORK NY 10001",
         std::string("//KEY=1 REL=105 AQF=S4* CRT=C001 DPV=3 ELOT=A0001 CNTY=61\r\n\r\n50 W 34TH ST\r\n"
                     "NEW YORK NY 10001-1001\r\n/100011001501/\r\n") +
             kFin},
        {"LabelFormPoBoxWithoutDeliveryPoint", "@@x@@\r\nPO BOX 1::NEW YORK NY 10001",
         std::string("//KEY=1 REL=97 AQF=P2Z0x1 CRT=B001 DPV=0 CNTY=61\r\n\r\nPO BOX 1\r\nNEW YORK NY 10008\r\n"
                     "/10008/       \r\n") +
             kFin},
        {"LabelFormNoCandidatesIsTheObservationName", "@@jo doe@@\r\n1 XYZ ST::NOWHERE NY 10001",
         std::string("PNE") + kFin},
        {"District", "<cmd=z9cd100011234>", std::string("<12>") + kFin},
        {"DistrictNone", "<cmd=z9cd999990000>", std::string("<-1>") + kFin},
        {"Psql", "<cmd=psqlSELECT 1>", std::string("3     1\r\n") + kFin},
        {"Svcs", "<cmd=svcs>", std::string(":RDI::LOT::LAX:") + kFin},
        {"Ping", "<cmd=ping>", std::string("<SOCKET>") + kFin},
    };
    // Browse commands: their service's golden text (browse_commands_test.cc).
    const std::pair<const char*, const char*> browse[] = {
        {"pz2s", "<cmd=pz2s00926>"},
        {"pctd_city", "<cmd=pctdNEW YORK\tC\t0\t1>"},
        {"pzpd_names", "<cmd=pzpd0\t5>"},
        {"palt", "<cmd=palt0\t4\t1>"},
        {"purb_city", "<cmd=purb\t1\t1\t-1\t-1\t-1>"},
        {"pcty_state", "<cmd=pcty\t0\t-1>"},
        {"pzp5_zip", "<cmd=pzp5\t0\t-1\t10008\t-1>"},
        {"prhc_zip", "<cmd=prhc\t0\t8\t-1>"},
        {"pals_zip_name", "<cmd=pals0\t1\t5\t10002\t\tMLK\tBLVD\t>"},
        {"pbld_name_unit", "<cmd=pbld0\t\tEMPIRE STATE BLDG\tSTE\t\t0\t0\t1\t4\t1>"},
        {"pstr_zip", "<cmd=pstr0\t\t\t\t\t\t\t0\t0\t1\t4\t1\t-1>"},
        {"pstr_by_sound", "<cmd=pstr0\t\tBRODWAY\t\t\t\t\t0\t0\t1\t4\t1\t-1>"},
    };
    for (const auto& [name, request] : browse) c.push_back({name, request, golden(name) + kFin});
    return c;
  }();
  return cases;
}

// One server with its own parts for the suite.
class OwnParts : public testing::TestWithParam<ReplyCase> {
 protected:
  static void SetUpTestSuite() { server_ = std::make_unique<running_server>(own_parts()); }
  static void TearDownTestSuite() {
    EXPECT_EQ(server_->stop(), 0) << server_->log();
    server_.reset();
  }
  static std::unique_ptr<running_server> server_;
};
std::unique_ptr<running_server> OwnParts::server_;

TEST_P(OwnParts, RepliesByteExact) {
  EXPECT_EQ(server_->request(GetParam().request), GetParam().reply) << server_->log();
}

INSTANTIATE_TEST_SUITE_P(Requests, OwnParts, testing::ValuesIn(reply_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OwnPartsStatus, AtRestNamesThreadZero) {
  running_server server(own_parts());
  EXPECT_EQ(server.request("<cmd=stat>"), std::string("POOL[4]: busy=0\r\nPERS[NONE]:Reporting thread=0\r\nDATA[up]") + kFin);
}

// A row of ps3553 as table_row gives it, with CNT `cnt` and the other columns NULL.
std::string row_with_cnt(int cnt) {
  std::string row = std::to_string(cnt);
  for (int i = 1; i < 14; ++i) row += "\tNULL";
  return row + "\t\n";
}

// The rows of ps3553 as the test account reads them; "" when it has none.
std::string table_row(const std::string& database) {
  std::string rows;
  EXPECT_EQ(amsii_test::admin_sql("SELECT * FROM " + database + ".ps3553", &rows), "");
  return rows;
}

// The merge file's fields, split at ':' (the LF kept in the last).
std::vector<std::string> merge_fields(const running_server& server) {
  const std::string path = server.env().dir().file("ps3553_" + amsii_test::current_version() + ".dat");
  std::vector<std::string> fields;
  std::istringstream in(nuvtest::read_file(path));
  for (std::string field; std::getline(in, field, ':');) fields.push_back(field);
  return fields;
}

// Today plus `days` as MM/DD/YY, from the C library's calendar.
std::string date_after(int days) {
  const std::time_t now = std::time(nullptr);
  std::tm today{};
  localtime_r(&now, &today);
  today.tm_mday += days;
  today.tm_hour = 12;  // clear of a daylight-saving change
  std::mktime(&today);
  char text[16];
  std::strftime(text, sizeof text, "%m/%d/%y", &today);
  return text;
}

// The merge file's CNT as the 3553 command writes it: the server counts a
// request after its send ended, which the client may see first, so the
// file is written again until it shows `cnt` (bounded; the last seen is
// returned).
std::string merge_cnt_reaching(const running_server& server, const std::string& cnt) {
  const auto deadline = std::chrono::steady_clock::now() + svc_test::kReplyBound;
  std::string seen;
  do {
    EXPECT_EQ(server.request("<cmd=3553>"), std::string("<3553 merge file created>") + kFin);
    const std::vector<std::string> fields = merge_fields(server);
    seen = fields.empty() ? "" : fields[0];
    if (seen == cnt) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  } while (std::chrono::steady_clock::now() < deadline);
  return seen;
}

constexpr char kRecordRequest[] = "<<1>>JOHN DOE\n50 W 34TH ST::NEW YORK NY 10001";
constexpr char kLabelRequest[] = "@@jo doe@@\r\n50 W 34TH ST\r\nNEW YORK NY 10001";

// Runs `n` address requests (record and label forms in turn) and a few
// that are no address replies; returns how many came back whole.
int answer_addresses(const running_server& server, int n) {
  int whole = 0;
  for (int i = 0; i < n; ++i) {
    const std::string reply = server.request(i % 2 == 0 ? kRecordRequest : kLabelRequest);
    if (reply.size() > 100 && reply.compare(reply.size() - 7, 7, kFin) == 0) ++whole;
  }
  EXPECT_EQ(server.request("<cmd=ping>"), std::string("<SOCKET>") + kFin);
  EXPECT_EQ(server.request("<<1NAME"), kFin);  // rejected: not counted
  return whole;
}

TEST(OwnPartsCounters, MissingTableIsCreatedAndCountsReachTheMergeFileAndTheTable) {
  const amsii_test::database_copy db(amsii_test::kTestUniverseDatabase, {"ps3553"});
  server_options options = own_parts();
  options.database = db.name();
  constexpr int kFirst = 7;
  constexpr int kSecond = 4;
  {
    running_server server(options);
    EXPECT_NE(server.log().find("*** PS-3553 Statistics ***\n- initialized -\n"), std::string::npos) << server.log();
    EXPECT_EQ(table_row(db.name()), row_with_cnt(0));
    EXPECT_EQ(merge_cnt_reaching(server, "0"), "0");
    ASSERT_EQ(answer_addresses(server, kFirst), kFirst);
    EXPECT_EQ(merge_cnt_reaching(server, std::to_string(kFirst)), std::to_string(kFirst));
    const std::vector<std::string> fields = merge_fields(server);
    ASSERT_EQ(fields.size(), 29u);
    const std::string version = amsii_test::current_version();
    EXPECT_EQ(fields[14], version.substr(0, 2) + "/15/" + version.substr(2, 2));
    EXPECT_EQ(fields[15], date_after(0));
    EXPECT_EQ(fields[16], date_after(90));
    EXPECT_EQ(fields[17], date_after(180));
    EXPECT_EQ(fields[18], date_after(365));
    EXPECT_EQ(server.stop(), 0) << server.log();
  }
  EXPECT_EQ(table_row(db.name()).substr(0, 2), std::to_string(kFirst) + "\t");
  {
    // The next run starts from the table's counts.
    running_server server(options);
    ASSERT_EQ(answer_addresses(server, kSecond), kSecond);
    EXPECT_EQ(server.stop(), 0) << server.log();
    EXPECT_EQ(merge_fields(server).at(0), std::to_string(kFirst + kSecond));
  }
  const std::string row = table_row(db.name());
  EXPECT_EQ(row.substr(0, row.find('\t')), std::to_string(kFirst + kSecond)) << row;
  // The shared test universe has no table ps3553: no server wrote into it.
  std::string shared;
  EXPECT_EQ(amsii_test::admin_sql(std::string("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema='") +
                                      amsii_test::kTestUniverseDatabase + "' AND table_name='ps3553'",
                                  &shared),
            "");
  EXPECT_EQ(shared, "0\t\n");
}

TEST(OwnPartsStart, TableWithTwoRowsEndsWithMinusThree) {
  const amsii_test::database_copy db(amsii_test::kTestUniverseDatabase, {"ps3553"});
  const std::string table = db.name() + ".ps3553";
  std::string columns;
  constexpr const char* kColumns[] = {"CNT", "ZP4", "CRT", "ZP5", "HEX", "HDF", "REX",
                                      "RDF", "LAX", "LOT", "DPV", "EWS", "SLK", "RDI"};
  for (const char* name : kColumns) {
    columns += std::string(columns.empty() ? "" : ",") + name + " INTEGER UNSIGNED";
  }
  ASSERT_EQ(amsii_test::admin_sql("CREATE TABLE " + table + " (" + columns + ")"), "");
  for (int i = 0; i < 2; ++i) ASSERT_EQ(amsii_test::admin_sql("INSERT INTO " + table + " SET CNT=5"), "");
  server_options options = own_parts();
  options.database = db.name();
  running_server server(options);
  EXPECT_EQ(server.wait_end(), -3) << server.log();
  EXPECT_EQ(server.step(), "read_3553()");
  EXPECT_EQ(server.message(), "rc=-6");
  EXPECT_NE(server.log().find("read_3553() ***\nSELECT * FROM ps3553\nToo Many ROWS"), std::string::npos)
      << server.log();
  // Nothing was served or saved: the table keeps its two rows.
  EXPECT_EQ(table_row(db.name()), row_with_cnt(5) + row_with_cnt(5));
  // A failed start leaves what it opened.
  EXPECT_EQ(ZtClose(), kZtOk);
}

// The test universe with ELM ST in `zips` more ZIPs of NEW YORK (10101
// on): "10 ELM ST::NEW YORK NY" then has one candidate in each.
universe with_elm_streets(int zips) {
  std::string error;
  std::optional<universe> u = parse_universe(nuvtest::read_file(nuvtest::test_universe_file()), error);
  EXPECT_TRUE(u.has_value()) << error;
  if (!u) return {};
  u_state& ny = u->states[0];
  EXPECT_EQ(ny.code, "NY");
  for (int i = 1; i <= zips; ++i) {
    u_zip z;
    z.zip = std::to_string(10100 + i);
    z.city = "NEW YORK";
    z.finance = 3600;
    ny.zips.push_back(z);
    u_street s;
    s.id = "elm" + z.zip;
    s.zip = z.zip;
    s.name = "ELM";
    s.suffix = "ST";
    u_range r;
    r.low = "2";
    r.high = "98";
    r.addon_low = "0001";
    r.route = "C001";
    s.ranges = {r};
    ny.streets.push_back(s);
  }
  return *u;
}

struct ManyCase {
  const char* name;
  int candidates;
  bool overflows;
};

class OwnPartsManyCandidates : public testing::TestWithParam<ManyCase> {};

// A label block of an ELM ST candidate is 97 bytes: 40 stay within the
// label limit, 45 pass it.
TEST_P(OwnPartsManyCandidates, LabelReplyListsThemUpToItsLimit) {
  const ManyCase& c = GetParam();
  lookup_test::universe_with_files db(with_elm_streets(c.candidates));
  server_options options = own_parts();
  options.database = db.name();
  options.data_dir = db.data_dir();
  running_server server(options);
  const std::string reply = server.request("@@jo doe@@\r\n10 ELM ST::NEW YORK NY");
  if (c.overflows) {
    EXPECT_EQ(reply, "<OVERFLOW> " + std::to_string(c.candidates) + " candidates" + kFin);
  } else {
    EXPECT_EQ(amsii_test::occurrences(reply, "//KEY="), c.candidates) << reply;
    EXPECT_LE(reply.size(), static_cast<std::size_t>(kLabelReplyLimit) + 7);
    const std::string last = std::to_string(10100 + c.candidates);
    EXPECT_TRUE(reply.ends_with("//KEY=" + std::to_string(c.candidates) +
                                " REL=105 AQF=S2*0x1 CRT=C001 DPV=0 CNTY=0\r\n\r\n10 ELM ST\r\nNEW YORK NY " + last +
                                "\r\n/" + last + "/       \r\n" + kFin))
        << reply;
  }
  EXPECT_EQ(server.stop(), 0) << server.log();
}

INSTANTIATE_TEST_SUITE_P(Counts, OwnPartsManyCandidates,
                         testing::Values(ManyCase{"Forty", 40, false}, ManyCase{"FortyFive", 45, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
