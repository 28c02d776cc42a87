// The handlers of the command requests that the dispatcher serves.
//
// A command request is "<cmd=" + a four-letter word + its fields (the first
// right after the word, TAB-separated) + ">". A handler reads the request
// as received (`request`, from "<cmd=" on; it never reads past its end),
// writes the reply text into the slot's reply buffer and returns the
// reply's length (0 to REPLY_BUFFER_SIZE). The caller sends the reply, so
// a handler never touches the socket.
//
// A field that is missing, a missing ">" or a number out of range is
// answered "<unsupported command>" (kUnsupportedCommand) unless the
// command's own failure form says otherwise.
//
// Thread-safety: a handler runs on the thread that serves the slot, with
// that thread's own record and database connection.
#pragma once

#include <string_view>

struct conn_slot;

inline constexpr std::string_view kUnsupportedCommand = "<unsupported command>";

// An acceptor handler's result when it gave the connection to a thread of
// its own: the caller sends nothing and leaves the socket alone.
inline constexpr int kConnectionHandedOver = -1;

using command_handler = int (*)(conn_slot& slot, std::string_view request);

// Copies `text` into the slot's reply buffer (cut to REPLY_BUFFER_SIZE) and
// returns its length.
int reply_text(conn_slot& slot, std::string_view text);
