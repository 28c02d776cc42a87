#include "matching/phy_pool.h"

#include <cstring>
#include <string_view>

#include "common/log.h"
#include "common/note_pool.h"
#include "common/state_table.h"
#include "matching/cityzip.h"
#include "matching/record_text.h"
#include "matching/thread_record.h"

namespace {

[[nodiscard]] int refuse(const char* why) {
  NUVLogErr(0, "GetPhyc()", why, nullptr);
  return PHYC_REFUSED;
}

// Points the candidate's note (pool 3) and note text (pool 2) at slots of
// their own, the text holding `text`, the note end after it.
void give_notes(candidate_address& a, std::string_view text) {
  const note_slot note = note_pool3(false);
  a.note = note_slot_set(note, {});
  a.note_size = static_cast<std::uint32_t>(note.capacity);
  const note_slot body = note_pool2(false);
  a.note_text = note_slot_set(body, text);
  a.note_text_size = static_cast<std::uint32_t>(body.capacity);
  a.note_end = a.note_text + std::strlen(a.note_text);
}

void start_fresh(thread_record& r, phy_candidate& c, int method) {
  c = phy_candidate{};
  c.a.zip_key = -1;
  c.a.street_key = -1;
  c.a.urb_key = -1;
  c.a.dpv_result = 255;
  c.first_name_token = -1;
  c.last_name_token = -1;
  c.urb_entry = -1;
  if (r.request.diagnostic != 0) give_notes(c.a, {});
  c.match_method = static_cast<std::uint8_t>(method);
}

void start_clone(thread_record& r, phy_candidate& c, const phy_candidate& base) {
  c = base;
  if (r.request.diagnostic != 0) give_notes(c.a, base.a.note_text != nullptr ? base.a.note_text : "");
  // What the add-on lookup and scoring wrote belongs to the base's reading.
  c.a.zip4[0] = '\0';
  c.a.carrier_route[0] = '\0';
  c.a.delivery_point[0] = '\0';
  c.a.z4_notes[0] = '\0';
  c.a.scoring_word = 0;
  c.a.flags &= PHYC_FLAGS_KEPT_BY_CLONE;
  c.clone_mark = -1;
}

}  // namespace

int GetPhyc(thread_record& r, int zip_key, int method, int creator, char record_type, int street_block,
            int record_block, const char* primary, const char* unit) {
  phy_pool_state& s = r.pool_state;
  if (s.used >= PHY_POOL_SIZE) return refuse("TOO MANY CANDIDATES");
  // A clone copies the base of this address; without one it would copy a
  // record of an earlier address or read before the pool.
  if (method == PHYC_CLONE && s.base < 0) return refuse("NO BASE CANDIDATE");

  const auto n = static_cast<std::int16_t>(s.used++);
  s.last = n;
  phy_candidate& c = r.pool[n];
  if (method == PHYC_CLONE) {
    start_clone(r, c, r.pool[s.base]);
  } else {
    s.base = n;
    start_fresh(r, c, method);
  }

  // The candidate's ZIP lies in the state of the search that found it,
  // which for a moved or dropped ZIP need not be the last line's. A failed
  // load is logged there; the record stays.
  char state_code[STATE_CODE_SIZE] = {};
  (void)ape_to_state(r.scope.state_key, state_code);
  (void)load_apz_city(r, r.scope.state_key, zip_key, state_code);

  c.base_index = s.base;
  c.creator = static_cast<std::uint8_t>(creator);
  c.a.record_type[0] = record_type;
  c.a.record_type[1] = '\0';
  copy_cut(c.zip, sizeof c.zip, r.apz_cz.zip_code);
  if (street_block > 0) {
    c.street_block = street_block;
  } else {
    c.record_block = record_block;
  }
  if (primary != nullptr && primary[0] != '\0') {
    copy_cut(c.a.primary, sizeof c.a.primary, primary);
    copy_cut(c.a.unit, sizeof c.a.unit, unit);
  }
  return PHYC_DONE;
}

int phyc_is_input_street(const thread_record& r) {
  if (r.pool_state.last < 0 || r.parse.single_reading == 0) return 0;
  const phy_candidate& c = r.pool[r.pool_state.last];
  if (c.replaced_names != 0) return 0;
  const street_reading& input = r.parse.chosen_saved;
  return same_text(c.a.street, input.name) && same_text(c.a.suffix, input.suffix) &&
                 same_text(c.a.postdir, input.postdir) && same_text(c.a.predir, input.predir)
             ? 1
             : 0;
}
