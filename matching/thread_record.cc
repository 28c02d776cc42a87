/*
 * Makes, binds and resets the record in which a thread keeps its match state. current_record
 * allocates it on the first call and points the contexts of the other layers into it; at thread
 * end they are unbound before it is freed. bind_match_slot goes through current_record, so it may
 * be a thread's first call. reset_address works on an existing record and leaves the request
 * flags, firm line and bound slot alone.
 */
#include "matching/thread_record.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "common/log.h"
#include "common/note_pool.h"
#include "platform/fault.h"

namespace {

// Points the contexts of the common and reference-data layers at the
// record's (null: back to each layer's own).
void bind_contexts(thread_record* r) noexcept {
  bind_thread_common_context(r != nullptr ? &r->common : nullptr);
  bind_thread_amsii_context(r != nullptr ? &r->amsii : nullptr);
  bind_thread_zip4_block_cache(r != nullptr ? &r->zip4_cache : nullptr);
  bind_thread_elot_state(r != nullptr ? &r->elot : nullptr);
  bind_thread_dpv_state(r != nullptr ? &r->dpv : nullptr);
  bind_thread_lax_state(r != nullptr ? &r->lacs : nullptr);
  bind_thread_lookup_scope(r != nullptr ? &r->scope : nullptr);
}

// The record lives until its thread ends. It is unbound first, so that no
// context of another layer points into a freed record.
struct record_holder {
  std::unique_ptr<thread_record> record;
  // A destructor's body runs before its members are destroyed, so the unbinding comes ahead of the
  // unique_ptr's delete.
  ~record_holder() {
    if (record) bind_contexts(nullptr);
  }
};

thread_local record_holder holder;

}  // namespace

thread_record* current_record() noexcept {
  if (!holder.record) {
    // The function is noexcept, so a throwing new would end the program; nothrow gives null
    // instead. An injected fault leaves the holder empty too and takes the same path.
    if (!platform::fault_fires(platform::sys_op::alloc)) holder.record.reset(new (std::nothrow) thread_record());
    if (!holder.record) {
      char text[48];
      std::snprintf(text, sizeof text, "mem_request=%zu", sizeof(thread_record));
      NUVLogErr(-1, "current_record()", text, "new");
      return nullptr;
    }
    bind_contexts(holder.record.get());
  }
  return holder.record.get();
}

bool bind_match_slot(match_slot* slot) noexcept {
  thread_record* r = current_record();
  if (r == nullptr) return false;
  r->slot = slot != nullptr ? slot : &r->own_slot;
  return true;
}

void reset_address(thread_record& r) {
  r.search.positions = usage_positions{};
  std::memset(r.search.kind_taken, 0, sizeof r.search.kind_taken);
  r.lastline = lastline_state{};
  r.analysis = token_analysis{};
  r.words = address_words{};
  r.data_failure = 0;
  r.common.puerto_rico = 0;
  std::memset(r.address_flags, 0, sizeof r.address_flags);

  // The diagnostic flag is read here and again below, so the request must be filled in before the
  // reset.
  if (r.request.diagnostic != 0) {
    (void)note_pool1(true);
    (void)note_pool2(true);
    (void)note_pool3(true);
  }
  r.current = current_candidate_record{};
  // These start values differ from zero and must follow the assignment above, which replaces the
  // whole candidate.
  r.current.a.dpv_result = 255;
  r.current.a.zip_key = -1;
  r.current.a.street_key = -1;
  r.current.a.urb_key = -1;
  if (r.request.diagnostic != 0) {
    // The note pointers aim at buffers inside r.current and were wiped with it, so they are set
    // anew for each address. Text and end start at the same place, meaning an empty note.
    r.current.a.note = r.current.diagnostic[0];
    r.current.a.note_text = r.current.diagnostic[1];
    r.current.a.note_end = r.current.diagnostic[1];
    r.current.a.note_size = sizeof r.current.diagnostic[0];
    r.current.a.note_text_size = sizeof r.current.diagnostic[1];
  }

  cityzip_init(r.zip_cz);
  cityzip_init(r.city_cz);
  r.search.counts = search_counts{};
  r.candidates.counters = candidate_counters{};
  r.pool_state = phy_pool_state{};
  r.urb.counts = urb_counts{};
  lax_conversion_reset(r.lacs_conversion);
}
