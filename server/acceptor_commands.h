// The commands that the accepting threads answer themselves, before the
// dispatcher: ping, stop, stat, svcs, and pers and brst at the pool level.
//
//   | word | single loop    | pool leader                   |
//   |------|----------------|-------------------------------|
//   | ping | "<SOCKET>"     | "<SOCKET>"                    |
//   | stop | "<svc shutdown>" and the server stops;          |
//   |      | "<denied>" to a peer that may not stop it       |
//   | stat | dispatcher     | the status text (svc_stat)    |
//   | svcs | dispatcher     | the service list              |
//   | pers | dispatcher     | "<none>"                      |
//   | brst | dispatcher     | "<none>"                      |
//
// pers and brst answer "<none>" as a server without persistent threads
// does: persistent and burst connections are not granted yet.
//
// Thread-safety: each handler runs on the thread that serves the slot and
// reads the process's server state (server_state.h) without locks.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "server/commands.h"

struct conn_slot;
struct server_state;

int reply_ping(conn_slot& slot, std::string_view request);
// Sets the stop flag when the server's peer check (svc_parts::peer_may_stop)
// lets the slot's peer stop it; otherwise logs the refusal with the peer.
int reply_stop(conn_slot& slot, std::string_view request);
int svc_stat(conn_slot& slot, std::string_view request);
int reply_services(conn_slot& slot, std::string_view request);
int reply_no_connection(conn_slot& slot, std::string_view request);

inline constexpr std::array<server_command, 6> kAcceptorCommands = {{
    {"ping>", AT_SINGLE_LOOP | AT_LEADER, &reply_ping},
    {"stop>", AT_SINGLE_LOOP | AT_LEADER, &reply_stop},
    {"stat>", AT_LEADER, &svc_stat},
    {"svcs>", AT_LEADER, &reply_services},
    {"pers>", AT_LEADER, &reply_no_connection},
    {"brst ", AT_LEADER, &reply_no_connection},
}};

// The status text of the pool, answered by the slot of index `reporting`:
//
//   "POOL[%d]: busy=%d\r\n"                      POOL_THREADS, pool slots busy
//   then with PERS_THREADS above 0:
//   "PERS[%d]: burst=%d used=%d timeout=%d\r\n"  when a burst connection is
//   "PERS[%d]: used=%d timeout=%d\r\n"           open, else this line
//   "PERS INACTIVE SECONDS: avg=%6.3f longest=%6.3f -- "   when used > 0
//   or without: "PERS[NONE]:"
//   and last "Reporting thread=%d"
//
// used counts the persistent slots not free, burst those of them serving a
// burst connection; avg and longest are their idle ticks in seconds.
std::string status_text(const server_state& server, int reporting);

// The service list: ":RDI:" for request mask bit 32, ":LOT:" for 16 and
// ":LAX:" for 64, in this order; empty when none is set.
std::string service_list(int service_mask);
