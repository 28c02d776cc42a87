// The promotion of a tie-break winner (tie_rules.h).
#include <algorithm>
#include <cstring>

#include "matching/candidate_list.h"
#include "matching/resolve_status.h"
#include "matching/thread_record.h"
#include "matching/tie_rules.h"

namespace {

constexpr std::size_t TAG_AT = 2;  // after the record type letter and the blank
constexpr std::size_t TAG_LENGTH = 2;

}  // namespace

match_candidate& listed(thread_record& r, int i) { return *r.candidates.list[i]; }

void insert_tie_tag(char (&type_notes)[sizeof match_candidate::type_notes], const char* tag) {
  // The search covers the whole text, so a tag found anywhere in it, not just behind the record
  // type letter, prevents a second insertion.
  if (std::strstr(type_notes, tag) != nullptr) return;
  constexpr std::size_t room = sizeof type_notes - 1;
  const std::size_t length = strnlen(type_notes, room);
  const std::size_t at = std::min(TAG_AT, length);
  // A full text of 34 characters has at = 2 and keeps min(32, 30) = 30 of its tail, losing the
  // last two; a one-character text has at = 1 and keeps none.
  const std::size_t kept = std::min(length - at, room - at - TAG_LENGTH);
  // Source and destination overlap, hence memmove.
  std::memmove(type_notes + at + TAG_LENGTH, type_notes + at, kept);
  std::memcpy(type_notes + at, tag, TAG_LENGTH);
  type_notes[at + TAG_LENGTH + kept] = '\0';
}

int tie_promote(thread_record& r, match_candidate& winner, const char* tag) {
  candidate_counters& k = r.candidates.counters;
  // With bests of 90 and 95 the winner gets 96, strictly above both.
  winner.rel = std::max(k.best_rel, k.best_deliverable_rel) + 1;
  k.best_deliverable_rel = winner.rel;
  insert_tie_tag(winner.type_notes, tag);
  (void)rebuild_candidates(r);
  recount_considered(r);
  r.candidates.resolution.outcome = 1;
  return 1;
}
