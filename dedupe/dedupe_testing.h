// A fixture for duplicate detection tests: an install root of its own with
// a bin folder for name tables, the log in a file of the case, and the
// name tables forgotten before and after each case.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "common/log.h"
#include "dedupe/list_record_fields.h"
#include "dedupe/name_tables.h"
#include "tests/support/test_support.h"

// The records of a name table: each key and value padded with blanks to
// their fields, the byte between them a blank.
inline std::string table_records(const name_table_layout& layout,
                                 const std::vector<std::pair<std::string, std::string>>& rows) {
  std::string out;
  for (const auto& [key, value] : rows) {
    std::string record(static_cast<std::size_t>(layout.record_length), ' ');
    record.replace(0, key.size(), key);
    if (layout.value_length > 0) record.replace(static_cast<std::size_t>(layout.value_offset), value.size(), value);
    out += record;
  }
  return out;
}

class DedupeTest : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(bin());
    NUVLogInit(dir_.file("dedupe.log").c_str(), nullptr, 0);
    reset_name_tables();
  }
  void TearDown() override {
    reset_name_tables();
    NUVLogInit("/dev/null", nullptr, 0);
  }
  std::string bin() const { return dir_.file("bin"); }
  void write_table(const std::string& name, const std::string& contents) {
    nuvtest::write_file(bin() + "/" + name, contents);
  }
  std::string log() const { return nuvtest::read_file(dir_.file("dedupe.log")); }

  nuvtest::temp_dir dir_;
  nuvtest::scoped_env root_{"NUV_ROOT", dir_.path()};
};

// One coded-list line: key, result code, names, extra line, delivery line,
// last line, and an empty routing code.
inline std::string list_line(std::string_view key, std::string_view code, std::string_view name,
                             std::string_view delivery, std::string_view last, std::string_view company = "") {
  std::string out;
  append_list_record(&out, {key, code, name, company, "", delivery, last, ""});
  return out;
}
