/*
 * Runs a job's blocks over several burst servers, one thread per connection, and merges the
 * results back in list order. start() lays out the slots and health flags, then launches the
 * threads. scheduler() gives a block to an idle slot, that slot's worker() sends it in
 * run_block(), and supervisor() collects the result in finalize_scan(). Two fields of the block's
 * state pass it along: assigned gives it to a worker, done gives it to the supervisor, and a
 * failure resets assigned for the scheduler. The thread loops poll job_.running(), so an end set
 * by one thread stops the others.
 */
#include "batchsvc/job_threads.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <string>

#include "batchsvc/list_service.h"
#include "batchsvc/ovsvc_config.h"
#include "common/daynum.h"
#include "common/log.h"
#include "presort/shell/pipe_client.h"
#include "presort/shell/program_exit.h"
#include "tools/burst_client/burst_client.h"

namespace batchsvc {
namespace {

// Also bounds how late a waiting thread notices the end of the job, as the waits below are cut
// into steps of this length.
constexpr auto kPollStep = std::chrono::milliseconds(100);
constexpr auto kBackoffFirst = std::chrono::milliseconds(100);
constexpr auto kBackoffMax = std::chrono::milliseconds(5000);
// Counted in scheduler passes that found a waiting block but no worker for it, not in time. At a
// full poll step per pass, 300 passes take about 30 seconds; wake-ups make it shorter.
constexpr int kSchedulerLogEvery = 300;
constexpr double kOfflineNoticeMax = 60.0;  // job seconds between "-offline-" messages at most

int bit_count(std::uint32_t v) { return __builtin_popcount(v); }

}  // namespace

[[noreturn]] void abort_write_failure(const std::string& file) {
  // The message has to go out before the channel is closed, and both before pgm_exit(), which does
  // not come back.
  shell::ipc_write("-abort- Write Failure (" + file + ")");
  shell::ipc_close();
  shell::pgm_exit("WRITE FAILURE", ("abort " + file).c_str());
}

// The threads use slots_, health_ and the job through this object, so they are joined before any
// member is destroyed. A worker inside run_built_block() looks at the job's end only after that
// call returns, and the join lasts until then.
job_threads::~job_threads() {
  job_.finish(kJobDone);  // a normal end has set it already; this only wakes stragglers
  for (auto& slot : slots_) slot->wake.notify_all();
  for (std::thread& t : threads_) {
    if (t.joinable()) t.join();
  }
}

// Sleeps in poll steps and stops early when the job ends. The result says whether the job still
// runs, so false tells the caller to give up rather than try again. A wait of 250 ms is slept as
// 100, 100 and 50.
bool job_threads::sleep_unless_ended(std::chrono::milliseconds ms) {
  for (auto left = ms; left.count() > 0 && job_.running(); left -= kPollStep) {
    std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(kPollStep)));
  }
  return job_.running();
}

int job_threads::start(int threads) {
  nuv_log_multithread_titled("Multi-threaded client");
  server_list& servers = job_.servers;
  int last_server = -1;
  for (int i = 0; i < threads; ++i) {
    int chosen = -1;
    const int n = int(servers.servers.size());
    // Turns through the servers, starting after the one chosen last, and skips full ones; a limit
    // of 0 means no limit. With limits 1 and 3 and four threads the choices are 0, 1, 1, 1, and a
    // fifth thread would find no server.
    for (int k = 1; k <= n && chosen < 0; ++k) {
      server_entry& s = servers.servers[size_t((last_server + k) % n)];
      if (s.connection_limit == 0 || s.connections_in_use < s.connection_limit) chosen = (last_server + k) % n;
    }
    if (chosen < 0) {
      char text[64];
      std::snprintf(text, sizeof text, "Threads reduced to %d\n", i);
      NUVLog(nullptr, text, nullptr);
      break;
    }
    ++servers.servers[size_t(chosen)].connections_in_use;
    last_server = chosen;
    auto slot = std::make_unique<worker_slot>();
    slot->index = i;
    slot->server = chosen;
    slots_.push_back(std::move(slot));
  }
  if (slots_.empty()) return 0;
  // Slots, health flags and NCOALink ids are complete before the first thread starts. The threads
  // read them without a lock, and slots_ must not grow or shrink once they run.
  health_ = std::make_unique<server_health[]>(servers.servers.size());
  // A server without workers never takes a block: it counts as down, so
  // that it neither keeps the job online nor stands in for another server.
  for (size_t i = 0; i < servers.servers.size(); ++i) health_[i].up.store(servers.servers[i].connections_in_use > 0);
  if (options_.ncoa_job) {
    ncoa_detail_ = parse_ncoa_detail(ovsvc_config.OV_DET);
    ncoa_parties_ = set_ncoa_ids(ovsvc_config.OV_OWNER, ovsvc_config.OV_BROKER, ncoa_detail_);
    NUVLog("NCOALink ids", ncoa_parties_.owner_id.c_str(), ncoa_parties_.broker_id.c_str());
  }
  threads_.emplace_back([this] { scheduler(); });
  threads_.emplace_back([this] { supervisor(); });
  for (auto& slot : slots_) {
    worker_slot* s = slot.get();
    threads_.emplace_back([this, s] { worker(*s); });
  }
  return int(slots_.size());
}

