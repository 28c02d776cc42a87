// Burst connections on the test universe: the block exchange step by step
// from a client that writes its bytes itself, the faults of a block, the
// resends, the framing of messages, the dump file and the log of a
// conversation's end.
#include "server/burst_service.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/burst_block.h"
#include "common/config_profile.h"
#include "matching/match_cases_testing.h"
#include "matching/match_entry.h"
#include "matching/request_flags.h"
#include "matching/thread_record.h"
#include "refdata/amsii_connect.h"
#include "server/reply_forms.h"
#include "server/burst_testing.h"
#include "server/svc_testing.h"
#include "tests/support/test_support.h"

namespace {

using burst_test::address_record;
using burst_test::block_of;
using burst_test::block_with_packed_body;
using burst_test::body_of;
using burst_test::burst_client;
using burst_test::kBurstCommand;
using burst_test::lines_of;
using burst_test::universe_records;
using svc_test::running_server;
using svc_test::server_options;

// Eight persistent threads let the eight-connection case of BurstResults hold all its connections
// at once; StatusCountsBurstConnections expects the same number as PERS[8].
server_options burst_options() {
  server_options options;
  options.pool_threads = 4;
  options.pers_threads = 8;
  return options;
}

// A block with a header written by hand around a valid body.
std::string block_with_header(const std::string& header, std::string_view body) {
  // The buffer is allocated at full size for burst_pack and then cut to the length it returns,
  // which includes the 20 digest bytes. The header stays out of the digest, so any text can stand
  // in front and the body still checks out.
  std::string packed(kBurstAreaSize, '\0');
  const long length = burst_pack(body, packed.data(), packed.size());
  EXPECT_GT(length, 0);
  packed.resize(static_cast<std::size_t>(length));
  return header + packed + std::string(kBurstEndMarker);
}

// One server serves all tests of a suite. The parameterized fixtures derived from this one are
// suites of their own, so each starts and stops its own server through the same static pointer.
// The log runs on from test to test within a suite, hence the searches for a substring.
class BurstConnection : public testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = std::make_unique<running_server>(burst_options()); }
  static void TearDownTestSuite() {
    // The stop must succeed after whatever the tests did to their connections; the log is printed
    // when it does not.
    EXPECT_EQ(server_->stop(), 0) << server_->log();
    server_.reset();
  }
  static int port() { return server_->port(); }
  static std::unique_ptr<running_server> server_;
};
std::unique_ptr<running_server> BurstConnection::server_;

TEST_F(BurstConnection, ThreeRecordsGiveThreeResultLines) {
  burst_client client(port());
  ASSERT_EQ(client.open(), "<burst>");
  std::vector<address_record> records = universe_records();
  records.resize(3);
  const std::string block = block_of(body_of(records), 3);
  // The server answers with the length of the whole message, header and end marker included, not
  // just of the packed body.
  EXPECT_EQ(client.send_block(block), std::to_string(block.size()));
  const std::string result = client.accept();
  // Stops here on a short result, since the subtraction below would wrap around in an unsigned
  // size.
  ASSERT_GT(result.size(), kBurstDigestSize);
  // The digest: the first 20 bytes of SHA-256 over the compressed text.
  EXPECT_EQ(result.substr(result.size() - kBurstDigestSize),
            burst_test::sha20_of(std::string_view(result).substr(0, result.size() - kBurstDigestSize)));
  EXPECT_EQ(client.confirm(result), "<cmd=good>");
  const std::vector<std::string> lines = lines_of(burst_client::unpacked(result));
  ASSERT_EQ(lines.size(), 3u);
  // Three tabs make four fields in each result line.
  for (const std::string& line : lines) EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 3) << line;
  EXPECT_EQ(client.connection().exchange("<cmd=done>"), "<done>");
  EXPECT_TRUE(client.connection().closed_by_server());
}

// The name becomes part of the test's name, so it must be unique and made of characters that gtest
// accepts there.
struct BlockFaultCase {
  const char* name;
  std::string block;
  std::string answer;
};

std::string three_record_body() {
  std::vector<address_record> records = universe_records();
  records.resize(3);
  return body_of(records);
}

std::string two_record_body() {
  std::vector<address_record> records = universe_records();
  records.resize(2);
  return body_of(records);
}

