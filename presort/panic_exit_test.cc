// The PANIC EXIT: a group file that cannot be created ends the program
// with "-abort- PANIC EXIT ..." on its pipe and exit code 99.
#include "presort/panic_exit.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "common/log.h"
#include "common/paths.h"
#include "platform/message_pipe.h"
#include "presort/shell/pipe_client.h"
#include "presort/shell/program_exit.h"
#include "tests/support/test_support.h"

namespace {

// Runs the failing writer in a child process and checks both ends: the exit code, then the pipe
// message and the log the child left behind.
TEST(PanicExit, WriterThatCannotOpenAGroupFileEndsWithCode99) {
  // The child is forked, so it meets the listener and the folder made here.
  const std::string style = testing::FLAGS_gtest_death_test_style;
  // The fast style forks without starting the test binary again, so the child inherits this
  // listener and folder. The old style is restored afterwards for other tests.
  testing::FLAGS_gtest_death_test_style = "fast";
  nuvtest::temp_dir dir;
  nuvtest::scoped_env run("NUV_RUN", dir.path());
  const std::string list_path = dir.file("a_list.csv");
  nuvtest::write_file(list_path, "K1,4av,A,,,1 A ST,X IL 62703-1234,62703\r\n");
  // Listening starts before the fork, so the child can connect and send although the parent
  // accepts only after the child has ended.
  const int listener = platform::pipe_listen(nuv_run_path("ravuzid"));
  ASSERT_GE(listener, 0);

  // Exit codes 3 and 4 mark a pipe that did not open and a sink that returned, so neither can pass
  // for 99.
  EXPECT_EXIT(
      {
        shell::program_init({"ravov", ""});
        NUVLogInit(dir.file("ravov.log").c_str(), "ravov", 0);
        if (!shell::ipc_open("ravuzid")) _exit(3);
        std::FILE* input = std::fopen(list_path.c_str(), "rb");
        std::FILE* auto_list = std::fopen(dir.file("auto_list.csv").c_str(), "wb");
        PIECE piece;
        std::strcpy(piece.zip5, "62703");
        SORT_GROUP group;
        group.first = group.last = &piece;
        group.total = 1;
        presorted_list_settings settings;
        settings.input = input;
        settings.auto_list = auto_list;
        settings.group_dir = dir.file("missing");
        settings.sink = presort::panic_exit_sink();
        presorted_list_writer writer(settings, presorted_list_options{});
        (void)writer.UpdList(group, &piece, 1, 1, 4);
        _exit(4);  // the sink must not return
      },
      testing::ExitedWithCode(presort::kPanicExitCode), "");
  testing::FLAGS_gtest_death_test_style = style;

  const int conn = platform::pipe_accept(listener, 5'000'000);
  ASSERT_GE(conn, 0);
  std::string message;
  ASSERT_EQ(platform::pipe_receive(conn, &message, 5'000'000), 1);
  // The group folder "missing" is never created, hence errno 2 (ENOENT); the 4 in the file name is
  // the container number given to UpdList.
  EXPECT_EQ(message, "-abort- PANIC EXIT ERROR: auto_open() errno=2 on group_4.csv");
  EXPECT_EQ(platform::pipe_receive(conn, &message, 5'000'000), 0);  // nothing after it
  platform::pipe_close(conn);
  platform::pipe_close(listener);
  const std::string log = nuvtest::read_file(dir.file("ravov.log"));
  EXPECT_NE(log.find("ravov -- Abnormal Shutdown"), std::string::npos) << log;
  EXPECT_NE(log.find("PANIC EXIT"), std::string::npos) << log;
}

}  // namespace