// Opens the connection and compares its data revision with the job's. The first connection to
// succeed sets the revision and the NCOA date for the whole job; each later one must match the
// revision. Returns false only when the open itself fails, since a mismatch ends the program.
bool job_threads::open_connection(worker_slot& slot, burst_connection& conn, std::string* error) {
  const server_entry& server = job_.servers.servers[size_t(slot.server)];
  if (options_.ncoa_job) conn.use_ncoa_version();
  if (!conn.open(server.host, server.port, job_.settings.order_id, job_.settings.client_text, error, true)) {
    return false;
  }
  bool same = true;
  {
    // Workers connect at the same time, so the test for an empty revision and the store have to be
    // one step; otherwise two workers could both take themselves for the first.
    std::lock_guard lock(job_.text_mutex);
    if (job_.revision.empty()) {
      job_.revision = conn.data_revision();
      job_.ncoa_date = conn.ncoa_date();
    }
    same = job_.revision == conn.data_revision();
  }
  if (!same) {
    // Servers on different data would code one list two ways.
    shell::ipc_write("-abort- Inconsistent AMS-II Rev Levels");
    shell::ipc_close();
    shell::pgm_exit("INCONSISTENT AIS REV LEVELS", "abort");
  }
  return true;
}

void job_threads::mark_down(int server, const std::string& reason) {
  // exchange() lets only the thread that changes the flag go on, so several workers losing one
  // server log a single SERVER DOWN and wake the slots once.
  if (!health_[server].up.exchange(false)) return;
  const server_entry& s = job_.servers.servers[size_t(server)];
  const std::string title = "SERVER DOWN " + s.host + ":" + s.port;
  NUVLog(shell::time_of_day().c_str(), title.c_str(), reason.c_str());
  // Its idle workers drop their connections and wait for it.
  for (auto& slot : slots_) {
    if (slot->server != server) continue;
    { std::lock_guard lock(slot->mutex); }
    slot->wake.notify_one();
  }
}

void job_threads::mark_up(int server) {
  if (health_[server].up.exchange(true)) return;
  const server_entry& s = job_.servers.servers[size_t(server)];
  const std::string title = "SERVER UP " + s.host + ":" + s.port;
  NUVLog(shell::time_of_day().c_str(), title.c_str(), nullptr);
}

// Returns with an open connection or because the job has ended, so the caller must test
// job_.running() before using the connection. Waits between attempts run 100, 200, 400, 800, 1600,
// 3200 and then 5000 ms. At start the health flag is already up, so a first connection logs no
// SERVER UP.
void job_threads::reconnect(worker_slot& slot, burst_connection& conn) {
  slot.connected.store(false);
  conn.close();
  auto backoff = std::chrono::milliseconds(kBackoffFirst);
  while (job_.running()) {
    std::string error;
    if (open_connection(slot, conn, &error)) {
      mark_up(slot.server);
      slot.connected.store(true);
      return;
    }
    // A server that answers a ping is serving and only refused this
    // connection (no burst slot free): it stays up.
    const server_entry& server = job_.servers.servers[size_t(slot.server)];
    std::string ping_error;
    if (!burst_server_serving(server.host, server.port, &ping_error)) mark_down(slot.server, error);
    if (!sleep_unless_ended(backoff)) return;
    backoff = std::min(backoff * 2, std::chrono::milliseconds(kBackoffMax));
  }
}

