// The burst client and "nuvdiag burst" against the address server's burst
// connections on the test universe.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/burst_block.h"
#include "matching/match_cases_testing.h"
#include "server/svc_testing.h"
#include "tests/support/test_support.h"
#include "tools/burst_client/burst_client.h"

namespace {

using svc_test::running_server;
using svc_test::server_options;

constexpr int kOrderId = 31;
constexpr std::string_view kClientText = "127.0.0.1";

struct address_record {
  std::string name;
  std::string joined;  // the lines joined by "::"
};

// The addresses of the universe's match cases.
std::vector<address_record> universe_records() {
  std::vector<address_record> records;
  for (const match_cases::match_case& c : match_cases::load()) records.push_back({c.name, c.address});
  return records;
}

// "1 MAIN ST::X IL 60000" gives two lines; a text without "::" gives one, even when it is empty.
// The views point into the caller's text, which must outlive them.
std::vector<std::string_view> lines_of(std::string_view joined) {
  std::vector<std::string_view> lines;
  for (std::size_t cut; (cut = joined.find("::")) != std::string_view::npos; joined.remove_prefix(cut + 2)) {
    lines.push_back(joined.substr(0, cut));
  }
  lines.push_back(joined);
  return lines;
}

// Puts the records one after the other in the order given, which is the order the result lines are
// compared in.
std::string body_of(const std::vector<address_record>& records) {
  std::string body;
  for (const address_record& r : records) append_burst_record(body, r.name, "", lines_of(r.joined));
  return body;
}

// The count is passed apart from the body so that a test can announce a number of records that the
// body does not hold.
burst_header header_of(int index, int count) {
  burst_header header;
  header.index = index;
  header.count = count;
  header.service = 1;
  kClientText.copy(header.client, kClientText.size());
  return header;
}

// Only text closed by a line feed counts as a line: "a\nb\n" gives two, while "a\nb" gives one. A
// result whose last line end is lost therefore comes out one line short.
std::vector<std::string> split_lf(std::string_view text) {
  std::vector<std::string> lines;
  for (std::size_t end; (end = text.find('\n')) != std::string_view::npos; text.remove_prefix(end + 1)) {
    lines.emplace_back(text.substr(0, end));
  }
  return lines;
}

// One server serves the whole suite, so the tests also show that it survives what earlier ones did
// to it. Each test opens its own connection.
class BurstAgainstServer : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_options options;
    options.pool_threads = 4;
    options.pers_threads = 4;
    server_ = std::make_unique<running_server>(options);
  }
  static void TearDownTestSuite() {
    // The exit status is checked here, so a server that ends badly fails the suite and its log is
    // shown.
    EXPECT_EQ(server_->stop(), 0) << server_->log();
    server_.reset();
  }
  static std::string port() { return server_->port_text(); }

  void SetUp() override {
    records_ = universe_records();
    // The tests take the first two records apart and split the set into blocks of two; five
    // records already make three blocks, the last one not full.
    ASSERT_GE(records_.size(), 5u);
  }

  static std::unique_ptr<running_server> server_;
  std::vector<address_record> records_;
};
std::unique_ptr<running_server> BurstAgainstServer::server_;

TEST_F(BurstAgainstServer, BlocksOnOneConnectionGiveOneLinePerRecord) {
  burst_connection connection;
  std::string error;
  // The last argument asks for the data version before the burst is opened; data_revision() is
  // filled from that answer.
  ASSERT_TRUE(connection.open("127.0.0.1", port(), kOrderId, kClientText, &error, true)) << error;
  EXPECT_EQ(connection.data_revision().size(), 4u);
  // The whole set, then its first record alone, then an empty block: the
  // connection carries them one after the other.
  const std::vector<std::vector<address_record>> blocks = {
      records_, {records_.front()}, {}};
  std::vector<std::string> whole_set;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const int count = static_cast<int>(blocks[i].size());
    const burst_block_result result = connection.run_block(header_of(static_cast<int>(i), count), body_of(blocks[i]));
    ASSERT_TRUE(result.ok) << result.error_step << ": " << result.error << "\n" << server_->log();
    EXPECT_EQ(result.resends, 0);
    const std::vector<std::string> lines = split_lf(result.result_lines);
    ASSERT_EQ(lines.size(), blocks[i].size());
    // Three tabs make four fields, and they must be there even when fields are empty.
    for (const std::string& line : lines) EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 3) << line;
    // Kept from the first block, whose first record is sent again alone as the second block.
    if (i == 0) whole_set = lines;
    if (i == 1) {
      EXPECT_EQ(lines.front(), whole_set.front()) << "a record's line does not depend on its block";
    }
  }
  EXPECT_TRUE(connection.done(&error)) << error;
  EXPECT_FALSE(connection.is_open());
}

