// The commands that the accepting threads answer themselves, before the
// dispatcher: at the single loop, at the pool leader and on a persistent
// connection (persistent.h; a burst connection reads its own messages).
//
//   | word | single loop    | pool leader          | persistent connection |
//   |------|----------------|----------------------|-----------------------|
//   | ping | "<SOCKET>"     | "<SOCKET>"           | "<PERSISTENT>"        |
//   |      | each followed by kDataDownReply while the AMS-II data connection |
//   |      | is down (the answering thread checks its own connection)         |
//   | stop | "<svc shutdown>" and the server stops; | dispatcher            |
//   |      | "<denied>" to a peer that may not stop |                       |
//   | stat | dispatcher     | the status text (svc_stat)                   |
//   | svcs | dispatcher     | the service list                             |
//   | pers | dispatcher     | the grant (persistent.h) | "<ready>"         |
//   | brst | dispatcher     | the grant            | dispatcher            |
//
// Thread-safety: each handler runs on the thread that serves the slot and
// reads the process's server state (server_state.h) without locks.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "server/commands.h"
#include "server/persistent.h"

struct conn_slot;
struct server_state;

int reply_ping(conn_slot& slot, std::string_view request);
// Sets the stop flag when the server's peer check (svc_parts::peer_may_stop)
// lets the slot's peer stop it; otherwise logs the refusal with the peer.
int reply_stop(conn_slot& slot, std::string_view request);
int svc_stat(conn_slot& slot, std::string_view request);
int reply_services(conn_slot& slot, std::string_view request);
int reply_no_connection(conn_slot& slot, std::string_view request);
int reply_persistent_ping(conn_slot& slot, std::string_view request);
int reply_ready(conn_slot& slot, std::string_view request);

// What a ping reply carries after its word while the AMS-II data
// connection is down: the server answers, but not from its data.
inline constexpr std::string_view kDataDownReply = "<data down>";

// The answer to a refused stop, persistent or burst request.
inline constexpr std::string_view kDeniedReply = "<denied>";

inline constexpr std::array<server_command, 8> kAcceptorCommands = {{
    {"ping>", AT_SINGLE_LOOP | AT_LEADER, &reply_ping},
    {"ping>", AT_PERSISTENT, &reply_persistent_ping},
    {"stop>", AT_SINGLE_LOOP | AT_LEADER, &reply_stop},
    {"stat>", AT_LEADER | AT_PERSISTENT, &svc_stat},
    {"svcs>", AT_LEADER | AT_PERSISTENT, &reply_services},
    {"pers>", AT_LEADER, &grant_persistent},
    {"pers>", AT_PERSISTENT, &reply_ready},
    {"brst ", AT_LEADER, &grant_burst},
}};

// The status text of the pool, answered by the slot of index `reporting`:
//
//   "POOL[%d]: busy=%d\r\n"                      POOL_THREADS, pool slots busy
//   then with PERS_THREADS above 0:
//   "PERS[%d]: burst=%d used=%d timeout=%d\r\n"  when a burst connection is
//   "PERS[%d]: used=%d timeout=%d\r\n"           open, else this line
//   "PERS INACTIVE SECONDS: avg=%6.3f longest=%6.3f -- "   when used > 0
//   or without: "PERS[NONE]:"
//   then "Reporting thread=%d"
//   and last "\r\nDATA[up]" or "\r\nDATA[down]", the state of the AMS-II
//   data connection (`data_up`)
//
// used counts the persistent slots not free, burst those of them serving a
// burst connection; avg and longest are their idle ticks in seconds.
std::string status_text(const server_state& server, int reporting, bool data_up);

// The service list: ":RDI:" for request mask bit 32, ":LOT:" for 16 and
// ":LAX:" for 64, in this order; empty when none is set.
std::string service_list(int service_mask);
