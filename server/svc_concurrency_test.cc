// Many clients at once against the pool: every reply equals the one a
// sequential run gives.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "matching/match_cases_testing.h"
#include "server/svc_testing.h"

namespace {

constexpr int kClients = 32;
constexpr std::size_t kAddresses = 8;

// Record and label requests of the universe's match cases, and commands of
// the pool level and of the dispatcher.
std::vector<std::string> requests() {
  std::vector<std::string> list = {"<cmd=svcs>", "<cmd=echo\tA>", "<cmd=ping>"};
  const std::vector<match_cases::match_case> cases = match_cases::load();
  for (std::size_t i = 0; i < cases.size() && i < kAddresses; ++i) {
    const match_cases::match_case& c = cases[i];
    list.push_back("<<" + std::to_string(c.mask) + ">>" + c.name + "\n" + c.address);
    list.push_back("@@" + c.name + "@@\r\n" + c.address);
  }
  return list;
}

TEST(PoolConcurrency, RepliesEqualASequentialRun) {
  svc_test::server_options options;
  options.pool_threads = 8;
  const svc_test::running_server server(options);
  const std::vector<std::string> sent = requests();
  ASSERT_GT(sent.size(), 3 + kAddresses);
  std::vector<std::string> expected;
  for (const std::string& request : sent) expected.push_back(server.request(request));

  std::vector<std::string> failures(kClients);
  std::vector<std::thread> clients;
  for (int t = 0; t < kClients; ++t) {
    clients.emplace_back([&, t] {
      for (std::size_t k = 0; k < sent.size(); ++k) {
        const std::size_t i = (k + static_cast<std::size_t>(t)) % sent.size();  // each client in its own order
        const std::string got = server.request(sent[i]);
        if (got != expected[i] && failures[t].empty()) failures[t] = sent[i] + " gave " + got;
      }
    });
  }
  for (std::thread& c : clients) c.join();
  for (int t = 0; t < kClients; ++t) EXPECT_EQ(failures[t], "") << "client " << t;
}

}  // namespace
