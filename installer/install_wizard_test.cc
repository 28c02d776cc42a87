// The install wizard over a download set made by Debian's zip, with the
// passwords as settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>

#include "installer/download_header.h"
#include "installer/download_set_testing.h"
#include "installer/install_extract.h"
#include "installer/installer_exports.h"
#include "installer/setup_log.h"
#include "installer/tree_testing.h"
#include "platform/fault.h"
#include "platform/process.h"

namespace fs = std::filesystem;
using namespace installer_testing;

namespace {

// Gives each test its own copy of the suite's shared download set, so a test may damage archives
// or the header freely. The five targets start with a file from an earlier install, which lets
// tests tell an untouched tree, a merged one and a replaced one apart.
class Wizard : public download_set_suite {
 protected:
  void SetUp() override {
    download_set_suite::SetUp();
    fs::copy(set_folder(), source_);
    // The wizard installs LACS into a "lacs" folder below the one it is given, so the earlier file
    // goes there.
    for (const std::string& t : {db_, zp4_, dpv_, lot_, lacs_ + "/lacs"}) {
      fs::create_directories(t);
      nuvtest::write_file(t + "/earlier.txt", "from an earlier install");
    }
    // The DPV step unpacks a table of this name, so this file shows whether an install replaces
    // old contents.
    nuvtest::write_file(dpv_ + "/dph.hsc", "old table");
    installer_set_extractor(&recorder_);
  }
  // Runs before the fixture's members are destroyed, so the installer is not left pointing at a
  // dead recorder_. It also clears an extractor that a test put in its place.
  void TearDown() override { installer_set_extractor(nullptr); }

  // False passes an empty folder name, which makes the wizard skip that step and its header check.
  int run(const char* selection, bool dpv = true, bool lot = true, bool lacs = true) {
    return AMSInstallWizard(selection, kVersion, source_.c_str(), db_.c_str(), dpv ? dpv_.c_str() : "", zp4_.c_str(),
                            lot ? lot_.c_str() : "", lacs ? lacs_.c_str() : "", log_.c_str());
  }
  // Snapshots each target as file contents by relative path, so comparing two snapshots finds
  // added, lost and changed files.
  std::map<std::string, std::map<std::string, std::string>> targets() const {
    return {{"db", tree_files(db_)},   {"zp4", tree_files(zp4_)},   {"dpv", tree_files(dpv_)},
            {"lot", tree_files(lot_)}, {"lacs", tree_files(lacs_)}, {"work", {}}};
  }
  std::string log_text() const { return nuvtest::read_file(log_); }
  // Flips one byte inside the data of member `name` of archive `archive`.
  void damage_member(const std::string& archive, const std::string& name) {
    std::string bytes = nuvtest::read_file(source_ + "/" + archive);
    const size_t at = bytes.find(name);  // the first copy is the local header's
    ASSERT_NE(at, std::string::npos);
    // In a ZIP local header the two bytes before the name hold the length of the extra field, low
    // byte first.
    const auto extra = static_cast<unsigned char>(bytes[at - 2]) | static_cast<unsigned char>(bytes[at - 1]) << 8;
    // Skips the name and the extra field to land inside the member's data. Headers and sizes stay
    // intact, so the archive still opens and other members still unpack; the member needs at least
    // 15 bytes of data.
    bytes[at + name.size() + extra + 14] ^= 0x40;
    nuvtest::write_file(source_ + "/" + archive, bytes);
  }

