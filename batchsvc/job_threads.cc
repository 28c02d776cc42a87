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
#include "platform/file.h"
#include "platform/host_probe.h"
#include "presort/shell/pipe_client.h"
#include "presort/shell/program_exit.h"
#include "tools/burst_client/burst_client.h"

namespace batchsvc {
namespace {

constexpr auto kPollStep = std::chrono::milliseconds(100);
constexpr int kProbeTries = 3;
constexpr int kProbeTimeoutMs = 1000;
constexpr int kSchedulerLogEvery = 300;
constexpr int kSilentHostsForOffline = 2;
constexpr double kNetworkFailureSeconds = 120.0;

std::atomic<bool> g_tcp_probe_logged{false};

bool host_answers(const server_entry& server) {
  for (int i = 0; i < kProbeTries; ++i) {
    const platform::probe_result r = platform::probe_host(server.host.c_str(), std::atoi(server.port.c_str()),
                                                         kProbeTimeoutMs);
    if (r.method == platform::probe_method::tcp && !g_tcp_probe_logged.exchange(true)) {
      NUVLog("host probe", "ICMP sockets refused: a TCP connection tells whether a host answers", nullptr);
    }
    if (r.answered) return true;
  }
  return false;
}

}  // namespace

[[noreturn]] void abort_write_failure(const std::string& file) {
  shell::ipc_write("-abort- Write Failure (" + file + ")");
  shell::ipc_close();
  shell::pgm_exit("WRITE FAILURE", ("abort " + file).c_str());
}

namespace {

// Writes one report file whole, or ends the program with its write failure.
void write_report(const std::string& dir, const char* name, const char* location, const std::string& text) {
  std::FILE* f = platform::open_file((dir + "/" + name).c_str(), "wb");
  if (f == nullptr) {
    NUVLogErr(errno, location, name, std::strerror(errno));
    abort_write_failure(name);
  }
  const bool written = platform::write_stream(f, text.data(), text.size());
  if (!platform::close_stream(f) || !written) abort_write_failure(name);
}

}  // namespace

job_threads::~job_threads() {
  job_.finish(kJobDone);  // a normal end has set it already; this only wakes stragglers
  for (auto& slot : slots_) slot->wake.notify_all();
  for (std::thread& t : threads_) {
    if (t.joinable()) t.join();
  }
}

void job_threads::sleep_job_ms(int ms) {
  std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms / job_.clock.rate));
}

