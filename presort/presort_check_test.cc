// Generated runs of the presort program checked by presort_check: one
// generated labeling hierarchy and three lists of 5,000 pieces (the second
// and third regional), presorted under a table of configurations; then damaged
// copies of a run, its statement data and its tracking table, which the
// check must refuse; and hand-made runs of direct carrier-route trays.
#include "presort/presort_check.h"

#include <gtest/gtest.h>
#include <mysql.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/message_pipe.h"
#include "platform/process.h"
#include "presort/driver_run_testing.h"
#include "tests/support/piped_program.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kOrigin = "40003";  // BAGDAD KY in the ZIP excerpt

std::string zips_file() { return nuvtest::source_dir() + "/testdata/universe/places/us-zipcodes.csv"; }

int run_program(const std::vector<std::string>& argv) {
  const pid_t pid = platform::start_program(argv, {});
  platform::program_end end;
  if (pid <= 0 || !platform::wait_program(pid, &end)) return -1;
  return end.exited ? end.code : -1;
}

// The generated lists, each a folder of the suite's.
constexpr const char* kMixedList = "/list";
// Near pieces at about 60 a ZIP, spread beyond the origin's state: letter
// AADC and 3-digit (scheme) destinations of their own in a 5,000-piece list.
constexpr const char* kRegionalList = "/regional";
constexpr const char* kRegionalNearEach = "60";
// Mailed from Utah at about 30 a ZIP: the near ZIPs of the western states
// fall in ADCs of two or three 3-digit areas whose non-automation letters
// fill no 3-digit tray but an ADC tray together.
constexpr const char* kWesternList = "/western";
constexpr const char* kWesternOrigin = "84001";  // ALTAMONT UT
constexpr const char* kWesternNearEach = "30";

struct generated_run {
  const char* name;
  const char* config;
  std::vector<std::string> args;
  const char* list = kMixedList;  // the list presorted
  std::vector<int> cins{};        // CINs the run must label at least once
};

class GeneratedRuns : public testing::Test {
 protected:
  // The tables and the list are made once for every run.
  static void SetUpTestSuite() {
    dir_ = new nuvtest::temp_dir();
    for (const char* d : {"/root", "/root/cfg", "/root/log", "/root/run", "/root/bin", "/list"}) {
      ASSERT_EQ(mkdir((dir_->path() + d).c_str(), 0755), 0);
    }
    // Prefix 430 is left without its L201A line for the runs from an origin without one.
    ASSERT_EQ(run_program({PRESORTGEN_PROGRAM, "tables", "--zips", zips_file(), "--root", dir_->path() + "/root",
                           "--without-l201a", "430"}),
              0);
    ASSERT_EQ(run_program({PRESORTGEN_PROGRAM, "pieces", "--zips", zips_file(), "--job", dir_->path() + "/list",
                           "--count", "5000", "--seed", "7", "--origin", kOrigin}),
              0);
    ASSERT_EQ(run_program({PRESORTGEN_PROGRAM, "pieces", "--zips", zips_file(), "--job", dir_->path() + kRegionalList,
                           "--count", "5000", "--seed", "7", "--origin", kOrigin, "--near-each", kRegionalNearEach}),
              0);
    ASSERT_EQ(run_program({PRESORTGEN_PROGRAM, "pieces", "--zips", zips_file(), "--job", dir_->path() + kWesternList,
                           "--count", "5000", "--seed", "7", "--origin", kWesternOrigin, "--near-each",
                           kWesternNearEach}),
              0);
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }

  // Presorts the list in a job folder of its own; returns the last message.
  std::string presort(const generated_run& run, const std::string& job, const std::vector<std::string>& env = {}) {
    EXPECT_TRUE(fs::create_directory(job));
    fs::copy_file(dir_->path() + run.list + "/a_list.csv", job + "/a_list.csv");
    // A configuration that names its own origin keeps it.
    const std::string origin =
        std::string(run.config).rfind("ORIGIN=", 0) == 0 ? "" : std::string("ORIGIN=BAGDAD KY ") + kOrigin + "\n";
    nuvtest::write_file(dir_->path() + "/root/cfg/config.svc", origin + run.config);
    const int listener = platform::pipe_listen(dir_->path() + "/root/run/ravuzid");
    EXPECT_GE(listener, 0);
    std::vector<std::string> argv = {PRESORT_PROGRAM, "-j", job, "-f", "255"};
    argv.insert(argv.end(), run.args.begin(), run.args.end());
    std::vector<std::string> environment = env;
    environment.push_back("NUV_ROOT=" + dir_->path() + "/root");
    const pid_t pid = platform::start_program(argv, environment);
    EXPECT_GT(pid, 0);
    platform::program_end end;
    const std::vector<std::string> messages = nuvtest::collect_pipe_messages(listener, pid, &end);
    EXPECT_EQ(end.code, 0) << run.name;
    return messages.empty() ? "" : messages.back();
  }

