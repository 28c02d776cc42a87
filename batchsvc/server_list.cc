/*
 * Turns the text of the server switch into a table of servers and names a server for the log.
 * parse_server_list strips a leading colon, then cuts at commas and hands each piece to
 * parse_entry. It builds a local list and moves it to the caller only when every piece has passed.
 */
#include "batchsvc/server_list.h"

#include "presort/shell/switches.h"

namespace batchsvc {
namespace {

constexpr size_t kShortFormColumn = 11;  // 0-based: the twelfth character
constexpr int kShortFormOffset = 112;

server_entry parse_entry(std::string_view piece) {
  server_entry e;
  const size_t host_end = piece.find(':');
  e.host = std::string(piece.substr(0, host_end));
  if (host_end == std::string_view::npos) return e;
  const std::string_view rest = piece.substr(host_end + 1);
  const size_t port_end = rest.find(':');
  // An empty port keeps the default, so "HOST::4" means port 7500 with a limit of 4.
  if (!rest.substr(0, port_end).empty()) e.port = std::string(rest.substr(0, port_end));
  if (port_end != std::string_view::npos) e.connection_limit = shell::switch_integer(rest.substr(port_end + 1));
  return e;
}

}  // namespace

bool parse_server_list(std::string_view text, server_list* out) {
  server_list list;
  if (text.starts_with(':')) {
    list.local_only = true;
    text.remove_prefix(1);
  }
  for (;;) {
    const size_t comma = text.find(',');
    server_entry e = parse_entry(text.substr(0, comma));
    // A trailing comma leaves an empty last piece, so it fails the whole list. The size is tested
    // before the push: entry 32 fits, entry 33 fails.
    if (e.host.empty() || list.servers.size() == kServersMax) return false;
    list.servers.push_back(std::move(e));
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  *out = std::move(list);
  return true;
}

std::string server_label(const server_entry& server, bool local_only) {
  if (local_only || server.host.size() <= kShortFormColumn) return server.host;
  const std::string_view tail = std::string_view(server.host).substr(kShortFormColumn);
  if (tail.empty() || tail[0] < '0' || tail[0] > '9') return server.host;
  // The number 177 gives 177 - 112 = 65, the character 'A'.
  return std::string(1, char(shell::switch_integer(tail) - kShortFormOffset));
}

}  // namespace batchsvc
