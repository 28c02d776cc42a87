/*
 * Copies the reply values of a matched address into the record's server part and reduces its
 * last-line bits to one character.
 */
#include "server/reply_values.h"

#include "matching/record_text.h"
#include "matching/thread_record.h"

namespace {

// Several marks can hold at once: a dropped ZIP with none found gives 2 | 4 = 6, which
// lastline_mark_char shows as '2'.
std::uint8_t lastline_marks_of(const lastline_state& l) {
  std::uint8_t marks = 0;
  if (l.zip_not_loaded != 0) marks |= kMarkZipUnknown;
  if (l.zip_dropped != 0) marks |= kMarkZipDropped;
  if (l.zip_found == 0) marks |= kMarkNoZip;
  return marks;
}

}  // namespace

void settle_reply_values(thread_record& r) {
  server_values& s = r.server;
  s.reply_numbers[0] = r.candidates.counters.best_rel;
  s.reply_numbers[1] = r.candidates.counters.best_deliverable_rel;
  s.mode = r.common.puerto_rico != 0 ? 1 : 0;
  s.lastline_marks = lastline_marks_of(r.lastline);
  copy_cut(s.key_word, sizeof s.key_word, r.parse.box_number);
  // Keeps an earlier address's code from showing when the completion sets none.
  s.elot_code[0] = '\0';
}

char lastline_mark_char(std::uint8_t marks) noexcept {
  if ((marks & kMarkZipUnknown) != 0) return '1';
  if ((marks & kMarkZipDropped) != 0) return '2';
  if ((marks & kMarkNoZip) != 0) return '3';
  return '0';
}

match_candidate* chosen_candidate(thread_record& r) noexcept {
  const int chosen = r.words.chosen;
  // The chosen number counts from 1, so 1 is list[0].
  return chosen > 0 && chosen <= r.candidates.counters.listed ? r.candidates.list[chosen - 1] : nullptr;
}
