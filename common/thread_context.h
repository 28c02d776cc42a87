// The per-thread state that the common helpers read.
//
// The engine keeps all of one thread's work state in its thread record; the
// part of it that the common helpers use lives here, so the helpers need not
// know the engine. The engine's record embeds a common_thread_context and
// binds it for its thread; a thread that binds none gets a private default
// context of its own.
//
// Thread-safety: a context belongs to one thread; nothing here is shared.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/cass_log.h"
#include "common/clue_set.h"
#include "common/note_pool.h"
#include "common/simset.h"

struct common_thread_context {
  // The thread's message buffer: texts such as "mem_request=%ld" are
  // formatted here before they are logged.
  static constexpr std::size_t kMessageSize = 1024;
  char message[kMessageSize] = {};

  // Set while the address being matched is a Puerto Rico address: word
  // comparisons then know the Spanish city-word pairs (STA for SANTA...).
  int puerto_rico = 0;

  // The CASS log record of the candidate being scored (common/cass_log.h).
  CASS_LOG cass_log = {};
  // The number of input tokens of the address being matched: the engine's
  // tokenizer keeps it here, and the CASS log text records it.
  std::uint8_t input_token_count = 0;
  // The three note pools of diagnostic mode (common/note_pool.h).
  note_pools notes = {};
  // The similar-name set of the current name lookup (common/simset.h).
  simset_state simset;
  // The clue set of the current key search (common/clue_set.h); its pools
  // are made on the thread's first search.
  clue_state clues;
};

// The calling thread's context: the bound one, else the thread's default.
common_thread_context& thread_common_context() noexcept;

// Binds ctx for the calling thread (nullptr returns to the default). The
// caller keeps ctx alive while it is bound.
void bind_thread_common_context(common_thread_context* ctx) noexcept;