  // The labeling tables the runs use.
  static std::string tables() { return dir_->path() + "/root/bin"; }

  static nuvtest::temp_dir* dir_;
};

nuvtest::temp_dir* GeneratedRuns::dir_ = nullptr;


const generated_run kRuns[] = {
    {"letters", "MAILERID=123456\nPER_TRAY=500\n", {}},
    {"cards", "MAILERID=123456789\nPER_TRAY=400\nCARDS=YES\n", {}},
    {"emm", "MAILERID=123456\nPER_TRAY=500\nEMM_TRAY=YES\n", {}},
    {"letters_oel", "MAILERID=123456\nPER_TRAY=500\nOEL_1ST_ONLY=YES\nEDIT_CASE=1\n", {"-o", "1"}},
    {"letters_imb_data", "MAILERID=123456\nPER_TRAY=300\nIMB_DATA=YES\nEDIT_CASE=2\n", {}},
    {"letters_no_mailer", "PER_TRAY=500\n", {}},
    {"flats", "MAILERID=123456\nCLASS=FCM_FLTS\nPER_TRAY=100\nEDIT_CASE=1\n", {}},
    {"flats_imb_data", "MAILERID=123456\nCLASS=FCM_FLTS\nPER_TRAY=60\nIMB_DATA=YES\nOEL_1ST_ONLY=YES\n", {}},
    // Trays of 28: a 3-digit tray closes light (a 10-piece package, then
    // one of 19 that may not split), logged "ERROR Light Container".
    {"flats_small_trays", "MAILERID=123456\nCLASS=FCM_FLTS\nPER_TRAY=28\n", {}, kMixedList, {273}},
    // Prefix 430 has no L201A line: the mixed containers take the entry
    // ZIP's mixed ADC rather than no destination.
    {"letters_origin_without_l201a", "ORIGIN=ALEXANDRIA OH 43001\nMAILERID=123456\nPER_TRAY=500\n", {}},
    {"flats_origin_without_l201a", "ORIGIN=ALEXANDRIA OH 43001\nMAILERID=123456\nCLASS=FCM_FLTS\nPER_TRAY=100\n", {}},
    {"per_flats_origin_without_l201a", "ORIGIN=ALEXANDRIA OH 43001\nMAILERID=123456\nCLASS=PER_FLTS\nWSP_LBS=0.25\n", {}},
    // Standard Mail and Periodicals letters and Standard flats: carrier
    // routes, county, NEWS, SCF discount, nonprofit and EMM trays.
    {"std_letters_emm", "MAILERID=123456\nCLASS=STD_LTRS\nPER_TRAY=500\nEMM_TRAY=YES\nSCF_DISCOUNT=YES\n", {}},
    {"std_flats_routes", "MAILERID=123456\nCLASS=STD_FLTS\nWSP_LBS=0.25\nCRIS_SORT=YES\nSCF_DISCOUNT=YES\n", {}},
    {"std_flats_nonprofit", "MAILERID=123456\nCLASS=STD_FLTS\nWSP_LBS=0.30\nNON_PROFIT=YES\n", {}},
    {"per_letters_routes", "MAILERID=123456\nCLASS=PER_LTRS\nPER_TRAY=500\nCRIS_SORT=YES\nCOUNTY=KY 1\n", {}},
    {"per_letters_news", "MAILERID=123456\nCLASS=PER_LTRS\nPER_TRAY=500\nNEWS=YES\nCOUNTY=KY 1\n", {}},
    {"per_letters_emm", "MAILERID=123456\nCLASS=PER_LTRS\nPER_TRAY=500\nEMM_TRAY=YES\n", {}},
    {"per_flats",
     "MAILERID=123456\nCLASS=PER_FLTS\nNEWS=YES\nCRIS_SORT=YES\nCOUNTY=KY 1\nSCF_DISCOUNT=YES\nSACK_MAX=40\n"
     "WSP_LBS=0.25\n",
     {}},
    {"per_flats_small_sacks", "MAILERID=123456\nCLASS=PER_FLTS\nWSP_LBS=5\n", {}},
    {"std_letters", "MAILERID=123456\nCLASS=STD_LTRS\nPER_TRAY=500\nCRIS_SORT=YES\nSCF_DISCOUNT=YES\n", {}},
    {"std_letters_emm_routes",
     "MAILERID=123456\nCLASS=STD_LTRS\nPER_TRAY=300\nEMM_TRAY=YES\nCRIS_SORT=YES\nWSP_LBS=0.2\n",
     {}},
    {"std_flats", "MAILERID=123456\nCLASS=STD_FLTS\nWSP_LBS=0.2\nSACK_MAX=40\nCRIS_SORT=YES\n", {}},
    {"std_flats_heavy", "MAILERID=123456\nCLASS=STD_FLTS\nWSP_LBS=0.4\nSACK_MAX=40\nEDIT_CASE=1\n", {}},
    // The regional list: First-Class and Standard Mail letter AADC trays,
    // Periodicals 3-digit and 3-digit scheme trays.
    {"letters_regional", "MAILERID=123456\nPER_TRAY=500\n", {}, kRegionalList, {245}},
    {"letters_regional_emm", "MAILERID=123456\nPER_TRAY=500\nEMM_TRAY=YES\n", {}, kRegionalList, {245}},
    {"std_letters_regional", "MAILERID=123456\nCLASS=STD_LTRS\nPER_TRAY=500\n", {}, kRegionalList, {545}},
    {"per_letters_regional", "MAILERID=123456\nCLASS=PER_LTRS\nPER_TRAY=500\n", {}, kRegionalList, {343, 344}},
    // Trays of 28: non-automation AADC labels of whole trays, fewer pieces
    // than a letter package.
    {"letters_regional_small_trays", "MAILERID=123456\nPER_TRAY=28\n", {}, kRegionalList, {258}},
    // The western list: Periodicals non-automation ADC and automation AADC trays.
    {"per_letters_western", "ORIGIN=ALTAMONT UT 84001\nMAILERID=123456\nCLASS=PER_LTRS\nPER_TRAY=500\n", {},
     kWesternList, {356, 345}},
};

