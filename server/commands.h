// The server's command table: one row per command word and the places that
// serve it.
//
// A command request is "<cmd=" + a word + its fields + ">". The threads
// that accept requests (the single loop, the pool leader, and the threads
// of persistent and burst connections) answer some commands themselves;
// every other command goes to the dispatcher (svc_command). Each row names
// the places (command_level bits) where its handler serves the word:
//
//   | row word | compared with the request after "<cmd="                  |
//   |----------|----------------------------------------------------------|
//   | "ping>"  | acceptor rows: the word and the character after it, so  |
//   | "brst "  | "<cmd=pingx>" is not ping (it reaches the dispatcher)   |
//   | "amsv"   | dispatcher rows: the four letters of the word           |
//
// A word that one place answers itself and another sends on to the
// dispatcher has no dispatcher row there: the dispatcher answers it
// "<unsupported command>" (stat in the single loop, for instance).
//
// Thread-safety: a table is constant data, read by every serving thread.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "server/command_handler.h"

// Where a row's handler serves its word.
enum command_level : unsigned {
  AT_SINGLE_LOOP = 1u << 0,  // the accept loop without pool threads
  AT_LEADER = 1u << 1,       // the pool thread that holds the listen role
  AT_PERSISTENT = 1u << 2,   // the thread of a persistent connection
  AT_BURST = 1u << 3,        // the thread of a burst connection
  AT_DISPATCHER = 1u << 4,   // svc_command
};

struct server_command {
  std::string_view word;  // compared with the text after "<cmd=" (table above)
  unsigned levels;        // command_level bits
  command_handler handler;
};

inline constexpr std::string_view kCommandPrefix = "<cmd=";

// The first row of `table` that serves `request` (a command request as
// received, `request` from "<cmd=" on) at `level`; null when none does.
const server_command* find_command(std::span<const server_command> table, std::string_view request,
                                   command_level level);

// The rows of `first` followed by those of `second`: the server's table is
// the acceptor rows joined with the dispatcher rows.
template <std::size_t N, std::size_t M>
constexpr std::array<server_command, N + M> join_commands(const std::array<server_command, N>& first,
                                                          const std::array<server_command, M>& second) {
  std::array<server_command, N + M> joined{};
  for (std::size_t i = 0; i < N; ++i) joined[i] = first[i];
  for (std::size_t i = 0; i < M; ++i) joined[N + i] = second[i];
  return joined;
}

// The server's table: the acceptor rows (acceptor_commands.h) and the
// dispatcher rows of the server's parts.
std::span<const server_command> server_commands();
