/*
 * Checks the merge line built from given counts, version and day, then the file written from a
 * server's sets, and last the command that asks for it. The line tests change nuv_config and put
 * it back. The file and command tests read the written file through merge_fields and compare
 * fields by position. The command runs on the process's one server state, so its counts are
 * cleared after each case.
 */
#include "server/ps3553_merge_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "common/config.h"
#include "common/daynum_testing.h"
#include "server/acceptor_commands.h"
#include "server/command_handler.h"
#include "server/ps3553.h"
#include "server/ps3553_command.h"
#include "server/ps3553_test_support.h"
#include "server/server_state.h"

namespace {

using ps3553_test::pool_server;
using ps3553_test::scratch_amsii;

// Keeps nuv_config as it was.
class Ps3553MergeLine : public testing::Test {
 protected:
  void TearDown() override { nuv_config = saved_; }
  static void set(char* field, std::size_t size, const char* value) { std::snprintf(field, size, "%s", value); }
  // Copied when the fixture is built, before the test body changes a setting, so TearDown puts
  // back the earlier values.
  nuv_config_record saved_ = nuv_config;
};

// A macro because sizeof must see the array member itself; inside set() the field is only a
// pointer.
#define SET(name, value) set(nuv_config.name, sizeof nuv_config.name, value)

TEST_F(Ps3553MergeLine, HoldsTheCountsDatesNamesAndSettings) {
  SET(PH_NAM, "ACME MAIL");
  SET(PH_POB, "PO BOX 12");
  // The ':' would split this field in two and shift those after it; the expected line has a blank
  // there.
  SET(PH_ADD, "1 MAIN ST:SUITE 2");
  SET(PH_CTY, "NEW YORK");
  SET(PH_STC, "NY");
  SET(PH_ZIP, "10001");
  SET(PH_CONTACT, "JANE DOE");
  SET(MAILID, "M-1");
  ps3553_counts counts;
  for (int i = 0; i < PS3553_COUNTERS; ++i) counts.set(i, 1u + i);
  // The largest 32-bit value, which a signed format would write as -1.
  counts.set(PS_RDI, 4294967295u);
  // 2025-12-30 plus 90, 180 and 365 days: 2026-03-30, 2026-06-28, 2026-12-30.
  EXPECT_EQ(ps3553_merge_line(counts, "0725", date_to_daynum(2025, 12, 30)),
            "1:2:3:4:5:6:7:8:9:10:11:12:13:4294967295:07/15/25:12/30/25:03/30/26:06/28/26:12/30/26:"
            "NUV:1.0:Zen*TRAVO:NUV systems:ACME MAIL:PO BOX 12:1 MAIN ST SUITE 2:NEW YORK NY 10001:JANE DOE:M-1\n");
}

TEST_F(Ps3553MergeLine, NeedsAUsableVersionAndDate) {
  const ps3553_counts counts;
  const DAYNUM today = date_to_daynum(2025, 12, 30);
  // Month 13, a letter in the year, three digits, no version and a negative day each give the
  // empty line, which prepare_3553 takes as a failure.
  EXPECT_EQ(ps3553_merge_line(counts, "1325", today), "");
  EXPECT_EQ(ps3553_merge_line(counts, "07A5", today), "");
  EXPECT_EQ(ps3553_merge_line(counts, "072", today), "");
  EXPECT_EQ(ps3553_merge_line(counts, nullptr, today), "");
  EXPECT_EQ(ps3553_merge_line(counts, "0725", -1), "");
}

// MM/DD/YY of today plus `days` by the standard library's calendar.
std::string short_date(int days) {
  using namespace std::chrono;
  // The sum is taken in days and turned back into a calendar date, so month ends and leap years
  // carry over correctly.
  const year_month_day d{sys_days{civil::today()} + std::chrono::days{days}};
  char text[40];
  std::snprintf(text, sizeof text, "%02u/%02u/%02d", unsigned(d.month()), unsigned(d.day()), int(d.year()) - 2000);
  return text;
}

TEST(Ps3553MergeFile, CntGrowsByTheRequestsCountedInEverySlotWithTodaysDates) {
  scratch_amsii db;
  ASSERT_TRUE(db.ready());
  auto server = pool_server(2, 1);
  ASSERT_EQ(read_3553(server->counters), kRead3553Ok) << db.log();
  // Set after read_3553, which would replace it. The 40 is in the global set alone; the request
  // counted next is in a slot, so the first file shows 41.
  server->counters.set(PS_CNT, 40);
  ps3553_count(server->pool[1]->counters, 'S', 3, "3", "", false);
  ASSERT_EQ(prepare_3553(*server, false), 0) << db.log();
  const unsigned long before = std::stoul(db.merge_fields().at(0));
  EXPECT_EQ(before, 41u);

  // The number of ps3553_count calls below. Each adds one to CNT whatever its level, even -1, so
  // CNT goes from 41 to 46.
  const int requests = 5;
  ps3553_count(server->pool[0]->counters, 'S', 3, "3", "", false);
  ps3553_count(server->pool[0]->counters, kNoRecordType, -1, "", "", true);
  ps3553_count(server->pool[1]->counters, 'S', 2, "2", "", false);
  ps3553_count(server->pers[0]->counters, 'H', 3, "3D", "", false);
  ps3553_count(server->pers[0]->counters, kNoRecordType, 0, "", "", false);
  ASSERT_EQ(prepare_3553(*server, false), 0) << db.log();
  const std::vector<std::string> fields = db.merge_fields();
  ASSERT_EQ(fields.size(), 29u) << nuvtest::read_file(db.root().file("ps3553_" + db.version() + ".dat"));
  EXPECT_EQ(std::stoul(fields[0]), before + requests);
  const std::string& v = db.version();
  // Indexes start at 0, so fields[14] is field 15: version 0725 would give 07/15/25.
  EXPECT_EQ(fields[14], v.substr(0, 2) + "/15/" + v.substr(2, 2));
  EXPECT_EQ(fields[15], short_date(0));
  EXPECT_EQ(fields[16], short_date(90));
  EXPECT_EQ(fields[17], short_date(180));
  EXPECT_EQ(fields[18], short_date(365));
  EXPECT_EQ(fields[28], std::string(nuv_config.MAILID) + "\n");
  EXPECT_EQ(server->pool[0]->counters.get(PS_CNT), 2u);  // the slots keep their counts

  // From the global set alone the file shows 40 again: the earlier writes summed into a copy and
  // moved nothing.
  ASSERT_EQ(prepare_3553(*server, true), 0) << db.log();
  EXPECT_EQ(db.merge_fields().at(0), "40");
}

// The 3553 command, on the process's server state.
struct command_case {
  const char* name;
  const char* request;
  const char* peer;
  // False points NUV_ROOT at a folder that does not exist, so opening the file fails.
  bool root_exists;
  std::string_view reply;
  bool written;
};

class Ps3553Command : public testing::TestWithParam<command_case> {
 protected:
  // The state outlives the test, and the 12 set there would stay in it.
  void TearDown() override { the_server().counters.clear(); }
};

TEST_P(Ps3553Command, AnswersWhetherTheFileWasWritten) {
  const command_case& c = GetParam();
  scratch_amsii db;
  ASSERT_TRUE(db.ready());
  the_server().counters.set(PS_CNT, 12);
  const std::string root = c.root_exists ? db.root().path() : db.root().file("missing");
  nuvtest::scoped_env root_env("NUV_ROOT", root);
  conn_slot slot;
  slot.match = std::make_unique<match_slot>();
  std::snprintf(slot.peer, sizeof slot.peer, "%s", c.peer);

  const int length = command_3553(slot, c.request);
  EXPECT_EQ(std::string_view(slot.reply(), static_cast<std::size_t>(length)), c.reply);
  const std::string file = root + "/ps3553_" + db.version() + ".dat";
  EXPECT_EQ(std::filesystem::exists(file), c.written);
  if (c.written) {
    EXPECT_EQ(db.merge_fields().at(0), "12");
  }
  if (c.reply == kPs3553NotWritten) {
    // Error 2 is ENOENT. The entry names the merge file, although the open that failed was that of
    // the writer's own file beside it.
    EXPECT_NE(db.log().find("*** ERROR 2 *** prepare_3553() ***\n" + file + "\nNo such file or directory\n"),
              std::string::npos)
        << db.log();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Command, Ps3553Command,
    testing::Values(command_case{"written", "<cmd=3553>", "127.0.0.1", true, kPs3553Written, true},
                    command_case{"root_folder_missing", "<cmd=3553>", "127.0.0.1", false, kPs3553NotWritten, false},
                    command_case{"no_closing_bracket", "<cmd=3553", "127.0.0.1", true, kUnsupportedCommand, false},
                    // It rewrites a file of the server's host: the host's own.
                    command_case{"other_host", "<cmd=3553>", "192.0.2.1", true, kDeniedReply, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
