// A fixture for tests of the list library: the process-wide state reset
// before and after each case, with a note buffer registered and the log
// (which the failure cases fill) discarded.
#pragma once

#include <gtest/gtest.h>

#include "common/log.h"
#include "lists/list_context.h"

class ListsTest : public testing::Test {
 protected:
  void SetUp() override {
    NUVLogInit("/dev/null", nullptr, 0);
    lists_context_reset();
    set_nuv_buffer(lists().note, sizeof note_, note_);
  }
  void TearDown() override { lists_context_reset(); }
  std::string note() const { return note_; }

  char note_[8192] = {};
};
