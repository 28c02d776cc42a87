/*
 * Builds and sends the replies to short commands such as ping, stop and stat. The handlers share
 * one signature so that the command table can point at them, and each returns what reply_text
 * returns. They take shared data from the_server() and only read it, except that reply_stop sets
 * the stop flag. The two text builders send nothing themselves.
 */
#include "server/command_handler.h"
#include "server/acceptor_commands.h"

#include <algorithm>
#include <cstdio>

#include "common/log.h"
#include "matching/request_flags.h"
#include "refdata/amsii_connect.h"
#include "server/requests.h"
#include "server/server_state.h"

namespace {

constexpr std::string_view kSocketReply = "<SOCKET>";
constexpr std::string_view kShutdownReply = "<svc shutdown>";
constexpr std::string_view kNoConnectionReply = "<none>";

struct service_name {
  int bit;
  const char* text;
};
// The order here is the order in the reply: a mask of 96 (32 + 64) gives ":RDI::LAX:".
constexpr service_name kServiceNames[] = {
    {MASK_RDI, ":RDI:"},
    {MASK_ELOT, ":LOT:"},
    {MASK_LACSLINK, ":LAX:"},
};

}  // namespace

std::string service_list(int service_mask) {
  std::string list;
  for (const service_name& s : kServiceNames) {
    if ((service_mask & s.bit) != 0) list += s.text;
  }
  return list;
}

// Slots are read one after the other without a lock, so the counts may mix slightly different
// moments.
std::string status_text(const server_state& server, int reporting, bool data_up) {
  int busy = 0;
  for (const auto& slot : server.pool) {
    if (slot->state.load() == SLOT_BUSY) ++busy;
  }
  char line[160];
  std::snprintf(line, sizeof line, "POOL[%d]: busy=%d\r\n", server.pool_threads, busy);
  std::string text = line;
  if (server.pers_threads <= 0) {
    // No line break follows, so the "Reporting thread" text continues on the same line.
    text += "PERS[NONE]:";
  } else {
    int used = 0;
    int burst = 0;
    long long idle_sum = 0;
    int idle_longest = 0;
    for (const auto& slot : server.pers) {
      // Any state but free counts as used here, while the pool count above takes busy slots only.
      if (slot->state.load() == SLOT_FREE) continue;
      ++used;
      if (slot->kind == SLOT_BURST) ++burst;
      // Loaded once, so the sum and the maximum work from the same value even if the counter moves
      // meanwhile.
      const int ticks = slot->idle_ticks.load();
      idle_sum += ticks;
      idle_longest = std::max(idle_longest, ticks);
    }
    if (burst > 0) {
      std::snprintf(line, sizeof line, "PERS[%d]: burst=%d used=%d timeout=%d\r\n", server.pers_threads, burst, used,
                    server.pers_timeout);
    } else {
      std::snprintf(line, sizeof line, "PERS[%d]: used=%d timeout=%d\r\n", server.pers_threads, used,
                    server.pers_timeout);
    }
    text += line;
    // Guards the division by used. Ticks are tenths of a second: two slots idle for 30 and 50
    // ticks give avg 80 / 20.0 = 4.000 and longest 5.000.
    if (used > 0) {
      std::snprintf(line, sizeof line, "PERS INACTIVE SECONDS: avg=%6.3f longest=%6.3f -- ",
                    static_cast<double>(idle_sum) / (used * 10.0), idle_longest / 10.0);
      text += line;
    }
  }
  std::snprintf(line, sizeof line, "Reporting thread=%d\r\nDATA[%s]", reporting, data_up ? "up" : "down");
  return text + line;
}

namespace {

// A ping's word, followed by kDataDownReply while the data connection is down.
int reply_ping_word(conn_slot& slot, std::string_view word) {
  // The word comes first in both replies, so a client that looks only at the start sees the same
  // answer: "<SOCKET>" or "<SOCKET><data down>".
  if (amsii_check_connection()) return reply_text(slot, word);
  return reply_text(slot, std::string(word) + std::string(kDataDownReply));
}

}  // namespace

int reply_ping(conn_slot& slot, std::string_view) { return reply_ping_word(slot, kSocketReply); }

int reply_stop(conn_slot& slot, std::string_view) {
  server_state& server = the_server();
  // The peer check is optional: when none is set, a stop is accepted from every peer. A refusal
  // returns before the flag is touched.
  if (server.parts.peer_may_stop != nullptr && !server.parts.peer_may_stop(slot)) {
    NUVLogErr(-1, "reply_stop()", "WARNING: stop refused: the peer is not a loopback address", slot.peer);
    return reply_text(slot, kDeniedReply);
  }
  // The flag is set before the reply is sent, so the stop holds even if the peer is gone and the
  // reply fails.
  server.stop.store(true);
  return reply_text(slot, kShutdownReply);
}

int svc_stat(conn_slot& slot, std::string_view) {
  // The data state is checked on the answering thread, whose slot index is the one reported.
  return reply_text(slot, status_text(the_server(), slot.index, amsii_check_connection()));
}

int reply_services(conn_slot& slot, std::string_view) {
  return reply_text(slot, service_list(the_server().service_mask));
}

int reply_no_connection(conn_slot& slot, std::string_view) { return reply_text(slot, kNoConnectionReply); }

int reply_persistent_ping(conn_slot& slot, std::string_view) { return reply_ping_word(slot, kPersistentPingReply); }

int reply_ready(conn_slot& slot, std::string_view) { return reply_text(slot, kReadyReply); }