bool job_threads::list_service_clears(const server_entry& server) {
  // With a local-only list nobody is asked, and false leaves the failure to count against the
  // block.
  if (job_.servers.local_only) return false;
  std::string reply;
  return list_service_request("<tp\t" + server.host + ">", &reply) && reply == "OK";
}

// title is a printf format and must take the order id, the block number and the host, in that
// order. The job's toxic text joins the same three with dots: order 42, block 3 on host h gives
// 42.3.h. It is stored before finish(), so it is in place when the end becomes visible.
void job_threads::end_toxic(int server, int b, const char* title) {
  const std::string& host = job_.servers.servers[size_t(server)].host;
  char text[320];
  std::snprintf(text, sizeof text, "%d.%d.%s", job_.settings.order_id, b, host.c_str());
  {
    std::lock_guard lock(job_.text_mutex);
    job_.toxic_text = text;
  }
  char line[400];
  std::snprintf(line, sizeof line, title, job_.settings.order_id, b, host.c_str());
  NUVLogErr(-1, line, text, nullptr);
  job_.finish(kJobToxicData);
}

// Counts a failure on a serving server against the block and returns true if that ended the job,
// in which case the caller must not hand the block back. With servers 0 and 1 up, a failure on 0
// gives mask 1 and marks the block; a second on 1 gives mask 3, two bits, and the block is toxic.
// With server 0 alone, the second failure there is enough because no untried server is up.
bool job_threads::live_failure(int server, int b) {
  block_state& state = job_.states[size_t(b)];
  // A plain load and store will do because a block has one owner at a time: its worker until it is
  // handed back, or the supervisor once it is done.
  const std::uint32_t failed = state.failed_servers.load() | (std::uint32_t{1} << server);
  state.failed_servers.store(failed);
  ++state.live_failures;
  bool other_up = false;
  for (size_t i = 0; i < job_.servers.servers.size(); ++i) {
    if ((failed >> i & 1u) == 0 && health_[i].up.load()) other_up = true;
  }
  if (state.live_failures >= 2 && (bit_count(failed) >= 2 || !other_up)) {
    end_toxic(server, b, "Toxic Data block=%d.%d server=%s");
    return true;
  }
  if (!state.toxic_mark) {
    state.toxic_mark = true;
    // Changes the request that run_block() sends, so it has to happen before the block is released
    // to another worker.
    block_builder::mark_for_dump(&job_.blocks[size_t(b)]);
    char title[400];
    std::snprintf(title, sizeof title, "Possible Toxic Data %s block=%d.%d server=%s", shell::time_of_day().c_str(),
                  job_.settings.order_id, b, job_.servers.servers[size_t(server)].host.c_str());
    NUVLogErr(-2, title, nullptr, nullptr);
  }
  return false;
}

void job_threads::block_failed(int server, int b, bool block_sent) {
  ++health_[server].failures;
  const server_entry& s = job_.servers.servers[size_t(server)];
  std::string error;
  if (!burst_server_serving(s.host, s.port, &error)) {
    // A dead or hung server says nothing about the block.
    mark_down(server, error);
  } else if (block_sent && !list_service_clears(s) && live_failure(server, b)) {
    return;
  }
  // From here the scheduler may give the block to another worker, even while this one is still
  // reconnecting. Nothing after this may touch the block's state.
  job_.states[size_t(b)].assigned.store(kBlockHandedBack);
}

