// Test fixture: the LACSLink files of a small universe written by the
// writer into "<temp>/lax0124/lacs", with the program log beside them.
//
// Index lines (ZIP, old line -> new key, secondary value):
//   78702 "RR 2 BOX 15"      -> 78702-7401-15   a rural route to a street
//   78701 "100 OLD MILL RD"  -> 78701-7201-00   a renamed street
//   10001 "PO BOX 9"         -> 10001-1001-09   a PO box
//   14201 "200 ELM ST"       -> 14201-2001-00   two new addresses: DPV decides
//   14201 "5 DEAD END RD"    -> 14201-3001-05   a record without new address
//   00926 "12 HILL RD"       -> 00926-0001-12, secondary "1/2" (Puerto Rico)
//   14201 "40 TOWER PL"      -> 14201-4001-07, secondary "BSMT" (a highrise)
// and 20 more lines of a long street, so the byte tables see collisions.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "common/log.h"
#include "refdata/lacs_data.h"
#include "refdata/lacs_writer.h"
#include "tests/support/test_support.h"

namespace lacstest {

// Takes the place of %v in the paths passed to the opens, so it must match the "lax0124" in
// folder().
constexpr const char* kVersion = "0124";

// Builds the data in memory; nothing is written until the fixture's write(). Tests depend on its
// exact contents: the expected conversions, and the record counts in the messages of the open
// failures, change with it.
inline lacs_data_set small_universe() {
  lacs_data_set d;
  d.lines = {
      {"78702", "RR 2 BOX 15", "78702740115", ""},     {"78701", "100 OLD MILL RD", "78701720100", ""},
      {"10001", "PO BOX 9", "10001100109", ""},        {"14201", "200 ELM ST", "14201200100", ""},
      {"14201", "5 DEAD END RD", "14201300105", ""},   {"00926", "12 HILL RD", "00926000112", "1/2"},
      {"14201", "40 TOWER PL", "14201400107", "BSMT"},
  };
  for (int i = 0; i < 20; ++i) {
    // House numbers 1000 to 1038 with keys 14201500110 to 14201500129. Starting at 10 keeps the
    // last part at two digits, so each key has 11. No record has ZIP+4 142015001, so these lines
    // are known but have an empty run.
    d.lines.push_back({"14201", std::to_string(1000 + 2 * i) + " LONG RD", "142015001" + std::to_string(10 + i), ""});
  }
  // Serves as the base for the other addresses: a copy keeps each field it doesn't set again, such
  // as the suffix "ST" and parity "E" of the renamed street. A new field set here reaches all of
  // the copies.
  lacs_new_address street;
  street.zip4 = "787027401";
  street.type = 'S';
  street.primary_low = "1500";
  street.primary_high = "1598";
  street.primary_parity = "E";
  street.addon_low = street.addon_high = "7401";
  street.street = "OAK";
  street.suffix = "ST";
  street.last_line = "X78702";
  street.route = "R001";
  lacs_new_address renamed = street;
  renamed.zip4 = "787017201";
  renamed.predir = "N";
  renamed.street = "MILL";
  renamed.primary_low = "100";
  renamed.primary_high = "198";
  renamed.addon_low = renamed.addon_high = "7201";
  renamed.last_line = "X78701";
  renamed.route = "C061";
  lacs_new_address box = street;
  box.zip4 = "100011001";
  box.type = 'P';
  box.street = "PO BOX";
  box.suffix = "";
  box.primary_low = "1";
  box.primary_high = "99";
  box.primary_parity = "B";
  box.addon_low = box.addon_high = "1001";
  box.last_line = "X10001";
  box.route = "B001";
  lacs_new_address elm_ave = street;
  elm_ave.zip4 = "142012001";
  elm_ave.street = "ELM";
  elm_ave.suffix = "AVE";
  elm_ave.primary_low = elm_ave.primary_high = "200";
  elm_ave.addon_low = elm_ave.addon_high = "2001";
  elm_ave.last_line = "X14201";
  elm_ave.route = "C002";
  // Keeps the ZIP+4 of elm_ave, so one key leads to a run of two records.
  lacs_new_address elm_ct = elm_ave;
  elm_ct.suffix = "CT";
  elm_ct.postdir = "SW";
  // Starts from an empty record, not from a copy, so that it carries no address text.
  lacs_new_address dead_end;
  dead_end.zip4 = "142013001";
  dead_end.has_address = false;
  lacs_new_address hill = street;
  hill.zip4 = "009260001";
  hill.street = "HILL";
  hill.suffix = "RD";
  // Stored with leading zeros to show that decoding drops them: the test expects "12-12". The
  // add-on 0001 must keep its zeros.
  hill.primary_low = "00012";
  hill.primary_high = "00012";
  hill.primary_parity = "";
  hill.designator = "APT";
  hill.secondary_low = "0A";
  hill.secondary_high = "0A";
  hill.addon_low = "0001";
  hill.addon_high = "0009";
  hill.last_line = "X00926";
  hill.route = "C003";
  lacs_new_address tower = street;
  tower.zip4 = "142014001";
  tower.type = 'H';
  tower.street = "TOWER";
  tower.suffix = "PL";
  tower.primary_low = tower.primary_high = "40";
  tower.designator = "STE";
  tower.secondary_low = "1";
  tower.secondary_high = "20";
  tower.secondary_parity = "B";
  tower.addon_low = tower.addon_high = "4001";
  tower.last_line = "X14201";
  tower.route = "C004";
  lacs_new_address last = street;
  last.zip4 = "999999998";
  last.street = "LAST";
  // The order here isn't that of the keys, as 009260001 comes after 142013001, while the open
  // accepts sorted records only; sorting is left to the writer. The ten records share seven street
  // names and six routes, which are the counts the open reports for llk_nam.dat and llk_crd.dat.
  d.records = {street, renamed, box, elm_ave, elm_ct, dead_end, hill, tower, last, last};
  d.cities = {{"X78702", "TX", "AUSTIN"},
              {"X78701", "TX", "AUSTIN"},
              {"X10001", "NY", "NEW YORK"},
              {"X14201", "NY", "BUFFALO"},
              {"X00926", "PR", "SAN JUAN"}};
  d.sides = {{"142012001", 'R'}, {"009260001", 'L'}};
  d.streets = {{"78702", "", "RR 2", "", ""},    {"10001", "", "PO BOX", "", ""},   {"78701", "", "OLD MILL", "RD", ""},
               {"14201", "N", "MAIN", "ST", ""}, {"14201", "S", "MAIN", "ST", ""},  {"14201", "", "3RD", "ST", ""},
               {"14201", "", "33RD", "ST", ""},  {"14201", "NE", "OAK", "AVE", ""}, {"14201", "", "NAIN", "ST", ""},
               {"14202", "", "MAIN", "ST", ""},  {"14203", "", "MAINE", "ST", ""}};
  d.urbanizations = {{"009260001", "URB LAS VEGAS"}};
  return d;
}

// Gives each test its own folder and log.
class lacs_file_test : public testing::Test {
 protected:
  void SetUp() override {
    // Makes the opens resolve "C:\NUV" to the temporary folder, so it must be set before the first
    // of them.
    root_ = std::make_unique<nuvtest::scoped_env>("NUV_ROOT", dir_.path());
    NUVLogInit(dir_.file("lacs.log").c_str(), "", 0);
    std::filesystem::create_directories(folder());
  }
  // The tables outlive the fixture object, so they are closed here even when a test stops early.
  void TearDown() override { lax_close(); }

