// A block whose merge keeps failing: sent again after each failure, and the
// third failure ends the job as toxic data with nothing of it written.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "batchsvc/job_threads.h"
#include "batchsvc/list_import.h"
#include "batchsvc/ovsvc_testing.h"

namespace batchsvc {
namespace {

class MergeRetry : public testing_support::ovsvc_job {};

TEST_F(MergeRetry, ThirdFailedMergeIsToxicData) {
  testing_support::child a;
  const int port = start_standin({"burst", "--log", dir_.file("headers.log")}, &a);
  testing_support::write_list(list_path(), 5);
  job j;
  j.dir = job_dir();
  j.settings.input_path = list_path();
  j.settings.client_text = "127.0.0.1";
  j.settings.order_id = 9;
  ASSERT_EQ(parse_ovd(kBuiltInOvd, &j.description), kOvdDelimited);
  j.description.built_in = true;
  ASSERT_TRUE(parse_server_list(servers({port}, ":"), &j.servers));
  ASSERT_EQ(import_list(j, false, 8192, [](int) {}), 0);
  ASSERT_EQ(j.blocks.size(), 1u);
  // Fewer keys than records: the merge of the block fails every time.
  j.blocks[0].keys.resize(2);
  j.states = std::make_unique<block_state[]>(j.blocks.size());
  std::string failed;
  ASSERT_TRUE(j.outputs.open(j.dir, &failed));
  {
    job_threads threads(j, merge_options{});
    ASSERT_EQ(threads.start(1), 1);
    while (j.running() || !threads.closed()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(j.end.load(), kJobToxicData);
  EXPECT_EQ(j.toxic_text, "9.0.127.0.0.1");
  EXPECT_EQ(j.states[0].merge_failures, kMergeFailuresMax);
  // Coded three times, each time as it was first built.
  const std::string header = "<b=0 c=5 s=1 a=127.0.0.1>\n";
  EXPECT_EQ(nuvtest::read_file(dir_.file("headers.log")), header + header + header);
  // Nothing of the block reached the coded list.
  ASSERT_TRUE(j.outputs.close(&failed));
  EXPECT_EQ(nuvtest::read_file(job_file("a_list.csv")), "");
}

}  // namespace
}  // namespace batchsvc
