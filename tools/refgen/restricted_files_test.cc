// refgen's DPV, RDI, SuiteLink and LACSLink files: where each lands, that
// the DPV sections are exactly those the open reads, that the files read
// back as the description says, and descriptions that cannot be written.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <set>
#include <string>

#include "common/log.h"
#include "refdata/dpv_lookup.h"
#include "refdata/dpv_tables.h"
#include "refdata/lacs_data.h"
#include "refdata/lacs_lookup.h"
#include "refdata/lacs_street.h"
#include "refdata/rdi.h"
#include "tools/refgen/dpv_files.h"
#include "tools/refgen/refgen_test_support.h"

namespace {

// The names of the files in a folder.
std::set<std::string> names_in(const std::string& folder) {
  std::set<std::string> names;
  // The iterator lists subfolders as well but does not enter them, and its order is unspecified.
  // The set gives a fixed order to compare.
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

// The served prefixes as a text: "00 06 ...".
std::string prefix_text(const std::array<bool, 100>& served) {
  std::string text;
  for (int p = 0; p < 100; ++p) {
    if (!served[static_cast<std::size_t>(p)]) continue;
    if (!text.empty()) text += ' ';
    // Tens and units are written apart to keep the leading zero: prefix 6 gives "06".
    text += std::to_string(p / 10) + std::to_string(p % 10);
  }
  return text;
}

// Adds the readers to the folder of files the base class writes. The readers keep their open
// tables outside the fixture, so what a test opens must be closed again before the next one opens
// its own files.
class UniverseRestricted : public refgen_test::universe_files {
 protected:
  void SetUp() override {
    // The base must run first, as it writes the data files that the tests open.
    universe_files::SetUp();
    // The log lies in the temporary folder, so log() can add the readers' own messages to a failed
    // open.
    NUVLogInit(dir_.file("refgen.log").c_str(), "", 0);
  }
  // Runs after a failed assertion too, so tables opened by a test that stopped midway are closed.
  // The members of the fixture are destroyed later, so dir_ still exists here.
  void TearDown() override {
    (void)dpv_tables_close();
    rdi_close();
    lax_close();
  }
  std::string log() const { return nuvtest::read_file(dir_.file("refgen.log")); }
};

TEST_F(UniverseRestricted, EachWriterWritesIntoTheFolderOfItsSetting) {
  std::vector<std::string> writers;
  for (const data_writer& w : built_.data.writers) {
    // Gives texts such as "LACSLink lacslink/lacs"; the slash appears only for a writer with a
    // subfolder.
    writers.push_back(w.what + " " + data_folder_name(w.folder) + (w.subfolder.empty() ? "" : "/" + w.subfolder));
  }
  // The order is part of the check. DPV and RDI share a folder, so neither may use a file name of
  // the other.
  EXPECT_EQ(writers, (std::vector<std::string>{"DPV dpv", "RDI dpv", "SuiteLink zip4", "LACSLink lacslink/lacs"}));
  // Looked up singly, because the ZIP+4 files of the states lie in this folder too. The LACSLink
  // folder below is compared as a whole.
  EXPECT_TRUE(names_in(folder(data_folder::zip4)).count("slk.asc"));
  EXPECT_EQ(names_in(folder(data_folder::lacslink) + "/lacs"),
            (std::set<std::string>{"llk.hs1", "llk.hs2", "llk.hs3", "llk.hs4", "llk.hs5", "llk.hs6", "llk.hsl",
                                   "llk_cln.dat", "llk_crd.dat", "llk_dsc.dat", "llk_leftrite.txt", "llk_lln.dat",
                                   "llk_nam.dat", "llk_pno.dat", "llk_rv9.esd", "llk_sno.dat", "llk_strname.txt",
                                   "llk_suf.dat", "llk_urbx.lst"}));
}

// The open of a limited service area reads the main table and the list of
// every served prefix and fails on a missing one: there is one of each for
// every served prefix, and none for another.
TEST_F(UniverseRestricted, TheDpvSectionsAreThoseOfTheServedPrefixes) {
  const std::array<bool, 100> served = universe_served_prefixes(built_.u);
  // The literal fixes the prefixes themselves. The file names below are derived from served, so on
  // their own they would not show that the set is wrong.
  EXPECT_EQ(prefix_text(served), "00 06 09 10 11 12 13 14 73 75 76 77 78");
  EXPECT_FALSE(universe_complete_service_area(built_.u));
  // The files that do not depend on a prefix: three of DPV and the two RDI tables, which are
  // written into the same folder.
  std::set<std::string> expected = {"dph.hsc", "dph.hsv", "dph.hsx", "rts.hs9", "rts.hs11"};
  for (int p = 0; p < 100; ++p) {
    if (!served[static_cast<std::size_t>(p)]) continue;
    char name[16];
    // Two digits with a leading zero, so prefix 6 gives hsa.z06 and lcd.z06.
    std::snprintf(name, sizeof name, "hsa.z%02d", p);
    expected.insert(name);
    std::snprintf(name, sizeof name, "lcd.z%02d", p);
    expected.insert(name);
  }
  EXPECT_EQ(names_in(folder(data_folder::dpv)), expected);
}

// All 60 states have the same ZIP and made-up codes, so what counts is the number of states with a
// ZIP, neither the codes nor different ZIPs.
TEST(UniverseServedPrefixes, SixtyStatesWithZipsServeEveryPrefix) {
  universe u;
  for (int i = 0; i < 60; ++i) {
    u_state st;
    st.code = "S" + std::to_string(i);
    st.zips.push_back(u_zip{});
    st.zips.back().zip = "10001";
    u.states.push_back(st);
  }
  EXPECT_TRUE(universe_complete_service_area(u));
  std::array<bool, 100> all;
  all.fill(true);
  // All 100 prefixes are served although 10001 is the only ZIP, so a complete area does not derive
  // them from its ZIPs.
  EXPECT_EQ(universe_served_prefixes(u), all);
  u.states.back().zips.clear();  // a state without ZIPs is not loaded
  // 59 states with ZIPs are left, one too few.
  EXPECT_FALSE(universe_complete_service_area(u));
}

// Opens the written files with the server's readers and looks up the entries of the description,
// so writer and reader must agree on format, keys and version.
TEST_F(UniverseRestricted, ReadBackAsDescribed) {
  std::array<uint8_t, 100> served{};
  const std::array<bool, 100> prefixes = universe_served_prefixes(built_.u);
  // dpv_open takes bytes where the universe gives bools, hence the copy one by one.
  for (int p = 0; p < 100; ++p) served[static_cast<std::size_t>(p)] = prefixes[static_cast<std::size_t>(p)];
  dpv_open_options o;
  o.data_version = refgen_test::kVersion;
  o.memory_mode = true;
  // The lookups below need open tables, so a failed open ends the test and shows the log.
  ASSERT_EQ(dpv_open(served, folder(data_folder::dpv).c_str(), o), 0) << log();
  for (const u_dpv_point& p : built_.u.dpv.points) {
    SCOPED_TRACE(p.zip4 + " " + p.primary + " " + p.secondary);
    // The answer is a sum of flags: a point that is both CMRA and vacant must give kDpvInMain +
    // kDpvInCmra + kDpvInVacant. An unexpected flag fails just as a missing one does.
    const int flags = (p.cmra ? kDpvInCmra : 0) + (p.vacant ? kDpvInVacant : 0) + (p.no_stat ? kDpvInNoStat : 0);
    EXPECT_EQ(dpv_lookup("S", p.zip4, p.primary, p.designator, p.secondary), kDpvInMain + flags);
  }
  // 10001-1009 is keyed as 10001-1001.
  EXPECT_EQ(dpv_lookup("S", "100011009", "50", "", ""), kDpvInMain);

  ASSERT_EQ(rdi_open(folder(data_folder::dpv).c_str(), refgen_test::kVersion), 0) << log();
  for (const u_rdi_business& b : built_.u.rdi_business) {
    SCOPED_TRACE(b.zip4 + " " + b.delivery_point);
    // An entry without a delivery point makes every point of the ZIP+4 a business, so any point
    // can stand for it; 00 is used.
    const std::string point = b.delivery_point.empty() ? "00" : b.delivery_point;
    // The 9 digits are split into ZIP and add-on. The answer 0 stands for a business here.
    EXPECT_EQ(rdi_lookup(b.zip4.substr(0, 5).c_str(), b.zip4.substr(5).c_str(), point.c_str()), 0);
  }

  const std::string lax = folder(data_folder::lacslink);
  // The opens take the LACSLink folder itself, although the writer puts the files into its lacs
  // subfolder.
  ASSERT_EQ(lax_cln_open(lax.c_str(), refgen_test::kVersion), 0) << log();
  ASSERT_EQ(lax_hsl_open(lax.c_str(), refgen_test::kVersion, true), 0) << log();
  ASSERT_EQ(lax_rv9_open(lax.c_str(), refgen_test::kVersion), 0) << log();
  for (const u_lacs_line& l : built_.u.lacslink.lines) {
    SCOPED_TRACE(l.zip + " " + l.line);
    // The calls pass their results on through the thread's state, so their order is fixed:
    // lax_set_key stores ZIP and line, lax_sha_hsl looks them up and leaves the new key in
    // found_key, and lax_find_run takes the records of that key.
    ASSERT_EQ(lax_set_key(l.zip, l.line), 0);
    ASSERT_EQ(lax_sha_hsl(), kLaxKnown);
    EXPECT_STREQ(thread_lax_state().found_key, l.new_key.c_str());
    const lacs_rv9_record* first = nullptr;
    const int n = lax_find_run(&first);
    int records = 0;
    // A new key has 11 digits and its first 9 are the ZIP+4: 78702730207 belongs to the records of
    // 787027302. Counting them in the description gives the length the run must have.
    for (const u_lacs_record& r : built_.u.lacslink.records) records += r.zip4 == l.new_key.substr(0, 9) ? 1 : 0;
    EXPECT_EQ(n, records);
  }
  // Every street record is found by its key.
  for (const u_lacs_street& s : built_.u.lacslink.streets) {
    // The last argument must fit the record: 'P' for the street named PO BOX, 'S' for any other.
    EXPECT_NE(lax_street_key(s.zip.c_str(), s.name.predir.c_str(), s.name.name.c_str(), s.name.suffix.c_str(),
                             s.name.postdir.c_str(), s.name.name == "PO BOX" ? 'P' : 'S'),
              nullptr)
        << s.zip << " " << s.name.name;
  }
}

// The anonymous namespaces keep this type apart from the fixture of the same name in
// refgen_test.cc.
struct BadDescription {
  const char* name;
  // A plain function pointer, so the lambdas of the table may not capture anything.
  void (*spoil)(universe&);
  const char* error;  // a part of the error
};

// Each case changes the bundled universe in one place, and the index in the error is that of the
// changed entry or of the record that no longer fits. The entries used, such as dpv.points[1],
// must therefore stay in the bundled universe. 900011001 is a well-formed ZIP+4, so it fails for
// its ZIP alone, and the line of 51 characters is one over the limit.
const BadDescription kBadDescriptions[] = {
    {"DpvPointOutsideTheUniverse", [](universe& u) { u.dpv.points[1].zip4 = "900011001"; },
     "dpv.points[1]: ZIP 90001 is not a ZIP of the universe"},
    {"DpvPointNotAZip4", [](universe& u) { u.dpv.points[0].zip4 = "10001-1001"; },
     "dpv.points[0]: \"10001-1001\" is not a ZIP+4 of 9 digits"},
    {"DpvSecondaryBeginningWithABlank", [](universe& u) { u.dpv.points[0].secondary = " 5"; },
     "dpv.points[0]: a secondary may not begin with a blank"},
    {"DpvReplacementAddonNotFourDigits", [](universe& u) { u.dpv.replacements[0].addon = "101"; },
     "dpv.replacements[0]: the add-on \"101\" is not 4 digits"},
    {"DpvReplacedTwice", [](universe& u) { u.dpv.replacements.push_back(u.dpv.replacements[0]); },
     "dpv.replacements[1]: ZIP+4 100011009 is replaced twice"},
    {"RdiPointOfThreeDigits", [](universe& u) { u.rdi_business[0].delivery_point = "500"; },
     "rdi_business[0]: the delivery point \"500\" is not 2 digits"},
    {"RdiZipOutsideTheUniverse", [](universe& u) { u.rdi_business[0].zip4 = "900011001"; },
     "rdi_business[0]: \"900011001\" is not a ZIP+4 of a ZIP of the universe"},
    {"SuiteLinkZip4NotInSl9", [](universe& u) { u.suitelink.zip9 = {"100011250"}; },
     "suitelink.records[0]: ZIP+4 100011201 is not in suitelink.zip9"},
    {"SuiteLinkFirmOfDroppedWordsOnly", [](universe& u) { u.suitelink.records[0].firm = "THE INC"; },
     "suitelink.records[0]: no word of the firm name \"THE INC\" is left after the dropped words"},
    {"SuiteLinkSecondaryTooLong", [](universe& u) { u.suitelink.records[0].secondary = "123456789"; },
     "suitelink.records[0]: a field is longer than its width"},
    {"LacsLineWithoutRecords", [](universe& u) { u.lacslink.lines[0].new_key = "78702730207"; },
     "lacslink.lines[0]: no record has the ZIP+4 of the new key 78702730207"},
    {"LacsLineTooLong", [](universe& u) { u.lacslink.lines[0].line = std::string(51, 'A'); },
     "lacslink.lines[0]: the line must have 1 to 50 characters"},
    {"LacsUnknownSecondary", [](universe& u) { u.lacslink.lines[0].secondary = "ZZ"; },
     "lacslink.lines[0]: \"ZZ\" is not a LACSLink secondary value"},
    {"LacsUnknownLastLine", [](universe& u) { u.lacslink.records[0].last_line = "L99999"; },
     "lacslink.records[0]: the last line number \"L99999\" is not in lacslink.cities"},
    {"LacsStreetOutsideTheUniverse", [](universe& u) { u.lacslink.streets[0].zip = "90001"; },
     "lacslink.streets[0]: ZIP \"90001\" is not a ZIP of the universe"},
};

class UniverseBadRestricted : public testing::TestWithParam<BadDescription> {};

TEST_P(UniverseBadRestricted, IsRefusedWithItsPlace) {
  // A fresh copy for each case, so one change cannot reach the next.
  universe u = refgen_test::bundled_universe();
  GetParam().spoil(u);
  // rows_of expects success, so a case may hold only faults that the AMS-II rows accept and
  // build_data_files refuses.
  amsii_rows rows = refgen_test::rows_of(u);
  std::string error;
  EXPECT_FALSE(build_data_files(u, refgen_test::kVersion, rows, error).has_value());
  EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Descriptions, UniverseBadRestricted, testing::ValuesIn(kBadDescriptions),
                         [](const auto& i) { return std::string(i.param.name); });

// What only the writer can refuse names the data and the writer's reason.
TEST(UniverseRestrictedWriter, AFailedWriterNamesItsData) {
  universe u = refgen_test::bundled_universe();
  u.lacslink.records[0].street = "6TH & MAIN";  // '&' is not of the packed alphabet
  // build expects success too: the checks of the description let this street pass, and the failure
  // comes when the writer runs.
  refgen_test::built_universe b = refgen_test::build(u);
  nuvtest::temp_dir dir;
  std::string error;
  EXPECT_FALSE(write_data_files(b.data, dir.path(), error));
  // The error must join three parts: the data and its folder from write_data_files, then the
  // record, then the file the writer could not fill.
  EXPECT_NE(error.find("cannot write the LACSLink files in " + dir.path() +
                       "/lacslink/lacs: LACSLink record 787027301: llk_nam.dat"),
            std::string::npos)
      << error;
}

}  // namespace
