// standin listsvc: the remote list service. Answers each request on its
// own connection and logs it as one line:
//   | request          | answer                              |
//   |------------------|-------------------------------------|
//   | "<m0\t...>"      | --answer (OK)                       |
//   | "<tp\t...>"      | --answer                            |
//   | "<time>"         | --time TEXT, else the local time,   |
//   |                  | MM/DD/YYYY hh:mm:ss                 |
//   | "<m2\t...>"      | --answer                            |
//   | anything else    | "NO"                                |
// Each answer ends with "<<FIN>>". Runs until it is stopped.

#include <cstdio>
#include <ctime>
#include <string>

#include "platform/net.h"
#include "tools/standin/modes.h"

namespace {

constexpr std::int64_t kRequestWaitUs = 5'000'000;

std::string answer_for(const std::string& request, const std::string& answer, const std::string& time_text) {
  if (request.starts_with("<time>") && !time_text.empty()) return time_text;
  if (request.starts_with("<time>")) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%m/%d/%Y %H:%M:%S", &local);
    return text;
  }
  if (request.starts_with("<m0\t") || request.starts_with("<tp\t") || request.starts_with("<m2\t")) return answer;
  return "NO";
}

void serve(int fd, const std::string& answer, const std::string& time_text, std::FILE* log) {
  std::string request;
  char buf[4096];
  while (request.find('>') == std::string::npos &&
         platform::wait_socket(fd, platform::socket_wait::readable, kRequestWaitUs) == 1) {
    const ssize_t n = platform::recv_some(fd, buf, sizeof buf);
    if (n <= 0) break;
    request.append(buf, size_t(n));
  }
  if (log != nullptr) {
    std::string line = request;
    for (char& c : line) {
      if (c == '\n' || c == '\r') c = ' ';
    }
    std::fprintf(log, "%s\n", line.c_str());
    std::fflush(log);
  }
  const std::string reply = answer_for(request, answer, time_text) + "<<FIN>>";
  (void)platform::send_some(fd, reply.data(), reply.size());
  platform::shutdown_send(fd);
  platform::close_socket(fd);
}

}  // namespace

int run_listsvc_mode(const std::vector<std::string_view>& args) {
  std::string port_file, answer = "OK", log_path, time_text;
  for (size_t i = 0; i + 1 < args.size(); i += 2) {
    if (args[i] == "--port-file") port_file = args[i + 1];
    else if (args[i] == "--answer") answer = args[i + 1];
    else if (args[i] == "--log") log_path = args[i + 1];
    else if (args[i] == "--time") time_text = args[i + 1];
    else return 2;
  }
  if (port_file.empty() || args.size() % 2 != 0) return 2;
  std::FILE* log = log_path.empty() ? nullptr : std::fopen(log_path.c_str(), "a");
  const int listener = listen_with_port_file(port_file, 16);
  if (listener < 0) return 1;
  for (;;) {
    const int fd = platform::accept_connection(listener);
    if (fd < 0) continue;
    serve(fd, answer, time_text, log);  // one at a time: requests are short
  }
}
