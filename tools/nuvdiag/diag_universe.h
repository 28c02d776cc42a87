// Test helper: points nuvdiag at the test universe that the CTest fixture
// "testdb" builds on the test database server, with a private install root.
// The settings live in the environment for the life of the object, so the
// programs that the test runs inherit them.
#pragma once

#include <string>

#include "tests/support/test_support.h"

struct diag_universe {
  nuvtest::test_db db = nuvtest::test_db_settings();
  nuvtest::temp_dir root;
  nuvtest::scoped_env env_root{"NUV_ROOT", root.path()};
  nuvtest::scoped_env user{"NUV_AMS_USER", db.user};
  nuvtest::scoped_env password{"NUV_AMS_PASSWORD", db.password};
  nuvtest::scoped_env database{"NUV_AMS_DATABASE", "nuv_universe"};

  // "HOST:PORT" of the test database server.
  std::string host_text() const { return db.host + ":" + std::to_string(db.port); }
};
