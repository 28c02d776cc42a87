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

#include <array>
#include <deque>
#include <string>

#include "batchsvc/job.h"
#include "common/limb.h"
#include "batchsvc/ncoa_stats.h"
#include "batchsvc/ps3553.h"

namespace batchsvc {

inline constexpr int kMergeWriteFailure = -100;
inline constexpr int kMergeEchoFailure = -101;

struct merge_options {
  bool ncoa_job = false;
  bool short_svcfile = false;
  bool debug = false;  // OV_DEBUG above 1: log results and echoes
};

// The counters the merge raises: PS Form 3553 always, NCOALink in an
// NCOALink job.
struct report_counts {
  ps3553_counts ps3553;
  ncoa_counts ncoa;
};

int merge_block(job& j, int block, const merge_options& options, report_counts* counts, std::string* failed);

// The counts of a quality-assurance run, over its blocks: records, distinct
// (name part, extra line, delivery line, last line) items (kept in a limb
// tree), records of category 2 or more and of category 4 or more.
class qa_tally {
 public:
  qa_tally() = default;
  ~qa_tally();
  qa_tally(const qa_tally&) = delete;
  qa_tally& operator=(const qa_tally&) = delete;

  void add(std::array<std::string, 4> item, int category);
  // "QA cnt=%d unq=%d nam=%d crt=%d zp4=%d" with `named` records of the import.
  std::string message(int named) const;

 private:
  static int compare(const void* key, const void* item);
  std::deque<std::array<std::string, 4>> items_;  // the tree points into it
  LIMB* root_ = nullptr;
  int records_ = 0, unique_ = 0, crt_ = 0, zp4_ = 0;
};

// The quality-assurance merge of one block: counts into *tally and writes
// nothing. A record's category is the digit its result text begins with;
// the result lines of categories 0 and 1 that are empty count as the
// input's lines. Returns 0, or -1 and -2 as merge_block (nothing counted).
int merge_qa(job& j, int block, qa_tally* tally);

}  // namespace batchsvc