// True when labels.dat labels a container of `cin`.
bool labels_cin(const std::string& labels, int cin) {
  for (const std::string& line : text_lines(labels)) {
    const size_t colon = line.find(':');
    if (colon != std::string::npos && colon >= 5 && line.compare(colon - 5, 3, std::to_string(cin)) == 0) return true;
  }
  return false;
}

// Every configuration passes the check, and the done message names the
// containers and pieces the check counted.
TEST_F(GeneratedRuns, EveryConfigurationPassesTheCheck) {
  for (const generated_run& run : kRuns) {
    const std::string job = dir_->path() + "/" + run.name;
    const std::string done = presort(run, job);
    const presort_check_result r = presort_check(job, tables());
    EXPECT_TRUE(r.ok) << run.name << ": " << r.violation;
    EXPECT_EQ(r.records, 5000) << run.name;
    EXPECT_EQ(r.presorted + r.rejected, r.records) << run.name;
    EXPECT_GT(r.rejected, 0) << run.name;  // the generated list has unselected records
    EXPECT_EQ(done, "-done- grps=" + std::to_string(r.containers) + " pcs=" + std::to_string(r.presorted) + " ")
        << run.name;
    EXPECT_EQ(presort_check_line(r).rfind("ok records=5000 presorted=", 0), 0u) << run.name;
    const std::string labels = nuvtest::read_file(job + "/presort/labels.dat");
    for (int cin : run.cins) EXPECT_TRUE(labels_cin(labels, cin)) << run.name << " has no CIN " << cin;
  }
}

