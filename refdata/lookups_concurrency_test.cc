// Lookups and browse services in several threads at once, each on its own
// connection, buffers and scope, with the scorers read by all.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "refdata/amsii_connect.h"
#include "refdata/browse_services.h"
#include "refdata/city_by_name.h"
#include "refdata/finance_area.h"
#include "refdata/lookup_test_support.h"
#include "refdata/name_search.h"
#include "refdata/zip_state_lookups.h"

namespace {

// What one round of lookups gives, as one text.
std::string round_of_lookups() {
  std::string out;
  zip_city_state z;
  out += std::to_string(Zip2CtyState("14224", &z)) + z.city_name + "|";
  int rows = 0, method = 0;
  out += CityByName(3, "BUFALO", lookup_test::kNY, &rows, &method);
  out += std::to_string(method) + "|";
  if (SetFno(lookup_test::kNY, 1, 1, 3600, "", nullptr) != 1) return "SetFno failed";
  // StrByName takes its ZIPs from the calling thread's scope, so this narrowing to ZIP key 4 has
  // to come before it.
  lookup_scope_search_one_zip(thread_lookup_scope(), 4);
  int anchor = 5;
  // BROADWAY has no digit and the fallback is allowed, so this call starts at the sound step and
  // also uses the thread's similar-name set.
  out += StrByName(false, false, false, {}, 9, &anchor, "BROADWAY", "", "", "", &rows, &method);
  static thread_local char reply[65529];
  int status = 0, length = 0;
  pstr_service(reply, sizeof reply, false, "", "", "", "", "", "", false, lookup_test::kNY, 1, 4, 1, -1, &status,
               &length);
  out += std::to_string(status) + reply;
  return out;
}

TEST(LookupThreads, EachThreadLooksUpOnItsOwnConnectionAndScope) {
  lookup_test::session main_thread;
  lookup_scorers scorers;
  scorers.name_words = lookup_test::score_from_name;
  set_lookup_scorers(scorers);
  const std::string expected = round_of_lookups();
  // Without this check a baseline such as "SetFno failed" could be matched by all threads and the
  // comparison would prove nothing.
  ASSERT_NE(expected.find("BROADWAY\t161"), std::string::npos) << expected << main_thread.log();
  NUVLogMultiThread();
  const nuvtest::test_db db = nuvtest::test_db_settings();
  constexpr int kThreads = 6;
  // Sized before the threads start, so each thread writes only its own element and needs no lock;
  // an empty text means no failure.
  std::vector<std::string> failures(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      if (connect_ams_db(db.host.c_str(), static_cast<int>(db.port)) != 0) {
        failures[t] = "no connection";
        return;
      }
      // A thread stops at its first differing round, which keeps that text for the report.
      for (int i = 0; i < 10 && failures[t].empty(); ++i) {
        const std::string got = round_of_lookups();
        if (got != expected) failures[t] = got;
      }
      (void)close_ams_db();
    });
  }
  // The joins come before failures is read and before main_thread goes out of scope, since its
  // destructor unsets the scorers that the threads use.
  for (std::thread& t : threads) t.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], "") << "thread " << t;
}

}  // namespace
