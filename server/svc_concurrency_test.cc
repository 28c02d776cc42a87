// Many clients at once against the pool of the server with its own parts:
// every reply equals the one a sequential run gives.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "matching/match_cases_testing.h"
#include "server/svc_testing.h"

namespace {

constexpr int kClients = 32;
constexpr int kPoolThreads = 8;
constexpr std::size_t kAddresses = 8;
constexpr char kFin[] = "<<FIN>>";
// The status names the busy threads and the reporting thread of the
// moment: under load only its form is fixed.
const std::string kStatBegins = "POOL[" + std::to_string(kPoolThreads) + "]: busy=";

// Record and label requests of the universe's match cases, browse
// commands, and commands of the pool level.
std::vector<std::string> requests() {
  std::vector<std::string> list = {"<cmd=svcs>",
                                   "<cmd=ping>",
                                   "<cmd=z9cd100011234>",
                                   "<cmd=pz2s00926>",
                                   "<cmd=pctdNEW YORK\tC\t0\t1>",
                                   "<cmd=pcty\t0\t-1>",
                                   "<cmd=pzp5\t0\t-1\t10008\t-1>",
                                   "<cmd=pstr0\t\tBRODWAY\t\t\t\t\t0\t0\t1\t4\t1\t-1>",
                                   "<cmd=pbld0\t\tEMPIRE STATE BLDG\tSTE\t\t0\t0\t1\t4\t1>"};
  const std::vector<match_cases::match_case> cases = match_cases::load();
  for (std::size_t i = 0; i < cases.size() && i < kAddresses; ++i) {
    const match_cases::match_case& c = cases[i];
    list.push_back("<<" + std::to_string(c.mask) + ">>" + c.name + "\n" + c.address);
    list.push_back("@@" + c.name + "@@\r\n" + c.address);
  }
  return list;
}

bool is_status(const std::string& reply) {
  return reply.rfind(kStatBegins, 0) == 0 && reply.find("\r\nPERS[NONE]:Reporting thread=") != std::string::npos &&
         reply.size() > 7 && reply.compare(reply.size() - 7, 7, kFin) == 0;
}

TEST(PoolConcurrency, RepliesEqualASequentialRun) {
  svc_test::server_options options;
  options.pool_threads = kPoolThreads;
  options.own_parts = true;
  svc_test::running_server server(options);
  const std::vector<std::string> sent = requests();
  ASSERT_GT(sent.size(), 9 + kAddresses);
  std::vector<std::string> expected;
  for (const std::string& request : sent) {
    expected.push_back(server.request(request));
    EXPECT_GT(expected.back().size(), 7u) << request;  // every request has a reply of its own
  }

  std::vector<std::string> failures(kClients);
  std::vector<std::thread> clients;
  for (int t = 0; t < kClients; ++t) {
    clients.emplace_back([&, t] {
      for (std::size_t k = 0; k <= sent.size(); ++k) {
        if (k == sent.size()) {  // the status once, at a different moment for each client
          const std::string got = server.request("<cmd=stat>");
          if (!is_status(got) && failures[t].empty()) failures[t] = "<cmd=stat> gave " + got;
          continue;
        }
        const std::size_t i = (k + static_cast<std::size_t>(t)) % sent.size();  // each client in its own order
        const std::string got = server.request(sent[i]);
        if (got != expected[i] && failures[t].empty()) failures[t] = sent[i] + " gave " + got;
      }
    });
  }
  for (std::thread& c : clients) c.join();
  for (int t = 0; t < kClients; ++t) EXPECT_EQ(failures[t], "") << "client " << t;
  EXPECT_EQ(server.stop(), 0) << server.log();
}

}  // namespace
