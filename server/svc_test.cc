// The server run on the test universe: its start and stop, the protocol at
// each level, address replies, and what bad clients cannot break.
#include "server/svc.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/fault.h"
#include "platform/net.h"
#include "refdata/refdata_open.h"
#include "server/serving.h"
#include "server/svc_testing.h"

namespace {

using svc_test::calls;
using svc_test::one_request;
using svc_test::running_server;
using svc_test::server_options;

constexpr char kUnsupported[] = "<unsupported command><<FIN>>";
constexpr char kAddress[] = "50 W 34TH ST::NEW YORK NY 10001";

void reset_calls() {
  calls().counted = 0;
  calls().read = 0;
  calls().saved = 0;
  calls().reports = 0;
  calls().stop_allowed = true;
}

bool ends_with(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Runs run_svc with the test parts on a thread of its own, as a service
// host would, for starts that fail before the universe is needed.
struct start_outcome {
  int result = 0;
  std::string step;
  std::string message;
};

start_outcome start_with(const char* config_path) {
  start_outcome out;
  char step[16] = {};
  char message[128] = {};
  std::thread([&] { out.result = run_svc(svc_test::test_parts(), config_path, step, message); }).join();
  out.step = step;
  out.message = message;
  return out;
}

TEST(SvcStart, UnreadableConfigurationEndsWithMinusOne) {
  const amsii_test::amsii_env env(amsii_test::kTestUniverseDatabase);
  const start_outcome out = start_with(env.dir().file("absent.svc").c_str());
  EXPECT_EQ(out.result, -1);
  EXPECT_EQ(out.step, "ReadConfig()");
  EXPECT_NE(out.message.find("Opening config file"), std::string::npos) << out.message;
}

TEST(SvcStart, NoConfigurationEndsWithMinusOne) {
  const amsii_test::amsii_env env(amsii_test::kTestUniverseDatabase);
  const start_outcome out = start_with("");
  EXPECT_EQ(out.result, -1);
  EXPECT_EQ(out.step, "ReadConfig()");
  EXPECT_EQ(out.message, "\nERROR: No config file specified\n");
}

TEST(SvcStart, DataThatCannotBeOpenedEndsWithMinusTwo) {
  reset_calls();
  server_options options;
  options.ams_host = "127.0.0.1:" + std::to_string(svc_test::free_port());
  running_server server(options);
  EXPECT_EQ(server.wait_end(), -2) << server.log();
  EXPECT_EQ(server.step(), "ZtOpen()");
  EXPECT_EQ(server.message(), "");
  EXPECT_EQ(calls().read, 0);
}

TEST(SvcStart, PortInUseEndsWithMinusFive) {
  reset_calls();
  const int port = svc_test::free_port();
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  const int holder = platform::tcp_listen(addr, 1);
  ASSERT_GE(holder, 0);
  server_options options;
  options.port = std::to_string(port);
  running_server server(options);
  EXPECT_EQ(server.wait_end(), -5) << server.log();
  EXPECT_EQ(server.step(), "svc_start()");
  EXPECT_EQ(server.message(), "host=127.0.0.1 port=" + options.port);
  EXPECT_NE(server.log().find("ERROR: tcp_server.bind(98)"), std::string::npos) << server.log();
  // A failed start leaves what it opened; nothing is saved.
  EXPECT_EQ(calls().saved, 0);
  EXPECT_EQ(ZtClose(), kZtOk);
  platform::close_socket(holder);
}

struct ExchangeCase {
  const char* name;
  std::string request;
  std::string reply;  // what the client reads until the server closes
};

// One server per suite, started by the first case of the suite that the
// process runs.
template <int PoolThreads, typename Param>
class Served : public testing::TestWithParam<Param> {
 protected:
  static void SetUpTestSuite() {
    reset_calls();
    server_options options;
    options.pool_threads = PoolThreads;
    server_ = std::make_unique<running_server>(options);
  }
  static void TearDownTestSuite() {
    EXPECT_EQ(server_->stop(), 0) << server_->log();
    server_.reset();
  }
  static std::unique_ptr<running_server> server_;
};
template <int PoolThreads, typename Param>
std::unique_ptr<running_server> Served<PoolThreads, Param>::server_;

const ExchangeCase kEveryLevelCases[] = {
    {"Ping", "<cmd=ping>", "<SOCKET><<FIN>>"},
    {"PingWithMoreIsUnsupported", "<cmd=pingx>", kUnsupported},
    {"DoneIsUnsupported", "<cmd=done>", kUnsupported},
    {"NcoaIsUnsupported", "<cmd=ncoa>", kUnsupported},
    {"CommandWithoutClose", "<cmd=ech", kUnsupported},
    {"PrefixOnly", "<cmd=", kUnsupported},
    {"DispatcherReadsTheRequestAsReceived", "<cmd=echo\tA\tB>", "<cmd=echo\tA\tB><<FIN>>"},
    {"DispatcherReadsBinaryRequests", std::string("<cmd=echo\0\xff>", 12),
     std::string("<cmd=echo\0\xff><<FIN>>", 19)},
    {"MaskWithoutClose", "<<1NAME", "<<FIN>>"},
    {"NoLineAfterName", "<<1>>JOHN DOE", "<<FIN>>"},
    {"MaskOver32Bits", "<<4294967296>>N\nA", "<<FIN>>"},
    {"OverLongRequest", std::string(5000, 'A'), "ERROR: request over 1024 bytes<<FIN>>"},
};

const ExchangeCase kSingleLoopCases[] = {
    {"StatIsUnsupported", "<cmd=stat>", kUnsupported},
    {"SvcsIsUnsupported", "<cmd=svcs>", kUnsupported},
    {"PersIsUnsupported", "<cmd=pers>", kUnsupported},
    {"BrstIsUnsupported", "<cmd=brst 12>", kUnsupported},
};

const ExchangeCase kPoolCases[] = {
    {"Svcs", "<cmd=svcs>", ":RDI::LOT::LAX:<<FIN>>"},
    {"PersGetsNone", "<cmd=pers>", "<none><<FIN>>"},
    {"BrstGetsNone", "<cmd=brst 12-1>", "<none><<FIN>>"},
    {"BrstWithoutOrderIsUnsupported", "<cmd=brst>", kUnsupported},
};

using SingleLoop = Served<0, ExchangeCase>;
using Pool = Served<4, ExchangeCase>;

TEST_P(SingleLoop, Answers) { EXPECT_EQ(server_->request(GetParam().request), GetParam().reply) << server_->log(); }
TEST_P(Pool, Answers) { EXPECT_EQ(server_->request(GetParam().request), GetParam().reply) << server_->log(); }

const auto case_name = [](const auto& info) { return std::string(info.param.name); };
INSTANTIATE_TEST_SUITE_P(EveryLevel, SingleLoop, testing::ValuesIn(kEveryLevelCases), case_name);
INSTANTIATE_TEST_SUITE_P(Level, SingleLoop, testing::ValuesIn(kSingleLoopCases), case_name);
INSTANTIATE_TEST_SUITE_P(EveryLevel, Pool, testing::ValuesIn(kEveryLevelCases), case_name);
INSTANTIATE_TEST_SUITE_P(Level, Pool, testing::ValuesIn(kPoolCases), case_name);

struct AddressCase {
  const char* name;
  std::string request;
  const char* begins;  // the reply begins with this
  const char* holds;   // and holds this
  const char* ends;    // and ends with this
};

const AddressCase kAddressCases[] = {
    {"RecordForm", std::string("<<1>>JOHN DOE\n") + kAddress, "RECORD\nOBSERVATION=29 MATCHED\n", "ZIP5=10001\nZIP4=1001\n",
     "\n<<FIN>>"},
    {"RecordFormWithKeyOnOneLine", std::string("<<1>><<<7>>>JOHN DOE::") + kAddress, "RECORD\n", "ZIP4=1001\n",
     "\n<<FIN>>"},
    {"LabelForm", std::string("@@jo doe@@\r\n") + kAddress, "LABEL\n", "ZIP4=1001\n", "\n<<FIN>>"},
    {"LabelFormWithoutName", kAddress, "LABEL\n", "ZIP4=1001\n", "\n<<FIN>>"},
    {"DiagnosticWordsFollow", std::string("<<3>>JOHN DOE\n") + kAddress, "RECORD\n", "ZIP4=1001\n",
     "\n50\tW\t34TH\tST\tNEW\tYORK\tNY\t10001<<FIN>>"},
};

using AddressRequest = Served<4, AddressCase>;

TEST_P(AddressRequest, IsMatchedAndCountedOnceSent) {
  const AddressCase& c = GetParam();
  const int counted = calls().counted;
  const std::string reply = server_->request(c.request);
  EXPECT_EQ(reply.rfind(c.begins, 0), 0u) << reply;
  EXPECT_NE(reply.find(c.holds), std::string::npos) << reply;
  EXPECT_TRUE(ends_with(reply, c.ends)) << reply;
  EXPECT_TRUE(svc_test::counted_reaches(counted + 1)) << calls().counted;
}

INSTANTIATE_TEST_SUITE_P(Forms, AddressRequest, testing::ValuesIn(kAddressCases), case_name);

TEST(PoolStatus, AtRestNamesThreadZero) {
  server_options options;
  options.pool_threads = 4;
  running_server server(options);
  EXPECT_EQ(server.request("<cmd=stat>"), "POOL[4]: busy=0\r\nPERS[NONE]:Reporting thread=0\r\nDATA[up]<<FIN>>");
  // The status leaves the listen role with the leader.
  EXPECT_EQ(server.request("<cmd=stat>"), "POOL[4]: busy=0\r\nPERS[NONE]:Reporting thread=0\r\nDATA[up]<<FIN>>");
}

TEST(ServerRequests, RejectedAddressIsNotCounted) {
  reset_calls();
  running_server server;
  EXPECT_EQ(server.request("<<1>>JOHN DOE"), "<<FIN>>");
  EXPECT_EQ(calls().counted, 0);
  EXPECT_NE(server.log().find("main.parse_error(2 - request buffer format error)"), std::string::npos);
}

// The address was answered: a client that did not take the reply whole
// does not take the request out of the PS Form 3553 counts.
TEST(ServerRequests, ReplyNotSentWholeIsStillCounted) {
  reset_calls();
  running_server server;
  const std::string request = std::string("<<1>>JOHN DOE\n") + kAddress;
  {
    const platform::scoped_fault failing_send(platform::sys_op::send, 1, EPIPE);
    EXPECT_EQ(server.request(request), "");
  }
  EXPECT_NE(server.log().find("tcp_server_send.send(32)"), std::string::npos) << server.log();
  EXPECT_TRUE(svc_test::counted_reaches(1)) << calls().counted;
  EXPECT_EQ(server.request(request).rfind("RECORD", 0), 0u);
  EXPECT_TRUE(svc_test::counted_reaches(2)) << calls().counted;
}

struct StopCase {
  const char* name;
  int pool_threads;
};

class StopCommand : public testing::TestWithParam<StopCase> {};

TEST_P(StopCommand, IsServedToPermittedPeersOnly) {
  reset_calls();
  server_options options;
  options.pool_threads = GetParam().pool_threads;
  running_server server(options);
  calls().stop_allowed = false;
  EXPECT_EQ(server.request("<cmd=stop>"), "<denied><<FIN>>");
  EXPECT_NE(server.log().find("stop refused: the peer is not a loopback address\n127.0.0.1\n"), std::string::npos)
      << server.log();
  EXPECT_EQ(server.request("<cmd=ping>"), "<SOCKET><<FIN>>");

  calls().stop_allowed = true;
  EXPECT_EQ(server.request("<cmd=stop>"), "<svc shutdown><<FIN>>");
  EXPECT_EQ(server.wait_end(), 0) << server.log();
  EXPECT_EQ(calls().saved, 1);
  EXPECT_EQ(calls().reports, 2);
  EXPECT_EQ(the_server().phase.load(), PHASE_STOPPED);
  EXPECT_EQ(the_server().svc_memory.load(), 0);
  const std::string log = server.log();
  EXPECT_LT(log.find("Ready to accept requests"), log.find("No longer accepting requests")) << log;
  // Stop order: the threads ended, then the counters saved, then the data closed.
  EXPECT_LT(log.find("Verify pool shutdown"), log.find("test counters saved")) << log;
  EXPECT_LT(log.find("test counters saved"), log.find("AMS-II Closed")) << log;
  // The listen socket is closed.
  EXPECT_EQ(server.request("<cmd=ping>"), "<no connection>");
}

INSTANTIATE_TEST_SUITE_P(Modes, StopCommand, testing::Values(StopCase{"Single", 0}, StopCase{"Pool", 4}),
                         case_name);

namespace {
// Waits until pool thread 0's status line shows `busy`.
bool pool_shows(const std::string& busy) {
  return svc_test::eventually([&] { return status_text(the_server(), 0, true).find(busy) != std::string::npos; });
}
}  // namespace

TEST(ServerStop, SvcStopEndsAnIdlePool) {
  reset_calls();
  server_options options;
  options.pool_threads = 8;
  running_server server(options);
  EXPECT_EQ(server.stop(), 0) << server.log();
  EXPECT_EQ(calls().saved, 1);
  EXPECT_NE(server.log().find("Verify pool shutdown"), std::string::npos);
}

// A stop that comes while a follower holds the listen role and serves a
// request still ends the server: thread 0, idle after its own request,
// waits for the role and must be told.
TEST(ServerStop, SvcStopWhileAFollowerServesEndsThePool) {
  reset_calls();
  server_options options;
  options.pool_threads = 3;
  running_server server(options);
  // Threads 0 and 1 take the first two requests and hand the role on;
  // thread 2 takes the third and keeps the role (no thread is idle).
  // Threads 0 and 1 end theirs first and wait for the role.
  auto slow_request = [&] { EXPECT_EQ(server.request("<cmd=slow>"), "<slow><<FIN>>"); };
  std::thread first(slow_request);
  ASSERT_TRUE(pool_shows("busy=1"));
  std::thread second(slow_request);
  ASSERT_TRUE(pool_shows("busy=2"));
  std::this_thread::sleep_for(svc_test::kSlowCommand / 2);
  std::thread third(slow_request);
  ASSERT_TRUE(pool_shows("busy=3"));
  first.join();
  second.join();
  ASSERT_TRUE(pool_shows("busy=1"));
  SvcStop();
  third.join();
  const bool stopped = svc_test::eventually([] { return the_server().phase.load() == PHASE_STOPPED; });
  EXPECT_TRUE(stopped) << server.log();
  if (!stopped) request_thread_stop(*the_server().pool[0]);  // lets the failed test end
  EXPECT_EQ(server.stop(), 0) << server.log();
  EXPECT_EQ(calls().saved, 1);
}

// PanicStop saves the counters while the threads still serve; the normal
// stop that follows does not save them again.
TEST(ServerStop, PanicStopSavesOnceAndFreesNothing) {
  reset_calls();
  server_options options;
  options.pool_threads = 4;
  running_server server(options);
  std::thread busy([&] { EXPECT_EQ(server.request("<cmd=slow>"), "<slow><<FIN>>"); });
  (void)pool_shows("busy=1");
  EXPECT_EQ(PanicStop(), 0);
  EXPECT_EQ(calls().saved, 1);
  busy.join();
  EXPECT_EQ(server.wait_end(), 0) << server.log();
  EXPECT_EQ(calls().saved, 1);
}

// With every pool thread busy the leader serves the request itself: a
// full pool never stops the server.
TEST(PoolHandOff, FullPoolKeepsServing) {
  server_options options;
  options.pool_threads = 3;
  running_server server(options);
  std::vector<std::string> replies(8);
  std::vector<std::thread> clients;
  for (std::string& reply : replies) {
    clients.emplace_back([&server, &reply] { reply = server.request("<cmd=slow>"); });
  }
  for (std::thread& c : clients) c.join();
  for (const std::string& reply : replies) EXPECT_EQ(reply, "<slow><<FIN>>");
  EXPECT_EQ(server.request("<cmd=ping>"), "<SOCKET><<FIN>>");
}

constexpr int kSilent = 1000;
constexpr int kSilentWave = 100;  // within the listen backlog of 128
constexpr int kResets = 1000;

// Requests that break the protocol, clients that go silent, reset or never
// read: afterwards the server holds what it held before and still serves.
TEST(Survival, BadClientsLeaveNoTrace) {
  server_options options;
  options.pool_threads = 4;
  running_server server(options);
  const int port = server.port();
  ASSERT_EQ(server.request(std::string("<<1>>JOHN DOE\n") + kAddress).rfind("RECORD", 0), 0u);
  const int descriptors = svc_test::open_descriptors();
  const long long svc_memory = the_server().svc_memory.load();

  std::vector<std::string> bad = {"<<", "<<>>", "@@", "@@@@", "::::", "\r\n", "<cmd=p", "<<1>><<<", "<<3>>\n",
                                  "<<3>>\n::::::", "<<255>>\n\n\n\n\n\n", std::string(REQUEST_MAX, 'A')};
  std::string every_byte;
  for (int b = 0; b < 256; ++b) every_byte += static_cast<char>(b);
  bad.push_back(every_byte);
  std::mt19937 random(18);
  for (int i = 0; i < 8; ++i) {
    std::string noise(1 + random() % REQUEST_MAX, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    bad.push_back(noise);
  }
  const std::string whole = std::string("<<3>><<<7>>>JOHN DOE\n") + kAddress;
  for (std::size_t cut = 1; cut < whole.size(); cut += 4) bad.push_back(whole.substr(0, cut));
  for (const std::string& request : bad) {
    EXPECT_TRUE(ends_with(one_request(port, request), "<<FIN>>")) << testing::PrintToString(request);
  }

  // Resets before the reply, from a second client meanwhile.
  std::atomic<int> resets_sent{0};
  std::thread resetting([port, &resets_sent] {
    const linger reset{1, 0};
    for (int i = 0; i < kResets; ++i) {
      const int fd = svc_test::connect_to(port);
      if (fd < 0) continue;
      if (svc_test::send_all(fd, i % 2 == 0 ? "<cmd=ping>" : "<cmd=echo>")) ++resets_sent;
      setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
      close(fd);
    }
  });
  // Silent connections, each closed unanswered: the server holds the
  // accepting thread a while for each, so they come in waves that the
  // listen backlog holds.
  for (int wave = 0; wave < kSilent / kSilentWave; ++wave) {
    std::vector<int> silent;
    for (int i = 0; i < kSilentWave; ++i) silent.push_back(svc_test::connect_to(port));
    for (const int fd : silent) {
      EXPECT_GE(fd, 0);
      if (fd < 0) continue;
      EXPECT_EQ(svc_test::read_to_close(fd), "");
      close(fd);
    }
  }
  resetting.join();
  EXPECT_EQ(resets_sent.load(), kResets);
  // A client that never reads its 60 KiB reply holds no thread for good.
  const int stuck = svc_test::connect_to(port, 2048);
  ASSERT_TRUE(svc_test::send_all(stuck, "<cmd=big_>"));
  for (int i = 0; i < 8; ++i) EXPECT_EQ(one_request(port, "<cmd=ping>"), "<SOCKET><<FIN>>");
  close(stuck);

  const auto deadline = std::chrono::steady_clock::now() + svc_test::kReplyBound;
  // The baseline may still hold the first request's closing socket: fewer
  // descriptors afterwards is no leak.
  while (svc_test::open_descriptors() > descriptors && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_LE(svc_test::open_descriptors(), descriptors);
  EXPECT_EQ(the_server().svc_memory.load(), svc_memory);
  // A thread may still be ending a bad client's connection (its send
  // deadline or drain): the pool is back at rest within the reply bound.
  const std::string at_rest = "POOL[4]: busy=0\r\nPERS[NONE]:Reporting thread=";
  std::string stat = one_request(port, "<cmd=stat>");
  while (stat.rfind(at_rest, 0) != 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    stat = one_request(port, "<cmd=stat>");
  }
  EXPECT_EQ(stat.rfind(at_rest, 0), 0u) << stat;
  EXPECT_EQ(one_request(port, "<cmd=ping>"), "<SOCKET><<FIN>>");
  EXPECT_EQ(server.stop(), 0) << server.log();
}

}  // namespace
