// The commands that report the loaded data, and the DPV checks, against
// the test universe.
#include <gtest/gtest.h>

#include <string>

#include "common/state_table.h"
#include "refdata/amsii_connect.h"
#include "refdata/amsii_test_support.h"
#include "server/command_handlers.h"
#include "server/command_test_support.h"

namespace {

using command_test::commands;

TEST_F(commands, AmsvGivesTheDataVersion) {
  EXPECT_EQ(reply(handle_amsv, "<cmd=amsv>"), "<" + amsii_test::current_version() + ">");
}

TEST_F(commands, SmapGivesTheLoadedStateKeys) {
  // Without loaded states both sides of the comparison below would be "<0>" and prove nothing.
  ASSERT_NE(loaded_states, 0u);
  EXPECT_EQ(reply(handle_smap, "<cmd=smap>"), "<" + std::to_string(static_cast<long long>(loaded_states)) + ">");
}

// The reply is the same fixed text whatever was reported, so the content is checked in the log.
TEST_F(commands, VmemLogsTheCacheReport) {
  EXPECT_EQ(reply(handle_vmem, "<cmd=vmem>"), "<mem-usage-logged>");
  const std::string l = log();
  const std::size_t at = l.find("*** Cache ***\n\n\tzp4=");
  ASSERT_NE(at, std::string::npos) << l;
  // Each search starts at the report's heading, so text logged earlier cannot satisfy it. The
  // order of the lines among themselves is not checked.
  for (const char* line : {"\n\tdpv=", "\n\tlcd=", "\n\tlot=", "\n\tlax=", "\n\tslk=", "\n\trdi=", "\n\tsvc=",
                           "\n\tetc=", "\n\tams=", "\n\t_____________\n\n\ttot=", "\n\tams: entries="}) {
    EXPECT_NE(l.find(line, at), std::string::npos) << line;
  }
}

// One request and its exact reply. The name becomes part of the test's name, so it must be unique
// and hold only letters, digits or underscores.
struct CommandCase {
  const char* name;
  command_handler handler;
  const char* request;
  const char* reply;
};

// The universe's districts: 10001 all 12; 10002 0-1999 10, 2000-9999 07;
// 00926 98.
const CommandCase kCases[] = {
    {"DistrictOfAZip", handle_z9cd, "<cmd=z9cd100011234>", "<12>"},
    {"DistrictOfTheLowRange", handle_z9cd, "<cmd=z9cd100021999>", "<10>"},
    {"DistrictOfTheHighRange", handle_z9cd, "<cmd=z9cd100022000>", "<07>"},
    {"DistrictOfAZipWithLeadingZero", handle_z9cd, "<cmd=z9cd009260001>", "<98>"},
    {"NoDistrict", handle_z9cd, "<cmd=z9cd999990000>", "<-1>"},
    {"ZipPlus4OverNineDigits", handle_z9cd, "<cmd=z9cd1000112345>", "<unsupported command>"},
    {"NegativeZipPlus4", handle_z9cd, "<cmd=z9cd-100011234>", "<unsupported command>"},
    {"ZipPlus4WithLetters", handle_z9cd, "<cmd=z9cd10001ABCD>", "<unsupported command>"},
    {"DistrictWithoutClosingBracket", handle_z9cd, "<cmd=z9cd100011234", "<unsupported command>"},
    {"VersionWithAField", handle_amsv, "<cmd=amsv1>", "<unsupported command>"},
    {"StateMapWithoutClosingBracket", handle_smap, "<cmd=smap", "<unsupported command>"},
    // Fields: record type, route, unique ZIP, ZIP, add-on, primary,
    // designator, secondary, observation, PMB.
    {"ConfirmedByte", handle_dpvc, "<cmd=dpvcS\tC001\t0\t10001\t1001\t50\t\t\tMATCHED\t0>", "<3>"},
    {"ConfirmedFootnotes", handle_dpvd, "<cmd=dpvdS\tC001\t0\t10001\t1001\t50\t\t\tMATCHED\t0>",
     "<3\tYN AABB\tN\tN>"},
    {"NotConfirmed", handle_dpvd, "<cmd=dpvdS\tC001\t0\t10001\t1001\t51\t\t\tMATCHED\t0>", "<0\tN NAAM3\t \t >"},
    {"UniqueZipFootnotes", handle_dpvd, "<cmd=dpvdS\tC001\t1\t10001\t1001\t50\t\t\tMATCHED\t0>",
     "<3\tY  AAU1\t \t >"},
    {"DpvWithNineFields", handle_dpvc, "<cmd=dpvcS\tC001\t0\t10001\t1001\t50\t\t\tMATCHED>", "<unsupported command>"},
    {"DpvUniqueFlagNotANumber", handle_dpvd, "<cmd=dpvdS\tC001\tX\t10001\t1001\t50\t\t\tMATCHED\t0>",
     "<unsupported command>"},
};

// The commands fixture already brings the test base class, so only the parameter interface is
// added to it.
class InfoCommand : public commands, public testing::WithParamInterface<CommandCase> {};

// Calls the handler directly, without the command table, so a row checks how the handler reads its
// fields and not how the word is found.
TEST_P(InfoCommand, Replies) {
  const CommandCase& c = GetParam();
  // The log is printed on a mismatch, because several different failures share one reply.
  EXPECT_EQ(reply(c.handler, c.request), c.reply) << log();
}

// Names each case after its row, as in Requests/InfoCommand.Replies/NoDistrict, in place of a bare
// index.
INSTANTIATE_TEST_SUITE_P(Requests, InfoCommand, testing::ValuesIn(kCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(commands, DistrictOfAFailedStatementIsMinusTwoAndLogged) {
  // With the database closed the statement cannot run. Whether finish or run notices it first
  // makes no difference, as handle_z9cd answers "<-2>" for both.
  ASSERT_EQ(close_ams_db(), 0);
  EXPECT_EQ(reply(handle_z9cd, "<cmd=z9cd100011234>"), "<-2>");
  // This is the label that handle_z9cd passes with its database calls, so finding it ties the
  // logged failure to this command.
  EXPECT_NE(log().find("test_connection()"), std::string::npos) << log();
}

}  // namespace