std::vector<BlockFaultCase> fault_cases() {
  std::string flipped = block_of(three_record_body(), 3);
  // Changes one bit in the last byte of the digest, just before the end marker. Header and
  // compressed text stay good, so only the digest check can fail. The server takes such a block as
  // whole only after its 200 ms grace passes without more bytes.
  flipped[flipped.size() - kBurstEndMarker.size() - 1] ^= 0x01;
  const std::string body = three_record_body();
  // check_block tests header, digest, compression and records in that order, so each block must
  // pass the checks before the one it aims at. NotZlib, for example, needs a matching digest
  // around its bad bytes, or the answer would be "ex-key failure". Count513 is one over the most
  // records a block may have.
  return {
      {"FlippedDigestByte", flipped, "ERROR: ex-key failure"},
      {"CountOverRecords", block_of(two_record_body(), 3), "ERROR: no burst delimiter"},
      {"Count513", block_with_header("<b=0 c=513 s=1 a=x>", body), "ERROR: bad header format"},
      {"Count100000", block_with_header("<b=0 c=100000 s=1 a=x>", body), "ERROR: bad header format"},
      {"CountMinusOne", block_with_header("<b=0 c=-1 s=1 a=x>", body), "ERROR: bad header format"},
      {"FieldsOutOfOrder", block_with_header("<b=0 s=1 c=3 a=x>", body), "ERROR: bad header format"},
      {"NotZlib", block_with_packed_body("this is not zlib at all", 3), "ERROR: uncompress failure"},
      {"RecordWithoutLineFeed", block_of(std::string("JOHN DOE 1 MAIN ST") + kBurstRecordEnd, 1),
       "ERROR: bad request format"},
  };
}

class BurstBlockFault : public BurstConnection, public testing::WithParamInterface<BlockFaultCase> {};