// Flats at a quarter pound and with carrier routes, where the 3-digit
// schemes of the generated tables are sacked: every package rides in the
// sack of its own destination and scheme (the check's endorsement rule),
// no container or package error is logged (the origin mixed ADC sacks,
// which take what the origin has left, are not held to the minimum when
// closed), and the check passes. The same classes at
// 100,000 pieces are bench/presort_classes_bench.sh's runs, which check
// the same; they are too slow for this suite.
TEST_F(GeneratedRuns, FlatsSchemePackagesRideInTheirOwnSacks) {
  const generated_run runs[] = {
      {"std_flats_quarter_pound", "MAILERID=123456\nCLASS=STD_FLTS\nWSP_LBS=0.25\n", {}},
      {"per_flats_quarter_pound", "MAILERID=123456\nCLASS=PER_FLTS\nWSP_LBS=0.25\n", {}},
      {"std_flats_carrier_routes", "MAILERID=123456\nCLASS=STD_FLTS\nCRIS_SORT=YES\n", {}},
      {"per_flats_carrier_routes", "MAILERID=123456\nCLASS=PER_FLTS\nCRIS_SORT=YES\n", {}},
  };
  for (const generated_run& run : runs) {
    const std::string job = dir_->path() + "/" + run.name;
    EXPECT_EQ(presort(run, job).rfind("-done- ", 0), 0u) << run.name;
    const presort_check_result r = presort_check(job, tables());
    EXPECT_TRUE(r.ok) << run.name << ": " << r.violation;
    EXPECT_NE(nuvtest::read_file(job + "/presort/q_rprt.txt").find("3DGS"), std::string::npos) << run.name;
    EXPECT_EQ(nuvtest::container_errors(nuvtest::read_file(job + "/presort/ravov.log")), "") << run.name;
  }
}

// Trays or sacks below twice the package size (the smallest the
// configuration allows) still end with every piece placed: the done
// message's pieces and the rejects make up the list. (First-Class flat
// trays of 28 are checked whole among kRuns.)
TEST_F(GeneratedRuns, SmallestContainersPlaceEveryPiece) {
  const generated_run runs[] = {
      {"small_letters", "MAILERID=123456\nPER_TRAY=28\n", {}},
      {"small_std_flats", "MAILERID=123456\nCLASS=STD_FLTS\nWSP_LBS=5\nSACK_MAX=40\n", {}},
  };
  for (const generated_run& run : runs) {
    const std::string job = dir_->path() + "/" + run.name;
    const std::string done = presort(run, job);
    const int rejected = int(text_lines(nuvtest::read_file(job + "/presort/rejects.csv")).size());
    EXPECT_EQ(done.rfind("-done- grps=", 0), 0u) << run.name << ": " << done;
    EXPECT_NE(done.find(" pcs=" + std::to_string(5000 - rejected) + " "), std::string::npos) << run.name << ": " << done;
  }
}