// Sends the slot's block once and either stores the result or sorts out the failure and
// reconnects. Resends and request bytes count for failed runs too; blocks, records, milliseconds
// and result bytes count only for good ones.
void job_threads::run_block(worker_slot& slot, burst_connection& conn) {
  const int b = slot.block.load();
  block_state& state = job_.states[size_t(b)];
  const address_block& block = job_.blocks[size_t(b)];
  const auto started = std::chrono::steady_clock::now();
  burst_block_result r = conn.run_built_block(block.request, block.count);
  server_health& health = health_[slot.server];
  state.resends += r.resends;
  health.resends += r.resends;
  job_.request_bytes += static_cast<long long>(block.request.size());
  if (r.ok) {
    health.milliseconds += std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now() - started).count();
    ++health.blocks;
    health.records += block.count;
    job_.result_bytes += static_cast<long long>(r.result_bytes);
    job_.result_text_bytes += static_cast<long long>(r.result_lines.size());
    state.result_lines = std::move(r.result_lines);
    // Must stay the last store: the release pairs with the acquire in finalize_scan(), so the
    // supervisor that sees done also sees the result lines and the totals added above.
    state.done.store(true, std::memory_order_release);
    return;
  }
  const server_entry& server = job_.servers.servers[size_t(slot.server)];
  char title[300];
  // Block numbers count from 0 here and in the toxic data messages, but from 1 in the verbose
  // scheduler line and in the progress numbers.
  std::snprintf(title, sizeof title, "ERROR: %s thread=%d server=%s block=%d", shell::time_of_day().c_str(),
                slot.index, server.host.c_str(), b);
  NUVLog(title, r.error_step.c_str(), r.error.c_str());
  slot.connected.store(false);
  conn.close();
  // A connection lost before the block went out (B1S, B2R: the burst
  // command and its answer) says nothing about the block.
  const bool block_sent = !r.error_step.starts_with("B1S") && !r.error_step.starts_with("B2R");
  block_failed(slot.server, b, block_sent);
  // The slot stays in the assigned state during the reconnect, so may_take() gives it nothing
  // until worker() sets it idle again.
  reconnect(slot, conn);
}

void job_threads::worker(worker_slot& slot) {
  burst_connection conn;
  conn.set_silence_limit(job_.settings.block_seconds);
  reconnect(slot, conn);
  slot.state.store(kWorkerIdle);
  while (job_.running()) {
    {
      std::unique_lock lock(slot.mutex);
      slot.wake.wait_for(lock, kPollStep, [&] {
        return slot.state.load() == kWorkerAssigned || !job_.running() || !health_[slot.server].up.load();
      });
    }
    if (!job_.running()) break;
    if (slot.state.load() == kWorkerAssigned) {
      run_block(slot, conn);
    } else if (!health_[slot.server].up.load() || !slot.connected.load()) {
      reconnect(slot, conn);  // waits while the server is down
    } else {
      // The wait ran out with nothing to do; the slot is unchanged, so the scheduler need not be
      // woken.
      continue;
    }
    slot.block.store(-1);
    slot.state.store(kWorkerIdle);
    wake_scheduler();
  }
  slot.state.store(kWorkerEnded);
  if (conn.is_open()) {
    std::string error;
    (void)conn.done(&error);
  }
}

void job_threads::wake_scheduler() {
  { std::lock_guard lock(schedule_mutex_); }
  schedule_wake_.notify_one();
}

void job_threads::scheduler_pause() {
  std::unique_lock lock(schedule_mutex_);
  // There is no condition to test: a spurious wake costs one extra scan, and a notify sent while
  // the scheduler was scanning is made up for by the time limit.
  schedule_wake_.wait_for(lock, kPollStep);
}

// The slot must be idle, empty, connected and on a server that is up. If the block failed on
// server 0 (mask 1), a worker of server 0 is refused while server 1 is up and accepted once server
// 1 is down, so the block is not stuck.
bool job_threads::may_take(const worker_slot& w, int b) const {
  if (w.state.load() != kWorkerIdle || w.block.load() != -1 || !w.connected.load() || !health_[w.server].up.load()) {
    return false;
  }
  // A block that failed on serving servers goes to another one while one
  // is up.
  const std::uint32_t failed = job_.states[size_t(b)].failed_servers.load();
  if ((failed >> w.server & 1u) == 0) return true;
  for (size_t i = 0; i < job_.servers.servers.size(); ++i) {
    if ((failed >> i & 1u) == 0 && health_[i].up.load()) return false;
  }
  return true;
}