  // work_ belongs to the base class and is therefore built before these paths, which use it.
  std::string source_ = work_.file("src"), db_ = work_.file("db"), zp4_ = work_.file("zp4"),
              dpv_ = work_.file("dpv"), lot_ = work_.file("lot"), lacs_ = work_.file("lacsroot"),
              log_ = work_.file("setup.log");
  recording_extractor recorder_;
};

// One wizard run and what it must leave behind. With dpv_and_lot false the LACS step still runs,
// as the test leaves that argument at its default.
struct SelectionCase {
  const char* name;
  const char* selection;
  bool dpv_and_lot;
  int result;
  std::vector<std::string> present;  // "folder/file" that must be installed
  std::vector<std::string> absent;   // ... and that must not
  const char* log_part;
};

// The full selection must lose dph.z00, because the wizard renames it to hsa.z00, and must keep
// earlier.txt. Puerto Rico is key 1 and needs part 00 alone, so other states' files and parts must
// be missing. The two bad selections fail in dbanalysis, before the header is read.
const SelectionCase kSelectionCases[] = {
    {"three_regions_install_whole_archives", "RNSRSSRWS", true, WIZARD_OK,
     {"db/st_61.MYD", "db/qezub.frm", "zp4/WY2612.ZP4", "dpv/hsa.z00", "dpv/lcd.z99", "lot/ml2612.z99",
      "lacs/lacs/llk.hs2", "db/earlier.txt"},
     {"dpv/dph.z00"},
     "Install *** all states: 62\n"},
    {"puerto_rico_only", "SPR", true, WIZARD_OK,
     {"db/st_1.MYD", "db/urb.MYD", "db/unm.MYD", "db/db.opt", "db/ews.frm", "zp4/PR2612.ZP4", "zp4/zt2612.zmp",
      "zp4/slk.asc", "dpv/lcd.z00", "dpv/hsa.z00", "dpv/dph.hsx", "lot/ml2612.z00", "lacs/lacs/llk.hs1"},
     {"db/st_0.MYD", "db/version.usa", "zp4/NY2612.ZP4", "dpv/lcd.z06", "dpv/hsa.z01", "lot/ml2612.z01"},
     "Install *** (1) state(s)\n"},
    {"new_york_without_dpv_and_elot", "SNY", false, WIZARD_OK,
     {"db/st_0.MYD", "zp4/NY2612.ZP4"},
     {"db/urb.MYD", "dpv/dph.hsx", "lot/ml2612.z00"},
     "State database *** NY\n"},
    {"state_twice", "SNYSNY", true, WIZARD_SELECTION, {}, {"db/st_0.MYD"},
     "ERROR: duplicate map for state-code (NY)\nERROR: *** dbanalysis(1) failed\n"},
    {"unknown_state", "SXX", true, WIZARD_SELECTION, {}, {}, "dbanalysis() *** ERROR: state-code (XX) not found\n"},
};

class WizardSelection : public Wizard, public testing::WithParamInterface<SelectionCase> {};

TEST_P(WizardSelection, InstallsWhatTheSelectionNames) {
  const SelectionCase& c = GetParam();
  const auto before = targets();
  EXPECT_EQ(run(c.selection, c.dpv_and_lot, c.dpv_and_lot), c.result) << log_text();
  const std::map<std::string, std::string> folders = {{"db", db_},   {"zp4", zp4_}, {"dpv", dpv_},
                                                      {"lot", lot_}, {"lacs", lacs_}};
  for (const std::string& p : c.present) {
    const size_t slash = p.find('/');
    // The second substr keeps the slash: "db/st_0.MYD" becomes the db_ path followed by
    // "/st_0.MYD".
    EXPECT_TRUE(fs::exists(folders.at(p.substr(0, slash)) + p.substr(slash))) << p;
  }
  for (const std::string& p : c.absent) {
    const size_t slash = p.find('/');
    EXPECT_FALSE(fs::exists(folders.at(p.substr(0, slash)) + p.substr(slash))) << p;
  }
  EXPECT_NE(log_text().find(c.log_part), std::string::npos) << log_text();
  // A bad selection ends the run before the staged folders are prepared, so neither a change nor a
  // single extraction attempt is acceptable.
  if (c.result != WIZARD_OK) {
    EXPECT_EQ(targets(), before);
    EXPECT_TRUE(recorder_.jobs.empty()) << "an archive was opened";
  }
  // Missing files alone would not show this: a skipped step must not open its archive at all.
  if (!c.dpv_and_lot) {
    const auto opened = recorder_.archives();
    EXPECT_EQ(std::count(opened.begin(), opened.end(), "dpv.exe"), 0);
    EXPECT_EQ(std::count(opened.begin(), opened.end(), "lot.exe"), 0);
  }
}

// The case name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Selections, WizardSelection, testing::ValuesIn(kSelectionCases),
                         [](const auto& i) { return std::string(i.param.name); });