// A Full Service run (-p) of the whole list: its tracking table holds one
// row per presorted piece, each SEQ_NO once.
TEST_F(GeneratedRuns, TrackingTableHoldsOneRowPerPiece) {
  const nuvtest::test_db db = nuvtest::test_db_settings();
  ASSERT_NE(db.port, 0u);
  MYSQL* sql = mysql_init(nullptr);
  const unsigned protocol = MYSQL_PROTOCOL_TCP;
  mysql_options(sql, MYSQL_OPT_PROTOCOL, &protocol);
  ASSERT_NE(mysql_real_connect(sql, db.host.c_str(), db.user.c_str(), db.password.c_str(), nullptr, db.port, nullptr,
                               0),
            nullptr);
  ASSERT_EQ(mysql_query(sql, "CREATE DATABASE IF NOT EXISTS orvalis"), 0) << mysql_error(sql);
  char id[32];
  std::snprintf(id, sizeof id, "990002.%06d.000000", int(getpid() % 1000000));
  const generated_run run{"letters_tracked", "MAILERID=123456\nPER_TRAY=500\n", {"-p", id}};
  const std::string job = dir_->path() + "/" + run.name;
  presort(run, job,
          {"NUV_PROJECT_HOST=" + db.host, "NUV_PROJECT_PORT=" + std::to_string(db.port), "NUV_PROJECT_USER=" + db.user,
           "NUV_PROJECT_PASSWORD=" + db.password});
  // The check reads the table through the run's database settings.
  const std::vector<std::pair<const char*, std::string>> settings = {
      {"NUV_PROJECT_HOST", db.host}, {"NUV_PROJECT_PORT", std::to_string(db.port)},
      {"NUV_PROJECT_USER", db.user}, {"NUV_PROJECT_PASSWORD", db.password}};
  for (const auto& [name, value] : settings) setenv(name, value.c_str(), 1);
  const presort_check_result r = presort_check(job, tables());
  ASSERT_TRUE(r.ok) << r.violation;
  const std::string table = std::string("orvalis.`") + id + "`";
  const std::string query =
      "SELECT COUNT(*), COUNT(DISTINCT seq), MIN(seq), MAX(seq) FROM " + table + " WHERE parm='M' AND sub_seq=0";
  ASSERT_EQ(mysql_query(sql, query.c_str()), 0) << mysql_error(sql);
  MYSQL_RES* result = mysql_store_result(sql);
  ASSERT_NE(result, nullptr);
  MYSQL_ROW row = mysql_fetch_row(result);
  ASSERT_NE(row, nullptr);
  const std::string presorted = std::to_string(r.presorted);
  EXPECT_EQ(std::string(row[0]), presorted);
  EXPECT_EQ(std::string(row[1]), presorted);
  EXPECT_EQ(std::string(row[2]), "1");
  EXPECT_EQ(std::string(row[3]), presorted);
  mysql_free_result(result);

  // Each damage to a copy of the good rows is refused.
  const std::string good = std::string("orvalis.`") + id + "_good`";
  ASSERT_EQ(mysql_query(sql, ("CREATE TABLE " + good + " LIKE " + table).c_str()), 0) << mysql_error(sql);
  ASSERT_EQ(mysql_query(sql, ("INSERT INTO " + good + " SELECT * FROM " + table).c_str()), 0) << mysql_error(sql);
  const struct {
    const char* name;
    std::string statement;  // on the table
    std::string reason;
  } damages[] = {
      {"row_deleted", "DELETE FROM " + table + " WHERE seq=2",
       " holds " + std::to_string(r.presorted - 1) + " rows for " + presorted + " pieces"},
      {"row_added", "INSERT INTO " + table + " (parm,seq,sub_seq,val) VALUES ('M',2,1,'')",
       " holds " + std::to_string(r.presorted + 1) + " rows for " + presorted + " pieces"},
      {"seq_moved", "UPDATE " + table + " SET seq=" + std::to_string(r.presorted + 1) + " WHERE seq=3",
       "row M,4,0 where M,3,0 belongs"},
      {"routing_changed", "UPDATE " + table + " SET val=REPLACE(val, '::5::', '::5::9') WHERE seq=5",
       "row M,5,0 has the value F::"},
      {"service_type_changed", "UPDATE " + table + " SET val=CONCAT('F::9', SUBSTRING_INDEX(val, '::', -6)) WHERE seq=7",
       "row M,7,0 has the value F::9"},
  };
  for (const auto& d : damages) {
    SCOPED_TRACE(d.name);
    ASSERT_EQ(mysql_query(sql, ("DELETE FROM " + table).c_str()), 0) << mysql_error(sql);
    ASSERT_EQ(mysql_query(sql, ("INSERT INTO " + table + " SELECT * FROM " + good).c_str()), 0) << mysql_error(sql);
    ASSERT_EQ(mysql_query(sql, d.statement.c_str()), 0) << mysql_error(sql);
    const presort_check_result damaged = presort_check(job, tables());
    EXPECT_FALSE(damaged.ok);
    EXPECT_NE(damaged.violation.find(d.reason), std::string::npos) << damaged.violation;
  }
  for (const auto& setting : settings) unsetenv(setting.first);
  mysql_query(sql, ("DROP TABLE " + table + ", " + good).c_str());
  mysql_close(sql);
}

// A damaged copy of a good run: each damage is refused with its reason.
class DamagedRun : public GeneratedRuns {
 protected:
  void SetUp() override {
    good_ = dir_->path() + "/good";
    if (!fs::exists(good_)) {
      ASSERT_EQ(presort(kRuns[0], good_).rfind("-done- ", 0), 0u);
      ASSERT_TRUE(presort_check(good_, tables()).ok) << presort_check(good_, tables()).violation;
    }
    // The damages below edit the first tray: the origin's 5-digit 2-foot tray.
    const std::string labels = nuvtest::read_file(good_ + "/presort/labels.dat");
    const std::string first = labels.substr(0, labels.find('\n'));
    ASSERT_EQ(first.rfind(std::string(kOrigin) + "24201:", 0), 0u) << first;
    ASSERT_NE(first.find("(2ft) Tot 2"), std::string::npos) << first;
  }

  std::string damaged(const std::string& name) {
    const std::string job = dir_->path() + "/" + name;
    fs::copy(good_, job, fs::copy_options::recursive);
    return job;
  }

  std::string good_;
};

