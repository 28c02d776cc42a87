/*
 * Picks the table row for a CLASS value, does the set-up shared by the class drivers, and words
 * the end of a run. The program calls the found row's driver with a class_run, then hands the
 * returned driver_outcome to run_end for the last pipe message and exit reason. A failure that
 * class_setup writes into *failed has the form run_end expects. Nothing mutable is kept between
 * calls.
 */
#include "presort/ravov_classes.h"

#include <cinttypes>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/log.h"
#include "platform/file.h"
#include "presort/core/presort_rejects.h"
#include "presort/core/zone_chart.h"
#include "presort/fcm_flats.h"
#include "presort/fcm_letters.h"
#include "presort/per_flats.h"
#include "presort/per_letters.h"
#include "presort/std_flats.h"
#include "presort/std_letters.h"

namespace {

// The Periodicals rows hold the plain class code; run_mail_class replaces it when NEWS is on, so
// the table needs no separate NEWS rows.
constexpr presort_class kClasses[] = {
    {"FCM_LTRS", "First-Class Letters", kClassFirstClass, true, &fcmLetters},
    {"FCM_FLTS", "First-Class Flats", kClassFirstClass, false, &fcmFlats},
    {"STD_LTRS", "Standard Letters", kClassStandard, true, &stdLetters},
    {"STD_FLTS", "Standard Flats", kClassStandard, false, &stdFlats},
    {"PER_LTRS", "Periodical Letters", kClassPeriodicals, true, &perLetters},
    {"PER_FLTS", "Periodical Flats", kClassPeriodicals, false, &perFlats},
};

}  // namespace

const presort_class* find_presort_class(std::string_view name) {
  for (const presort_class& c : kClasses) {
    // Whole names are compared, case included. The pointer leads into the constant table, so it
    // stays valid for the whole process and must not be freed.
    if (name == c.name) return &c;
  }
  return nullptr;
}

// 6 is 2 | 4. NEWS changes nothing for the other classes: STD_LTRS with NEWS on still gives 2.
int class_options(const presort_class& cls, bool news) {
  return cls.cls == kClassPeriodicals && news ? 6 : 2;
}

mail_class run_mail_class(const presort_class& cls, bool news) {
  return cls.cls == kClassPeriodicals && news ? kClassPeriodicalsNews : cls.cls;
}

bool class_setup(const class_run& run, presort_run_data& data, int64_t* automation, driver_outcome* failed,
                 const zone_table* zones) {
  std::FILE* rejects = platform::open_file(run.output.namer(kRejectsFile).c_str(), "wb");
  if (rejects == nullptr) {
    NUVLogErr(errno, "init()", kRejectsFile, std::strerror(errno));
    failed->end = driver_end::failed;
    failed->failure = std::string(run.name) + ".rejects_open()";
    return false;
  }
  // The stream is only lent to presort_init: it is closed right after the call, so nothing may
  // write rejects through it later.
  presort_init_args args;
  args.bin_folder = run.bin_folder;
  args.entry_zip = run.entry_zip;
  args.cls = run.cls;
  args.list = run.list;
  args.filter = run.filter;
  args.rejects = rejects;
  args.zones = zones;
  *automation = presort_init(args, data);
  // Every rejected record must reach the file: a failed close is a failed set-up.
  const bool closed = platform::close_stream(rejects);
  // A negative count means failure, while zero passes as a valid count. Either failure gets the
  // same ".init()" name; only the close failure is logged here.
  if (*automation < 0 || !closed) {
    if (!closed) NUVLogErr(errno, "init()", kRejectsFile, std::strerror(errno));
    failed->end = driver_end::failed;
    failed->failure = std::string(run.name) + ".init()";
    return false;
  }
  return true;
}

run_ending run_end(const driver_outcome& outcome) {
  char text[200];
  switch (outcome.end) {
    case driver_end::complete:
      std::snprintf(text, sizeof text, "-done- grps=%" PRId64 " pcs=%" PRId64 " ", outcome.containers,
                    outcome.pieces_placed);
      return {text, "", "", true};
    case driver_end::no_zone_chart:
      return {"-abort- " + zone_chart_hint(), "", "USPS ZoneChart", false};
    case driver_end::insufficient:
      std::snprintf(text, sizeof text, "ERROR: Insufficient automated-mail pieces\r\nMinimum pieces (%" PRId64
                                       ") to qualify",
                    outcome.pieces_read);
      return {"-abort- Insufficient pieces --  Menu->Logs->Mail Preparation", text, "Insufficient Pieces", false};
    case driver_end::failed:
      break;
  }
  // Reached by the failed end. An outcome left at its defaults also lands here, and its empty
  // failure becomes "-abort- presort driver".
  return {"-abort- " + (outcome.failure.empty() ? std::string("presort driver") : outcome.failure), "",
          "Presort Driver Failure", false};
}