// Flattens each recorded job to "archive:pattern,pattern," and compares the whole list, so a
// changed order, an extra step or a retry fails the test. The LACS entry ends at the colon because
// an empty pattern list asks for the whole archive.
TEST_F(Wizard, PuertoRicoRunsTheStepsInOrder) {
  ASSERT_EQ(run("SPR"), WIZARD_OK) << log_text();
  std::vector<std::string> patterns;
  for (const extract_job& j : recorder_.jobs) {
    std::string p = j.archive.substr(j.archive.rfind('/') + 1) + ":";
    for (const std::string& s : j.patterns) p += s + ",";
    patterns.push_back(p);
  }
  EXPECT_EQ(patterns, (std::vector<std::string>{
                          "usa.exe:qezub.*,sl*.*,sfx.*,uty.*,cnm.*,pnm.*,db.opt,ews.frm,status.frm,",
                          "usa.exe:*_1.*,", "usa.exe:urb.*,unm.*,", "zp4.exe:zt2612.zmp,", "zp4.exe:slk.asc,",
                          "zp4.exe:zt2612.cnt,", "zp4.exe:PR2612.ZP4,", "dpv.exe:dph.hsc,", "dpv.exe:dph.hsf,",
                          "dpv.exe:dph.hsv,", "dpv.exe:dph.hsx,", "dpv.exe:lcd.z00,", "dpv.exe:hsa.z00,",
                          "lot.exe:ml2612.z00,", "lacs.exe:"}));
}

// The wizard checks dpvall.exe against the header, and that only for all states, so damage to
// dpv.exe is first met while unpacking. By then the database and ZIP+4 steps have succeeded in
// their staged folders, and the unchanged targets show that nothing is swapped in until all steps
// are done.
TEST_F(Wizard, DamagedDpvArchiveLeavesEveryTreeAndMendedOneInstallsAll) {
  const auto before = targets();
  const std::string good = nuvtest::read_file(source_ + "/dpv.exe");
  damage_member("dpv.exe", "dph.hsv");
  EXPECT_EQ(run("SNY"), WIZARD_DPV);
  EXPECT_EQ(targets(), before);
  // dph.hsv is the third of the four DPV tables, hence step 3.
  EXPECT_NE(log_text().find("installdpv() *** ERROR: extract(3)\nERROR: *** installdpv(6) failed\n"),
            std::string::npos)
      << log_text();

  nuvtest::write_file(source_ + "/dpv.exe", good);
  ASSERT_EQ(run("SNY"), WIZARD_OK) << log_text();
  const auto after = targets();
  for (const auto& [folder, files] : before) {
    for (const auto& [name, contents] : files) {
      // The one earlier file that the install also delivers; the others must survive with their
      // contents.
      if (name != "dph.hsc") {
        EXPECT_EQ(after.at(folder).at(name), contents) << folder << "/" << name;
      }
    }
  }
  EXPECT_EQ(after.at("dpv").at("dph.hsc"), "dph.hsc of dpv.exe 2612\n");
  EXPECT_EQ(after.at("db").at("st_0.MYD"), "st_0.MYD of usa.exe 2612\n");
  EXPECT_EQ(after.at("lacs").at("lacs/llk.hs1"), "llk.hs1 of lacs.exe 2612\n");
  // Only the targets and the inputs: no side folder is left.
  std::set<std::string> names;
  // The log path and all folders are passed in, so nothing is created under the NUV_ROOT folder
  // either.
  for (const auto& e : fs::directory_iterator(work_.path())) names.insert(e.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"src", "db", "zp4", "dpv", "lot", "lacsroot", "setup.log"}));
}

// The damaged member belongs to a state outside the selection, yet the run is refused, since the
// digest covers the whole archive. A missing hdr.dat gives the same code.
TEST_F(Wizard, ArchiveNotMatchingTheHeaderRefusesBeforeUnpacking) {
  const auto before = targets();
  damage_member("usa.exe", "st_5.MYD");
  EXPECT_EQ(run("SNY"), WIZARD_HEADER);
  EXPECT_NE(log_text().find("bad sha for " + source_ + "/usa.exe"), std::string::npos) << log_text();
  fs::remove(source_ + "/hdr.dat");
  EXPECT_EQ(run("SNY"), WIZARD_HEADER);
  EXPECT_TRUE(recorder_.jobs.empty());
  EXPECT_EQ(targets(), before);
}

TEST_F(Wizard, DpvPartsOutsideTheHeaderAreCheckedByCrcAlone) {
  std::string header = nuvtest::read_file(source_ + "/hdr.dat");
  // Cuts the header from dpvall.exe up to zp4.exe, which relies on that order in the file. The
  // lines of usa.exe, zp4.exe, lot.exe and lacs.exe must remain, because this run checks those
  // four.
  nuvtest::write_file(source_ + "/hdr.dat", header.substr(0, header.find("dpvall.exe")) +
                                                header.substr(header.find("zp4.exe")));
  EXPECT_EQ(run("SPR"), WIZARD_OK) << log_text();
}

