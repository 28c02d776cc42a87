// The threads of a batch list job: one worker per server connection, a
// scheduler and a supervisor.
//
// Workers: each keeps one burst connection to its server and runs the
// blocks the scheduler hands it, storing each result in its block. A block
// whose server sends nothing for the block deadline is given up there (a
// late answer goes to the closed connection). A failed block closes the
// connection and the worker asks whether its server is still serving (a
// "<cmd=ping>" on a new connection answers "<SOCKET>"):
//   - not serving (refused, reset, silent): the server is down; the block
//     is handed back as it was;
//   - serving, and the list service clears the server ("<tp\tHOST>"
//     answered "OK", not for a local-only list): handed back as it was;
//   - serving, the connection lost before the block went out (the burst
//     command or its answer): handed back as it was;
//   - serving otherwise: the block may be at fault. Its first such failure
//     marks it (its header gets the capital B of a dump request); it is
//     toxic data, and ends the job, once it has failed on two different
//     serving servers, or twice while no other server that it has not
//     failed on is up.
// A worker that cannot open its connection marks its server down unless the
// server answers a ping (then only the connection was refused, e.g. no burst
// slot was free) and tries again after a back-off (100 ms doubling to 5 s);
// a connection opened marks it up. While its server is down a worker takes no block, and an
// idle one drops its connection.
//
// Scheduler: hands the first waiting block after the last merged one that
// an idle worker can take to the next such worker, in turn: a connected
// worker of a server that is up, and for a marked block one of a server the
// block has not failed on while such a server is up.
//
// Supervisor: merges finished blocks strictly in block order (merge.h),
// writes "%d" per merged block and "-wait-" after a pass that merged
// nothing, and after the last block writes ps3553.dat (and, in an NCOALink
// job, sends the statistics to the list service and writes psr.dat), puts
// the outputs in place under their final names and only then writes
// "-done-". A quality-assurance run only counts its block (merge_qa) and
// writes its "QA cnt=..." line before "-done-". A block whose merge fails
// counts as a failure on its server that was serving and is sent again.
// While no server is up it writes "-offline-" instead of "-wait-" (again
// after 1, 2, 4 ... up to 60 job seconds); after the offline time with no
// server up it ends the job with a network failure.
//
// Thread-safety: start() and wait_end() run on the main thread.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <string>
#include <mutex>
#include <thread>
#include <vector>

#include "batchsvc/job.h"
#include "batchsvc/merge.h"

class burst_connection;

namespace batchsvc {

enum worker_state : int { kWorkerEnded = 0, kWorkerAssigned = 1, kWorkerIdle = 2, kWorkerStarting = 3 };

// Per server: whether it is up, and its totals for the end report.
struct server_health {
  std::atomic<bool> up{true};
  std::atomic<int> blocks{0};
  std::atomic<int> records{0};
  std::atomic<int> failures{0};
  std::atomic<int> resends{0};
  std::atomic<long long> milliseconds{0};
};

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
  void run_block(worker_slot& slot, burst_connection& conn);
  void reconnect(worker_slot& slot, burst_connection& conn);
  bool open_connection(worker_slot& slot, burst_connection& conn, std::string* error);
  void block_failed(int server, int block, bool block_sent);
  bool live_failure(int server, int block);
  bool list_service_clears(const server_entry& server);
  void end_toxic(int server, int block, const char* title);
  void mark_down(int server, const std::string& reason);
  void mark_up(int server);
  bool may_take(const worker_slot& slot, int block) const;
  void scheduler();
  void supervisor();
  int finalize_scan();
  void finish_list();
  void write_report(const char* name, const char* location, const std::string& text);
  void prepare_ps3553();
  void prepare_ncoa_stats();
  void performance_report();
  int supervisor_scan();
  bool sleep_unless_ended(std::chrono::milliseconds ms);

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
  std::unique_ptr<server_health[]> health_;
  // The supervisor's view of the connections and of an offline spell.
  int invalid_logged_ = 0;
  bool offline_ = false;
  double offline_since_ = 0;
  double next_offline_notice_ = 0;  // job seconds into the spell
  double offline_step_ = 0;
  std::vector<std::unique_ptr<worker_slot>> slots_;
  std::vector<std::thread> threads_;
};

// Ends the program for a failed output write: "-abort- Write Failure
// (FILE)", outputs emptied (the program's abnormal cleanup), exit code 1.
[[noreturn]] void abort_write_failure(const std::string& file);

}  // namespace batchsvc
