// Reading the job's coded list into the piece trees.
//
// read_delimited reads every LIST_RECORD (qualifier '"', delimiter ',', at
// most SPC_DELIM characters a record), notes each record's 64-bit byte
// offset, and by the category digit that begins field 1 either fills a
// PIECE (read_piece_keys) and copies it into the automation tree
// (categories 4 to 8, compare_auto_pieces) or the non-automation tree
// (categories 1 to 3, compare_nonauto_pieces), or writes the record to
// rejects.csv: category 0, a category whose filter bit (category - 1) is
// off, a first field that does not begin with 0 to 8, or an integrity
// failure. Every record read is counted once, as a piece or as a reject.
// Given a zone chart (Periodicals), a piece whose ZIP prefix has no zone
// in it (a prefix not in use) is rejected too: no price can be given to it.
//
// Thread-safety: one read belongs to one thread; the orders read
// nuv_config, which does not change during a run.
#pragma once

#include <cstdint>
#include <cstdio>

#include "common/limb.h"
#include "presort/core/zone_chart.h"

// Results of read_delimited below 0.
enum presort_read_result : int {
  kReadSyntax = -1,        // "ERROR: CSV record=%d byte=%d"
  kReadOverflow = -2,      // "ERROR: overflow record=%d [PROFILE DELIMITED].SPC_DELIM=%d"
  kReadNoMemory = -3,      // "ERROR: malloc(PIECE)"
  kReadListError = -4,     // "ERROR: read_delimited.fread()"
  kReadRejectsError = -5,  // "ERROR: rejects.csv write"
};

// The pieces and counts of one read. Owns both trees and their copies of
// the pieces; they are freed by release_pieces and by the destructor.
struct presort_pieces {
  LIMB* automation = nullptr;
  LIMB* nonautomation = nullptr;
  int64_t records = 0;  // records read
  int64_t automation_count = 0;
  int64_t nonautomation_count = 0;
  int64_t rejected = 0;   // lines written to rejects.csv
  bool non_auto = false;  // at least one non-automation piece was read

  presort_pieces() = default;
  presort_pieces(const presort_pieces&) = delete;
  presort_pieces& operator=(const presort_pieces&) = delete;
  ~presort_pieces();
};

// Frees both trees and their pieces and zeroes the counts.
void release_pieces(presort_pieces& pieces);

// Reads `list` from its current position to its end into `pieces`
// (REQUIRES: empty), writing rejected records to `rejects`. filter is the
// -f bitmap; `zones`, when given, rejects the pieces without a zone. Returns the number of automation pieces, or a
// presort_read_result (logged with NUVLogErr under "read_delimited()"); on
// a failure the pieces read so far stay in `pieces` for release.
[[nodiscard]] int64_t read_delimited(std::FILE* list, int32_t filter, std::FILE* rejects, presort_pieces& pieces,
                                     const zone_table* zones = nullptr);
