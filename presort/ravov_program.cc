#include "presort/ravov_program.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/config.h"
#include "common/last_line.h"
#include "common/log.h"
#include "common/paths.h"
#include "common/scratch_dir.h"
#include "platform/file.h"
#include "presort/core/imb_tracking.h"
#include "presort/core/presort_override.h"
#include "presort/core/presort_plan.h"
#include "presort/core/tracking_table.h"
#include "presort/panic_exit.h"
#include "presort/ravov_classes.h"
#include "presort/run_outputs.h"
#include "presort/shell/pipe_client.h"
#include "presort/shell/program_exit.h"
#include "presort/shell/program_start.h"
#include "presort/shell/signal_trap.h"
#include "presort/shell/switches.h"

namespace presort {
namespace {

constexpr const char* kUsage = "[-f bitmap] [-j job-dir] [-o flag] [-s bitmap]";
constexpr const char* kTrackingIdMissing = "-p requires 20-character tracking_id";
constexpr shell::switch_spec kSwitches[] = {
    {'f', "-f requires filter bitmap"}, {'h', nullptr},
    {'j', "-j requires job path"},      {'J', "-j requires job path"},
    {'o', "-o requires force-oel flag"}, {'p', kTrackingIdMissing},
    {'s', "-s requires services bitmap"},
};
constexpr const char* kPipeName = "ravuzid";
constexpr int kProgramMask = 8;

// The run's switches.
struct run_switches {
  std::string job_dir;
  bool deduplicated = false;  // -J: the list after duplicate removal
  int32_t filter = 0;
  int32_t services = 0;  // kept for the record; nothing reads it
  bool force_oel = false;
  bool header = false;
  std::string tracking_id;
};

// The run: its switches, paths, origin and open outputs. One per process.
struct ravov_run {
  run_switches switches;
  std::string work_dir;
  std::string origin;     // "CITY ST ZIP5"
  std::string entry_zip;  // the origin's ZIP5
  std::string imb_base;   // empty: no barcodes
  std::FILE* list = nullptr;
  std::FILE* pwiz = nullptr;
  std::FILE* qrpt = nullptr;
  std::FILE* labels = nullptr;
  std::FILE* auto_list = nullptr;
  tracking_table tracking;
};

ravov_run g_run;
run_outputs g_outputs;

// The abnormal exit's cleanup: no output of a run that did not finish is
// left, under either name.
void discard_outputs() { g_outputs.discard(); }


run_switches parse_run_switches(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  std::vector<shell::switch_value> values;
  std::string failure;
  if (!shell::parse_switches(kSwitches, args, &values, &failure)) shell::usage(failure.c_str());
  run_switches s;
  for (const shell::switch_value& v : values) {
    switch (v.letter) {
      case 'f': s.filter = shell::switch_integer(v.value); break;
      case 'h': s.header = true; break;
      case 'j':
      case 'J':
        s.job_dir = v.value;
        s.deduplicated = v.letter == 'J';
        break;
      case 'o': s.force_oel = shell::switch_integer(v.value) != 0; break;
      case 's': s.services = shell::switch_integer(v.value); break;
      case 'p':
        // The id names a table: only the tracking id's own form is taken.
        if (v.value.size() != kTrackingIdSize || !valid_tracking_id(v.value)) shell::usage(kTrackingIdMissing);
        s.tracking_id = v.value;
        break;
    }
  }
  return s;
}

// Joins a job path and a name as the job's paths are written ("%s\%s");
// without a job directory there is no path, and the step using it fails.
std::string job_path(const std::string& job_dir, const char* name) {
  return job_dir.empty() ? std::string() : nuv_map_path(job_dir + "\\" + name);
}

void enter_work_dir() {
  g_run.work_dir = job_path(g_run.switches.job_dir, "presort");
  // Only the work directory is made: a job directory that does not exist
  // is a mistyped one, and nothing is created for it.
  const std::string job = job_path(g_run.switches.job_dir, ".");
  if (!job.empty() && !fcmn_access(job.c_str())) {
    NUVLogErr(-1, "ravov_init()", "ERROR: no job directory", job.c_str());
    shell::abort_program("ravov_init.fcmn_mk_scratch_dir()", "Scratch Directory Failure");
  }
  if (!fcmn_access(g_run.work_dir.c_str()) && fcmn_mk_scratch_dir(g_run.work_dir.c_str()) != FCMN_SCRATCH_OK) {
    shell::abort_program("ravov_init.fcmn_mk_scratch_dir()", "Scratch Directory Failure");
  }
  if (g_run.work_dir.empty() || ::chdir(g_run.work_dir.c_str()) != 0) {
    shell::abort_program("ravov_init.chdir()", "Change Directory Failure");
  }
}

// No earlier run's output may stand beside this run's, whatever happens.
void remove_earlier_outputs() {
  std::string failed;
  if (!run_outputs::remove_earlier(&failed)) {
    NUVLogErr(errno, "remove_outputs()", failed.c_str(), std::strerror(errno));
    shell::abort_program("ravov_init.remove_outputs()", "remove_outputs() Failure");
  }
}

void read_configuration() {
  config_use_profile(config_profile::program);
  char message[kConfigMessageSize];
  ReadConfig("C:\\NUV\\cfg\\config.svc", 1, message, kProgramMask);
  if (message[0] != '\0') {
    NUVLogErr(-1, "ReadConfig()", message, nullptr);
    shell::abort_program("ravov_init.ReadConfig()", "ReadConfig() Failure");
  }
  if (nuv_config.PRESORT_OVERRIDE[0] != '\0' && parse_presort_override(nuv_config) != 0) {
    shell::abort_program("ravov_init.PresortPlan()", "PresortPlan() Failure");
  }
}

// Rewrites the origin as "CITY ST ZIP5"; its ZIP5 is the run's entry ZIP.
void split_origin() {
  char city[sizeof nuv_config.ORIGIN];
  char state[AMS_STATE_SIZE], zip[AMS_ZIP_SIZE], zip4[AMS_ZIP4_SIZE];
  ams_parse_last(nuv_config.ORIGIN, city, sizeof city, state, zip, zip4);
  g_run.origin = std::string(city) + " " + state + " " + zip;
  g_run.entry_zip = zip;
}

void plan_pieces() {
  presort_plan_settings settings = plan_settings_of(nuv_config);
  std::string report;
  const int result = PresortPlan(&report, nuv_config.CLASS, nuv_config.NEWS != 0, nuv_config.CARDS != 0, settings);
  apply_plan_settings(settings, nuv_config);
  NUVLog(kPresortPlanTitle, report.c_str(), nullptr);
  if (result >= kPresortPlanFatal) {
    shell::ipc_write(kPresortPlanFatalMessage);
    shell::ipc_close();
    shell::pgm_exit("PresortPlan() Failure", "abort");
  }
}

std::FILE* create_output(const char* name, const char* step, const char* reason) {
  std::FILE* f = platform::open_file(g_outputs.part_path(name).c_str(), "wb");
  if (f == nullptr) shell::abort_program(std::string("ravov_init.") + step, reason);
  return f;
}

void open_files() {
  const std::string list_path =
      job_path(g_run.switches.job_dir, g_run.switches.deduplicated ? "a_ddup.csv" : "a_list.csv");
  g_run.list = list_path.empty() ? nullptr : platform::open_file(list_path.c_str(), "rb");
  if (g_run.list == nullptr) {
    NUVLogErr(errno, "list_open()", list_path.c_str(), std::strerror(errno));
    shell::abort_program("ravov_init.list_open()", "list_open() Failure");
  }
  g_run.pwiz = create_output("pwiz.dat", "pwiz_open()", "pwiz_open() Failure");
  g_run.qrpt = create_output("q_rprt.txt", "qrpt_open()", "pqrpt_open() Failure");
  g_run.labels = create_output("labels.dat", "labels_open()", "labels_open() Failure");
  g_run.auto_list = create_output("auto_list.csv", "a_list_open()", "a_list_open() Failure");
  // The coded list is read as '"'-qualified, ','-delimited records.
  nuv_config.DFLD_QUAL = '"';
  nuv_config.DFLD_DELIM = ',';
}

void build_imb_base() {
  // A CLASS outside the six is refused after start-up; its record is built
  // as First-Class meanwhile.
  const presort_class* cls = find_presort_class(nuv_config.CLASS);
  const mail_class mc = cls != nullptr ? cls->cls : kClassFirstClass;
  if (!imb_tracking_base(nuv_config.MAILERID, class_service_type(nuv_config, mc), &g_run.imb_base)) {
    shell::abort_program("ravov_init(BAD MAILERID)", "a_list_open() Failure");
  }
  NUVLog(kImbBaseTitle, g_run.imb_base.c_str(), nullptr);
}

// With -h the job's header file is the first line of auto_list.csv; a
// header that cannot be read is skipped. Its own line end is replaced by
// the outputs' CR LF.
void copy_header() {
  if (!g_run.switches.header) return;
  std::FILE* f = platform::open_file(job_path(g_run.switches.job_dir, "input.hdr").c_str(), "rb");
  if (f == nullptr) return;
  std::string text;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
  const bool read_ok = std::ferror(f) == 0;
  std::fclose(f);
  if (!read_ok) return;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  text += "\r\n";
  if (!platform::write_stream(g_run.auto_list, text.data(), text.size())) {
    NUVLogErr(errno, "a_list_open()", "input.hdr", std::strerror(errno));
    shell::abort_program("ravov_init.a_list_open()", "a_list_open() Failure");
  }
}

void open_tracking() {
  if (g_run.switches.tracking_id.empty()) return;
  const int rc = open_tracking_table(g_run.switches.tracking_id, &g_run.tracking);
  if (rc == kTrackingConnect) shell::abort_program("ravov_init.connect_project()", "connect_project() Failure");
  if (rc != kTrackingOk) shell::abort_program("ravov_init.connect_project()", "create_tid_table() Failure");
}

void ravov_init() {
  shell::open_pipe_or_exit(kPipeName);
  enter_work_dir();
  NUVLogInit("ravov.log", "ravov - Orvalis mail preparation", 0);
  shell::set_crash_log(nuv_log_path());
  remove_earlier_outputs();
  read_configuration();
  split_origin();
  plan_pieces();
  open_files();
  build_imb_base();
  copy_header();
  open_tracking();
}

// What the presorted list writer of the class driver works with. Group
// files are made in the current folder, the work directory.
presorted_list_settings list_settings(const presort_class& cls) {
  presorted_list_settings s;
  s.input = g_run.list;
  s.auto_list = g_run.auto_list;
  s.imb_base = g_run.imb_base;
  s.force_oel = g_run.switches.force_oel;
  s.cls = run_mail_class(cls, nuv_config.NEWS != 0);
  s.shape = !cls.letters                                           ? kShapeFlat
            : cls.cls == kClassFirstClass && nuv_config.CARDS != 0 ? kShapeCard
                                                                   : kShapeLetter;
  s.tracking = g_run.switches.tracking_id.empty() ? nullptr : &g_run.tracking;
  s.sink = panic_exit_sink();
  s.namer = g_outputs.namer();
  return s;
}

// Closes the files; false (errno) when an output's last bytes could not
// be written.
bool close_outputs() {
  bool closed = true;
  for (std::FILE** f : {&g_run.labels, &g_run.qrpt, &g_run.pwiz, &g_run.auto_list}) {
    if (*f != nullptr && !platform::close_stream(std::exchange(*f, nullptr))) closed = false;
  }
  if (g_run.list != nullptr) std::fclose(std::exchange(g_run.list, nullptr));
  g_run.tracking.close();
  return closed;
}

// The outputs of a finished run, closed and put under their own names.
void finish_outputs() {
  if (!close_outputs()) {
    NUVLogErr(errno, "close_outputs()", "ERROR: output not written", std::strerror(errno));
    shell::abort_program("ravov.close_outputs()", "close_outputs() Failure");
  }
  std::string failed;
  if (!g_outputs.publish(&failed)) {
    NUVLogErr(errno, "publish_outputs()", failed.c_str(), std::strerror(errno));
    shell::abort_program("ravov.publish_outputs()", "publish_outputs() Failure");
  }
}

}  // namespace

[[noreturn]] void presort_main(int argc, char** argv) {
  // Entries before the work directory's log is started go to
  // C:\NUV\log\ravov.log.
  shell::start_program_shell({"ravov", kUsage}, "C:\\NUV\\log\\ravov.log");
  shell::set_abnormal_cleanup(&discard_outputs);
  g_run.switches = parse_run_switches(argc, argv);
  ravov_init();
  NUVLog("Entry Point", g_run.entry_zip.c_str(), nullptr);

  const presort_class* cls = find_presort_class(nuv_config.CLASS);
  if (cls == nullptr) {
    (void)close_outputs();
    shell::abort_program(std::string("Unknown presort CLASS (") + nuv_config.CLASS + ")", "CLASS Failure");
  }
  shell::ipc_write(cls->title);
  // A value that failed validation was left out or cut: name it to the user
  // too. Decision: after the title (still the first message), as a "-wait- "
  // text, which every reader of the pipe relays and none takes as the last.
  for (const std::string& warning : config_validation_warnings()) shell::ipc_write("-wait- " + warning);
  class_run run;
  run.name = cls->name;
  run.origin = g_run.origin;
  run.options = class_options(*cls, nuv_config.NEWS != 0);
  run.entry_zip = g_run.entry_zip;
  run.cls = run_mail_class(*cls, nuv_config.NEWS != 0);
  run.list = g_run.list;
  run.filter = g_run.switches.filter;
  run.bin_folder = nuv_map_path("C:\\NUV\\bin");
  run.output = list_settings(*cls);
  run.labels = g_run.labels;
  run.report = g_run.qrpt;
  run.pwiz = g_run.pwiz;
  const driver_outcome outcome = cls->driver(run);
  const run_ending ending = run_end(outcome);
  if (ending.normal) {
    finish_outputs();
  } else {
    (void)close_outputs();
  }
  if (!ending.log.empty()) NUVLog(ending.log.c_str(), nullptr, nullptr);
  shell::ipc_write(ending.message);
  shell::ipc_close();
  if (ending.normal) shell::pgm_exit("", "");
  shell::pgm_exit(ending.reason, "abort");
}

}  // namespace presort