// Bumps the digit at `at` (9 becomes 8).
void bump_digit(std::string& text, size_t at) { text[at] = text[at] == '9' ? '8' : char(text[at] + 1); }

// Removes the first line.
void drop_first_line(std::string& text) { text.erase(0, text.find('\n') + 1); }

// Where field `field` of line `line` (both from 0, fields ':'-separated) begins.
size_t field_at(const std::string& text, int line, int field) {
  size_t at = 0;
  for (int l = 0; l < line; ++l) at = text.find('\n', at) + 1;
  for (int f = 0; f < field; ++f) at = text.find(':', at) + 1;
  return at;
}

TEST_F(DamagedRun, EachDamageIsRefused) {
  const struct {
    const char* name;
    std::vector<const char*> files;  // each edited alike
    void (*damage)(std::string& text);
    const char* reason;
  } cases[] = {
      {"line_removed", {"group_1.csv"}, drop_first_line, "is in no group file"},
      {"reject_dropped", {"rejects.csv"}, drop_first_line, "is neither presorted nor rejected"},
      {"seq_swapped", {"auto_list.csv"},
       [](std::string& text) {
         const size_t second = text.find('\n') + 1;
         const std::string first = text.substr(0, second);
         text.erase(0, second);
         text.insert(text.find('\n') + 1, first);
       },
       "auto_list.csv line 1 has SEQ_NO 2"},
      {"label_tot_changed", {"labels.dat"}, [](std::string& text) { bump_digit(text, text.find(" Tot ") + 5); },
       "labels.dat line 1 Tot"},
      // The first piece's bars, in both files that carry them.
      {"bar_changed", {"auto_list.csv", "group_1.csv"},
       [](std::string& text) {
         size_t start = 0;
         while (text.find_first_not_of("FADT", start) - start < 65) start = text.find(',', start) + 1;
         text[start + 10] = text[start + 10] == 'F' ? 'T' : 'F';
       },
       "is not the bars of"},
      {"tray_size_changed", {"labels.dat"}, [](std::string& text) { text.replace(text.find("(2ft) "), 6, "(1ft) "); },
       "above the maximum 250"},
      {"destination_changed", {"labels.dat"},
       [](std::string& text) { text.replace(text.find(std::string(":") + kOrigin + ":") + 1, 5, "40004"); },
       "is not for 40004"},
      {"report_total_changed", {"q_rprt.txt"},
       [](std::string& text) {
         bump_digit(text, text.find_last_of("0123456789", text.find('\r', text.find("Total FCM"))));
       },
       "q_rprt.txt Rate Summary rows add up to"},
      // pwiz.dat: line 2's total pieces; line 3's letters row 1 (5B) count.
      {"statement_total_changed", {"pwiz.dat"}, [](std::string& text) { bump_digit(text, field_at(text, 1, 26)); },
       "pwiz.dat total pieces"},
      {"statement_row_changed", {"pwiz.dat"}, [](std::string& text) { bump_digit(text, field_at(text, 2, 9)); },
       "pwiz.dat row 1 counts"},
  };
  for (const auto& c : cases) {
    const std::string job = damaged(c.name);
    for (const char* file : c.files) {
      std::string text = nuvtest::read_file(job + "/presort/" + file);
      c.damage(text);
      nuvtest::write_file(job + "/presort/" + file, text);
    }
    const presort_check_result r = presort_check(job, tables());
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_NE(r.violation.find(c.reason), std::string::npos) << c.name << ": " << r.violation;
    EXPECT_EQ(presort_check_line(r), "FAIL " + r.violation);
  }
}

// Damages of the class-specific rules, each to a good run of its own
// configuration (kRuns): a label's destination code (field 3) moved away
// from its pieces' AADC, ADC, scheme or ZIP5, or a logged limit raised.
class ClassDamagedRun : public GeneratedRuns {
 protected:
  // The good run of kRuns' `name`, presorted once.
  std::string good(const std::string& name) {
    const std::string job = dir_->path() + "/good_" + name;
    if (!fs::exists(job)) {
      for (const generated_run& run : kRuns) {
        if (name == run.name) presort(run, job);
      }
      const presort_check_result r = presort_check(job, tables());
      EXPECT_TRUE(r.ok) << name << ": " << r.violation;
    }
    return job;
  }
};

