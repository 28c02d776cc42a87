// Test helper of the whole engine on the test universe: the engine session
// (lastline_testing.h) with the universe's data files open as the server
// opens them (ZIP+4 files and DPV besides AMS-II), closed at the end. With
// the EWS service the universe's EWS file is written under the session's
// install root first, where the open reads it into the table `ews` of the
// shared universe database (emptied and loaded again by every such open).
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "matching/lastline_testing.h"
#include "refdata/amsii_open.h"
#include "refdata/amsii_settings.h"
#include "refdata/amsii_test_support.h"
#include "refdata/refdata_open.h"
#include "refdata/universe_data_test_support.h"
#include "tools/refgen/ews_writer.h"

namespace universe_test {

class universe_engine {
 public:
  // service_bits: the services opened besides ZIP+4 and DPV (SVC_ENABLE).
  explicit universe_engine(int service_bits = 8) {
    if ((service_bits & kServiceEws) != 0) write_universe_ews();
    EXPECT_EQ(universe_data::open(env_.host_text(), 0, service_bits), kZtOk) << env_.log();
  }
  ~universe_engine() { EXPECT_EQ(ZtClose(), kZtOk); }
  universe_engine(const universe_engine&) = delete;
  universe_engine& operator=(const universe_engine&) = delete;
  // The program log: the last environment made holds it.
  std::string log() const { return env_.log(); }

 private:
  static void write_universe_ews() {
    std::string error;
    const std::optional<universe> u = parse_universe(nuvtest::read_file(nuvtest::test_universe_file()), error);
    ASSERT_TRUE(u.has_value()) << error;
    ASSERT_TRUE(write_ews_file(*u, ews_file_path(), error)) << error;
  }

  lastline_test::engine_session session_;
  amsii_test::amsii_env env_{amsii_test::kTestUniverseDatabase};
};

}  // namespace universe_test
