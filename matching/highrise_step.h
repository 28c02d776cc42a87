// The highrise step of a street candidate: every street candidate that a
// street search makes goes through HgrAt_step, which decides its token
// usage, asks the ZIP+4 lookup whether the street itself gets an add-on,
// evaluates it (candidate_eval.h) and makes the highrise, alternate
// building and default secondary candidates (highrise_candidates.h) that
// the lookup's answer ('B', "USX") and the street's service code lead to.
//
// The firm candidates of an 'F' answer come from firm_candidates.h.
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
//   3. The secondary token pair (search_state.h) becomes the designator
//      and number tokens of slot 0 of the first unit reading.
//   4. With a primary number: street_zip4_check; when it kept nothing and
//      answered "USX", with STREET_SVC_HIGHRISE and highrise rows at the
//      number, a clone dispatched as a building; when something was kept
//      and the lookup answered 'A', the last character of a one-word
//      primary number tried as secondary (12B as 12 with B); when nothing
//      was kept, a primary number the parse joined from two number tokens
//      tried as the first token with the second as secondary; unless the
//      base was dropped: the alternate buildings (STREET_SVC_ALT_BUILDING),
//      the primary number split in two (STREET_SVC_HIGHRISE, several street
//      readings), and, when nothing was kept and the base has no secondary
//      number, the primary number tried as secondary ("<PNO->SNO>") for
//      the alternate buildings and the default secondary numbers.
//   5. With a secondary number only: its notes "<NSN>" in diagnostic mode,
//      the alternate buildings, and the default secondary numbers when the
//      street's ZIP+4 block begins with an ALTR record. It is not scored.
// Returns 1 when a candidate with a carrier route was kept, else 0; 0
// also when the pool has handed out nothing. A failed lookup or a full
// pool is logged and ends the step with what was kept.
int HgrAt_step(thread_record& r, int zip_key, int svc);

// The ZIP+4 step of the street candidate r.pool_state.last, which is then
// evaluated (evaluate_phy_candidate) unless its building was:
//   - assigned (or the unique-ZIP fallback of candidate_zip4.h): "&" marks
//     (mark_not_input_street); with both 'B' and 'F' in the answer, for a
//     unique-ZIP address with a valid city and an input add-on, the firms
//     of its unique-ZIP rows at this street (unique_zip_firm); with 'F'
//     and a firm line the firm candidates (firm_search_both), and when
//     they keep nothing, with 'B' the building's highrise candidates
//     (hgr_candidates with the input's secondary number): when one with a
//     carrier route was kept the street gets "<UPG>" and is not evaluated,
//     the result is 1; else the delivery point of its primary number
//     (fu_dpc4pno with its primary rule byte);
//   - else: flags text holding "ND2" becomes "<ND2>" with PHYC_FLAG_ND2;
//     "USX" becomes "<USX>" with PHYC_FLAG_USX and *usx = 1; anything else
//     gets "<NSN>" in front with PHYC_FLAG_NSN.
// *usx is 0 unless set above. Returns the evaluation's result.
// REQUIRES: r.pool_state.last >= 0.
int street_zip4_check(thread_record& r, int* usx);

// Whether the ZIP+4 block of pool record p holds a building ('B') or firm
// ('F') at primary number `primary` with secondary number `secondary`:
// the lookup runs on a copy of p, which stays unchanged. *firm and
// *building get 1 or 0; returns 1 when either is 1.
int hgr_probe(thread_record& r, int p, const char* primary, const char* secondary, int* firm, int* building);

// Dispatches clone p by what a probe found: with firm set and a firm line
// in the request, its firm candidates (firm_search_both); when they keep
// nothing and building is set, its highrise candidates (hgr_candidates,
// with the input's secondary number when p's secondary was not
// rewritten, else with its own). "M" when p's notes hold 'M'. Returns 1
// when a candidate with a carrier route was kept.
int hgr_dispatch(thread_record& r, int p, int firm, int building);
