// Test helpers of refgen: the bundled test universe built in memory, its
// data files written to a temporary folder, and the blocks of its ZIP+4
// files with the rows that point at them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "common/state_table.h"
#include "refdata/zip4_record.h"
#include "tests/support/test_support.h"
#include "tools/refgen/amsii_rows.h"
#include "tools/refgen/data_files.h"
#include "tools/refgen/universe.h"

namespace refgen_test {

// The data version of the universes built here.
constexpr const char* kVersion = "0125";

inline universe bundled_universe() {
  std::string error;
  const std::optional<universe> u = parse_universe(nuvtest::read_file(nuvtest::test_universe_file()), error);
  EXPECT_TRUE(u.has_value()) << error;
  return u.value_or(universe{});
}

inline amsii_rows rows_of(const universe& u) {
  std::string error;
  const std::optional<amsii_rows> rows = build_amsii_rows(u, kVersion, error);
  EXPECT_TRUE(rows.has_value()) << error;
  return rows.value_or(amsii_rows{});
}

// A universe with its rows and data files.
struct built_universe {
  universe u;
  amsii_rows rows;
  universe_data_files data;
};

inline built_universe build(const universe& u) {
  built_universe b{u, rows_of(u), {}};
  std::string error;
  std::optional<universe_data_files> data = build_data_files(b.u, kVersion, b.rows, error);
  EXPECT_TRUE(data.has_value()) << error;
  if (data) b.data = std::move(*data);
  return b;
}

// The file of a state ("NY"), or null.
inline const data_file* zip4_file(const built_universe& b, const std::string& code) {
  for (const data_file& f : b.data.files) {
    if (f.folder == data_folder::zip4 && f.name == code + kVersion + ".ZP4") return &f;
  }
  return nullptr;
}

// The fields of a text split at `at` (an empty field after a trailing one).
inline std::vector<std::string> split(const std::string& text, char at) {
  std::vector<std::string> out;
  std::string field;
  std::istringstream in(text);
  while (std::getline(in, field, at)) out.push_back(field);
  if (!text.empty() && text.back() == at) out.emplace_back();
  return out;
}

// The value of a column in a row, or NULL.
inline sql_value cell(const amsii_rows& rows, const std::string& table, size_t row, const std::string& column) {
  const table_rows* t = find_table(rows, table);
  if (t == nullptr || row >= t->rows.size()) return {};
  for (size_t c = 0; c < t->columns.size(); ++c) {
    if (t->columns[c] == column) return t->rows[row][c];
  }
  return {};
}

// One block of a state's ZIP+4 file and the columns that hold its offset.
struct block_ref {
  int state_key = -1;
  std::string code;
  int32_t offset = 0;
  int kind = 0;
  std::vector<std::string> owners;  // "str_0[1].rng"; empty for the head block
  std::string caller_route;         // the route text of a route row ("RR 5"), for kind 2
};

// Every block of every state file, in file order.
inline std::vector<block_ref> blocks_of(const built_universe& b) {
  std::vector<block_ref> out;
  for (const u_state& st : b.u.states) {
    int key = -1;
    (void)state_key_of(st.code.c_str(), &key);
    const data_file* f = zip4_file(b, st.code);
    if (f == nullptr) {
      ADD_FAILURE() << "no ZIP+4 file of " << st.code;
      continue;
    }
    for (uint64_t at = 0; at < f->bytes.size();) {
      zip4_block_header h;
      if (!zip4_decode_header(std::span(f->bytes).subspan(at), &h)) {
        ADD_FAILURE() << st.code << ": no block header at " << at;
        break;
      }
      block_ref r{key, st.code, static_cast<int32_t>(at), h.kind, {}, {}};
      for (const char* table : {"zp5", "str", "hgr", "rhc"}) {
        const std::string name = std::string(table) + "_" + std::to_string(key);
        const table_rows* t = find_table(b.rows, name);
        for (size_t row = 0; t != nullptr && row < t->rows.size(); ++row) {
          for (const char* column : {"rng", "def"}) {
            if (cell(b.rows, name, row, column) != sql_value::of(at)) continue;
            r.owners.push_back(name + "[" + std::to_string(row) + "]." + column);
            if (std::string(table) == "rhc") {
              const int64_t rnm = cell(b.rows, name, row, "rnm").number;
              char route[16];
              std::snprintf(route, sizeof route, (rnm & 0x8000) != 0 ? "RR %d" : "HC %d",
                            static_cast<int>((rnm & 0x8000) != 0 ? (rnm & 0x7FF) : rnm));
              r.caller_route = route;
            }
          }
        }
      }
      out.push_back(r);
      at += h.header_size + h.length;
    }
  }
  return out;
}

// Writes the universe's data files into a temporary folder.
class universe_files : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(write_data_files(built_.data, dir_.path(), error)) << error;
  }
  std::string folder(data_folder f) const { return data_folder_path(dir_.path(), f); }

  nuvtest::temp_dir dir_;
  built_universe built_ = build(bundled_universe());
};

}  // namespace refgen_test
