// The query plans of the lookups that the universe's match cases run: a
// per-state table is always read through an index that serves the
// statement, never scanned whole, so a lookup's cost stays with the rows it
// returns as a state's data grow. (On the small test tables the server may
// still choose to scan a table; what must never happen is a statement that
// leaves it no index to choose.)
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "matching/match_cases_testing.h"
#include "matching/universe_testing.h"
#include "refdata/amsii_schema.h"
#include "refdata/lookup_cache.h"
#include "refdata/lookup_sql.h"

namespace {

// The universe's services but EWS (match_cases_test.cc).
constexpr int kServices = 248;

// Columns of an EXPLAIN row.
constexpr unsigned kPlanTable = 2;
constexpr unsigned kPlanType = 3;
constexpr unsigned kPlanPossibleKeys = 4;

// A per-state table as a plan names it: its alias (the bare name) or its
// name with the state key.
bool per_state_table(std::string_view table) {
  for (const amsii_table_def& t : amsii_tables()) {
    if (t.scope != table_scope::per_state) continue;
    const std::string_view name = t.name;
    if (table == name) return true;
    if (table.size() > name.size() + 1 && table.substr(0, name.size()) == name && table[name.size()] == '_' &&
        std::isdigit(static_cast<unsigned char>(table[name.size() + 1])) != 0) {
      return true;
    }
  }
  return false;
}

// The per-state tables of the statement's plan that no index can serve.
std::vector<std::string> unindexed_scans(const std::string& statement) {
  sql_statement s;
  s.add("EXPLAIN ").add(statement);
  stored_rows plan;
  // A state without data has no tables (missing_ok): nothing to read.
  if (plan.run(s, "lookup_plan()", true) != 0) return {"EXPLAIN failed"};
  std::vector<std::string> scans;
  while (plan.next()) {
    const std::string_view type = plan.text(kPlanType);
    if (per_state_table(plan.text(kPlanTable)) && (type == "ALL" || type == "index") &&
        plan.is_null(kPlanPossibleKeys)) {
      scans.emplace_back(plan.text(kPlanTable));
    }
  }
  return scans;
}

TEST(LookupPlans, NoLookupScansAPerStateTable) {
  const universe_test::universe_engine session{kServices};
  const std::vector<match_cases::match_case> cases = match_cases::load();
  ASSERT_FALSE(cases.empty());
  // The cache keeps every read statement the cases run, each once.
  lookup_cache_open(std::size_t{64} << 20);
  (void)match_cases::all_reports(cases);
  const std::vector<std::string> statements = lookup_cache_statements();
  ASSERT_GT(statements.size(), 100u) << session.log();
  for (const std::string& statement : statements) {
    for (const std::string& table : unindexed_scans(statement)) {
      ADD_FAILURE() << table << " is read whole by: " << statement;
    }
  }
}

}  // namespace
