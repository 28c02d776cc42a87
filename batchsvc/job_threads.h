// The threads of a batch list job: one worker per server connection, a
// scheduler and a supervisor.
//
// Workers: each keeps one burst connection to its server and runs the
// blocks the scheduler hands it, storing each result in its block. A failed
// block closes the connection; the worker asks whether the server still
// answers (host probe, then "<tp\tHOST>" to the list service unless the
// server list is local-only): a live server makes the block suspect (the
// first time its header gets the capital B of a dump request, the second
// time the job ends as toxic data); the block is handed back and the worker
// reconnects every 100 ms until the job ends.
//
// Scheduler: hands the first waiting block after the last merged one to the
// next idle worker, in turn.
//
// Supervisor: merges finished blocks strictly in block order (merge.h),
// writes "%d" per merged block and "-wait-" after a pass that merged
// nothing, and after the last block closes the outputs, writes ps3553.dat
// (and, in an NCOALink job, sends the statistics to the list service and
// writes psr.dat) and only then "-done-". A quality-assurance run only
// counts its block (merge_qa) and writes its "QA cnt=..." line before
// "-done-". It also watches for lost connections: when more
// than two hosts (the list service's counted) stop answering it writes
// "-offline-", and after 120 job seconds with at least as many silent hosts
// as servers it ends the job with a network failure.
//
// Thread-safety: start() and wait_end() run on the main thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "batchsvc/job.h"
#include "batchsvc/merge.h"

class burst_connection;

namespace batchsvc {

enum worker_state : int { kWorkerEnded = 0, kWorkerAssigned = 1, kWorkerIdle = 2, kWorkerStarting = 3 };

struct worker_slot {
  int index = 0;
  int server = 0;
  std::mutex mutex;
  std::condition_variable wake;
  std::atomic<int> state{kWorkerStarting};
  std::atomic<int> block{-1};
  std::atomic<bool> connected{false};
};

class job_threads {
 public:
  job_threads(job& j, const merge_options& options) : job_(j), options_(options) {}
  ~job_threads();
  job_threads(const job_threads&) = delete;
  job_threads& operator=(const job_threads&) = delete;

  // Shares the requested workers out over the servers (each up to its
  // connection limit; "Threads reduced to N" when they run out) and starts
  // the scheduler, the supervisor and the workers. Returns the number of
  // workers started; 0 starts nothing.
  int start(int threads);

  // True once the supervisor and the scheduler have both left their loops.
  bool closed() const { return job_.supervisor_closed.load() && job_.scheduler_closed.load(); }

 private:
  void worker(worker_slot& slot);
  void connect(worker_slot& slot, burst_connection& conn, bool after_failure);
  bool open_connection(worker_slot& slot, burst_connection& conn);
  int report_server_trouble(const server_entry& server);
  void scheduler();
  void supervisor();
  int finalize_scan();
  void finish_list();
  void prepare_ps3553();
  void prepare_ncoa_stats();
  void performance_report();
  int supervisor_scan();
  int count_unresponsive();
  void sleep_job_ms(int ms);

  job& job_;
  merge_options options_;
  report_counts counts_;
  qa_tally qa_;  // quality-assurance runs
  ncoa_detail ncoa_detail_;    // NCOALink jobs: set at start
  ncoa_parties ncoa_parties_;
  // The scheduler's poll step ends early when a worker becomes idle or a
  // block is handed back, so a worker never waits a whole step for work.
  std::mutex schedule_mutex_;
  std::condition_variable schedule_wake_;
  void wake_scheduler();
  void scheduler_pause();
  std::vector<std::unique_ptr<worker_slot>> slots_;
  std::vector<std::thread> threads_;
};

// Ends the program for a failed output write: "-abort- Write Failure
// (FILE)", outputs emptied (the program's abnormal cleanup), exit code 1.
[[noreturn]] void abort_write_failure(const std::string& file);

}  // namespace batchsvc