int job_threads::start(int threads) {
  nuv_log_multithread_titled("Multi-threaded client");
  server_list& servers = job_.servers;
  int last_server = -1;
  for (int i = 0; i < threads; ++i) {
    int chosen = -1;
    const int n = int(servers.servers.size());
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

bool job_threads::open_connection(worker_slot& slot, burst_connection& conn) {
  const server_entry& server = job_.servers.servers[size_t(slot.server)];
  std::string error;
  if (options_.ncoa_job) conn.use_ncoa_version();
  if (!conn.open(server.host, server.port, job_.settings.order_id, job_.settings.client_text, &error, true)) {
    return false;
  }
  bool same = true;
  {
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

int job_threads::report_server_trouble(const server_entry& server) {
  if (!host_answers(server)) return 0;
  if (job_.servers.local_only) return 1;
  std::string reply;
  return list_service_request("<tp\t" + server.host + ">", &reply) && reply == "OK" ? 0 : 1;
}

void job_threads::connect(worker_slot& slot, burst_connection& conn, bool after_failure) {
  slot.connected.store(false);
  const server_entry& server = job_.servers.servers[size_t(slot.server)];
  if (after_failure) {
    const int b = slot.block.load();
    block_state& state = job_.states[size_t(b)];
    if (report_server_trouble(server) == 1) {
      char text[320];
      std::snprintf(text, sizeof text, "%d.%d.%s", job_.settings.order_id, b, server.host.c_str());
      if (state.toxic_mark) {
        {
          std::lock_guard lock(job_.text_mutex);
          job_.toxic_text = text;
        }
        char title[400];
        std::snprintf(title, sizeof title, "Toxic Data block=%d.%d server=%s", job_.settings.order_id, b,
                      server.host.c_str());
        NUVLogErr(-1, title, text, nullptr);
        job_.finish(kJobToxicData);
        return;
      }
      state.toxic_mark = true;
      block_builder::mark_for_dump(&job_.blocks[size_t(b)]);
      char title[400];
      std::snprintf(title, sizeof title, "Possible Toxic Data %s block=%d.%d server=%s", shell::time_of_day().c_str(),
                    job_.settings.order_id, b, server.host.c_str());
      NUVLogErr(-2, title, nullptr, nullptr);
    }
    state.assigned.store(kBlockHandedBack);
  }
  while (job_.running()) {
    if (open_connection(slot, conn)) {
      slot.connected.store(true);
      return;
    }
    std::this_thread::sleep_for(kPollStep);
  }
}

void job_threads::worker(worker_slot& slot) {
  burst_connection conn;
  connect(slot, conn, false);
  slot.state.store(kWorkerIdle);
  while (job_.running()) {
    {
      std::unique_lock lock(slot.mutex);
      slot.wake.wait_for(lock, kPollStep, [&] { return slot.state.load() == kWorkerAssigned || !job_.running(); });
    }
    if (!job_.running()) break;
    if (slot.state.load() != kWorkerAssigned) continue;
    const int b = slot.block.load();
    block_state& state = job_.states[size_t(b)];
    burst_block_result r = conn.run_built_block(job_.blocks[size_t(b)].request, job_.blocks[size_t(b)].count);
    state.resends += r.resends;
    job_.request_bytes += static_cast<long long>(job_.blocks[size_t(b)].request.size());
    if (r.ok) {
      job_.result_bytes += static_cast<long long>(r.result_bytes);
      job_.result_text_bytes += static_cast<long long>(r.result_lines.size());
      state.result_lines = std::move(r.result_lines);
      state.done.store(true, std::memory_order_release);
    } else {
      const server_entry& server = job_.servers.servers[size_t(slot.server)];
      char title[300];
      std::snprintf(title, sizeof title, "ERROR: %s thread=%d server=%s block=%d", shell::time_of_day().c_str(),
                    slot.index, server.host.c_str(), b);
      NUVLog(title, r.error_step.c_str(), r.error.c_str());
      conn.close();
      connect(slot, conn, true);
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
  schedule_wake_.wait_for(lock, kPollStep);
}

void job_threads::scheduler() {
  int last_worker = -1;
  int tries = 0;
  const int workers = int(slots_.size());
  while (job_.running()) {
    int next = -1;
    for (int b = job_.last_merged.load() + 1; b < int(job_.blocks.size()) && next < 0; ++b) {
      if (job_.states[size_t(b)].assigned.load() < 0) next = b;
    }
    if (next < 0) {
      scheduler_pause();
      continue;
    }
    worker_slot* chosen = nullptr;
    for (int k = 1; k <= workers && chosen == nullptr; ++k) {
      worker_slot& s = *slots_[size_t((last_worker + k) % workers)];
      if (s.state.load() == kWorkerIdle && s.block.load() == -1) chosen = &s;
    }
    if (chosen == nullptr) {
      if (++tries % kSchedulerLogEvery == 0) NUVLog(nullptr, "WAITING ON next_free_thread", nullptr);
      scheduler_pause();
      continue;
    }
    last_worker = chosen->index;
    chosen->block.store(next);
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
      std::lock_guard lock(chosen->mutex);
      chosen->state.store(kWorkerAssigned);
    }
    chosen->wake.notify_one();
  }
  job_.scheduler_closed.store(true);
}

void job_threads::finish_list() {
  std::string failed;
  if (!job_.outputs.close(&failed)) abort_write_failure(failed);
  if (!job_.settings.qa_mode) prepare_ps3553();
  if (options_.ncoa_job) prepare_ncoa_stats();
  performance_report();
  job_.finish(kJobDone);
  if (job_.settings.qa_mode) {
    const std::string counts = qa_.message(job_.qa_named);
    NUVLog(nullptr, counts.c_str(), nullptr);
    shell::ipc_write(counts);
  }
  shell::ipc_write("-done-");
}

void job_threads::prepare_ps3553() {
  NUVLog(nullptr, "Preparing PS-3553", nullptr);
  std::string revision;
  {
    std::lock_guard lock(job_.text_mutex);
    revision = job_.revision;
  }
  const char list_type = std::strlen(ovsvc_config.OV_DET) > 4 ? ovsvc_config.OV_DET[4] : '\0';
  const std::string line = ps3553_line(counts_.ps3553, revision, today_daynum(nullptr, nullptr, nullptr),
                                       list_type_description(list_type));
  write_report(job_.dir, "ps3553.dat", "prepare_ps3553.fopen()", line);
}

void job_threads::prepare_ncoa_stats() {
  NUVLog(nullptr, "Preparing NCOA Stats", nullptr);
  std::string reply;
  report_date date;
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
  write_report(job_.dir, "psr.dat", "prepare_ncoa_stats.fopen()",
               psr_line(ncoa_parties_, ncoa_detail_, date, counts_.ncoa, counts_.ps3553));
}

void job_threads::performance_report() {
  long long resends = 0;
  for (size_t b = 0; b < job_.blocks.size(); ++b) resends += job_.states[b].resends;
  char text[300];
  std::snprintf(text, sizeof text,
                "\tbandwidth=%lld addresses=%d resends=%lld\n\trequest_bytes=%lld result_bytes=%lld "
                "result_text_bytes=%lld",
                job_.request_bytes.load() + job_.result_bytes.load(), job_.record_count, resends,
                job_.request_bytes.load(), job_.result_bytes.load(), job_.result_text_bytes.load());
  NUVLog("Performance", text, nullptr);
}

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
      // The block is sent again; one that never merges is toxic data.
      if (++state.merge_failures >= kMergeFailuresMax) {
        char text[320];
        std::snprintf(text, sizeof text, "%d.%d.%s", job_.settings.order_id, b,
                      job_.servers.servers[size_t(std::max(0, state.server.load()))].host.c_str());
        {
          std::lock_guard lock(job_.text_mutex);
          job_.toxic_text = text;
        }
        NUVLogErr(-1, "Toxic Data merge", text, nullptr);
        job_.finish(kJobToxicData);
        break;
      }
      state.result_lines.clear();
      state.done.store(false);
      state.assigned.store(kBlockWaiting);
      wake_scheduler();
      break;
    }
    shell::ipc_write(std::to_string(b + 1));
    job_.last_merged.store(b);
    std::string().swap(job_.blocks[size_t(b)].request);
    std::string().swap(state.result_lines);
    ++merged;
  }
  return merged;
}

int job_threads::count_unresponsive() {
  int silent = 0;
  server_entry list_service{ovsvc_config.OV_HOST, ovsvc_config.OV_PORT};
  if (!host_answers(list_service)) {
    NUVLogErr(-1, "UNRESPONSIVE", list_service.host.c_str(), nullptr);
    ++silent;
  }
  for (const server_entry& s : job_.servers.servers) {
    if (!host_answers(s)) {
      NUVLogErr(-1, "UNRESPONSIVE", s.host.c_str(), nullptr);
      ++silent;
    }
  }
  return silent;
}

int job_threads::supervisor_scan() {
  int dead = 0;
  for (const auto& slot : slots_) {
    if (!slot->connected.load()) ++dead;
  }
  if (dead == 0) return 0;
  char text[120];
  std::snprintf(text, sizeof text, "SUPERVISOR SCAN %d INVALID OF %d THREADS", dead, int(slots_.size()));
  NUVLog(shell::time_of_day().c_str(), text, nullptr);
  const int servers = int(job_.servers.servers.size());
  int silent = count_unresponsive();
  if (silent <= kSilentHostsForOffline) return 0;
  std::snprintf(text, sizeof text, "\t%d NON RESPONSIVE OF %d SERVERS", silent, servers + 1);
  NUVLog(nullptr, text, nullptr);
  const double since = job_.clock.seconds();
  shell::ipc_write("-offline-");
  while (job_.running()) {
    silent = count_unresponsive();
    if (silent < servers) {
      NUVLog(nullptr, "\tSCAN COMPLETE", nullptr);
      return 0;
    }
    if (job_.clock.seconds() - since >= kNetworkFailureSeconds) {
      NUVLog(nullptr, "FATAL NETWORK FAILURE", nullptr);
      return -1;
    }
    sleep_job_ms(1000);
  }
  return 0;
}

void job_threads::supervisor() {
  if (!job_.settings.qa_mode && !job_.servers.local_only) {
    const std::string request =
        "<m0\t" + std::to_string(job_.blocks.size()) + "\t" + std::to_string(job_.settings.order_id) + ">";
    std::string reply;
    if (!list_service_request(request, &reply) || reply != "OK") {
      NUVLogErr(-1, "finalize_scan.orvxNetRqst() is not OK", request.c_str(), reply.c_str());
    }
  }
  bool pause = false;
  while (job_.running()) {
    if (pause) std::this_thread::sleep_for(kPollStep);
    const int merged = finalize_scan();
    if (!job_.running()) break;
    if (supervisor_scan() < 0) {
      job_.finish(kJobNetworkFailure);
      break;
    }
    if (merged == 0) shell::ipc_write("-wait-");
    pause = merged == 0;
  }
  job_.supervisor_closed.store(true);
}

}  // namespace batchsvc
