// standin line --port-file F [switches]
//
// Listens on 127.0.0.1 at a port the system chooses, writes that port into
// F (whole, once listening), and serves one connection at a time, each
// request one receive of at most 1,024 bytes, each answer followed by
// "<<FIN>>":
//   "<cmd=ping>"  "<SOCKET>" (or "<XINETD>" with --xinetd)
//   "<cmd=amsv>"  "<VERSION>" (--version TEXT, default 0725)
//   "<cmd=pers>"  "<ready>" (or "<busy>" with --no-persistent)
//   "<<MASK>>..." a record reply: the reply of the table (--replies F) for
//                 the request's first address line, else a reply without
//                 candidates; its 5-digit length is put in front.
// Switches for faults:
//   --cut N         every record reply is cut to its first N bytes
//   --exit-after N  the process ends after answering N record requests
//   --log F         appends "connect" per connection and "request LINE" per
//                   record request
//
// Table lines: the first address line, a TAB, and the reply from its sixth
// character on, with \t, \r, \n and \\ for TAB, CR, LF and backslash.

#include <charconv>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include "platform/net.h"
#include "tools/standin/modes.h"

namespace {

constexpr size_t kRequestSize = 1024;
// A reply without candidates (after its length): no candidates,
// observation 33 (<NO_ADDRESS>), no PMB, none chosen, match states 0, mode
// and last-line marks '0', no address type, no key word, line index and
// LACSLink status 0, then "empty".
const std::string kNoCandidates =
    "   0  33" + std::string(32, ' ') + "   0   0   0" + "00 " + std::string(32, ' ') + "00" + "empty";

struct line_options {
  std::string port_file, replies, log, version = "0725";
  bool xinetd = false, persistent = true;
  long cut = -1, exit_after = -1;
};

std::string unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char e = text[++i];
    out += e == 't' ? '\t' : e == 'r' ? '\r' : e == 'n' ? '\n' : e;
  }
  return out;
}

bool parse(const std::vector<std::string_view>& args, line_options& o) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view a = args[i];
    const bool has_value = i + 1 < args.size();
    auto number = [&](long& out) {
      const std::string_view v = args[++i];
      return std::from_chars(v.data(), v.data() + v.size(), out).ec == std::errc();
    };
    if (a == "--xinetd") {
      o.xinetd = true;
    } else if (a == "--no-persistent") {
      o.persistent = false;
    } else if (!has_value) {
      return false;
    } else if (a == "--port-file") {
      o.port_file = args[++i];
    } else if (a == "--replies") {
      o.replies = args[++i];
    } else if (a == "--log") {
      o.log = args[++i];
    } else if (a == "--version") {
      o.version = args[++i];
    } else if (a == "--cut") {
      if (!number(o.cut)) return false;
    } else if (a == "--exit-after") {
      if (!number(o.exit_after)) return false;
    } else {
      return false;
    }
  }
  return !o.port_file.empty();
}

std::map<std::string, std::string> load_replies(const std::string& path) {
  std::map<std::string, std::string> table;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    const size_t tab = line.find('\t');
    if (tab != std::string::npos) table[line.substr(0, tab)] = unescape(line.substr(tab + 1));
  }
  return table;
}

void log_line(const line_options& o, const std::string& text) {
  if (o.log.empty()) return;
  std::ofstream(o.log, std::ios::app) << text << "\n";
}

bool send_all(int fd, const std::string& data) {
  size_t sent = 0;
  while (sent < data.size()) {
    const ssize_t n = platform::send_some(fd, data.data() + sent, data.size() - sent);
    if (n <= 0) return false;
    sent += size_t(n);
  }
  return true;
}

std::string record_reply(const line_options& o, const std::map<std::string, std::string>& table,
                         const std::string& request) {
  const size_t first = request.find("\r\n");
  const size_t second = first == std::string::npos ? first : request.find("\r\n", first + 2);
  const std::string line = first == std::string::npos
                               ? ""
                               : request.substr(first + 2, second == std::string::npos ? second : second - first - 2);
  log_line(o, "request " + line);
  const auto found = table.find(line);
  const std::string body = found != table.end() ? found->second : kNoCandidates;
  char length[8];
  std::snprintf(length, sizeof length, "%05d", int(body.size() + 5));
  std::string reply = length + body;
  if (o.cut >= 0 && size_t(o.cut) < reply.size()) reply.resize(size_t(o.cut));
  return reply;
}

}  // namespace

int run_line_mode(const std::vector<std::string_view>& args) {
  line_options o;
  if (!parse(args, o)) {
    std::fprintf(stderr,
                 "usage: standin line --port-file F [--replies F] [--xinetd] [--no-persistent] "
                 "[--version TEXT] [--cut N] [--exit-after N] [--log F]\n");
    return 2;
  }
  const std::map<std::string, std::string> table = load_replies(o.replies);
  const int listener = listen_with_port_file(o.port_file, 16);
  if (listener < 0) {
    std::perror("standin line");
    return 1;
  }
  long answered = 0;
  for (;;) {
    const int fd = platform::accept_connection(listener);
    if (fd < 0) continue;
    log_line(o, "connect");
    char buffer[kRequestSize + 1];
    for (;;) {
      const ssize_t n = platform::recv_some(fd, buffer, kRequestSize);
      if (n <= 0) break;
      const std::string request(buffer, size_t(n));
      std::string reply;
      if (request == "<cmd=ping>") {
        reply = o.xinetd ? "<XINETD>" : "<SOCKET>";
      } else if (request == "<cmd=amsv>") {
        reply = "<" + o.version + ">";
      } else if (request == "<cmd=pers>") {
        reply = o.persistent ? "<ready>" : "<busy>";
      } else {
        reply = record_reply(o, table, request);
        ++answered;
      }
      if (!send_all(fd, reply + "<<FIN>>")) break;
      if (o.exit_after >= 0 && answered >= o.exit_after) {
        platform::close_socket(fd);
        return 0;
      }
    }
    platform::close_socket(fd);
  }
}