void job_threads::scheduler() {
  int last_worker = -1;
  int tries = 0;
  const int workers = int(slots_.size());
  while (job_.running()) {
    int next = -1;
    bool waiting = false;
    worker_slot* chosen = nullptr;
    for (int b = job_.last_merged.load() + 1; b < int(job_.blocks.size()) && chosen == nullptr; ++b) {
      // assigned keeps the worker's index after the block is done, so finished blocks still
      // waiting for their merge are not handed out twice. Negative values mean the block is free.
      if (job_.states[size_t(b)].assigned.load() >= 0) continue;
      waiting = true;
      // Begins after the worker served last, which itself comes up last: with six workers and
      // last_worker 2 the order is 3, 4, 5, 0, 1, 2.
      for (int k = 1; k <= workers && chosen == nullptr; ++k) {
        worker_slot& w = *slots_[size_t((last_worker + k) % workers)];
        if (may_take(w, b)) {
          chosen = &w;
          next = b;
        }
      }
    }
    if (chosen == nullptr) {
      if (waiting && ++tries % kSchedulerLogEvery == 0) NUVLog(nullptr, "WAITING ON next_free_thread", nullptr);
      scheduler_pause();
      continue;
    }
    last_worker = chosen->index;
    chosen->block.store(next);
    // Kept for finalize_scan(), which blames this server if the merge of the result fails.
    job_.states[size_t(next)].server.store(chosen->server);
    job_.states[size_t(next)].assigned.store(chosen->index);
    if (job_.settings.verbose) {
      char text[200];
      std::snprintf(text, sizeof text, "\t--> %s block=%d thread=%d server=%s", shell::time_of_day().c_str(), next + 1,
                    chosen->index,
                    server_label(job_.servers.servers[size_t(chosen->server)], job_.servers.local_only).c_str());
      NUVLog(nullptr, text, nullptr);
    }
    {
      // The state changes after the block number is stored, so a worker that sees the assignment
      // reads the right block; the mutex keeps the change from falling between the worker's test
      // and its sleep.
      std::lock_guard lock(chosen->mutex);
      chosen->state.store(kWorkerAssigned);
    }
    chosen->wake.notify_one();
  }
  job_.scheduler_closed.store(true);
}

// Runs once the last block is merged. The order is fixed: close the list outputs, add the reports,
// then commit() puts everything under its final name. A failure at any of these steps ends the
// program before -done- can be written.
void job_threads::finish_list() {
  std::string failed;
  if (!job_.settings.qa_mode) {
    if (!job_.outputs.close(&failed)) abort_write_failure(failed);
    prepare_ps3553();
    if (options_.ncoa_job) prepare_ncoa_stats();
    if (!job_.outputs.commit(&failed)) {
      NUVLogErr(errno, "rename()", failed.c_str(), std::strerror(errno));
      abort_write_failure(failed);
    }
  }
  performance_report();
  // The end is set before -done- is written, but supervisor_closed is set only after this method
  // returns, so a caller waiting for closed() waits for that line as well.
  job_.finish(kJobDone);
  if (job_.settings.qa_mode) {
    const std::string counts = qa_.message(job_.qa_named);
    NUVLog(nullptr, counts.c_str(), nullptr);
    shell::ipc_write(counts);
  }
  shell::ipc_write("-done-");
}

void job_threads::write_report(const char* name, const char* location, const std::string& text) {
  std::string failed;
  if (!job_.outputs.write_report(name, text, &failed)) {
    // name is the report that failed; location only tells the log which step it was. errno is read
    // straight after the failed write, before another call can change it.
    NUVLogErr(errno, location, name, std::strerror(errno));
    abort_write_failure(name);
  }
}

void job_threads::prepare_ps3553() {
  NUVLog(nullptr, "Preparing PS-3553", nullptr);
  std::string revision;
  {
    // Workers may write the revision, hence the lock. counts_ needs none, as only the supervisor
    // thread uses it.
    std::lock_guard lock(job_.text_mutex);
    revision = job_.revision;
  }
  // The list type is the fifth character of OV_DET; a shorter value gives a null character instead
  // of a read past its end.
  const char list_type = std::strlen(ovsvc_config.OV_DET) > 4 ? ovsvc_config.OV_DET[4] : '\0';
  const std::string line = ps3553_line(counts_.ps3553, revision, today_daynum(nullptr, nullptr, nullptr),
                                       list_type_description(list_type));
  write_report("ps3553.dat", "prepare_ps3553.fopen()", line);
}

