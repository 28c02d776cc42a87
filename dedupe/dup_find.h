// Runs of records at one address and the choice of the records that
// survive them: the duplicate search over one sorted, linked list of match
// records.
//
// Thread-safety: a search and its list belong to one thread.
#pragma once

#include <cstdint>
#include <functional>

#include "dedupe/dup_record.h"

// Duplicate levels: which records that differ from their neighbour only in
// the second address piece are kept whatever their names.
enum dup_level : int {
  DUP_LEVEL_NONE = 0,      // none (any level but 1 and 2)
  DUP_LEVEL_HIGHRISE = 1,  // high-rise records
  DUP_LEVEL_ALL = 2,       // every record
};

// The state of one duplicate search.
struct dup_search {
  int level = DUP_LEVEL_NONE;
  std::int64_t processed = 0;   // records decided
  std::int64_t duplicates = 0;  // records marked duplicate
  // Called after each 500th decided record.
  std::function<void(const dup_search&)> progress;
};

// Links records[0..count) into a list in that order: previous, next and
// the skip links.
void link_dup_records(DUP_RECORD* const* records, std::size_t count);

// The first record at or after `record` that is not decided (mark -1 or
// -2), passing over decided records through the skip links; nullptr when
// none is left.
DUP_RECORD* next_undecided(DUP_RECORD* record);

// Decides the run that begins at `first` (not decided): the records after
// it at the same ZIP and address key (and ZIP+4, unless high-rise), less
// those already decided, whose names agree with first's. The last of them
// in list order survives (kept); the others are duplicates, except that at
// the search's level a record whose neighbour in the list differs only in
// the second address piece is kept. Members whose names do not agree are
// released and decided in later runs. Returns the next undecided record
// from `first` on, or nullptr.
DUP_RECORD* find_duplicates(DUP_RECORD* first, dup_search& search);

// Runs find_duplicates from the list's first record until every record is
// decided.
void find_all_duplicates(DUP_RECORD* head, dup_search& search);

// Whether two records' names name the same addressee (r the run's first
// record, m a member): 1 agree, 0 not.
int names_agree(DUP_RECORD& r, DUP_RECORD& m);

// Whether the first and middle names of r and m agree: 1 agree, 0 not. A
// nickname list that cannot be built counts as not agreeing (logged
// "FATAL name_match() ERROR" with "malloc()"), so both records are kept.
int name_match(DUP_RECORD& r, DUP_RECORD& m);
