// A fixture for the list analysis tests: an install root of its own with
// a bin folder for czp.dat and gender.txt, lists written into it, and the
// analysis and the tables forgotten before and after each case.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "common/log.h"
#include "dedupe/name_tables.h"
#include "listproduct/column_analysis.h"
#include "listproduct/czp_table.h"
#include "listproduct/list_analysis.h"
#include "tests/support/test_support.h"

// One czp.dat record: ZIP, state, city and abbreviated city, padded.
inline std::string czp_record_bytes(const std::string& zip, const std::string& state, const std::string& city,
                                    const std::string& abbreviation = "") {
  std::string record(48, ' ');
  record.replace(0, 5, zip);
  record.replace(5, 2, state);
  record.replace(7, city.size(), city);
  record.replace(35, abbreviation.size(), abbreviation);
  return record;
}

class ListAnalysisTest : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir_.file("bin"));
    NUVLogInit(dir_.file("analysis.log").c_str(), nullptr, 0);
    reset_czp();
    reset_name_tables();
    orvxFini();
  }
  void TearDown() override {
    orvxFini();
    reset_czp();
    reset_name_tables();
    NUVLogInit("/dev/null", nullptr, 0);
  }
  // Writes czp.dat with a few cities of New York and Puerto Rico.
  void write_czp() {
    nuvtest::write_file(dir_.file("bin/czp.dat"),
                        czp_record_bytes("00926", "PR", "SAN JUAN") + czp_record_bytes("10001", "NY", "NEW YORK") +
                            czp_record_bytes("12207", "NY", "ALBANY") +
                            czp_record_bytes("14604", "NY", "ROCHESTER") +
                            czp_record_bytes("94080", "CA", "SOUTH SAN FRANCISCO", "S SAN FRAN"));
  }
  std::string write_list(const std::string& name, const std::string& contents) {
    nuvtest::write_file(dir_.file(name), contents);
    return dir_.file(name);
  }
  std::string log() const { return nuvtest::read_file(dir_.file("analysis.log")); }

  nuvtest::temp_dir dir_;
  nuvtest::scoped_env root_{"NUV_ROOT", dir_.path()};
};

// orvxCnt's outputs.
struct count_result {
  std::string message;
  int32_t records = -1, record_length = -1, min_fields = -1, max_fields = -1, quoted = -1;
  std::string qualifier = "?", delimiter = "?";
};

inline count_result count(const std::string& path) {
  count_result r;
  char qualifier[ORVX_CHAR_TEXT_SIZE] = "?";
  char delimiter[ORVX_CHAR_TEXT_SIZE] = "?";
  char msg[ORVX_MESSAGE_SIZE] = {};
  r.message = orvxCnt(path.c_str(), &r.records, &r.record_length, &r.min_fields, &r.max_fields, &r.quoted, qualifier,
                      delimiter, msg);
  r.qualifier = qualifier;
  r.delimiter = delimiter;
  return r;
}