void job_threads::prepare_ncoa_stats() {
  NUVLog(nullptr, "Preparing NCOA Stats", nullptr);
  std::string reply;
  report_date date;
  // The service's time is used only if the request succeeds and the reply parses; otherwise the
  // local date stands in. The one date goes into both the request and psr.dat, so the two agree.
  if (list_service_request("<time>", &reply) && parse_service_time(reply, &date)) {
    NUVLog("Orvalis System TimeStamp", reply.c_str(), nullptr);
  } else {
    NUVLog("FAILURE: ov_rpt.sbsys_time() time reponse:", reply.c_str(), nullptr);
    date = local_report_date();
  }
  std::string revision, ncoa_date;
  {
    std::lock_guard lock(job_.text_mutex);
    revision = job_.revision;
    ncoa_date = job_.ncoa_date;
  }
  const std::string request = ncoa_stats_request(job_.settings.order_id, counts_.ncoa, ncoa_parties_, ncoa_detail_,
                                                 date, revision, ncoa_date);
  NUVLog(nullptr, "Preparing CSL Stats", nullptr);
  // A failed report is logged and the run goes on.
  if (list_service_request(request, &reply) && reply != "OK") {
    NUVLogErr(-1, "prepare_ncoa_stats.orvxNetRqst()", request.c_str(), reply.c_str());
  }
  write_report("psr.dat", "prepare_ncoa_stats.fopen()",
               psr_line(ncoa_parties_, ncoa_detail_, date, counts_.ncoa, counts_.ps3553));
}

void job_threads::performance_report() {
  NUVLog(nullptr, "", nullptr);
  std::string text;
  long long milliseconds = 0;
  for (size_t i = 0; i < job_.servers.servers.size(); ++i) {
    const server_health& h = health_[i];
    char line[400];
    std::snprintf(line, sizeof line, "\t%s  blocks=%d  failures=%d  resends=%d  addresses=%d  milli-seconds=%lld\n",
                  server_label(job_.servers.servers[i], job_.servers.local_only).c_str(), h.blocks.load(),
                  h.failures.load(), h.resends.load(), h.records.load(), h.milliseconds.load());
    text += line;
    milliseconds += h.milliseconds.load();
  }
  char tail[300];
  std::snprintf(tail, sizeof tail,
                "\n\tbandwidth=%lld addresses=%d milli-seconds=%lld\n\trequest_bytes=%lld result_bytes=%lld "
                "result_text_bytes=%lld",
                job_.request_bytes.load() + job_.result_bytes.load(), job_.record_count,
                milliseconds / std::max<long long>(1, static_cast<long long>(slots_.size())),
                job_.request_bytes.load(), job_.result_bytes.load(), job_.result_text_bytes.load());
  text += tail;
  NUVLog("Performance", text.c_str(), nullptr);
}

// Merges as many blocks as are ready and returns their number. It stops at the first unfinished
// block even if later ones are done, because output must follow list order; those wait for a later
// pass.
int job_threads::finalize_scan() {
  int merged = 0;
  while (job_.running()) {
    const int b = job_.last_merged.load() + 1;
    if (b >= int(job_.blocks.size())) {
      finish_list();
      break;
    }
    block_state& state = job_.states[size_t(b)];
    if (!state.done.load(std::memory_order_acquire)) break;
    std::string failed;
    const int rc = job_.settings.qa_mode ? merge_qa(job_, b, &qa_) : merge_block(job_, b, options_, &counts_, &failed);
    if (rc == kMergeWriteFailure) abort_write_failure(failed);
    if (rc == kMergeEchoFailure) {
      shell::ipc_write("-abort- ECHO_INPUT()");
      shell::ipc_close();
      shell::pgm_exit("ECHO_INPUT()", "abort");
    }
    if (rc < 0) {
      // The block is sent again; its server answered, so the failure counts
      // against the block as one on a serving server.
      state.result_lines.clear();
      // done is cleared while the block still belongs to the supervisor. Once assigned is reset a
      // worker may finish it again, and a late clear would wipe out the new result.
      state.done.store(false);
      if (live_failure(std::max(0, state.server.load()), b)) break;
      state.assigned.store(kBlockWaiting);
      wake_scheduler();
      break;
    }
    shell::ipc_write(std::to_string(b + 1));
    job_.last_merged.store(b);
    // Swapping with an empty string gives the memory back, which clear() need not do. A merged
    // block is not sent again, so neither its request nor its result is needed.
    std::string().swap(job_.blocks[size_t(b)].request);
    std::string().swap(state.result_lines);
    ++merged;
  }
  return merged;
}