TEST_F(Wizard, PasswordsReachNoLogAndNoProcessStarts) {
  // An armed failure of the next process start: still armed afterwards
  // when the install started none.
  platform::scoped_fault spawn(platform::sys_op::spawn, 1, EPERM);
  // The full selection with every folder given uses both passwords: the LACS one for lacs.exe, the
  // data one for the other archives.
  ASSERT_EQ(run("RNSRSSRWS"), WIZARD_OK) << log_text();
  // The -1 is the armed failure firing here; a process started by the install would have used it
  // up.
  EXPECT_EQ(platform::run_program({"true"}), -1);
  EXPECT_EQ(log_text().find(kDataPassword), std::string::npos);
  EXPECT_EQ(log_text().find(kLacsPassword), std::string::npos);
}

// LACS is the last step, so the others have already unpacked into staged folders when it fails,
// and the targets must still be as before.
TEST_F(Wizard, WrongPasswordFailsItsStep) {
  nuvtest::scoped_env wrong("NUV_LACS_PASSWORD", "not it");
  const auto before = targets();
  EXPECT_EQ(run("SPR"), WIZARD_LACS);
  EXPECT_NE(log_text().find("wrong password"), std::string::npos);
  EXPECT_EQ(targets(), before);
}

TEST_F(Wizard, LogThatCannotBeOpenedGivesTheFirstFailureCode) {
  const auto before = targets();
  // The log's parent folder does not exist. Opening the log is the wizard's first act, so it
  // returns before looking at the valid selection.
  EXPECT_EQ(AMSInstallWizard("SPR", kVersion, source_.c_str(), db_.c_str(), "", zp4_.c_str(), "", "",
                             work_.file("no/such/folder/setup.log").c_str()),
            WIZARD_SELECTION);
  EXPECT_EQ(targets(), before);
}

TEST_F(Wizard, DefaultLogIsCreatedAnew) {
  fs::create_directories(work_.file("root/log"));
  nuvtest::write_file(work_.file("root/log/upgrader.log"), "an older run\n");
  // A null log path selects the default log below NUV_ROOT, which the fixture points at "root" in
  // the work folder.
  EXPECT_EQ(AMSInstallWizard("SPR", kVersion, source_.c_str(), db_.c_str(), "", zp4_.c_str(), "", "", nullptr),
            WIZARD_OK);
  const std::string log = nuvtest::read_file(work_.file("root/log/upgrader.log"));
  // Matching from the first byte shows that the older run's text was dropped and not appended to.
  EXPECT_TRUE(log.starts_with("*** INTERNAL SETUP ***\n\n\n\n\n\n" + std::string(80, '+') + "\nInstall (SPR) version (2612)"))
      << log;
}

struct AttemptCase {
  const char* name;
  int failures;
  int result;
};

// Four failures leave the fifth and last attempt to succeed; five use up every attempt.
constexpr AttemptCase kAttemptCases[] = {
    {"first_works", 0, 0},
    {"fifth_works", 4, 0},
    {"all_five_fail", 5, -1},
};

class ExtractAttempts : public Wizard, public testing::WithParamInterface<AttemptCase> {};

TEST_P(ExtractAttempts, TriesUpToFiveTimes) {
  recording_extractor flaky(GetParam().failures);
  // Takes the place of recorder_, so only this test's jobs are counted. flaky is gone before
  // TearDown resets the pointer, so nothing may extract in between.
  installer_set_extractor(&flaky);
  // extract() is called directly here, without the wizard that would have opened the log.
  ASSERT_TRUE(setup_log_open(log_.c_str()));
  EXPECT_EQ(extract(source_ + "/lot.exe", db_, {"ml2612.z07"}, kDataPassword), GetParam().result);
  // One attempt more than the failures, capped at five: 0 gives 1, 4 gives 5, and 5 also gives 5.
  EXPECT_EQ(flaky.jobs.size(), static_cast<size_t>(std::min(GetParam().failures + 1, kExtractAttempts)));
  EXPECT_EQ(fs::exists(db_ + "/ml2612.z07"), GetParam().result == 0);
  EXPECT_EQ(log_text().find("extract() *** ERROR: cmd()") != std::string::npos, GetParam().result != 0);
  EXPECT_NE(log_text().find(source_ + "/lot.exe -inc=\"ml2612.z07\" -overwrite=all -dir " + db_ + "/\n"),
            std::string::npos)
      << log_text();
}

INSTANTIATE_TEST_SUITE_P(Failures, ExtractAttempts, testing::ValuesIn(kAttemptCases),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
