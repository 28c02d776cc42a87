// Test fixture: marks states loaded in the process-wide state table and
// puts the table back as it was afterwards.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "common/state_table.h"

class LoadedStatesTest : public testing::Test {
 protected:
  void SetUp() override {
    std::copy(std::begin(state_table), std::end(state_table), std::begin(saved_));
    saved_mask_ = loaded_states;
    state_table_unload();  // what earlier tests of the process opened is not loaded here
  }
  void TearDown() override {
    std::copy(std::begin(saved_), std::end(saved_), std::begin(state_table));
    loaded_states = saved_mask_;
  }
  // Marks a state loaded as the reference-data open would.
  static void Load(const char* code, int zip_min, int zip_max, int rows) {
    state_entry* e = state_by_code(code);
    ASSERT_NE(e, nullptr) << code;
    e->zip_min = zip_min;
    e->zip_max = zip_max;
    e->row_count = static_cast<int16_t>(rows);
    loaded_states |= uint64_t{1} << e->key;
  }
  static void LoadAll() {
    for (state_entry* e = state_table; e->key != STATE_KEY_END; ++e) Load(e->code, 0, 99999, 10);
  }

 private:
  state_entry saved_[STATE_COUNT + 1];
  uint64_t saved_mask_ = 0;
};