// Returns 0 while a server is up, 1 during an offline spell and -1 when the spell has reached the
// offline limit. A server that comes back resets the spell, so the next one is timed from its own
// start.
int job_threads::supervisor_scan() {
  int invalid = 0;
  for (const auto& slot : slots_) {
    if (!slot->connected.load()) ++invalid;
  }
  if (invalid != invalid_logged_) {
    invalid_logged_ = invalid;
    char text[120];
    std::snprintf(text, sizeof text, "SUPERVISOR SCAN %d INVALID OF %d THREADS", invalid, int(slots_.size()));
    NUVLog(shell::time_of_day().c_str(), text, nullptr);
  }
  int servers = 0, up = 0;
  for (size_t i = 0; i < job_.servers.servers.size(); ++i) {
    servers += job_.servers.servers[i].connections_in_use > 0 ? 1 : 0;
    up += health_[i].up.load() ? 1 : 0;
  }
  if (up > 0) {
    if (offline_) NUVLog(nullptr, "\tSCAN COMPLETE", nullptr);
    offline_ = false;
    return 0;
  }
  const double now = job_.clock.seconds();
  if (!offline_) {
    offline_ = true;
    offline_since_ = now;
    next_offline_notice_ = 0;
    offline_step_ = 0;
    char text[120];
    // Both numbers are the servers that have workers; at this point none of them is up.
    std::snprintf(text, sizeof text, "\t%d NON RESPONSIVE OF %d SERVERS", servers, servers);
    NUVLog(nullptr, text, nullptr);
  }
  if (now - offline_since_ >= job_.settings.offline_seconds) {
    NUVLog(nullptr, "FATAL NETWORK FAILURE", nullptr);
    return -1;
  }
  if (now - offline_since_ >= next_offline_notice_) {
    shell::ipc_write("-offline-");
    // Notices fall at 0, 1, 3, 7, 15, 31, 63 and 123 seconds into the spell: the step doubles from
    // 1 to 32 and is then held at 60 instead of 64.
    offline_step_ = std::min(std::max(1.0, offline_step_ * 2), kOfflineNoticeMax);
    next_offline_notice_ += offline_step_;
  }
  return 1;
}

void job_threads::supervisor() {
  if (!job_.settings.qa_mode && !job_.servers.local_only) {
    const std::string request =
        "<m0\t" + std::to_string(job_.blocks.size()) + "\t" + std::to_string(job_.settings.order_id) + ">";
    std::string reply;
    // A refusal is only logged; merging goes ahead without the service's OK.
    if (!list_service_request(request, &reply) || reply != "OK") {
      NUVLogErr(-1, "finalize_scan.orvxNetRqst() is not OK", request.c_str(), reply.c_str());
    }
  }
  bool pause = false;
  while (job_.running()) {
    if (pause) std::this_thread::sleep_for(kPollStep);
    const int merged = finalize_scan();
    // finalize_scan() may have finished the job or found toxic data; going on to the server scan
    // could then report an offline state for a job that is over.
    if (!job_.running()) break;
    const int scan = supervisor_scan();
    if (scan < 0) {
      job_.finish(kJobNetworkFailure);
      break;
    }
    if (merged == 0 && scan == 0) shell::ipc_write("-wait-");
    // A pass that merged something is followed by the next at once, since more blocks may have
    // finished meanwhile; only an empty pass sleeps a poll step.
    pause = merged == 0;
  }
  job_.supervisor_closed.store(true);
}

}  // namespace batchsvc
