// The address servers of a batch list job (the -s switch).
//
// Text form: entries separated by commas, each HOST, HOST:PORT or
// HOST:PORT:CONNECTIONS; the whole list may begin with a colon, which makes
// it local-only (no reports to the remote list service, every server trouble
// treated as possible toxic data, servers shown by host in the log).
//
//   | field       | default | meaning                                |
//   |-------------|---------|----------------------------------------|
//   | host        | none    | name or dotted address                 |
//   | port        | "7500"  | port text                              |
//   | connections | 2       | most workers on the server; 0: no limit |
//
// Thread-safety: pure functions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace batchsvc {

inline constexpr int kServersMax = 32;  // entries of the server table

struct server_entry {
  std::string host;
  std::string port = "7500";
  int connection_limit = 2;
  int connections_in_use = 0;  // workers given this server at start
};

struct server_list {
  std::vector<server_entry> servers;
  bool local_only = false;
};

// Parses text into *out. False (out unchanged) for more than kServersMax
// entries or an entry with an empty host, which the job cannot use.
[[nodiscard]] bool parse_server_list(std::string_view text, server_list* out);

// How the log names a server: its host for a local-only list; else the
// short form, the decimal number that starts at the host's twelfth
// character less 112 as one character. A host too short to hold that
// number, or one without digits there, is named by its host.
std::string server_label(const server_entry& server, bool local_only);

}  // namespace batchsvc
