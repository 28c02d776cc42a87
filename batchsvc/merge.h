// Merging one finished block into the coded list and the category files:
// each result line is joined with the request record it answers, the
// record's key and its echoed input record (list_record.h), in record order.
//
// Results of merge_block:
//   | code                | meaning                                       |
//   |---------------------|-----------------------------------------------|
//   | 0                   | merged                                        |
//   | -1                  | the request records do not unpack             |
//   | -2                  | result lines differ from the block's count    |
//   | -4                  | fewer keys than records                       |
//   | kMergeWriteFailure  | a write failed (*failed names the file)       |
//   | kMergeEchoFailure   | the input list could not be read again        |
// Before -1 to -4 nothing of the block is written, so it may be sent again.
//
// Thread-safety: the supervisor alone merges.
#pragma once

#include <string>

#include "batchsvc/job.h"
#include "batchsvc/ps3553.h"

namespace batchsvc {

inline constexpr int kMergeWriteFailure = -100;
inline constexpr int kMergeEchoFailure = -101;

struct merge_options {
  bool ncoa_job = false;
  bool short_svcfile = false;
  bool debug = false;  // OV_DEBUG above 1: log results and echoes
};

int merge_block(job& j, int block, const merge_options& options, ps3553_counts* counts, std::string* failed);

}  // namespace batchsvc
