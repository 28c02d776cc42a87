// Engine start: the lookups that need the engine's scorers answer through
// them once engine_start has run.
#include "matching/engine_start.h"

#include <gtest/gtest.h>

#include <string>

#include "matching/engine_stages.h"
#include "matching/match_testing.h"
#include "refdata/city_by_name.h"
#include "refdata/lookup_test_support.h"

namespace {

// Undoes what the test changes of process-wide state: the stages that
// engine_start installs (the lookup session unsets the scorers), and the
// lookup scope, which the session binds to one of its own and unbinds at
// its end, goes back to the thread's record.
struct restore_engine {
  ~restore_engine() {
    install_engine_stages(engine_stages{});
    bind_thread_lookup_scope(&current_record()->scope);
  }
};

TEST(EngineStart, CityByNameScoresSoundAlikeCitiesWithTheNameWordScorer) {
  // BUFALO is token 3; the universe spells the city BUFFALO.
  matchtest::match("10 MAIN ST::BUFALO NY 14201");
  const restore_engine restore;
  const lookup_test::session db;
  int rows = 0, method = 0;

  CityByName(3, "BUFALO", lookup_test::kNY, &rows, &method);
  EXPECT_EQ(method, -5) << "the scorer is not set before engine_start";

  engine_start();
  const std::string text = CityByName(3, "BUFALO", lookup_test::kNY, &rows, &method);
  EXPECT_EQ(method, 2) << db.log();
  EXPECT_EQ(rows, 1);
  // Name, name key, city key, then score, first and last token, third and
  // the unmatched words: BUFALO is BUFFALO with one letter left out, a
  // typing slip that scores as a near spelling, 90.
  EXPECT_EQ(text, "BUFFALO\t7\t6\t90\t3\t3\t0\t\t\t\r\n");
}

}  // namespace
