/*
 * Finds table definitions by a linear search of one constant array and joins their text parts into
 * CREATE TABLE statements.
 */
#include "refdata/amsii_schema.h"

#include "refdata/amsii_schema_tables.h"

namespace {
constexpr int kStateKeys = 62;
}  // namespace

std::span<const amsii_table_def> amsii_tables() { return {kAmsiiTables, kAmsiiTableCount}; }

const amsii_table_def* amsii_table(std::string_view name) {
  for (const amsii_table_def& t : amsii_tables()) {
    if (name == t.name) return &t;
  }
  return nullptr;
}

std::string amsii_create_statement(const amsii_table_def& table, int state_key) {
  std::string name = table.name;
  // With state key 42, zp5 becomes zp5_42; a national table ignores the key.
  if (table.scope == table_scope::per_state) {
    if (state_key < 0 || state_key >= kStateKeys) return {};
    name += '_';
    name += std::to_string(state_key);
  }
  std::string sql = "CREATE TABLE " + name + " (" + table.columns;
  // Without this check, a table without indexes would get a trailing comma, a syntax error.
  if (table.keys[0] != '\0') {
    sql += ", ";
    sql += table.keys;
  }
  sql += ") ENGINE=MyISAM DEFAULT CHARSET=latin1";
  return sql;
}
