// The searches of one ZIP context.
//
// search_fno sets the finance area of r's current context (SetFno, which
// also makes its state, city and group the lookup scope's), builds the ZIP
// selection (zip_clause.h), stores the pass kind and runs the searches:
//   levels 0 and 1: the unique-ZIP search (unique_zip_search.h) for a
//     unique ZIP that the city did not reject; in the first context the PO
//     box search (pobox_search.h), which settles the address when the line
//     holds no other form (kinds mask 0 or 0x12) and its resolution
//     (resolve_status, threshold 0) settles; the military search
//     (military_search.h), which ends the context: its resolution
//     (threshold 85) when it kept a candidate, else 0;
//   the street search (street_search_driver.h) when the selection holds
//     ZIPs;
//   levels 0 and 1, first context: the route search (rural_search.h),
//     settled when a moved ZIP it searched settled; the general delivery
//     search (gendel_search.h), settled when it kept a candidate and its
//     resolution (threshold 0) settles.
//
// Thread-safety: the calling thread's record, scope and connection only.
#pragma once

#include <cstdint>

struct thread_record;

// Search pass kinds (r.words.pass_kind).
constexpr std::uint8_t PASS_ORDINARY = 0;
constexpr std::uint8_t PASS_MOVED_ZIP = 1;   // a ZIP that addresses moved to
constexpr std::uint8_t PASS_DROPPED_ZIP = 2; // a ZIP the last line dropped

// Searches the current context (r.work_cz; r.search.search_cz is what the
// strategies read) with strategy level `level` (0 first pass, 1 and 2 the
// later passes). The context index of the original interface is not
// taken: nothing reads it. Returns non-zero when the address is settled. A
// failed SetFno is logged under "fx()" with "SetFno()", sets r.data_failure and
// returns 0 with nothing searched; an empty ZIP selection returns 0 with no
// street query (the street search still follows the ZIP moves of an input
// ZIP that only a ZIP-move table knows, r.scope.zip_move_state).
int search_fno(thread_record& r, std::uint8_t pass_kind, int level);
