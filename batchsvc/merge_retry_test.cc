// A block whose merge keeps failing: each failure counts against the block
// as a failure on the server that coded it, so the block goes to another
// server when one is up, and the job ends as toxic data once the block has
// failed on two servers (or twice on the only one), with nothing of it
// written and no coded list left.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "batchsvc/job_threads.h"
#include "batchsvc/list_import.h"
#include "batchsvc/ovsvc_testing.h"

namespace batchsvc {
namespace {

struct MergeCase {
  const char* name;
  int servers;
  std::vector<std::string> headers;  // the headers each server received
};
class MergeRetry : public testing_support::ovsvc_job, public ::testing::WithParamInterface<MergeCase> {};

TEST_P(MergeRetry, BlockThatNeverMergesIsToxicData) {
  const MergeCase& c = GetParam();
  std::vector<testing_support::child> standins(size_t(c.servers));
  std::vector<int> ports;
  for (int i = 0; i < c.servers; ++i) {
    ports.push_back(start_standin({"burst", "--log", dir_.file("headers" + std::to_string(i) + ".log")},
                                  &standins[size_t(i)]));
  }
  testing_support::write_list(list_path(), 5);
  job j;
  j.dir = job_dir();
  j.settings.input_path = list_path();
  j.settings.client_text = "127.0.0.1";
  j.settings.order_id = 9;
  ASSERT_EQ(parse_ovd(kBuiltInOvd, &j.description), kOvdDelimited);
  j.description.built_in = true;
  ASSERT_TRUE(parse_server_list(servers(ports, ":"), &j.servers));
  ASSERT_EQ(import_list(j, false, 8192, [](int) {}), 0);
  ASSERT_EQ(j.blocks.size(), 1u);
  // Fewer keys than records: the merge of the block fails every time.
  j.blocks[0].keys.resize(2);
  j.states = std::make_unique<block_state[]>(j.blocks.size());
  std::string failed;
  ASSERT_TRUE(j.outputs.open(j.dir, &failed));
  {
    job_threads threads(j, merge_options{});
    ASSERT_EQ(threads.start(c.servers), c.servers);
    while (j.running() || !threads.closed()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(j.end.load(), kJobToxicData);
  EXPECT_EQ(j.toxic_text, "9.0.127.0.0.1");
  EXPECT_EQ(j.states[0].live_failures, 2);
  // First as it was built, then with the dump request (on the other
  // server when there is one, whichever took it first).
  std::vector<std::string> seen;
  for (int i = 0; i < c.servers; ++i) seen.push_back(nuvtest::read_file(dir_.file("headers" + std::to_string(i) + ".log")));
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, c.headers);
  // Nothing of the block reached the coded list, and no coded list is left.
  j.outputs.discard();
  EXPECT_NE(access(job_file("a_list.csv").c_str(), F_OK), 0);
  EXPECT_NE(access(job_file("a_list.csv.tmp").c_str(), F_OK), 0);
}
const MergeCase kMergeCases[] = {
    {"OneServer", 1, {"<b=0 c=5 s=1 a=127.0.0.1>\n<B=0 c=5 s=1 a=127.0.0.1>\n"}},
    {"TwoServers", 2, {"<B=0 c=5 s=1 a=127.0.0.1>\n", "<b=0 c=5 s=1 a=127.0.0.1>\n"}},
};
INSTANTIATE_TEST_SUITE_P(Servers, MergeRetry, ::testing::ValuesIn(kMergeCases),
                         testing_support::case_name<MergeCase>);

}  // namespace
}  // namespace batchsvc
