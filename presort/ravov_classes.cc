#include "presort/ravov_classes.h"

#include <cinttypes>
#include <cstdio>

#include "presort/core/zone_chart.h"

namespace {

driver_outcome no_driver(const class_run&) {
  driver_outcome outcome;
  outcome.failure = kNoDriverFailure;
  return outcome;
}

constexpr presort_class kClasses[] = {
    {"FCM_LTRS", "First-Class Letters", kClassFirstClass, true, &no_driver},
    {"FCM_FLTS", "First-Class Flats", kClassFirstClass, false, &no_driver},
    {"STD_LTRS", "Standard Letters", kClassStandard, true, &no_driver},
    {"STD_FLTS", "Standard Flats", kClassStandard, false, &no_driver},
    {"PER_LTRS", "Periodical Letters", kClassPeriodicals, true, &no_driver},
    {"PER_FLTS", "Periodical Flats", kClassPeriodicals, false, &no_driver},
};

}  // namespace

const presort_class* find_presort_class(std::string_view name) {
  for (const presort_class& c : kClasses) {
    if (name == c.name) return &c;
  }
  return nullptr;
}

int class_options(const presort_class& cls, bool news) {
  return cls.cls == kClassPeriodicals && news ? 6 : 2;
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
  return {"-abort- " + (outcome.failure.empty() ? std::string("presort driver") : outcome.failure), "",
          "Presort Driver Failure", false};
}
