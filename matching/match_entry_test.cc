// The match entry: request flags, reply writers, the slot's lines, the
// swapped retry, the LACSLink step and LogSvcAddress.
#include "matching/match_entry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "common/log.h"
#include "matching/match_testing.h"
#include "tests/support/test_support.h"

namespace {

// One call of set_request_flags: the flags held before it, its inputs, and the flags expected
// after it. The earlier state matters because the function updates the flags in place and may keep
// some of them.
struct FlagsCase {
  const char* name;
  reply_form form;
  std::uint32_t mask;
  service_bytes services;
  request_flags before;
  request_flags after;
};

constexpr service_bytes kNone{};
// Each byte equals its own mask bit, so an open service shows up in the expected flags as the same
// number.
constexpr service_bytes kAll{4, 8, 16, 32, 64};

// The first number of a flags value is the stored mask. For example, 4 | 64 is stored as 68
// although no service is open, so the service flags stay 0.
const FlagsCase kFlags[] = {
    {"RecordFormBatchAndDiagnostic", RECORD_FORM, 3, kNone, {}, {0, 1, 2, 0, 0, 0, 0, 0, 0}},
    {"LabelFormKeepsBatchClearsDiagnostic", LABEL_FORM, 0, kNone, {3, 1, 2, 0, 0, 0, 0, 0, 0},
     {0, 1, 0, 0, 0, 0, 0, 0, 0}},
    {"LabelFormIgnoresBatchBit", LABEL_FORM, 3, kNone, {}, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"ServiceWithoutDataHasNoEffect", RECORD_FORM, 4 | 64, kNone, {}, {68, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"OpenServicesFollowTheMask", RECORD_FORM, 0xFC, kAll, {}, {0xFC, 0, 0, 4, 8, 16, 32, 64, 128}},
    {"ProperCaseNeedsNoData", RECORD_FORM, 128, kNone, {}, {128, 0, 0, 0, 0, 0, 0, 0, 128}},
    {"ChangedMaskRecomputes", RECORD_FORM, 0, kAll, {12, 0, 0, 4, 8, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
    // Only a change of the service bits stores the mask.
    {"BatchBitAloneStoresNoMask", RECORD_FORM, 1, kAll, {}, {0, 1, 0, 0, 0, 0, 0, 0, 0}},
    // The same service bits keep the flags, even when availability changed.
    {"SameServiceBitsKeepTheFlags", RECORD_FORM, 12, kNone, {12, 0, 0, 4, 8, 0, 0, 0, 0},
     {12, 0, 0, 4, 8, 0, 0, 0, 0}},
};

// Compares member by member; a field added to request_flags must be added here, or a difference in
// it passes unnoticed.
bool same_flags(const request_flags& a, const request_flags& b) {
  return a.last_mask == b.last_mask && a.batch == b.batch && a.diagnostic == b.diagnostic && a.ews == b.ews &&
         a.suitelink == b.suitelink && a.elot == b.elot && a.rdi == b.rdi && a.lacslink == b.lacslink &&
         a.proper_case == b.proper_case;
}

TEST(RequestFlags, FromMaskAndServices) {
  for (const FlagsCase& c : kFlags) {
    SCOPED_TRACE(c.name);
    // A copy, since the table is const and the call edits its argument.
    request_flags flags = c.before;
    set_request_flags(flags, c.form, c.mask, c.services);
    EXPECT_TRUE(same_flags(flags, c.after));
  }
}

// The comparison is case-sensitive: "nuv" selects the label form.
TEST(RequestFlags, FormOfTheFormText) {
  EXPECT_EQ(reply_form_of(nullptr), RECORD_FORM);
  EXPECT_EQ(reply_form_of(""), RECORD_FORM);
  EXPECT_EQ(reply_form_of("NUV"), RECORD_FORM);
  EXPECT_EQ(reply_form_of("nuv"), LABEL_FORM);
  EXPECT_EQ(reply_form_of("GEN"), LABEL_FORM);
}

// Reply writers that record how they were called.
int record_calls = 0;
int label_calls = 0;
// Starts as a non-null text, so that a null seen later proves the writer was called with a null
// target.
const char* record_target = "unset";
// Writes straight into the slot's reply buffer, as match_request returns that buffer. The text
// "00014RECORD=NUV" has 15 characters while the function returns 14, so a test can tell that the
// reported length is the writer's return value and not a measured one.
int stand_in_record(char* target) {
  ++record_calls;
  record_target = target;
  char* reply = current_record()->slot->reply;
  std::snprintf(reply, REPLY_BUFFER_SIZE, "%05d%s", 5 + 9, "RECORD=NUV");
  return 14;
}
int stand_in_label() {
  ++label_calls;
  std::strcpy(current_record()->slot->reply, "LABEL");
  return 5;
}

class MatchRequest : public testing::Test {
 protected:
  void SetUp() override { record_calls = label_calls = 0; }
  matchtest::scoped_writers writers{reply_writers{&stand_in_record, &stand_in_label}};
};

TEST_F(MatchRequest, RecordFormWritesIntoTheSlot) {
  std::string address = "123 MAIN ST\nANYTOWN NY 12345";
  std::string name = "acme";
  std::int32_t length = -1;
  char* reply = match_request("NUV", 2, address.data(), name.data(), &length);
  EXPECT_EQ(record_calls, 1);
  EXPECT_EQ(record_target, nullptr);
  EXPECT_EQ(label_calls, 0);
  EXPECT_EQ(length, 14);
  // Compares pointers, not text: the caller gets the slot's own buffer, which the thread's next
  // request overwrites.
  EXPECT_EQ(reply, current_record()->slot->reply);
  EXPECT_STREQ(reply, "00014RECORD=NUV");
  EXPECT_EQ(current_record()->request.diagnostic, 2);
  EXPECT_EQ(name, "ACME");  // upper-cased in place
}

// Passes the same mask 2 as the record form test, but the label form leaves the diagnostic flag at
// 0.
TEST_F(MatchRequest, LabelFormUsesTheLabelWriter) {
  std::string address = "123 MAIN ST\nANYTOWN NY 12345";
  std::int32_t length = -1;
  EXPECT_STREQ(match_request("GEN", 2, address.data(), nullptr, &length), "LABEL");
  EXPECT_EQ(label_calls, 1);
  EXPECT_EQ(record_calls, 0);
  EXPECT_EQ(length, 5);
  EXPECT_EQ(current_record()->request.diagnostic, 0);
}

// Does not use the MatchRequest fixture, so no writer is installed and match_request itself
// empties the reply.
TEST(MatchRequestWithoutWriters, ReplyIsEmpty) {
  std::string address = "123 MAIN ST\nANYTOWN NY 12345";
  std::int32_t length = -1;
  EXPECT_STREQ(match_request("", 0, address.data(), nullptr, &length), "");
  EXPECT_EQ(length, 0);
}

TEST(MatchAddressSlot, NameLinesOfTheSlot) {
  std::string address = "123 MAIN ST\nANYTOWN NY 12345";
  std::string name = "acme", name2 = "attn bob";
  match_address(address.data(), name.data(), name2.data());
  // The reference stays good for the later calls below, since they refill the same thread's slot.
  const match_slot& slot = *current_record()->slot;
  EXPECT_STREQ(slot.name_line, "ACME");
  EXPECT_STREQ(slot.name_line2, "ATTN BOB");
  EXPECT_STREQ(slot.address_lines[2], "");

  std::string only2 = "attn bob";
  match_address(address.data(), nullptr, only2.data());
  EXPECT_STREQ(slot.name_line, "ATTN BOB");
  // Pointer equality: the second line is the first one again, not a copy of its text.
  EXPECT_EQ(slot.name_line2, slot.name_line);

  match_address(address.data(), nullptr, nullptr);
  EXPECT_STREQ(slot.name_line, "");
  EXPECT_STREQ(current_record()->firm_line, "");
}

// "JOHN SMITH" holds no number and "123 Main St" does, so the retry loads the name line as the
// delivery line. Token 0 becomes "123" and "JOHN SMITH" moves to the firm line. The last line
// index stays 1, as it is restored after the retry's reset.
TEST(SwappedRetry, NameLineWithStreetIsMatchedInPlaceOfAddressLine1) {
  const thread_record& r = matchtest::match("JOHN SMITH::ANYTOWN NY 12345", "123 Main St");
  EXPECT_EQ(r.analysis.swapped, 1);
  EXPECT_STREQ(r.tokens[0].text, "123");
  EXPECT_STREQ(r.firm_line, "JOHN SMITH");
  ASSERT_EQ(r.parse.street_count, 1);
  EXPECT_STREQ(r.parse.street_readings[0].name, "MAIN");
  EXPECT_EQ(r.words.last_line_index, 1);
}

TEST(SwappedRetry, NoSwapWithGeneralDeliveryOrANumberOnAddressLine1) {
  for (const char* address : {"GENERAL DELIVERY::ANYTOWN NY 12345", "GD::ANYTOWN NY 12345",
                              "12 OAK ST::ANYTOWN NY 12345"}) {
    SCOPED_TRACE(address);
    const thread_record& r = matchtest::match(address, "123 MAIN ST");
    EXPECT_EQ(r.analysis.swapped, 0);
    EXPECT_STREQ(r.firm_line, "123 MAIN ST");
  }
}

// The retry gives up before it resets the record, so the observation and tokens of the first
// attempt remain.
TEST(SwappedRetry, NoSwapWithoutANumberInTheNameLine) {
  const thread_record& r = matchtest::match("JOHN SMITH::ANYTOWN NY 12345", "ACME INC");
  EXPECT_EQ(r.analysis.swapped, 0);
  EXPECT_EQ(r.words.observation, OBS_PHY_NO_PRIMARY);
  EXPECT_STREQ(r.tokens[0].text, "JOHN");
}

TEST(SwappedRetry, NoSwapWithoutANameLine) {
  const thread_record& r = matchtest::match("JOHN SMITH::ANYTOWN NY 12345");
  EXPECT_EQ(r.analysis.swapped, 0);
  EXPECT_EQ(r.words.observation, OBS_PHY_NO_PRIMARY);
}

int lacs_calls = 0;
// Stores 5 to stand apart from the 0 that match_address writes when it skips the step.
void counting_lacslink(thread_record& r) {
  ++lacs_calls;
  r.words.lacs_result = 5;
}

// Installs a counting LACSLink step for each test and takes it out afterwards, together with the
// request flags, so that later tests do not run it.
class LacsLinkStep : public testing::Test {
 protected:
  void SetUp() override {
    // The flags of the thread's last mask are kept until the mask changes:
    // a test before this one may have left them set with LACSLink open.
    current_record()->request = request_flags{};
    lacs_calls = 0;
    engine_stages s;
    s.lacslink_step = &counting_lacslink;
    install_engine_stages(s);
  }
  void TearDown() override {
    install_engine_stages(engine_stages{});
    current_record()->request = request_flags{};
  }
};

// The mask bit alone is not enough: with no LACSLink service open the flag stays 0, so the
// installed step is skipped and the result is set to 0.
TEST_F(LacsLinkStep, MaskBitWithoutLacsLinkDataAttemptsNoConversion) {
  std::string address = "123 MAIN ST\nANYTOWN NY 12345";
  std::int32_t length = 0;
  match_request("", MASK_LACSLINK, address.data(), nullptr, &length);
  EXPECT_EQ(current_record()->request.lacslink, 0);
  EXPECT_EQ(lacs_calls, 0);
  EXPECT_EQ(current_record()->words.lacs_result, 0);
}

TEST_F(LacsLinkStep, RunsWhenRequestedAndNotAnEwsHit) {
  // Sets the flag directly, because going through match_request would derive it from the open
  // services and leave it 0.
  current_record()->request.lacslink = MASK_LACSLINK;
  matchtest::match("123 MAIN ST::ANYTOWN NY 12345");
  EXPECT_EQ(lacs_calls, 1);
  EXPECT_EQ(current_record()->words.lacs_result, 5);
}

// The name is logged twice because, without a second name, name_line2 points to the first. The
// blank line in the address takes up no slot line, so the two address lines follow each other in
// the log.
TEST(LogSvcAddress, LogsTheRequestTextsOfTheSlot) {
  nuvtest::temp_dir dir;
  const std::string log = dir.file("svc.log");
  NUVLogInit(log.c_str(), "", 0);
  std::string address = "123 MAIN ST\n\nANYTOWN NY 12345";
  std::string name = "ACME";
  match_address(address.data(), name.data(), nullptr);
  LogSvcAddress();
  NUVLogInit("", "", 0);
  EXPECT_EQ(nuvtest::read_file(log), "ACME\nACME\n123 MAIN ST\nANYTOWN NY 12345\n");
}

}  // namespace
