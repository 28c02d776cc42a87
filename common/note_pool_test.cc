/*
 * Runs the same checks on each of the three pools through a function pointer and the pool's
 * expected sizes, then checks that the pools do not share space. The pools belong to the thread
 * and outlive a single test, so each test begins with a reset call.
 */
#include "common/note_pool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using pool_function = note_slot (*)(bool);

struct PoolCase {
  const char* name;
  pool_function pool;
  std::size_t area;
  std::size_t overflow;
};

class NotePool : public testing::TestWithParam<PoolCase> {};

TEST_P(NotePool, FirstSlotIsTheWholeArea) {
  const PoolCase& c = GetParam();
  const note_slot first = c.pool(true);
  EXPECT_EQ(first.capacity, c.area);
  EXPECT_STREQ(first.text, "");
}

TEST_P(NotePool, SlotsFollowTheirTexts) {
  const PoolCase& c = GetParam();
  const note_slot a = c.pool(true);
  note_slot_set(a, "FIRST");
  const note_slot b = c.pool(false);
  // FIRST takes five characters and its NUL, so the next slot starts 6 bytes on and has 6 bytes
  // less.
  EXPECT_EQ(b.text, a.text + 6);
  EXPECT_EQ(b.capacity, c.area - 6);
  note_slot_set(b, "SECOND");
  const note_slot empty = c.pool(false);
  const note_slot after_empty = c.pool(false);
  // An empty text still uses up the byte of its NUL, so two slots in the area never start at the
  // same address.
  EXPECT_EQ(after_empty.text, empty.text + 1);
  EXPECT_STREQ(a.text, "FIRST");
  EXPECT_STREQ(b.text, "SECOND");
}

// 51 texts that nearly fill the area: the 52nd slot is the overflow
// buffer, and the slots after it hold only the empty text, so no written
// note is ever overwritten.
TEST_P(NotePool, OverflowBufferIsHandedOutOnce) {
  const PoolCase& c = GetParam();
  // For 65,536 bytes this is 1,284: with the NUL each text takes 1,285 bytes, and 51 of them leave
  // 1 byte. For 32,768 bytes it is 641, and 26 bytes are left.
  const std::size_t text_length = c.area / 51 - 1;
  std::vector<std::string> written;
  std::vector<note_slot> slots;
  note_slot slot = c.pool(true);
  for (int i = 0; i < 51; ++i) {
    ASSERT_GT(slot.capacity, text_length) << i;
    written.push_back(std::string(text_length, static_cast<char>('A' + i % 26)));
    note_slot_set(slot, written.back());
    slots.push_back(slot);
    slot = c.pool(false);
  }
  EXPECT_EQ(slot.capacity, c.overflow);
  // The text is 100 characters longer than the buffer; the expected copy is then shortened to the
  // capacity less the NUL.
  written.push_back(std::string(c.overflow + 100, 'O'));
  note_slot_set(slot, written.back());
  written.back().resize(c.overflow - 1);
  slots.push_back(slot);
  for (int i = 0; i < 3; ++i) {
    const note_slot spent = c.pool(false);
    EXPECT_EQ(spent.capacity, 1u);
    EXPECT_STREQ(note_slot_set(spent, "LATE NOTE"), "");
  }
  // Compared only after the last write, so a later slot that overlapped an earlier one would show
  // up here.
  for (std::size_t i = 0; i < slots.size(); ++i) EXPECT_EQ(slots[i].text, written[i]) << i;

  // A reset also leaves the overflow state and gives the whole area again.
  const note_slot restarted = c.pool(true);
  EXPECT_EQ(restarted.capacity, c.area);
}

// A text that fills the area sends the next slot to the overflow buffer
// even before 50 slots.
TEST_P(NotePool, FullAreaOverflowsEarly) {
  const PoolCase& c = GetParam();
  const note_slot first = c.pool(true);
  note_slot_set(first, std::string(c.area + 10, 'X'));
  EXPECT_EQ(std::string(first.text).size(), c.area - 1);
  // Only one slot was counted so far; the 0 bytes left are enough to choose the overflow buffer.
  EXPECT_EQ(c.pool(false).capacity, c.overflow);
}

INSTANTIATE_TEST_SUITE_P(Pools, NotePool,
                         testing::Values(PoolCase{"Pool1", note_pool1, 65536, 2048},
                                         PoolCase{"Pool2", note_pool2, 65536, 2048},
                                         PoolCase{"Pool3", note_pool3, 32768, 768}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NotePools, AreSeparate) {
  note_slot_set(note_pool1(true), "ONE");
  note_slot_set(note_pool2(true), "TWO");
  const note_slot three = note_pool3(true);
  note_slot_set(three, "THREE");
  // The new slot starts behind ONE and its NUL, so 4 bytes back is the start of the first text,
  // which the writes to the other pools must not have changed.
  EXPECT_STREQ(note_pool1(false).text - 4, "ONE");
  EXPECT_STREQ(note_pool2(false).text - 4, "TWO");
  EXPECT_STREQ(three.text, "THREE");
}

}  // namespace
