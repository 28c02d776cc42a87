#include "matching/match_entry.h"

#include <cstring>

#include "common/text.h"
#include "common/word_shape.h"
#include "common/words.h"
#include "matching/address_lines.h"
#include "matching/delivery_line.h"
#include "matching/engine_stages.h"
#include "matching/pub28_forms.h"
#include "matching/record_text.h"
#include "matching/reply_writers.h"
#include "matching/thread_record.h"
#include "refdata/address_lookups.h"

namespace {

bool has_text(const char* text) { return text != nullptr && text[0] != '\0'; }

// Changes only a to z; bytes outside ASCII stay as they are.
void upper_case(char* text) {
  if (text == nullptr) return;
  for (char* p = text; *p != '\0'; ++p) {
    if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
  }
}

// The name and address lines of the slot, split from the request text.
void set_slot_lines(thread_record& r, char* address, char* name, char* name2) {
  match_slot& slot = *r.slot;
  char* empty = r.empty_text;
  // A lone second name moves up: with no name and name2 "ATTN BOB", both slot lines point to "ATTN
  // BOB".
  slot.name_line = has_text(name) ? name : has_text(name2) ? name2 : empty;
  slot.name_line2 = has_text(name) && has_text(name2) ? name2 : slot.name_line;
  // Unused entries then read as empty strings, also when the address is null.
  for (char*& line : slot.address_lines) line = empty;
  int lines = address != nullptr ? split_address_lines(address, '\n', true, slot.address_lines) : 0;
  // Two lines give last_line_index 1; a null address gives -1.
  if (lines == 1) lines = split_address_lines(slot.address_lines[0], ',', false, slot.address_lines);
  r.words.last_line_index = static_cast<std::int8_t>(lines - 1);
}

// Whether address line 1 looks like a delivery line, so that no swap with
// the name line is tried: a primary number (other than an ordinal), or a
// general delivery form.
bool line_has_delivery(const thread_record& r, const char* line) {
  fcmn_word_list words;
  const int count = fcmn_words(line, words);
  const bool pr = r.common.puerto_rico != 0;
  for (int i = 0; i < count; ++i) {
    std::int8_t kind = 0;
    if (token_kind(words[i], fcmn_word_class(words[i]), pr, &kind) != 0 && kind > 0 && kind != KIND_ORDINAL) {
      return true;
    }
  }
  if (count == 1 && gd_single_word(words[0]) != 0) return true;
  return count == 2 && gd_first_word(words[0], true) != 0 && gd_second_word(words[1], true) != 0;
}

// Unlike line_has_delivery, this accepts ordinals too.
bool line_has_number(const thread_record& r, const char* line) {
  fcmn_word_list words;
  const int count = fcmn_words(line, words);
  for (int i = 0; i < count; ++i) {
    std::int8_t kind = 0;
    if (token_kind(words[i], fcmn_word_class(words[i]), r.common.puerto_rico != 0, &kind) != 0) return true;
  }
  return false;
}

// The retry with the name line in place of address line 1.
void swapped_retry(thread_record& r, char* name) {
  fcmn_squeeze(name);
  if (!has_text(name)) return;
  if (line_has_delivery(r, r.slot->address_lines[0])) return;
  if (!line_has_number(r, name)) return;
  // Carried across the reset, because the retry does not split the address lines again.
  const std::int8_t last_line_index = r.words.last_line_index;
  reset_address(r);
  r.words.last_line_index = last_line_index;
  if (load_address_lines(r, name) == 0) return;
  r.analysis.swapped = 1;
  copy_cut(r.firm_line, sizeof r.firm_line, r.slot->address_lines[0]);
  (void)match_delivery_line(r, "");
}

}  // namespace

void match_address(char* address, char* name, char* name2) {
  thread_record* record = current_record();
  if (record == nullptr) return;
  thread_record& r = *record;
  const address_lookups_scope lookups;
  upper_case(name);
  upper_case(name2);
  // Must come before set_slot_lines, which stores last_line_index in the record being reset.
  reset_address(r);
  set_slot_lines(r, address, name, name2);
  if (load_address_lines(r, nullptr) == 0) {
    r.words.observation = OBS_NO_ADDRESS;
    r.words.chosen = CHOSEN_STOPPED;
    return;
  }
  copy_cut(r.firm_line, sizeof r.firm_line, name);
  if (match_delivery_line(r, name) == 1) swapped_retry(r, name);

  const engine_stages stages = installed_engine_stages();
  if (r.request.lacslink == 0 || r.words.ews_hit != 0 || stages.lacslink_step == nullptr) {
    r.words.lacs_result = 0;
    return;
  }
  stages.lacslink_step(r);
}

char* match_request(const char* form, std::uint32_t mask, char* address, char* name, std::int32_t* reply_length) {
  // Outlives the call, so the returned pointer stays valid when there is no slot buffer to return.
  thread_local char no_reply[1] = {};
  thread_record* r = current_record();
  if (r == nullptr) {
    if (reply_length != nullptr) *reply_length = 0;
    return no_reply;
  }
  const reply_form shape = reply_form_of(form);
  set_request_flags(r->request, shape, mask, current_service_bytes());
  match_address(address, name, nullptr);
  const reply_writers writers = installed_reply_writers();
  int length = 0;
  if (shape == RECORD_FORM && writers.record_reply != nullptr) {
    length = writers.record_reply(nullptr);
  } else if (shape == LABEL_FORM && writers.label_reply != nullptr) {
    length = writers.label_reply();
  } else {
    // Without a writer for this form, the slot would still hold an earlier reply.
    r->slot->reply[0] = '\0';
  }
  if (reply_length != nullptr) *reply_length = length;
  return r->slot->reply;
}
