/*
 * Runs one batch job from the command line to process exit. The switches become the job's
 * settings, and start_job then opens the message pipe, enters the job folder, reads the
 * configuration, servers and description, imports the list and opens the outputs. That order
 * matters, since later steps report through the pipe and use what earlier ones stored in the job.
 * ovsvc_main next starts the worker threads, polls until the job stops running, and turns its end
 * state into a pipe message and an exit. The job is also reachable through a global pointer, so
 * that the abnormal-exit cleanup can discard unfinished outputs.
 */
#include "batchsvc/ovsvc_program.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "batchsvc/job_threads.h"
#include "batchsvc/list_import.h"
#include "batchsvc/ovsvc_config.h"
#include "batchsvc/request_mask.h"
#include "common/config.h"
#include "common/log.h"
#include "common/paths.h"
#include "common/scratch_dir.h"
#include "presort/shell/pipe_client.h"
#include "presort/shell/program_exit.h"
#include "presort/shell/signal_trap.h"
#include "presort/shell/switches.h"

namespace batchsvc {
namespace {

constexpr const char* kUsage = "[-a acnt] [-d desc] [-i in] [-j job-dir] [-o oid] [-s host[:port]] [-t threads] [-q] [-v]";
// The text beside a letter explains its missing or bad value; nullptr stands beside the letters
// whose value parse_settings ignores.
constexpr shell::switch_spec kSwitches[] = {
    {'a', "-a requires owner account number"}, {'d', "-d requires description_file_path"},
    {'g', nullptr},                            {'i', "-i requires input_address_file_path"},
    {'j', "-j requires job_directory_path"},   {'o', "-o oid"},
    {'q', nullptr},                            {'s', "-s requires server_list"},
    {'t', "-t max_threads"},                   {'v', nullptr},
};
constexpr const char* kDefaultClient = "127.0.0.1";
// Polls are 100 ms apart, so the wait for the threads to close is limited to about 60 seconds.
constexpr int kFailsafePolls = 600;

// The cleanup is a plain function without arguments, so it finds the job here. ovsvc_main sets the
// pointer before it registers the cleanup.
job* g_job = nullptr;

// The abnormal exit's cleanup: no half-written coded list is left.
void truncate_outputs() {
  if (g_job != nullptr) g_job->outputs.discard();
}

// A whole number of seconds from the environment, or `fallback` when the
// variable is unset or not a positive number.
int seconds_setting(const char* name, int fallback) {
  // atoi reads leading digits only: "30s" gives 30, while "abc", "0" and "-5" all give the
  // fallback.
  const char* text = std::getenv(name);
  const int value = text != nullptr ? std::atoi(text) : 0;
  return value > 0 ? value : fallback;
}

// Needs an open pipe. The message is written and the pipe closed first, because pgm_exit does not
// return.
[[noreturn]] void abort_start(const std::string& message, const char* reason, const char* detail = "abort") {
  shell::ipc_write("-abort- " + message);
  shell::ipc_close();
  shell::pgm_exit(reason, detail);
}

// Runs twice, for the program's log and then for the job's. nuv_log_path() is asked after
// NUVLogInit so that crash output follows the log now in use.
void log_init(const std::string& path, const char* name, bool verbose) {
  NUVLogInit(path.c_str(), name, verbose ? 1 : 0);
  shell::set_crash_log(nuv_log_path());
}

job_settings parse_settings(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  std::vector<shell::switch_value> values;
  std::string failure;
  if (!shell::parse_switches(kSwitches, args, &values, &failure)) shell::usage(failure.c_str());
  job_settings s;
  for (const shell::switch_value& v : values) {
    switch (v.letter) {
      case 'a': s.account = v.value; break;
      case 'd': s.description_path = v.value; break;
      case 'i': s.input_path = v.value; break;
      case 'j': s.job_dir = v.value; break;
      case 'o': s.order_id = shell::switch_integer(v.value); break;
      // The flag lets start_job tell a missing -s from a list that does not parse, as the two have
      // different messages.
      case 's': s.server_text = v.value; s.servers_given = true; break;
      case 't': s.threads = shell::switch_integer(v.value); break;
      case 'q': s.qa_mode = true; break;
      case 'g': case 'v': s.verbose = true; break;
    }
  }
  return s;
}

// The description text: the built-in one for a path beginning with "*".
int read_description(job& j) {
  const std::string& path = j.settings.description_path;
  std::string text;
  if (path.starts_with('*')) {
    text = kBuiltInOvd;
    j.description.built_in = true;
  } else {
    std::FILE* f = std::fopen(nuv_map_path(path).c_str(), "rb");
    if (f == nullptr) {
      NUVLogErr(errno, "read_OVD()", path.c_str(), std::strerror(errno));
      return -1;
    }
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    std::fclose(f);
  }
  // parse_ovd fills the whole description record, so the flag is saved and put back whatever the
  // parser does to it.
  const bool built_in = j.description.built_in;
  const int rc = parse_ovd(text, &j.description);
  j.description.built_in = built_in;
  return rc;
}

// Works through the job in place: s refers to j.settings, so a setting changed through j is seen
// through s as well.
void start_job(job& j) {
  const job_settings& s = j.settings;
  NUVLog("Ovd-Path", s.description_path.c_str(), nullptr);
  NUVLog("Raw-Path", s.input_path.c_str(), nullptr);
  NUVLog("Job-Path", s.job_dir.c_str(), nullptr);
  if (!shell::ipc_open(s.qa_mode ? "orvalis_qa" : "orvalis")) {
    // No pipe exists yet, so this failure goes to the log and the exit reason only, not through
    // abort_start.
    NUVLogErr(errno, "ipc_open()", nuv_run_path(s.qa_mode ? "orvalis_qa" : "orvalis").c_str(), std::strerror(errno));
    shell::pgm_exit("IPC Failure", "abort");
  }
  const std::string dir = nuv_map_path(s.job_dir);
  // The folder is created when fcmn_access returns 0, the opposite of POSIX access(), where 0
  // means success.
  if (fcmn_access(dir.c_str()) == 0) {
    const int rc = fcmn_mk_scratch_dir(dir.c_str());
    if (rc != 0) {
      char detail[600];
      std::snprintf(detail, sizeof detail, "abort code %d on %s", rc, dir.c_str());
      abort_start("Could Not Create Job Directory", "Could Not Create Job Directory", detail);
    }
  }
  // From here on a relative path resolves against the job folder.
  if (::chdir(dir.c_str()) != 0) abort_start("Change Directory Failure", "Change Directory Failure");
  log_init(dir + (s.qa_mode ? "/ovqa.log" : "/ovsvc.log"), "Orvalis Service", s.verbose);
  NUVLog("Updated Qa-Path", dir.c_str(), nullptr);
  if (s.account.empty()) abort_start("No Account Number", "No Account Number");
  NUVLog("Account Number", s.account.c_str(), nullptr);

  config_use_profile(config_profile::program);
  // Must precede ReadConfig, or the OV_ keys would not be recognized and ovsvc_config would keep
  // its defaults.
  config_use_program_keys(ovsvc_config_keys());
  char message[kConfigMessageSize];
  ReadConfig("C:\\NUV\\cfg\\config.svc", 1, message, kOvsvcProgramMask);
  char debug[200];
  std::snprintf(debug, sizeof debug, "ovsvc_init debug : ov_host=%s, ov_port=%s", ovsvc_config.OV_HOST,
                ovsvc_config.OV_PORT);
  NUVLog("DEBUG", debug, nullptr);
  if (message[0] != '\0') {
    NUVLogErr(-1, "-abort- ReadConfig()", message, nullptr);
    abort_start("ReadConfig()", "ReadConfig()");
  }
  // Possible only after ReadConfig, since the mask is built from OV_SVC and OV_DET.
  j.settings.request_mask = job_request_mask(std::uint32_t(ovsvc_config.OV_SVC), ovsvc_config.OV_DET, s.qa_mode);
  if (!s.servers_given) abort_start("no servers", "set_config_server()");
  if (!parse_server_list(s.server_text, &j.servers)) abort_start("set_servers()", "set_servers()");
  char files[1600];
  std::snprintf(files, sizeof files, "Input\n-d path\t--\t%s\n-i path\t--\t%s\nOutput\n-j path\t--\t%s",
                s.description_path.c_str(), s.input_path.c_str(), s.job_dir.c_str());
  NUVLog("File Specifications", files, nullptr);
  if (read_description(j) < 0) abort_start("read_OVD()", "read_OVD()");
  const char* client = std::getenv("NUV_OVSVC_CLIENT");
  j.settings.client_text = client != nullptr && client[0] != '\0' ? client : kDefaultClient;
  // Zero, negative or non-numeric text leaves the rate alone. With a rate of 1000, 600 job seconds
  // pass in 0.6 real seconds.
  if (const char* rate = std::getenv("NUV_CLOCK_RATE"); rate != nullptr && std::atof(rate) > 0) {
    j.clock.rate = std::atof(rate);
  }
  j.settings.block_seconds = seconds_setting("NUV_OVSVC_BLOCK_SECONDS", j.settings.block_seconds);
  j.settings.offline_seconds = seconds_setting("NUV_OVSVC_OFFLINE_SECONDS", j.settings.offline_seconds);
  if (s.qa_mode) {
    // A quality-assurance run codes one sample block on one thread and
    // writes no file.
    j.settings.threads = 1;
    if (import_list_qa(j, nuv_config.SPC_DELIM) < 0) abort_start("import_open_qa()", "import_open_qa()");
    // One state per block, so the array can be sized only after the import has filled j.blocks.
    j.states = std::make_unique<block_state[]>(j.blocks.size());
    return;
  }
  // Only a negative result is a failure; an empty list gives a valid job with no records.
  const int imported = import_list(j, ovsvc_config.SHORT_SVCFILE != 0, nuv_config.SPC_DELIM, [](int n) {
    shell::ipc_write("-wait- Importing... " + std::to_string(n));
  });
  if (imported < 0) abort_start("import_open()", "import_open()");
  j.states = std::make_unique<block_state[]>(j.blocks.size());
  std::string failed;
  // Opened last, so a start that fails earlier has opened no output.
  if (!j.outputs.open(j.dir, &failed)) {
    NUVLogErr(errno, "auto_open.fopen()", failed.c_str(), std::strerror(errno));
    abort_start("auto_open()", "auto_open()");
  }
}

}  // namespace

[[noreturn]] void ovsvc_main(int argc, char** argv) {
  shell::program_init({"Orvalis", kUsage});
  // Static storage, because the worker threads and the cleanup refer to the job until the process
  // ends.
  static job j;
  g_job = &j;
  log_init(nuv_map_path("C:\\NUV\\log\\ovsvc.log"), "Orvalis-Service", false);
  if (!shell::install_signal_trap()) shell::pgm_exit("signal_trap", "abort");
  shell::set_abnormal_cleanup(&truncate_outputs);
  j.settings = parse_settings(argc, argv);
  start_job(j);

  merge_options options;
  options.ncoa_job = is_ncoa_job(std::uint32_t(ovsvc_config.OV_SVC), j.settings.qa_mode);
  options.short_svcfile = ovsvc_config.SHORT_SVCFILE != 0;
  // A value of 1 leaves this off; 2 or more turns it on.
  options.debug = ovsvc_config.OV_DEBUG > 1;
  NUVLog("DEBUG", "ovsvc debug: thread_init", nullptr);
  static job_threads threads(j, options);
  // Set after start_job has opened the outputs and before a worker starts, so a crash in a worker
  // already finds the descriptor.
  shell::set_crash_truncate_fd(j.outputs.list_descriptor());
  // Zero workers is also the result when -t is not given.
  if (threads.start(j.settings.threads) == 0) {
    shell::ipc_write("-abort- No Threads");
    shell::ipc_close();
    shell::pgm_exit("NO THREADS", "abort");
  }
  while (j.running()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  char title[80];
  std::snprintf(title, sizeof title, "-- %s Parent Start Shutdown --", shell::time_of_day().c_str());
  NUVLog(title, nullptr, nullptr);
  // These two ends are announced here, and abort_start does not return, so neither case needs a
  // break. Other end states go on to the wait for the threads.
  switch (j.end.load()) {
    case kJobNetworkFailure:
      abort_start("Network Failure", "NETWORK FAILURE");
    case kJobToxicData: {
      std::string text;
      {
        // The inner block releases the lock before abort_start, which never returns and so would
        // never unlock it.
        std::lock_guard lock(j.text_mutex);
        text = j.toxic_text;
      }
      abort_start("Toxic Data (" + text + ")", "TOXIC DATA");
    }
    default:
      break;
  }
  // Gives the workers time to close by themselves. If the limit is reached, the program logs it
  // and exits anyway.
  int polls = 0;
  while (!threads.closed() && ++polls < kFailsafePolls) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  if (!threads.closed()) {
    std::snprintf(title, sizeof title, "-- %s parent failsafe wait --", shell::time_of_day().c_str());
    NUVLog(title, nullptr, nullptr);
  } else {
    NUVLog("-- Threads Closed --", nullptr, nullptr);
  }
  // The pipe closes only after that wait, so it stays open while the workers are closing down.
  shell::ipc_close();
  shell::pgm_exit("", "");
}

}  // namespace batchsvc
