// Generated runs of the presort program checked by presort_check: one
// generated labeling hierarchy and one list of 5,000 pieces, presorted
// under a table of configurations; then damaged copies of a run, which the
// check must refuse.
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

struct generated_run {
  const char* name;
  const char* config;
  std::vector<std::string> args;
};

class GeneratedRuns : public testing::Test {
 protected:
  // The tables and the list are made once for every run.
  static void SetUpTestSuite() {
    dir_ = new nuvtest::temp_dir();
    for (const char* d : {"/root", "/root/cfg", "/root/log", "/root/run", "/root/bin", "/list"}) {
      ASSERT_EQ(mkdir((dir_->path() + d).c_str(), 0755), 0);
    }
    ASSERT_EQ(run_program({PRESORTGEN_PROGRAM, "tables", "--zips", zips_file(), "--root", dir_->path() + "/root"}), 0);
    ASSERT_EQ(run_program({PRESORTGEN_PROGRAM, "pieces", "--zips", zips_file(), "--job", dir_->path() + "/list",
                           "--count", "5000", "--seed", "7", "--origin", kOrigin}),
              0);
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }

  // Presorts the list in a job folder of its own; returns the last message.
  std::string presort(const generated_run& run, const std::string& job, const std::vector<std::string>& env = {}) {
    EXPECT_TRUE(fs::create_directory(job));
    fs::copy_file(dir_->path() + "/list/a_list.csv", job + "/a_list.csv");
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
};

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
  }
}

// Trays or sacks below twice the package size (the smallest the
// configuration allows) still end with every piece placed: the done
// message's pieces and the rejects make up the list.
TEST_F(GeneratedRuns, SmallestContainersPlaceEveryPiece) {
  const generated_run runs[] = {
      {"small_letters", "MAILERID=123456\nPER_TRAY=28\n", {}},
      {"small_fcm_flats", "MAILERID=123456\nCLASS=FCM_FLTS\nPER_TRAY=28\n", {}},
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
  const presort_check_result r = presort_check(job, tables());
  ASSERT_TRUE(r.ok) << r.violation;
  const std::string query = std::string("SELECT COUNT(*), COUNT(DISTINCT seq), MIN(seq), MAX(seq) FROM orvalis.`") +
                            id + "` WHERE parm='M' AND sub_seq=0";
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
  mysql_query(sql, (std::string("DROP TABLE orvalis.`") + id + "`").c_str());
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
