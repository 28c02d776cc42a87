// The job's threads in this process (so ThreadSanitizer sees them): six
// workers over two stand-in servers code a list of 50 blocks.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "batchsvc/job_threads.h"
#include "batchsvc/list_import.h"
#include "batchsvc/ovsvc_testing.h"

namespace batchsvc {
namespace {

class JobThreads : public testing_support::ovsvc_job {};

TEST_F(JobThreads, FiftyBlocksOverTwoServers) {
  constexpr int kRecords = 50 * kBurstRecordsMax;
  testing_support::child a, b;
  const int pa = start_standin({"burst"}, &a), pb = start_standin({"burst"}, &b);
  testing_support::write_list(list_path(), kRecords);
  job j;
  j.dir = job_dir();
  j.settings.input_path = list_path();
  j.settings.client_text = "127.0.0.1";
  ASSERT_EQ(parse_ovd(kBuiltInOvd, &j.description), kOvdDelimited);
  j.description.built_in = true;
  // Three connections on each server, so that all six workers run.
  const std::string three = ":127.0.0.1:" + std::to_string(pa) + ":3,127.0.0.1:" + std::to_string(pb) + ":3";
  ASSERT_TRUE(parse_server_list(three, &j.servers));
  ASSERT_EQ(import_list(j, false, 8192, [](int) {}), 0);
  ASSERT_EQ(j.blocks.size(), 50u);
  j.states = std::make_unique<block_state[]>(j.blocks.size());
  std::string failed;
  ASSERT_TRUE(j.outputs.open(j.dir, &failed));
  {
    job_threads threads(j, merge_options{});
    ASSERT_EQ(threads.start(6), 6);
    while (j.running() || !threads.closed()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(j.end.load(), kJobDone);
  EXPECT_EQ(testing_support::count_lines(nuvtest::read_file(job_file("a_list.csv"))), kRecords);
  EXPECT_TRUE(nuvtest::read_file(job_file("ps3553.dat")).starts_with(std::to_string(kRecords) + "\t"));
}

}  // namespace
}  // namespace batchsvc
