// The highrise step of a street candidate: every street candidate that a
// street search makes goes through HgrAt_step, which decides its token
// usage, asks the ZIP+4 lookup whether the street itself gets an add-on
// and evaluates it (candidate_eval.h).
//
// Not built yet: the highrise, firm, alternate-building and default
// secondary candidates that a street's ZIP+4 answer ('B', 'F', "USX")
// leads to, and the number splits that try a primary number as primary
// and secondary. The street candidate itself is evaluated in every case.
//
// Thread-safety: works on the calling thread's record only.
#pragma once

struct thread_record;

// Service codes of a street row that HgrAt_step reads.
constexpr int STREET_SVC_HIGHRISE = 4;      // highrise searches allowed
constexpr int STREET_SVC_ALT_BUILDING = 8;  // the alternate-building analysis allowed
constexpr int STREET_SVC_OTHER = 16;        // this and above: other services; no highrise work
// Bits 0x10 and 0x20, which the candidate keeps as its service flags (the
// street may have a preferred alias), are no other service: without this
// a street with them would never get its ZIP+4.
constexpr int STREET_SVC_ALIAS_BITS = 0x30;

// The highrise step of the record handed out last (r.pool_state.last), a
// fresh street candidate of ZIP key zip_key made from a row with service
// code svc:
//   1. token_usage; when the untaken tokens cost USAGE_COST_ABORT_UNUSED
//      or more (dual_exemptions, usage_cost.h) the candidate gets PHYC_FLAG_DROPPED and is
//      not scored; else the cost becomes its unused-token points.
//   2. svc of STREET_SVC_OTHER or more, STREET_SVC_ALIAS_BITS left out:
//      "<USAGE>" is appended to its notes and it is not scored.
//   3. With a primary number: street_zip4_check.
// A candidate without a primary number is left unscored.
// Returns 1 when a candidate with a carrier route was kept, else 0; 0
// also when the pool has handed out nothing.
int HgrAt_step(thread_record& r, int zip_key, int svc);

// The ZIP+4 step of the street candidate r.pool_state.last, which is then
// evaluated (evaluate_phy_candidate) in every case:
//   - assigned (or the unique-ZIP fallback of candidate_zip4.h): "&" marks
//     (mark_not_input_street) and the delivery point of its primary number
//     (fu_dpc4pno with its primary rule byte);
//   - else: flags text holding "ND2" becomes "<ND2>" with PHYC_FLAG_ND2;
//     "USX" becomes "<USX>" with PHYC_FLAG_USX and *usx = 1; anything else
//     gets "<NSN>" in front with PHYC_FLAG_NSN.
// *usx is 0 unless set above. Returns the evaluation's result.
// REQUIRES: r.pool_state.last >= 0.
int street_zip4_check(thread_record& r, int* usx);
