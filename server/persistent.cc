#include "server/persistent.h"

#include <pthread.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <thread>

#include "common/burst_block.h"
#include "common/log.h"
#include "platform/fault.h"
#include "refdata/amsii_connect.h"
#include "server/acceptor_commands.h"
#include "server/burst_service.h"
#include "server/command_handler.h"
#include "server/conn_slot.h"
#include "server/requests.h"
#include "server/server_state.h"
#include "server/tcp_server.h"

namespace {

constexpr auto kEndPoll = std::chrono::milliseconds(1);

void* connection_thread_main(void* arg) {
  const conn_slot& slot = *static_cast<conn_slot*>(arg);
  if (slot.kind == SLOT_BURST) {
    (void)mtper_thread_burst(slot.index);
  } else {
    (void)mtper_thread(slot.index);
  }
  return nullptr;
}

// A slot in use (granted or serving) is asked to end; a free slot or one
// already asked stays as it is.
void ask_to_end(conn_slot& slot) {
  int state = slot.state.load();
  while ((state == SLOT_GRANTED || state == SLOT_BUSY) && !slot.state.compare_exchange_weak(state, SLOT_STOP)) {
  }
}

// Joins the ended thread of a free slot (or waits for the end of a thread
// that is about to return).
void reap_thread(conn_slot& slot) {
  if (!slot.thread_started) return;
  if (pthread_join(slot.thread, nullptr) != 0) {
    NUVLogErr(-1, "reap_thread()", "ERROR: pthread_join()", nullptr);
  }
  slot.thread_started = false;
}

// The order id of "<cmd=brst N>" or "<cmd=brst N-TEXT>": the decimal
// number before the first "-" or ">"; false when there is none, it is not
// a number from 0 to INT_MAX, or the request has no ">".
bool read_order_id(std::string_view request, int* order_id) {
  if (!request.starts_with(kBurstCommandPrefix)) return false;
  const std::string_view rest = request.substr(kBurstCommandPrefix.size());
  const std::size_t close = rest.find('>');
  if (close == std::string_view::npos) return false;
  const std::string_view digits = rest.substr(0, std::min(close, rest.find('-')));
  if (digits.empty()) return false;
  long long value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
    if (value > INT_MAX) return false;
  }
  *order_id = static_cast<int>(value);
  return true;
}

template <typename T, typename Deleter = std::default_delete<T>>
bool allocate_counted(std::unique_ptr<T, Deleter>& holder) {
  if (platform::fault_fires(platform::sys_op::alloc)) return false;
  holder.reset(new (std::nothrow) T());
  if (!holder) return false;
  the_server().svc_memory += static_cast<long long>(sizeof(T));
  return true;
}

template <typename T, typename Deleter>
void release_counted(std::unique_ptr<T, Deleter>& holder) {
  if (!holder) return;
  holder.reset();
  the_server().svc_memory -= static_cast<long long>(sizeof(T));
}

void release_buffers(conn_slot& slot) {
  release_counted(slot.match);
  release_counted(slot.burst);
}

int deny(conn_slot& slot) { return reply_text(slot, kDeniedReply); }

// The persistent and burst slots that the peer of `slot` holds.
int slots_of_peer(const server_state& server, const conn_slot& slot) {
  int held = 0;
  for (const auto& other : server.pers) {
    if (other->state.load() != SLOT_FREE && std::strcmp(other->peer, slot.peer) == 0) ++held;
  }
  return held;
}

// Gives the pool connection of `slot` a persistent slot and a thread of
// its own.
int grant_connection(conn_slot& slot, int kind, int order_id) {
  server_state& server = the_server();
  if (server.pers_threads <= 0) return reply_no_connection(slot, {});
  const int index = get_free_pers_thread();
  if (index < 0) {
    NUVLog("PERSISTENT REQUEST REFUSED: none available", nullptr, nullptr);
    return deny(slot);
  }
  if (const int held = slots_of_peer(server, slot); held >= server.peer_slots) {
    char text[96];
    std::snprintf(text, sizeof text, "peer %s holds %d of its %d slots", slot.peer, held, server.peer_slots);
    NUVLog("PERSISTENT REQUEST REFUSED: peer limit", text, nullptr);
    return deny(slot);
  }
  conn_slot& granted = *server.pers[index];
  reap_thread(granted);
  // The slot starts anew; its PS Form 3553 counts go on from the earlier
  // connections, so that none is lost before the shutdown adds them up.
  granted.socket = -1;
  granted.request_length = 0;
  granted.request[0] = '\0';
  std::memcpy(granted.peer, slot.peer, sizeof granted.peer);
  granted.idle_ticks.store(0);
  granted.kind = kind;
  granted.order_id = order_id;
  const bool burst = kind == SLOT_BURST;
  if (!allocate_counted(granted.match) || (burst && !allocate_counted(granted.burst))) {
    release_buffers(granted);
    NUVLogErr(-2, "create_pers_thread()",
              burst ? "ERROR: create_pers_thread.malloc(-burst-)" : "ERROR: create_pers_thread.malloc()", nullptr);
    return deny(slot);
  }
  granted.socket = slot.socket;
  granted.state.store(SLOT_GRANTED);
  if (platform::fault_fires(platform::sys_op::thread) || pthread_create(&granted.thread, nullptr, &connection_thread_main, &granted) != 0) {
    // A failed grant leaves its slot free.
    granted.socket = -1;
    release_buffers(granted);
    granted.state.store(SLOT_FREE);
    NUVLogErr(-3, "create_pers_thread()", "ERROR: create_pers_thread.PTHREAD_CREATE()", nullptr);
    return deny(slot);
  }
  granted.thread_started = true;
  slot.socket = -1;  // the connection's thread owns the socket now
  return kConnectionHandedOver;
}