TEST_F(BurstAgainstServer, BlockRefusedThreeTimesIsGivenUp) {
  burst_connection connection;
  std::string error;
  ASSERT_TRUE(connection.open("127.0.0.1", port(), kOrderId, kClientText, &error)) << error;
  // A header count of 3 over 2 records: "no burst delimiter" each time.
  const std::vector<address_record> two(records_.begin(), records_.begin() + 2);
  const burst_block_result result = connection.run_block(header_of(0, 3), body_of(two));
  EXPECT_FALSE(result.ok);
  // error_step names the state in which the client gave up, while error keeps the server's last
  // refusal with the state it was met in. Three sends make two resends.
  EXPECT_EQ(result.error_step, "Q3S(b) -- TOO MANY RETRIES - GIVING UP");
  EXPECT_EQ(result.error, "Q2R(b) ERROR: no burst delimiter");
  EXPECT_EQ(result.resends, 2);
  EXPECT_FALSE(connection.is_open());
  // The server is still there for the next connection.
  ASSERT_TRUE(connection.open("127.0.0.1", port(), kOrderId, kClientText, &error)) << error;
  // The same two records with the right count pass, so the refusal above came from the header
  // alone. The connection object is used again after its failure.
  const burst_block_result next = connection.run_block(header_of(1, 2), body_of(two));
  EXPECT_TRUE(next.ok) << next.error_step << ": " << next.error;
  EXPECT_TRUE(connection.done(&error)) << error;
}

// Compares the program's output with the lines the client gets for the same records in one block.
// This works because a record's line does not depend on the block it travels in.
TEST_F(BurstAgainstServer, DiagPrintsTheLinesOfTheClientNumberedAcrossBlocks) {
  // The reference: every record in one block through the client.
  burst_connection connection;
  std::string error;
  ASSERT_TRUE(connection.open("127.0.0.1", port(), kOrderId, kClientText, &error)) << error;
  const burst_block_result whole =
      connection.run_block(header_of(0, static_cast<int>(records_.size())), body_of(records_));
  ASSERT_TRUE(whole.ok) << whole.error_step << ": " << whole.error;
  ASSERT_TRUE(connection.done(&error)) << error;

  nuvtest::temp_dir dir;
  const std::string file = dir.file("records.txt");
  std::string text;
  // The input file has one record a line: the name, a tab and the address lines still joined by
  // "::".
  for (const address_record& r : records_) text += r.name + "\t" + r.joined + "\r\n";
  nuvtest::write_file(file, text);
  const nuvtest::program_result r = nuvtest::run_program(
      {nuvtest::nuvdiag_path(), "burst", "127.0.0.1:" + port(), file, "--block", "2", "--oid", "5"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::string expected;
  const std::vector<std::string> lines = split_lf(whole.result_lines);
  // The numbers start at 1 and run on over the block borders; they do not start again with each
  // block.
  for (std::size_t i = 0; i < lines.size(); ++i) expected += std::to_string(i + 1) + "\t" + lines[i] + "\n";
  // Adding 1 before halving rounds up, so 5 records give 3 blocks. The 2 is the value given to
  // "--block" and must change with it.
  expected += "blocks=" + std::to_string((records_.size() + 1) / 2) + " records=" + std::to_string(records_.size()) +
              " resends=0\n";
  EXPECT_EQ(r.out, expected);
}

}  // namespace
