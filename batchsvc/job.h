// The shared state of one batch list job: what the start builds and the
// threads (workers, scheduler, supervisor, main) share.
//
// Block life: assigned -1 (waiting) -> worker n (scheduler) -> done
// (worker stored the result) -> merged (supervisor); a failed block goes
// back to -2 (handed back) and a failed merge to -1, and the scheduler
// hands it out again before any later block. A block that failed on a
// server still serving notes that server in failed_servers.
//
// Ownership of each block field: the scheduler writes `assigned` for a
// waiting block; the worker that holds it writes result, resends and then
// `done` (release); the supervisor reads them after `done` (acquire) and
// resets them after a failed merge. End state and counters are atomics;
// the end state changes only from 0 to a final value.
//
// Thread-safety: as above; the settings are written before the threads
// start and read-only after.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "batchsvc/address_blocks.h"
#include "batchsvc/coded_outputs.h"
#include "batchsvc/list_reader.h"
#include "batchsvc/ovd_description.h"
#include "batchsvc/server_list.h"

namespace batchsvc {

enum job_end : int { kJobRunning = 0, kJobDone = 1, kJobNetworkFailure = 2, kJobToxicData = 4 };

inline constexpr int kBlockWaiting = -1;
inline constexpr int kBlockHandedBack = -2;

struct block_state {
  std::atomic<int> assigned{kBlockWaiting};
  std::atomic<bool> done{false};
  std::atomic<int> server{-1};
  std::string result_lines;  // the uncompressed result, one line per record
  int resends = 0;
  bool toxic_mark = false;
  // Failures on servers that were still serving: their count and the
  // servers (bit i: server i of the list, at most kServersMax).
  int live_failures = 0;
  std::atomic<std::uint32_t> failed_servers{0};
};

struct job_settings {
  std::string account;
  std::string description_path = "C:\\NUV\\cfg\\ddesc.ovd";
  std::string input_path = "C:\\NUV\\dat\\dlist.dat";
  std::string job_dir = "C:\\NUV\\job";
  int order_id = 0;
  std::string server_text;
  bool servers_given = false;
  int threads = 0;
  bool qa_mode = false;
  bool verbose = false;
  std::string client_text;  // the a= text of every header
  std::uint32_t request_mask = 1;
  // A block whose server sends nothing for this long is given up there and
  // handed to another server (NUV_OVSVC_BLOCK_SECONDS).
  int block_seconds = 30;
  // With no server up for this long (job clock) the job ends as a network
  // failure (NUV_OVSVC_OFFLINE_SECONDS).
  int offline_seconds = 600;
};

// The clock of the job's waits, which tests may run faster.
struct job_clock {
  double rate = 1.0;  // job seconds per real second
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  double seconds() const {
    return rate * std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
};

struct job {
  job_settings settings;
  std::string dir = ".";  // the job directory the outputs are written to
  server_list servers;
  ovd_map description;
  std::vector<address_block> blocks;
  std::unique_ptr<block_state[]> states;
  coded_outputs outputs;
  list_reader echo;  // the input list, read again by the merge
  int record_count = 0;
  int qa_named = 0;  // quality-assurance runs: records sent with a name
  job_clock clock;

  std::atomic<int> end{kJobRunning};
  std::atomic<int> last_merged{-1};
  // Traffic, for the end report.
  std::atomic<long long> request_bytes{0};
  std::atomic<long long> result_bytes{0};
  std::atomic<long long> result_text_bytes{0};

  std::atomic<bool> supervisor_closed{false};
  std::atomic<bool> scheduler_closed{false};

  std::mutex text_mutex;  // guards the texts below
  std::string toxic_text;
  std::string revision;   // MMYY of the first server's version answer
  std::string ncoa_date;  // NCOALink jobs: the data date of that answer

  // Ends the job with `state` unless it has ended already. True when this
  // call ended it.
  bool finish(int state) {
    int running = kJobRunning;
    return end.compare_exchange_strong(running, state);
  }
  bool running() const { return end.load() == kJobRunning; }
};

}  // namespace batchsvc
