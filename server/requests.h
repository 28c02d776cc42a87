// The server protocol: reading an address request, the command dispatcher,
// and the accept step that the single loop and the pool leader share.
//
// A request is one receive of at most REQUEST_MAX bytes (tcp_server.h); a
// request beginning "<cmd=" is a command request (commands.h), any other
// an address request in one of two forms:
//
//   | form   | text                                                    |
//   |--------|---------------------------------------------------------|
//   | record | "<<" MASK ">>" ["<<<" KEY ">>>"] NAME LF ADDRESS        |
//   | label  | ["@@" NAME "@@" [CR LF | CR | LF]] ADDRESS              |
//
// "::" anywhere in the request stands for CR LF. MASK is the request mask
// (matching/request_flags.h), the decimal digits after "<<"; KEY a signed
// 32-bit decimal number kept as the slot's record number; a CR before the
// LF ends NAME too. The label form's NAME is upper-cased and its mask is
// the server's SVC_ENABLE; without the "@@" pair the whole request is the
// address. Every field is read within the request's length.
//
// Thread-safety: every function works on the caller's slot, its thread's
// match record and the server state's atomics.
#pragma once

#include <cstdint>
#include <string_view>

#include "server/commands.h"

struct conn_slot;

enum address_form : int {
  ADDRESS_RECORD,
  ADDRESS_LABEL,
  ADDRESS_REJECTED,  // a record-form request that cannot be read
};

// Why a record-form request was rejected, as the log names it.
enum address_parse_error : int {
  PARSE_OK = 0,
  PARSE_MASK = 1,    // "main.parse_error(1 - request_mask error)": no ">>", or a mask over 32 bits
  PARSE_FORMAT = 2,  // "main.parse_error(2 - request buffer format error)": no LF after the name
};

struct address_request {
  address_form form = ADDRESS_REJECTED;
  address_parse_error error = PARSE_OK;
  std::uint32_t mask = 0;
  std::int32_t record_key = 0;  // 0 without a key, or when KEY is not a 32-bit number
  char* name = nullptr;         // into the text, NUL-terminated; null: none
  char* address = nullptr;      // into the text, NUL-terminated
};

// Reads the address request text[0, length) in place (REQUIRES: text[length]
// is NUL): each "::" becomes CR LF, and NULs end the name and the address.
// label_mask is the label form's mask.
address_request parse_address_request(char* text, int length, std::uint32_t label_mask);

// Answers the address request in the slot's request buffer: a rejected one
// with the empty reply (after a log entry, code 0, where "svc_address()"),
// else the engine's reply (match_request) followed, when the request asked
// for the diagnostic words, by the address's input tokens (the first, then
// a TAB before each further one; outside the reply's length field). Counts
// the request (svc_parts::count_request) whether or not its reply went out
// whole, but not when it was rejected or answered without the data (a
// statement found the AMS-II connection lost and it could not be made
// anew: the reply's observation is then CALL_NUV_SUPPORT). No effect for a
// request of length 0.
void svc_address(conn_slot& slot);

// Answers the command request in the slot's request buffer with the
// handler of its dispatcher row in the server's command table, or
// "<unsupported command>".
void svc_command(conn_slot& slot);

// Sends a handler's reply (its length, kept within the reply buffer); no
// effect for kConnectionHandedOver.
void send_handler_reply(conn_slot& slot, int length);

// Sends `text` as the reply on the slot's connection (reply_text, then
// tcp_server_send); 0 when it was sent whole.
[[nodiscard]] int send_text(conn_slot& slot, std::string_view text);

// What the accept step leaves to its caller.
enum request_kind : int {
  REQUEST_STOP = 0,     // the stop flag is set
  REQUEST_ADDRESS = 1,  // an address request is in the slot
  REQUEST_COMMAND = 2,  // a command request for the dispatcher is in the slot
};

// Accepts connections until one brings a request that the caller serves:
// the commands whose rows serve at `level` are answered here, and the
// accepting goes on. Returns REQUEST_STOP once the stop flag is set (after
// the reply to a stop command has been sent).
request_kind accept_request(conn_slot& slot, command_level level);

// Serves an address or dispatcher request that accept_request left in the
// slot.
void serve_request(conn_slot& slot, request_kind kind);

