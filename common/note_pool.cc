/*
 * Hands out the slots of an area one after another. A slot's size is not fixed when it is given:
 * the next call measures the text found there and starts behind it, so a caller must finish
 * writing a slot before asking for the next.
 */
#include "common/note_pool.h"

#include <cstring>

#include "common/bounded_text.h"
#include "common/thread_context.h"

namespace {

constexpr std::uint16_t kSlotsBeforeOverflow = 50;
constexpr std::size_t kOverflowReserve = 2048;

template <std::size_t AreaSize, std::size_t OverflowSize>
note_slot next_slot(note_pool<AreaSize, OverflowSize>& pool, bool reset) {
  note_pool_state& s = pool.state;
  if (reset) {
    s = note_pool_state{};
    pool.area[0] = '\0';
    return {pool.area, AreaSize};
  }
  if (s.overflow) {
    pool.spent[0] = '\0';
    return {pool.spent, sizeof pool.spent};
  }
  if (s.count < UINT16_MAX) ++s.count;
  // Step past the text in the current slot and its NUL.
  const std::size_t used = strnlen(pool.area + s.cursor, AreaSize - s.cursor);
  // A text of 65,535 characters in a 65,536-byte area puts the cursor at 65,536, which leaves 0
  // bytes and forces the overflow branch.
  s.cursor = static_cast<std::uint32_t>(s.cursor + used + 1 < AreaSize ? s.cursor + used + 1 : AreaSize);
  const std::size_t left = AreaSize - s.cursor;
  // The slot returned by a reset is not counted, so count first exceeds 50 at the 52nd slot.
  if ((s.count > kSlotsBeforeOverflow && left < kOverflowReserve) || left < 2) {
    s.overflow = true;
    pool.overflow[0] = '\0';
    return {pool.overflow, OverflowSize};
  }
  pool.area[s.cursor] = '\0';
  return {pool.area + s.cursor, left};
}

}  // namespace

note_slot note_pool1(bool reset) noexcept { return next_slot(thread_common_context().notes.pool1, reset); }
note_slot note_pool2(bool reset) noexcept { return next_slot(thread_common_context().notes.pool2, reset); }
note_slot note_pool3(bool reset) noexcept { return next_slot(thread_common_context().notes.pool3, reset); }

char* note_slot_set(note_slot slot, std::string_view text) noexcept {
  bounded_text(slot.text, slot.capacity).append(text);
  return slot.text;
}
