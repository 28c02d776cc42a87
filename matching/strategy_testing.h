// Test helpers of the Publication 28 strategy and its steps: a private
// universe built for one test (a small description, amsii_test), with the
// engine started on it and the EWS streets of the description loaded into
// its own table `ews`; and one step run in the first ZIP context that the
// delivery-line driver searches, as the street search would run it there.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "matching/lastline_testing.h"
#include "matching/street_search_driver.h"
#include "matching/thread_record.h"
#include "refdata/amsii_settings.h"
#include "refdata/amsii_test_support.h"
#include "refdata/ews_load.h"
#include "refdata/lookup_sql.h"
#include "tools/refgen/ews_writer.h"

namespace strategy_test {

// A universe of its own for one test, dropped at the end.
class private_universe {
 public:
  explicit private_universe(const universe& u) : db_(u, amsii_test::current_version()), session_(db_.name()) {
    if (u.ews.empty()) return;
    std::string error;
    EXPECT_TRUE(write_ews_file(u, ews_file_path(), error)) << error;
    EXPECT_EQ(load_ews(), static_cast<int>(u.ews.size())) << log();
  }
  std::string log() const { return session_.log(); }

 private:
  amsii_test::scoped_universe db_;
  lastline_test::engine_session session_;
};

// Matches the address with `step` as the street search of the first
// context (the others search nothing) and returns the step's result, or
// -1 when no context was searched. EWS is requested when `ews` is set.
inline int in_first_context(const char* address, const std::function<int(thread_record&)>& step,
                            bool ews = false) {
  static thread_local const std::function<int(thread_record&)>* running = nullptr;
  static thread_local int result = -1;
  running = &step;
  result = -1;
  install_street_search([](thread_record& r, int) {
    if (result < 0) result = (*running)(r);
    return 0;
  });
  thread_record& r = *current_record();
  r.request.ews = ews ? 1 : 0;
  (void)matchtest::match(address);
  r.request.ews = 0;
  install_street_search(nullptr);
  return result;
}

// A street of ZIP 10001 (NEW YORK, amsii_test::small_universe) without
// ZIP+4 ranges.
inline u_street street(const std::string& id, const std::string& predir, const std::string& name,
                       const std::string& suffix) {
  u_street s;
  s.id = id;
  s.zip = "10001";
  s.predir = predir;
  s.name = name;
  s.suffix = suffix;
  return s;
}

// The apu key of an urbanization of the engine's universe, -1 when the
// name is not one urbanization's.
inline int urbanization_key(const char* name) {
  sql_statement s;
  s.add("SELECT DISTINCT apu FROM urb JOIN unm ON urb.unm=unm.unm WHERE nam=").literal(name);
  int count = 0;
  const char* list = sql_fetch_list(s, "urbanization_key()", &count);
  return count == 1 ? std::atoi(list) : -1;
}

}  // namespace strategy_test