  std::string folder() const { return dir_.file("lax0124/lacs"); }
  std::string file(const std::string& name) const { return folder() + "/" + name; }
  // A failed assertion here ends only this method; the test itself goes on.
  void write(const lacs_data_set& data = small_universe()) {
    std::string error;
    ASSERT_TRUE(lacs_write_files(folder(), data, &error)) << error;
  }
  // The three opens, as the restricted services run them.
  int open(bool memory_mode) {
    // The order matters to the tests that count allocations and reads. The first failure ends the
    // sequence and its code is returned, while tables opened before it stay loaded until
    // lax_close.
    int rc = lax_cln_open("C:\\NUV\\lax%v", kVersion);
    if (rc == 0) rc = lax_hsl_open("C:\\NUV\\lax%v", kVersion, memory_mode);
    if (rc == 0) rc = lax_rv9_open("C:\\NUV\\lax%v", kVersion);
    return rc;
  }
  // Returns the whole log of the test so far, so a match may come from an earlier call.
  std::string log() const { return nuvtest::read_file(dir_.file("lacs.log")); }

  // Declared before root_ and so destroyed after it: the folder outlasts the setting that names
  // it.
  nuvtest::temp_dir dir_;
  std::unique_ptr<nuvtest::scoped_env> root_;
};

}  // namespace lacstest
