/*
 * Checks the wording and exit flags run_end gives for each driver end, and the class lookup with
 * its option bits. Outcomes are built by hand, so no driver, list or output file is involved.
 */
#include "presort/ravov_classes.h"

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace {

// Each row pairs an outcome with its exact pipe message, exit reason and normal flag; the trailing
// blank of the done message counts.
TEST(RunEnd, EachDriverEnd) {
  // The zone-chart hint quotes this value, which is why the expected text ends in "page 12
  // MANUAL)".
  nuvtest::scoped_env manual("NUV_CONFIG_MANUAL", "MANUAL");
  driver_outcome complete;
  complete.end = driver_end::complete;
  complete.containers = 12;
  complete.pieces_placed = 3400;
  driver_outcome failed;
  failed.failure = "fcmLetters.init()";
  // Left at its defaults: a failed end with no failure text, which exercises the fallback name.
  driver_outcome unnamed;
  driver_outcome zone;
  zone.end = driver_end::no_zone_chart;
  driver_outcome few;
  few.end = driver_end::insufficient;
  few.pieces_read = 120;
  const struct {
    driver_outcome outcome;
    const char* message;
    const char* reason;
    bool normal;
  } cases[] = {
      {complete, "-done- grps=12 pcs=3400 ", "", true},
      {failed, "-abort- fcmLetters.init()", "Presort Driver Failure", false},
      {unnamed, "-abort- presort driver", "Presort Driver Failure", false},
      {zone, "-abort- Hint: Load the USPS ZoneChart (See page 12 MANUAL)", "USPS ZoneChart", false},
      {few, "-abort- Insufficient pieces --  Menu->Logs->Mail Preparation", "Insufficient Pieces", false},
  };
  for (const auto& c : cases) {
    const run_ending e = run_end(c.outcome);
    EXPECT_EQ(e.message, c.message);
    EXPECT_STREQ(e.reason, c.reason);
    EXPECT_EQ(e.normal, c.normal);
  }
  EXPECT_EQ(run_end(few).log, "ERROR: Insufficient automated-mail pieces\r\nMinimum pieces (120) to qualify");
}

// NEWS raises the options to 6 only for a Periodicals class. A name one letter short and an empty
// name both find nothing.
TEST(PresortClasses, NamesTitlesAndOptions) {
  ASSERT_NE(find_presort_class("PER_FLTS"), nullptr);
  EXPECT_STREQ(find_presort_class("PER_FLTS")->title, "Periodical Flats");
  EXPECT_EQ(class_options(*find_presort_class("PER_FLTS"), true), 6);
  EXPECT_EQ(class_options(*find_presort_class("PER_FLTS"), false), 2);
  EXPECT_EQ(class_options(*find_presort_class("STD_LTRS"), true), 2);
  EXPECT_EQ(find_presort_class("FCM_LTR"), nullptr);
  EXPECT_EQ(find_presort_class(""), nullptr);
}

}  // namespace