// Field `field` of the first labels.dat line of CIN `cin`, set to `value`;
// false when the run has no such container.
bool set_label_field(std::string& labels, const std::string& cin, size_t field, const std::string& value) {
  for (size_t start = 0; start < labels.size(); start = labels.find('\n', start) + 1) {
    const size_t colon = labels.find(':', start);
    if (colon == std::string::npos) return false;
    if (labels.compare(colon - 5, 5, cin + "01") != 0) continue;
    size_t at = start;
    for (size_t f = 0; f < field; ++f) at = labels.find(':', at) + 1;
    labels.replace(at, labels.find(':', at) - at, value);
    return true;
  }
  return false;
}

TEST_F(ClassDamagedRun, EachClassRuleRefusesItsDamage) {
  const struct {
    const char* name;
    const char* run;   // the good run damaged
    const char* file;  // in its presort folder
    const char* cin;   // labels.dat: the first line of this CIN gets `to` as its destination code
    const char* from;  // other files: the first `from` becomes `to`
    const char* to;
    const char* reason;
  } cases[] = {
      {"fcm_adc_flat_tray", "flats", "labels.dat", "274", "", "000", "CIN 274 is not for 000 but for "},
      {"std_three_digit_sack", "std_flats", "labels.dat", "573", "", "000", "CIN 573 is not for 000 but for "},
      {"per_five_digit_tray", "per_letters_emm", "labels.dat", "342", "", "00000", "CIN 342 is not for 00000"},
      {"per_nonauto_five_digit_tray", "per_letters_emm", "labels.dat", "350", "", "00000", "CIN 350 is not for 00000"},
      {"news_five_digit_tray", "per_letters_news", "labels.dat", "442", "", "00000", "CIN 442 is not for 00000"},
      {"per_adc_sack", "per_flats_small_sacks", "labels.dat", "374", "", "000", "CIN 374 is not for 000 but for "},
      {"news_adc_sack", "per_flats", "labels.dat", "474", "", "000", "CIN 474 is not for 000 but for "},
      {"per_three_digit_sack", "per_flats_small_sacks", "labels.dat", "373", "", "000",
       "CIN 373 is not for 000 but for "},
      {"per_sack_minimum", "per_flats_small_sacks", "ravov.log", nullptr, "minimum 24 (unless SCF)",
       "minimum 2400 (unless SCF)", "below the sack minimum 2400"},
      {"per_package_size", "per_flats_small_sacks", "ravov.log", nullptr, "\n5DG/3DG/ADC package size = 6",
       "\n5DG/3DG/ADC package size = 6000", "below the package size 6000"},
      {"per_auto_package_size", "per_letters_emm", "ravov.log", nullptr, "5DG/3DG/ADC package size = 150",
       "5DG/3DG/ADC package size = 150000", "below the package size 150000"},
      {"per_nonauto_adc_tray", "per_letters_western", "labels.dat", "356", "", "000", "CIN 356 is not for 000"},
      // Errors the run logged about its packages and containers.
      {"short_bundle_logged", "std_flats", "ravov.log", nullptr, "*** Reconcile ***",
       "ERROR Short Bundle container=1 cnt=2 min=10\r\n*** Reconcile ***", "ravov.log: ERROR Short Bundle"},
      {"heavy_sack_logged", "std_flats", "ravov.log", nullptr, "*** Reconcile ***",
       "ERROR Heavy Container container=1 cnt=900 min=75 max=300 scf=0\r\n*** Reconcile ***",
       "ravov.log: ERROR Heavy Container"},
      // The light flat tray of the run's log, no longer named there, or
      // named with another count.
      {"light_tray_not_logged", "flats_small_trays", "ravov.log", nullptr, "ERROR Light Container container=",
       "ERROR Light Container container=9", "CIN 273 Tot 10 below the minimum 19"},
      {"light_tray_logged_count", "flats_small_trays", "ravov.log", nullptr,
       "ERROR Light Container container=145 cnt=10", "ERROR Light Container container=145 cnt=11",
       "CIN 273 Tot 10 below the minimum 19"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string job = dir_->path() + "/" + c.name;
    fs::copy(good(c.run), job, fs::copy_options::recursive);
    const std::string path = job + "/presort/" + c.file;
    std::string text = nuvtest::read_file(path);
    if (c.cin != nullptr) {
      ASSERT_TRUE(set_label_field(text, c.cin, 2, c.to)) << "no CIN " << c.cin << " in " << c.run;
    } else {
      const size_t at = text.find(c.from);
      ASSERT_NE(at, std::string::npos) << c.from << " not in " << c.run;
      text.replace(at, std::strlen(c.from), c.to);
    }
    nuvtest::write_file(path, text);
    const presort_check_result r = presort_check(job, tables());
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.violation.find(c.reason), std::string::npos) << r.violation;
  }
}

}  // namespace

