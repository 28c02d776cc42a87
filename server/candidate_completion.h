// The completion of a candidate before a reply shows it: its DPV result,
// its coding level and the marks of its AQF code, its RDI, LACSLink and
// eLOT results.
//
// The AQF code is the candidate's type text (match_candidate::type_notes):
// the record type letter, then the coding level in place of the engine's
// blank, then the notes and flag letters. Completion, in order:
//   1. DPV: a DPV byte still 255 is looked up (dpv_interface) and stored.
//   2. Coding level, the AQF code's second character:
//        add-on of 4 characters beginning with a digit, DPV bits (byte & 3)
//          3     '4'
//          1, 2  '3'
//          0     '2'; the add-on and the delivery point are removed (the
//                label reply keeps "0x%X" of the add-on's number, the burst
//                line base36(add-on x 100 + delivery point))
//        otherwise '1' with a carrier route of 4 characters, else '0'.
//   3. Marks, with a delivery point and DPV bits not 0: "-nosvac-" for a
//      vacant no-stat point (bits 64 and 32), "-vacant-", "-nostat-",
//      inserted after the AQF code's first two characters.
//   4. RDI (request flag): a residential point appends "H" and sets CASS
//      flag 49, in the thread's CASS log and in the candidate's flags.
//   5. LACSLink (record and label reply): the return code of the thread's
//      LACSLink status (lacs_codes.h) is appended; the record reply skips
//      it for an AQF code holding '.' (the engine's own conversion mark),
//      and logs "WHAT %d apk=%d" for a status without texts.
//   6. eLOT (request flag): the candidate's eLOT code becomes the thread's
//      (server_values::elot_code); it is emptied when there is none. The
//      label reply takes it too, so that its ELOT= is never a code left by
//      an earlier address.
// The AQF code keeps within its field: what would pass its end is cut.
//
// REQUIRES: called once per candidate after each match (the steps change
// the candidate, and the PS Form 3553 count reads what they left), on the
// thread that matched it, with the reference data open.
#pragma once

#include "server/base36.h"

struct match_candidate;
struct thread_record;

enum class completion_form { record, label, burst };

// What completion keeps of an add-on it removed (step 2).
struct completion_result {
  char level = '0';
  char kept_addon[11] = {};         // label reply: "0x%X" of the add-on's number, else empty (room for any unsigned)
  char kept_point[kBase36Size] = {};  // burst line: base36(add-on x 100 + delivery point), else empty
};

completion_result complete_candidate(thread_record& r, match_candidate& c, completion_form form);
