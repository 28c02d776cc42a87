// The part of the server's connection slot that the engine uses.
//
// The server's connection slot (conn_slot) holds the request of one
// connection and the reply written for it; the server embeds a match_slot
// in it and binds it to the thread that serves the connection
// (bind_match_slot, thread_record.h). A thread without a bound slot works in
// a slot of its own record.
//
// The name and address line pointers point into the caller's request text,
// which the engine edits in place; they stay valid while that text does.
// Unset lines point to an empty text.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/export.h"

constexpr std::size_t REPLY_BUFFER_SIZE = 65536;
// Bytes after the reply that the sender uses for the end marker "<<FIN>>"
// and a NUL: a reply of REPLY_BUFFER_SIZE bytes still goes out whole.
constexpr std::size_t REPLY_SPARE_BYTES = 8;
constexpr int SLOT_ADDRESS_LINES = 4;

struct match_slot {
  char reply[REPLY_BUFFER_SIZE + REPLY_SPARE_BYTES] = {};  // the reply of the last request
  char* name_line = nullptr;
  char* name_line2 = nullptr;
  char* address_lines[SLOT_ADDRESS_LINES] = {};
  // The record number an address request carries as "<<<N>>>" after its
  // ">>"; 0 when it has none.
  std::int32_t record_number = 0;
};

// Writes one untitled log entry for each request text of the calling
// thread's slot that is not empty: name line, second name line, address
// lines 1 to 4. The engine calls it after logging a text-buffer error of a
// search, so that the log shows the address.
NUV_EXPORT void LogSvcAddress(void);