namespace {

// Hand-made runs of direct carrier-route letter trays: the check passes
// each, and refuses it once the log's limits are raised past one tray.
struct direct_route_case {
  const char* name;
  const char* config;
  std::vector<presort_testing::list_part> parts;
  std::vector<const char*> trays;  // labels.dat texts of the run
  const char* from;                // ravov.log text ...
  const char* to;                  // ... raised to this
  const char* reason;
};

const std::vector<presort_testing::list_part> kStandardRoutes = {
    {1003, '7', "10001", "C001"},  // direct trays of 500 and 493: 10 kept together
    {299, '7', "10002", "C001"},   // a 1-foot direct tray of 250
    {240, '7', "10003", "C001"},   // a 1-foot direct tray of 240
};
const std::vector<presort_testing::list_part> kPeriodicalsRoutes = {
    {503, '7', "10001", "C001"},  // direct trays of 497 and 6
    {30, '7', "10002", "C001"},   // a route's only tray of 30
};
constexpr const char* kStdConfig = "CLASS=STD_LTRS\nPER_TRAY=500\nCRIS_SORT=YES\n";
constexpr const char* kPerConfig = "CLASS=PER_LTRS\nPER_TRAY=500\nCRIS_SORT=YES\n";
constexpr const char* kLimits = "minimum 1ft. 212 2ft. 425 -- maximum 1ft. 250 2ft. 500";

const direct_route_case kDirectRouteCases[] = {
    {"std_two_foot", kStdConfig, kStandardRoutes, {"(2ft) Tot 500", "(2ft) Tot 493", "(1ft) Tot 250", "(1ft) Tot 240"},
     kLimits, "minimum 1ft. 212 2ft. 510 -- maximum 1ft. 250 2ft. 510", "CIN 557 Tot 500 below the minimum 501"},
    {"std_one_foot", kStdConfig, kStandardRoutes, {"(1ft) Tot 240"}, kLimits,
     "minimum 1ft. 245 2ft. 425 -- maximum 1ft. 255 2ft. 500", "CIN 557 Tot 240 below the minimum 245"},
    {"per_kept_together", kPerConfig, kPeriodicalsRoutes, {"(2ft) Tot 497", "(1ft) Tot 6", "(1ft) Tot 30"},
     "Carrier Route package size = 6", "Carrier Route package size = 7", "Tot 6 below the minimum 7"},
    {"per_full_tray", kPerConfig, kPeriodicalsRoutes, {"(2ft) Tot 497"}, kLimits,
     "minimum 1ft. 212 2ft. 510 -- maximum 1ft. 250 2ft. 510", "Tot 497 below the minimum 505"},
};

class DirectRouteTrays : public presort_testing::driver_run_test,
                         public testing::WithParamInterface<direct_route_case> {};

TEST_P(DirectRouteTrays, HoldTheirSizesAndRaisedLimitsAreRefused) {
  const direct_route_case& c = GetParam();
  config(c.config);
  nuvtest::write_file(dir_.file("root/USPSZONE.122"), presort_testing::zone_chart("122"));
  list(c.parts);
  const std::vector<std::string> messages = run();
  ASSERT_FALSE(messages.empty());
  ASSERT_EQ(messages.back().rfind("-done- ", 0), 0u) << messages.back() << "\n" << log();
  const std::string labels = output("labels.dat");
  for (const char* tray : c.trays) EXPECT_NE(labels.find(tray), std::string::npos) << tray << "\n" << labels;
  const presort_check_result good = presort_check(job_file(""), tables_folder());
  ASSERT_TRUE(good.ok) << good.violation << "\n" << labels;

  std::string text = log();
  const size_t at = text.find(c.from);
  ASSERT_NE(at, std::string::npos) << c.from;
  text.replace(at, std::strlen(c.from), c.to);
  nuvtest::write_file(job_file("presort/ravov.log"), text);
  const presort_check_result r = presort_check(job_file(""), tables_folder());
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.violation.find(c.reason), std::string::npos) << r.violation;
}

INSTANTIATE_TEST_SUITE_P(Runs, DirectRouteTrays, testing::ValuesIn(kDirectRouteCases),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
