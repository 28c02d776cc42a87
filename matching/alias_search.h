// The street alias search of the Publication 28 strategy: the address's
// street read as an alias name (als_N, IsAlias), searched as the base
// streets the aliases stand for.
//
// A stage reads the single reading as it is (stage 0) or with one part
// dropped: 1 the pre-directional, 2 the suffix, 3 the post-directional, 4
// the pre-directional and 5 the post-directional when the suffix and both
// directionals are as the input wrote them. A stage whose part is missing,
// or not written as the reading has it, is skipped.
//
// The aliases found are kept in two lists of ALIAS_LIST_SIZE entries
// (search_state.h): generic_alias, those for the whole street, and
// ranged_alias, those whose number range holds the reading's primary
// number. A ranged alias of any range sets the strategy's found flag and
// records its stage (stage + 1, the first one only): such an address is
// decided on its aliases, not by a fuzzy search.
//
// Thread-safety: the calling thread's record, scope and connection only.
#pragma once

struct thread_record;

constexpr int ALIAS_STAGES = 6;  // stages 0 to 5

// Runs alias stage `stage`: IsAlias in the scope's ZIP (or its city keys)
// with the stage's reading, and, when that finds no alias and the
// alternate reading has another name, once more with the alternate
// reading less the stage's part. Fills the
// two lists (each emptied first); a 33rd entry of a list is refused and
// logged "FATAL generic_alias[] overflow" or "FATAL rngd_alias[] overflow"
// under "alias_search()", which ends the stage with nothing searched. The
// entries are then grouped, the ranged ones first, then the generic ones,
// each in row order: an entry joins the group before it when its base
// street name, street key, ZIP key, suffix and post-directional equal
// those of the group's first entry. Each group's first entry becomes the
// current street reading and is looked up in its ZIP (Pub28ExecuteSearch,
// method 2 "ALIAS_EXACT"). Returns 1 when a group's search kept a
// candidate, else 0. A failed lookup is logged ("IsAlias()", "Apk2Sfx()")
// and sets r.data_failure. The single reading is in place again afterwards.
int alias_search(thread_record& r, int stage);
