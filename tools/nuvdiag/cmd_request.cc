// nuvdiag request HOST:PORT TEXT: sends TEXT (escapes \n \r \t \\ \xNN
// decoded) to an address server as one request and prints its reply on
// one line, escaped the same way, without the end marker "<<FIN>>".
// Exit status 0 when the marker ended the reply, 1 otherwise (the error
// text is printed instead).
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/tcp_client.h"
#include "tools/nuvdiag/command.h"
#include "tools/nuvdiag/diag_escape.h"

namespace {

// The largest reply of the server with its marker, and room to spare.
constexpr std::size_t kReplySize = 65536 + 64;
// Waits for the connection's reply pieces: 2 s each.
constexpr int kWaitSeconds = 2;

int run_request(const std::vector<std::string_view>& args) {
  if (args.size() != 2) return diag_usage_error("request", "expects HOST:PORT TEXT");
  std::string host;
  std::string port;
  if (!diag_split_host_port(args[0], host, port)) return diag_usage_error("request", "HOST:PORT is required");
  const std::optional<std::string> text = unescape(args[1]);
  if (!text.has_value()) return diag_usage_error("request", "TEXT holds a bad escape");
  char message[kTcpMessageSize];
  const int fd = TcpClient(host.c_str(), port.c_str(), message, sizeof message, nullptr);
  if (fd < 0) {
    std::printf("%s\n", message);
    return 1;
  }
  std::vector<char> reply(kReplySize);
  int rc = TcpClientSend(fd, 0, kWaitSeconds, text->c_str(), message, sizeof message);
  if (rc < 0) {
    std::printf("%s\n", message);
  } else {
    rc = TcpClientRecv(fd, 0, kWaitSeconds, reply.data(), reply.size());
    print_escaped(reply.data());
  }
  close(fd);
  return rc < 0 ? 1 : 0;
}

}  // namespace

NUVDIAG_COMMAND("request", "HOST:PORT TEXT",
                "one request to an address server (TEXT escapes \\n \\r \\t \\\\ \\xNN decoded); the reply "
                "escaped the same way, without \"<<FIN>>\"",
                run_request);
