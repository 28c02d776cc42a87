// Test helper of the whole engine on the test universe: the engine session
// (lastline_testing.h) with the universe's data files open as the server
// opens them (ZIP+4 files and DPV besides AMS-II), closed at the end.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "matching/lastline_testing.h"
#include "refdata/amsii_test_support.h"
#include "refdata/refdata_open.h"
#include "refdata/universe_data_test_support.h"

namespace universe_test {

class universe_engine {
 public:
  // service_bits: the services opened besides ZIP+4 and DPV (SVC_ENABLE).
  explicit universe_engine(int service_bits = 8) {
    EXPECT_EQ(universe_data::open(env_.host_text(), 0, service_bits), kZtOk) << env_.log();
  }
  ~universe_engine() { EXPECT_EQ(ZtClose(), kZtOk); }
  universe_engine(const universe_engine&) = delete;
  universe_engine& operator=(const universe_engine&) = delete;
  // The program log: the last environment made holds it.
  std::string log() const { return env_.log(); }

 private:
  lastline_test::engine_session session_;
  amsii_test::amsii_env env_{amsii_test::kTestUniverseDatabase};
};

}  // namespace universe_test
