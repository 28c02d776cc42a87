#include "platform/message_pipe.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/fault.h"
#include "tests/support/test_support.h"

namespace {

bool close_on_exec(int fd) { return (fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0; }

// A listener at a fresh path with one connected client.
class PipePair : public testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.file("p");
    listener_ = platform::pipe_listen(path_);
    ASSERT_GE(listener_, 0) << errno;
    client_ = platform::pipe_connect(path_);
    ASSERT_GE(client_, 0) << errno;
    server_ = platform::pipe_accept(listener_, 1'000'000);
    ASSERT_GE(server_, 0) << errno;
  }
  void TearDown() override {
    platform::pipe_close(server_);
    platform::pipe_close(client_);
    platform::pipe_close(listener_);
  }
  nuvtest::temp_dir dir_;
  std::string path_;
  int listener_ = -1, client_ = -1, server_ = -1;
};

struct SendCase {
  const char* name;
  std::string text;
  bool sent;
};

class PipeSend : public PipePair, public testing::WithParamInterface<SendCase> {};

// A message arrives whole and alone; one too long for the reader's buffer,
// or holding a NUL the reader would cut at, is refused before it is sent.
TEST_P(PipeSend, SendsWholeMessagesWithinTheLimit) {
  const SendCase& c = GetParam();
  errno = 0;
  EXPECT_EQ(platform::pipe_send(client_, c.text), c.sent);
  if (!c.sent) {
    EXPECT_EQ(errno, EMSGSIZE);
    ASSERT_TRUE(platform::pipe_send(client_, "next"));
  }
  std::string got;
  ASSERT_EQ(platform::pipe_receive(server_, &got, 1'000'000), 1) << errno;
  EXPECT_EQ(got, c.sent ? c.text : "next");
}

const SendCase kSendCases[] = {
    {"Empty", "", true},
    {"Progress", "-wait- Importing... 100000", true},
    {"Longest", std::string(1023, 'x'), true},
    {"OneTooLong", std::string(1024, 'x'), false},
    {"InnerNul", std::string("a\0b", 3), false},
};
INSTANTIATE_TEST_SUITE_P(Texts, PipeSend, testing::ValuesIn(kSendCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(PipePair, MessagesKeepTheirBoundaries) {
  ASSERT_TRUE(platform::pipe_send(client_, "1"));
  ASSERT_TRUE(platform::pipe_send(client_, "-done-"));
  std::string a, b;
  ASSERT_EQ(platform::pipe_receive(server_, &a, 1'000'000), 1);
  ASSERT_EQ(platform::pipe_receive(server_, &b, 1'000'000), 1);
  EXPECT_EQ(a, "1");
  EXPECT_EQ(b, "-done-");
}

TEST_F(PipePair, DescriptorsAreCloseOnExec) {
  EXPECT_TRUE(close_on_exec(listener_));
  EXPECT_TRUE(close_on_exec(client_));
  EXPECT_TRUE(close_on_exec(server_));
}

// The reader has gone: the writer gets EPIPE and lives (no SIGPIPE).
TEST_F(PipePair, SendToAClosedReaderFailsWithoutASignal) {
  platform::pipe_close(server_);
  server_ = -1;
  errno = 0;
  EXPECT_FALSE(platform::pipe_send(client_, "-done-"));
  EXPECT_EQ(errno, EPIPE);
}

TEST_F(PipePair, ClosedWriterEndsTheReader) {
  platform::pipe_close(client_);
  client_ = -1;
  std::string got;
  EXPECT_EQ(platform::pipe_receive(server_, &got, 1'000'000), 0);
}

TEST_F(PipePair, ReceiveTimesOutWhenNothingComes) {
  std::string got;
  EXPECT_EQ(platform::pipe_receive(server_, &got, 1000), -1);
  EXPECT_EQ(errno, ETIMEDOUT);
}

struct RawCase {
  const char* name;
  std::string bytes;
};
class PipeReceiveDamaged : public PipePair, public testing::WithParamInterface<RawCase> {};

// A writer that does not keep the form: too long, or no NUL. The reader
// reports it and keeps at most its buffer's bytes.
TEST_P(PipeReceiveDamaged, RefusesMessagesOutOfForm) {
  const std::string& bytes = GetParam().bytes;
  ASSERT_EQ(send(client_, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
  std::string got;
  EXPECT_EQ(platform::pipe_receive(server_, &got, 1'000'000), -1);
  EXPECT_EQ(errno, EBADMSG);
  EXPECT_LE(got.size(), platform::kPipeMessageMax);
}
const RawCase kRawCases[] = {
    {"NoNul", "-done-"},
    {"LongerThanTheBuffer", std::string(2000, 'y') + '\0'},
};
INSTANTIATE_TEST_SUITE_P(Bytes, PipeReceiveDamaged, testing::ValuesIn(kRawCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(PipePair, SecondLiveListenerFails) {
  errno = 0;
  EXPECT_EQ(platform::pipe_listen(path_), -1);
  EXPECT_EQ(errno, EADDRINUSE);
}

// A listener that ended without removing its socket file leaves a stale
// file; the next listener replaces it and clients reach the new one.
TEST(MessagePipe, StaleSocketFileIsReplaced) {
  nuvtest::temp_dir dir;
  const std::string path = dir.file("stale");
  const int first = platform::pipe_listen(path);
  ASSERT_GE(first, 0);
  platform::pipe_close(first);
  ASSERT_EQ(access(path.c_str(), F_OK), 0);
  const int second = platform::pipe_listen(path);
  ASSERT_GE(second, 0) << errno;
  const int client = platform::pipe_connect(path);
  EXPECT_GE(client, 0);
  platform::pipe_close(client);
  platform::pipe_close(second);
}

TEST(MessagePipe, ConnectWithoutListenerFails) {
  nuvtest::temp_dir dir;
  EXPECT_EQ(platform::pipe_connect(dir.file("none")), -1);
  EXPECT_EQ(errno, ENOENT);
}

TEST(MessagePipe, PathTooLongForASocketAddress) {
  EXPECT_EQ(platform::pipe_listen("/tmp/" + std::string(sizeof(sockaddr_un::sun_path), 'n')), -1);
  EXPECT_EQ(errno, ENAMETOOLONG);
}

TEST_F(PipePair, InjectedSendFailure) {
  platform::scoped_fault fault(platform::sys_op::send, 1, EPIPE);
  EXPECT_FALSE(platform::pipe_send(client_, "1"));
  EXPECT_EQ(errno, EPIPE);
  EXPECT_TRUE(platform::pipe_send(client_, "2"));
}

}  // namespace
