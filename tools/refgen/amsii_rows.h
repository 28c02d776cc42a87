// The rows of the AMS-II tables of a universe.
//
// build_amsii_rows turns a description into the rows of every table of the
// AMS-II schema (refdata/amsii_schema.h): the per-state tables of each
// state of the universe and the national tables. It assigns every record
// key in the order of the description, starting at 1 (apz, apc, apg, aps,
// apn and fnm per state; cnm, pnm, unm and apu over the whole universe; apk
// by the position in the suffix and unit designator lists), and computes
// the key columns with the system's own functions (name_keys.h). The same
// description always gives the same rows in the same order.
//
// Rows of zp5_N, str_N and rhc_N follow the entries of the description,
// one row each; hgr_N holds one row per highrise, then one per firm. Left
// for the data-file writers (data_files.h): the ZIP+4 block offsets (rng,
// and def of highrise rows), which stay NULL here.
//
// Thread-safety: pure; any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/refgen/universe.h"

// One value of a row: NULL, a number or a text.
struct sql_value {
  enum class kind { null, number, text };
  kind k = kind::null;
  int64_t number = 0;
  std::string text;

  static sql_value null_value() { return {}; }
  static sql_value of(int64_t n) { return {kind::number, n, {}}; }
  static sql_value of(std::string t) { return {kind::text, 0, std::move(t)}; }
  bool operator==(const sql_value&) const = default;
};

struct table_rows {
  std::string table;                 // e.g. "zp5_0", "cnm"
  std::string schema_name;           // the schema's table name, e.g. "zp5"
  int state_key = -1;                // per-state tables: the state key; national: -1
  std::vector<std::string> columns;  // the columns the rows fill, in order
  std::vector<std::vector<sql_value>> rows;
};

struct amsii_rows {
  std::vector<int> state_keys;      // the states of the universe, in description order
  std::vector<table_rows> tables;   // every table, per-state tables of each state first
};

// Builds the rows; version is the data version stored in qezub. Returns
// nothing with `error` set when the description refers to something it
// does not define (a ZIP, city, street id, suffix, unit designator,
// directional or state code) or holds a value the schema cannot store.
std::optional<amsii_rows> build_amsii_rows(const universe& u, const std::string& version, std::string& error);

// Builds the rows a state at a time, for a universe that is generated and
// written state by state: the same rows as build_amsii_rows gives for the
// states in the same order. Each state's tables come as soon as it is
// given; the national tables, whose keys number the texts of every state
// (cnm, pnm, unm, apu), come last. Between the calls it holds only the
// national keys and rows, not the states.
class amsii_row_builder {
 public:
  amsii_row_builder(const std::vector<std::string>& suffixes, const std::vector<std::string>& unit_designators,
                    const std::string& version);
  ~amsii_row_builder();

  // Appends the per-state tables of st to out (and its key to
  // out.state_keys). `where` names the state in errors ("states[3]").
  // Returns false with error set as build_amsii_rows does.
  bool add_state(const u_state& st, const std::string& where, amsii_rows& out, std::string& error);

  // Appends the national tables: the name tables of the states added, and
  // the congress and SuiteLink tables of u (whose states it does not read).
  bool add_national(const universe& u, amsii_rows& out, std::string& error);

 private:
  class impl;
  std::unique_ptr<impl> impl_;
};

// The rows of one table, or null.
const table_rows* find_table(const amsii_rows& rows, const std::string& table);

// The apn of each non-postal entry of a state, in description order; an
// entry with a full name takes two keys, the full name's rows the second.
std::vector<int> non_postal_keys(const u_state& st);