// One request of a persistent connection; false when the connection ends.
bool serve_persistent_request(conn_slot& slot) {
  const std::string_view request(slot.request, static_cast<std::size_t>(slot.request_length));
  if (!request.starts_with(kCommandPrefix)) {
    svc_address(slot);
    slot.idle_ticks.store(0);
  } else if (request.starts_with(kBurstDoneCommand)) {
    (void)send_text(slot, kBurstDoneReply);
    return false;
  } else if (const server_command* row = find_command(the_server().parts.commands, request, AT_PERSISTENT)) {
    // The commands of the persistent level leave the idle ticks as they are.
    send_handler_reply(slot, row->handler(slot, request));
  } else {
    svc_command(slot);
    slot.idle_ticks.store(0);
  }
  return slot.socket >= 0;  // a failed send closed the connection
}

}  // namespace

int get_free_pers_thread() {
  server_state& server = the_server();
  if (server.pers_threads <= 0) return -1;
  int first_free = -1;
  int free_slots = 0;
  int idlest = -1;
  int idlest_ticks = -1;
  for (int i = 0; i < static_cast<int>(server.pers.size()); ++i) {
    const conn_slot& slot = *server.pers[i];
    if (slot.state.load() == SLOT_FREE) {
      if (first_free < 0) first_free = i;
      ++free_slots;
      continue;
    }
    if (slot.kind == SLOT_BURST) continue;
    const int ticks = slot.idle_ticks.load();
    if (ticks >= server.idle_limit && ticks > idlest_ticks) {
      idlest = i;
      idlest_ticks = ticks;
    }
  }
  // The reclaimed connection ends at its next tick; its slot serves a
  // later request.
  if (free_slots < 2 && idlest >= 0) ask_to_end(*server.pers[idlest]);
  return first_free;
}

int grant_persistent(conn_slot& slot, std::string_view) { return grant_connection(slot, SLOT_PERSISTENT, 0); }

int grant_burst(conn_slot& slot, std::string_view request) {
  int order_id = 0;
  if (!read_order_id(request, &order_id)) return reply_text(slot, kUnsupportedCommand);
  return grant_connection(slot, SLOT_BURST, order_id);
}

int mtper_thread(int index) {
  server_state& server = the_server();
  conn_slot& slot = *server.pers[index];
  set_current_slot(&slot);
  (void)connect_ams_db_thread();
  int granted = SLOT_GRANTED;
  const bool serving = slot.state.compare_exchange_strong(granted, SLOT_BUSY);
  if (serving && send_text(slot, kReadyReply) == 0) {
    while (slot.state.load() != SLOT_STOP) {
      const int length = tcp_server_recv(slot.socket, static_cast<int>(kRequestWaitUs), 0, slot.request, false);
      if (length == 0) {
        if ((slot.idle_ticks.fetch_add(1) + 1) / 10 >= server.pers_timeout) break;
        continue;
      }
      if (length == kRequestTooLong) {
        (void)send_text(slot, kRequestTooLongReply);
        break;
      }
      if (length < 0) break;  // closed, reset or failed: the connection is over
      slot.request_length = length;
      if (!serve_persistent_request(slot)) break;
    }
  }
  end_connection(slot);
  return 0;
}

void end_connection(conn_slot& slot) {
  close_connection(slot);
  set_current_slot(nullptr);
  (void)close_ams_db();
  release_buffers(slot);
  slot.state.store(SLOT_FREE);
}

void stop_connection_threads(server_state& server) {
  for (const auto& slot : server.pers) ask_to_end(*slot);
  const auto deadline = std::chrono::steady_clock::now() + kConnectionStopBound;
  for (const auto& slot : server.pers) {
    while (slot->state.load() != SLOT_FREE && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(kEndPoll);
    }
    if (slot->state.load() != SLOT_FREE) {
      char text[64];
      std::snprintf(text, sizeof text, "ERROR: thread_shutdown.timeout pers=%d", slot->index);
      NUVLogErr(-1, "thread_shutdown()", text, nullptr);
    }
  }
  for (const auto& slot : server.pers) reap_thread(*slot);
}
