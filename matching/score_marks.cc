/*
 * Keeps the traces of scoring: numbered bits in the record, points in the CASS log and short marks
 * in a candidate's notes. Bit and point numbers are range-checked before they index an array, and
 * note edits stay within the fixed buffer.
 */
#include "matching/score_marks.h"

#include <algorithm>
#include <cstring>

#include "common/bounded_text.h"
#include "common/cass_log.h"
#include "matching/thread_record.h"

namespace {
bool in_flag_set(int n) { return n >= 0 && n < ADDRESS_FLAG_BYTES * 8; }

// Adds the points of a charge of mark n to what the mark has added so far,
// so that a report can show them; a mark outside the set is ignored, as
// its bit is.
template <std::size_t N>
void add_points(std::uint8_t (&points)[N], int n, int value) {
  if (n < 0 || n >= static_cast<int>(N)) return;
  // Held to one byte: 250 plus 10 stays at 255. The log's totals are added separately and do not
  // take this limit.
  points[n] = static_cast<std::uint8_t>(std::clamp(points[n] + value, 0, 255));
}
}  // namespace

void address_flag_set(thread_record& r, int n) {
  // Flag 52 lands in byte 6, bit 4.
  if (in_flag_set(n)) r.address_flags[n / 8] |= static_cast<std::uint8_t>(1u << (n % 8));
}

bool address_flag(const thread_record& r, int n) {
  return in_flag_set(n) && address_flag_bit(r.address_flags, n);
}

void charge_penalty(thread_record& r, int n, int points) {
  penalty_set(n);
  add_points(r.common.cass_log.penalty_points, n, points);
  r.common.cass_log.penalty_total = static_cast<std::int16_t>(r.common.cass_log.penalty_total + points);
}

void grant_bonus(thread_record& r, int n, int points) {
  bonus_set(n);
  add_points(r.common.cass_log.bonus_points, n, points);
  r.common.cass_log.bonus_total = static_cast<std::int16_t>(r.common.cass_log.bonus_total + points);
}

void note_add(candidate_address& a, const char* mark) {
  // The search stops one byte short of the end, so even full notes leave a capacity of 1.
  const std::size_t used = strnlen(a.z4_notes, sizeof a.z4_notes - 1);
  bounded_text out(a.z4_notes + used, sizeof a.z4_notes - used);
  out.append(mark);
}

void note_prepend(candidate_address& a, const char* mark) {
  // The old notes are copied out first because the new text is written over the same buffer.
  char old[sizeof a.z4_notes];
  std::memcpy(old, a.z4_notes, sizeof old);
  old[sizeof old - 1] = '\0';
  bounded_text out(a.z4_notes, sizeof a.z4_notes);
  out.append(mark);
  out.append(old);
}

bool note_has(const candidate_address& a, const char* mark) {
  char notes[sizeof a.z4_notes];
  std::memcpy(notes, a.z4_notes, sizeof notes);
  // Ends the copy by force, so strstr cannot run past it.
  notes[sizeof notes - 1] = '\0';
  return std::strstr(notes, mark) != nullptr;
}