// A bad block is answered with its fault; the client asks to send it
// again, and its good copy is accepted.
TEST_P(BurstBlockFault, IsAnsweredThenSentAgain) {
  burst_client client(port());
  ASSERT_EQ(client.open(), "<burst>");
  EXPECT_EQ(client.send_block(GetParam().block), GetParam().answer);
  // "<cmd=cont>" leads straight back to the receipt of a block, so the good copy follows without a
  // new "<cmd=brst ...>". A command sent here would be checked as a block and fail as a bad
  // header.
  EXPECT_EQ(client.connection().exchange("<cmd=send>"), "<cmd=cont>");
  const std::string good = block_of(three_record_body(), 3);
  EXPECT_EQ(client.connection().exchange(good), std::to_string(good.size()));
  const std::string result = client.accept();
  EXPECT_EQ(client.confirm(result), "<cmd=good>");
  EXPECT_EQ(lines_of(burst_client::unpacked(result)).size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Faults, BurstBlockFault, testing::ValuesIn(fault_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BurstConnection, BodyExpandingPastTheAreaIsNotUncompressed) {
  burst_client client(port());
  ASSERT_EQ(client.open(), "<burst>");
  // One byte more than the request area holds. The repeated letter packs very small, so the block
  // itself stays far below the message limit and passes the header and digest checks; only its
  // expansion is refused.
  const std::string big(kBurstAreaSize + 1, 'A');
  std::string packed(kBurstAreaSize, '\0');
  const long length = burst_pack(big, packed.data(), packed.size());
  ASSERT_GT(length, 0);
  const std::string block = "<b=0 c=1 s=1 a=x>" + packed.substr(0, static_cast<std::size_t>(length)) +
                            std::string(kBurstEndMarker);
  EXPECT_EQ(client.send_block(block), "ERROR: uncompress failure");
  // "<cmd=diss>" gets no answer: the server logs the rejection and ends the connection.
  EXPECT_EQ(client.connection().exchange("<cmd=diss>"), "<no reply>");
}

TEST_F(BurstConnection, RecordsBeyondTheCountAreIgnored) {
  burst_client client(port());
  ASSERT_EQ(client.open(), "<burst>");
  std::vector<address_record> records = universe_records();
  records.resize(4);
  // Four records under a header count of 3: the split takes the first three and the fourth is
  // never matched.
  EXPECT_EQ(lines_of(client.run(block_of(body_of(records), 3))).size(), 3u);
  // A count of 0 is a valid block with an empty result. It also shows that the connection goes on
  // to another block after the first.
  EXPECT_EQ(client.run(block_of("", 0)), "");
}

// A good answer to an error would have the bad block matched: the
// conversation ends instead.
TEST_F(BurstConnection, GoodAfterAnErrorEndsTheConversation) {
  burst_client client(port());
  ASSERT_EQ(client.open(), "<burst>");
  EXPECT_EQ(client.send_block(block_of(two_record_body(), 3)), "ERROR: no burst delimiter");
  EXPECT_EQ(client.connection().exchange("<cmd=good>"), "<no reply>");
  // The server writes its log entry before it closes the connection, so the entry is there once
  // the client has seen the end and no polling is needed.
  EXPECT_NE(server_->log().find("Q3R(d) - GOOD AFTER ERROR"), std::string::npos) << server_->log();
}

// "00000" for the result (a bad digest on the client's side) brings the
// same result again; the third bad count gives up.
TEST_F(BurstConnection, ResultIsSentAgainTwiceAtMost) {
  burst_client client(port());
  ASSERT_EQ(client.open(), "<burst>");
  const std::string block = block_of(three_record_body(), 3);
  ASSERT_EQ(client.send_block(block), std::to_string(block.size()));
  const std::string result = client.accept();
  // This count answers the first send. The two "<cmd=cont>" exchanges bring the second and third,
  // and the bad count after the third reaches kResultSends and gets "<cmd=diss>" in place of
  // "<cmd=send>".
  EXPECT_EQ(client.connection().exchange("00000"), "<cmd=send>");
  EXPECT_EQ(client.connection().exchange("<cmd=cont>"), result);
  // If the true length begins with 1, the server first waits its grace for more digits; then it
  // takes the 1 as the count. The answer is the same either way.
  EXPECT_EQ(client.connection().exchange("1"), "<cmd=send>");
  EXPECT_EQ(client.connection().exchange("<cmd=cont>"), result);
  EXPECT_EQ(client.connection().exchange("00000"), "<cmd=diss>");
  EXPECT_TRUE(client.connection().closed_by_server());
  EXPECT_NE(server_->log().find("R3S(b) - ack_len=00000 vs. resp_len=" + std::to_string(result.size()) +
                                " Giving Up"),
            std::string::npos);
}

// Messages that arrive in pieces or together are taken apart as sent.
TEST_F(BurstConnection, MessagesAreFramedAsSent) {
  burst_client client(port());
  ASSERT_EQ(client.open(), "<burst>");
  const std::string block = block_of(three_record_body(), 3);
  // The command and the block in one send; the block's end marker apart.
  ASSERT_TRUE(client.connection().send(std::string(kBurstCommand) + block.substr(0, block.size() - 2)));
  // Only the command is consumed by this reply. The block bytes that came with it stay in the
  // connection's buffer and move to its front for the next receive.
  EXPECT_EQ(client.connection().reply(), "<burst>");
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // The end marker is split between two receives. The search steps back by the marker's length
  // less one after each receive, so it still finds a marker begun in the earlier bytes.
  EXPECT_EQ(client.connection().exchange(block.substr(block.size() - 2)), std::to_string(block.size()));
  const std::string result = client.accept();
  // The count in two pieces: its first digits wait for the others.
  const std::string count = std::to_string(result.size());
  // With a single digit there would be no proper prefix to send first, and the case would test
  // nothing.
  ASSERT_GE(count.size(), 2u);
  ASSERT_TRUE(client.connection().send(count.substr(0, 1)));
  // The pause must stay below the 200 ms grace. After that the lone first digit would count as the
  // whole acknowledgement and bring "<cmd=send>".
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(client.connection().exchange(count.substr(1)), "<cmd=good>");
}

TEST_F(BurstConnection, BytesWithoutAnEndMarkerEndTheConnection) {
  burst_client client(port());
  ASSERT_EQ(client.open(), "<burst>");
  // Brings the server to the point where it waits for a block. The bytes that follow open like one
  // but exceed kBurstBlockMax without a marker; their send result is ignored because the server
  // may close before it has read them all.
  ASSERT_EQ(client.connection().exchange(kBurstCommand), "<burst>");
  (void)client.connection().send("<b=0 c=1 s=1 a=x>" + std::string(300'000, 'Z'));
  EXPECT_TRUE(client.connection().closed_by_server());
  EXPECT_NE(server_->log().find("no end marker within 262143 bytes"), std::string::npos);
}

TEST_F(BurstConnection, WrongCommandEndsTheConversation) {
  burst_client client(port());
  ASSERT_EQ(client.open(), "<burst>");
  EXPECT_EQ(client.connection().exchange("<cmd=ping>"), "<no reply>");
  EXPECT_NE(server_->log().find("B1R(b) - wrong command"), std::string::npos);
}

TEST_F(BurstConnection, ResetIsLoggedAsFinished) {
  burst_client client(port());
  ASSERT_EQ(client.open(), "<burst>");
  ASSERT_EQ(client.connection().exchange(kBurstCommand), "<burst>");
  client.connection().reset();
  // After a reset the client has no reply to wait for, so the log is polled until the server's
  // thread has noticed the reset and written its entry.
  EXPECT_TRUE(svc_test::eventually(
      [] { return server_->log().find("burst_service finished oid=12 thread=") != std::string::npos; }))
      << server_->log();
}

// The 64-bit library logs every failed conversation as an error.
TEST_F(BurstConnection, The64BitLibraryLogsAResetAsAnError) {
  const config_profile before = config_profile_in_use().profile;
  config_use_profile(config_profile::engine64);
  burst_client client(port());
  ASSERT_EQ(client.open(), "<burst>");
  ASSERT_EQ(client.connection().exchange(kBurstCommand), "<burst>");
  client.connection().reset();
  // The server shares this process and reads the profile when it writes the entry. The wait
  // therefore has to end before the old profile is restored, or the reset could be logged as
  // finished.
  EXPECT_TRUE(svc_test::eventually(
      [] { return server_->log().find("ERROR: burst_service oid=12 thread=") != std::string::npos; }))
      << server_->log();
  config_use_profile(before);
}

TEST_F(BurstConnection, StatusCountsBurstConnections) {
  burst_client client(port());
  ASSERT_EQ(client.open(), "<burst>");
  // The counts are exact, so the slots of earlier tests' connections must be free again by now.
  EXPECT_NE(server_->request("<cmd=stat>").find("PERS[8]: burst=1 used=1 timeout=600\r\n"), std::string::npos);
  EXPECT_EQ(client.connection().exchange("<cmd=done>"), "<done>");
}

TEST_F(BurstConnection, DumpFromLoopbackWritesTheBlock) {
  const nuvtest::temp_dir root;
  // The server runs in this process and builds the dump path from NUV_ROOT when it writes the
  // file, so the variable must be set before the block is sent.
  const nuvtest::scoped_env nuv_root("NUV_ROOT", root.path());
  burst_client client(port());
  ASSERT_EQ(client.open(), "<burst>");
  std::vector<address_record> records = {{"JOHN DOE", {"50 W 34TH ST", "NEW YORK NY 10001"}}};
  burst_header header;
  // The block index forms the end of the file name: order id 12 and index 5 give "12.5".
  header.index = 5;
  header.count = 1;
  header.service = (3u << 16) | 0x1F;  // logic 3, months 3, mask 31 (28 without batch and diagnostic)
  header.dump = true;
  std::snprintf(header.client, sizeof header.client, "MAILER");
  std::string block;
  ASSERT_TRUE(build_burst_block(header, body_of(records), &block));
  EXPECT_EQ(lines_of(client.run(block)).size(), 1u);
  // The dump is written and closed before matching starts, so the file is complete once the result
  // has arrived. The two tabs after the name enclose an empty second name, as the record has no
  // "::", and the line feed within the address became a tab.
  EXPECT_EQ(nuvtest::read_file(root.file("12.5")),
            "<<MAILER cnt=1 svc=28 logic=3 months=3>>\n1\tJOHN DOE\t\t50 W 34TH ST\tNEW YORK NY 10001\n");
  // The addresses are the mailer's: only the server's own account reads them.
  struct stat info {};
  ASSERT_EQ(stat(root.file("12.5").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// One connection writes a bounded number of dump files.
TEST_F(BurstConnection, DumpFilesOfAConnectionAreCapped) {
  const nuvtest::temp_dir root;
  const nuvtest::scoped_env nuv_root("NUV_ROOT", root.path());
  burst_client client(port());
  ASSERT_EQ(client.open(), "<burst>");
  const std::vector<address_record> records = {{"JOHN DOE", {"50 W 34TH ST", "NEW YORK NY 10001"}}};
  // Two more than the limit of 64: indexes 0 to 63 write their files, 64 and 65 are refused. All
  // blocks must go over one connection, because the count is kept in its own buffers.
  constexpr int kBlocks = 66;
  for (int index = 0; index < kBlocks; ++index) {
    burst_header header;
    header.index = index;
    header.count = 1;
    header.service = 1;
    header.dump = true;
    std::string block;
    ASSERT_TRUE(build_burst_block(header, body_of(records), &block));
    // A refused dump does not fail the block: it is still matched and answered.
    ASSERT_EQ(lines_of(client.run(block)).size(), 1u) << "block " << index;
  }
  EXPECT_TRUE(std::filesystem::exists(root.file("12.63")));
  EXPECT_FALSE(std::filesystem::exists(root.file("12.64")));
  EXPECT_NE(server_->log().find("WARNING: dump refused: the connection wrote its most dump files"),
            std::string::npos);
  EXPECT_EQ(client.connection().exchange("<cmd=done>"), "<done>");
}

// The result lines equal what the engine's burst line writer gives for the
// same records on the test's own thread, over one connection and over
// eight at once.
class BurstResults : public BurstConnection, public testing::WithParamInterface<int> {};

// Repeats on the calling thread what the server does for a block: connect the thread, set the
// request flags, turn on batch mode, then match and format record by record. The checks are EXPECT
// because ASSERT cannot be used in a function that returns a value.
std::string in_process_lines(const std::vector<address_record>& records) {
  EXPECT_EQ(connect_ams_db_thread(), 0);
  thread_record& r = *current_record();
  set_request_flags(r.request, RECORD_FORM, 0, current_service_bytes());
  r.request.batch = 1;
  std::string text;
  for (const address_record& record : records) {
    std::string address;
    // Line feeds go between the lines only: "A" and "B" become "A\nB", with none at the end.
    for (const std::string& line : record.lines) address += (address.empty() ? "" : "\n") + line;
    std::string name = record.name;
    match_address(address.data(), name.data(), nullptr);
    char line[kBurstLineMax + 1];
    const int length = format_burst_line(line, sizeof line);
    EXPECT_GE(length, 0);
    // A failed format returns a negative length, which would turn into a huge size; it is raised
    // to 0 since EXPECT does not stop the function.
    text.append(line, static_cast<std::size_t>(std::max(length, 0)));
  }
  (void)close_ams_db();
  return text;
}

TEST_P(BurstResults, EqualTheInProcessWriter) {
  const std::vector<address_record> records = universe_records();
  const std::string expected = in_process_lines(records);
  ASSERT_EQ(lines_of(expected).size(), records.size());
  const std::string block = block_of(body_of(records), static_cast<int>(records.size()));
  const int connections = GetParam();
  // Sized before the threads start, so each client writes only its own element and no lock is
  // needed.
  std::vector<std::string> got(static_cast<std::size_t>(connections));
  std::vector<std::thread> clients;
  for (int i = 0; i < connections; ++i) {
    clients.emplace_back([&, i] {
      burst_client client(port());
      // A client that is not granted a connection leaves its text empty, which the comparison
      // after the join reports.
      if (client.open() != "<burst>") return;
      // Two blocks on one connection must give the expected lines twice, so nothing of the first
      // may leak into the second.
      for (int b = 0; b < 2; ++b) got[static_cast<std::size_t>(i)] += client.run(block);
      (void)client.connection().exchange("<cmd=done>");
    });
  }
  for (std::thread& c : clients) c.join();
  for (const std::string& text : got) EXPECT_EQ(text, expected + expected);
}

INSTANTIATE_TEST_SUITE_P(Connections, BurstResults, testing::Values(1, 8));

// The stop ends a burst connection that waits for its next block.
TEST(BurstStop, EndsAWaitingConnection) {
  // Uses a server of its own, because the test stops it while the client is still connected.
  running_server server(burst_options());
  burst_client client(server.port());
  ASSERT_EQ(client.open(), "<burst>");
  // The connection's thread holds no bytes of a message, so it ends at its next look at the stop
  // request, at most about 100 ms later, rather than after the full waits.
  EXPECT_EQ(server.stop(), 0) << server.log();
  EXPECT_TRUE(client.connection().closed_by_server());
  // Once the stop has returned, the count of memory held for connections must be back at zero.
  EXPECT_EQ(the_server().svc_memory.load(), 0);
}

}  // namespace
