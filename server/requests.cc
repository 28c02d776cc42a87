/*
 * Accepts requests, answers commands and turns address texts into matches and replies.
 * accept_request loops until a request needs its caller or the stop flag is set; serve_request
 * then hands it to svc_address or svc_command. An address request is parsed in place: name and
 * address point into the slot's request buffer, so that buffer must stay as it is until the match
 * is done. Replies are built in the slot's reply buffer and sent from there.
 */
#include "server/requests.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "common/log.h"
#include "matching/match_entry.h"
#include "matching/thread_record.h"
#include "refdata/amsii_connect.h"
#include "server/command_handler.h"
#include "server/reply_forms.h"
#include "server/server_state.h"
#include "server/tcp_server.h"

namespace {

constexpr std::string_view kRecordOpen = "<<";
constexpr std::string_view kRecordClose = ">>";
constexpr std::string_view kKeyOpen = "<<<";
constexpr std::string_view kKeyClose = ">>>";
constexpr std::string_view kLabelName = "@@";

constexpr const char* kParseErrorText[] = {
    "",
    "main.parse_error(1 - request_mask error)",
    "main.parse_error(2 - request buffer format error)",
};

// Two characters replace two, so the length stays right. The extra step past the second colon
// makes ":::" a CR LF and one colon.
void replace_line_joins(char* text, std::size_t length) {
  for (std::size_t i = 0; i + 1 < length; ++i) {
    if (text[i] == ':' && text[i + 1] == ':') {
      text[i] = '\r';
      text[++i] = '\n';
    }
  }
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The decimal digits at the start of `text`, as a number of at most `limit`;
// false when they make a larger one. No digits read as 0 (a sign is not a
// digit).
bool read_decimal(std::string_view text, std::uint64_t limit, std::uint64_t* value) {
  std::uint64_t n = 0;
  for (const char c : text) {
    if (!is_digit(c)) break;
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
    // Checked after each digit, so n is at most limit before the next multiplication and cannot
    // overflow 64 bits with the 32-bit limits used here. On false, *value is left as it was.
    if (n > limit) return false;
  }
  *value = n;
  return true;
}

// A signed 32-bit decimal number at the start of `text`; 0 when it is none
// or does not fit (the key only names the record in log entries).
std::int32_t read_record_key(std::string_view text) {
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) text.remove_prefix(1);
  // This is 2147483648, one more than the largest positive key, because "-2147483648" is a valid
  // key. Without the minus sign the same digits give 0.
  constexpr std::uint64_t kLargest = std::uint64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  std::uint64_t n = 0;
  if (!read_decimal(text, kLargest, &n)) return 0;
  if (negative) return static_cast<std::int32_t>(-static_cast<std::int64_t>(n));
  return n == kLargest ? 0 : static_cast<std::int32_t>(n);
}

address_request parse_record_form(char* text, std::string_view view) {
  address_request r;
  std::uint64_t mask = 0;
  const std::size_t close = view.find(kRecordClose, kRecordOpen.size());
  // The digits end at the first other character, so the view need not be cut at ">>". "<<>>" reads
  // as mask 0.
  if (close == std::string_view::npos ||
      !read_decimal(view.substr(kRecordOpen.size()), std::numeric_limits<std::uint32_t>::max(), &mask)) {
    r.error = PARSE_MASK;
    return r;
  }
  r.mask = static_cast<std::uint32_t>(mask);
  std::size_t at = close + kRecordClose.size();
  if (view.substr(at).starts_with(kKeyOpen)) {
    // An unclosed key stays part of the name line.
    const std::size_t key_close = view.find(kKeyClose, at + kKeyOpen.size());
    if (key_close != std::string_view::npos) {
      r.record_key = read_record_key(view.substr(at + kKeyOpen.size(), key_close - at - kKeyOpen.size()));
      at = key_close + kKeyClose.size();
    }
  }
  const std::size_t lf = view.find('\n', at);
  if (lf == std::string_view::npos) {
    r.error = PARSE_FORMAT;
    // A rejected request reports no key, even when one was read above.
    r.record_key = 0;
    return r;
  }
  text[lf] = '\0';
  // The test lf > at keeps this to a CR within the name line; with an empty name the byte before
  // the LF belongs to the closing mark.
  if (lf > at && text[lf - 1] == '\r') text[lf - 1] = '\0';
  r.form = ADDRESS_RECORD;
  r.name = text + at;
  r.address = text + lf + 1;
  return r;
}

address_request parse_label_form(char* text, std::string_view view, std::uint32_t label_mask) {
  address_request r;
  r.form = ADDRESS_LABEL;
  r.mask = label_mask;
  r.address = text;
  if (!view.starts_with(kLabelName)) return r;
  const std::size_t close = view.find(kLabelName, kLabelName.size());
  // With an unclosed "@@" the whole text, marks included, stays the address. Nothing has been
  // written to it yet.
  if (close == std::string_view::npos) return r;
  text[close] = '\0';
  r.name = text + kLabelName.size();
  for (char* p = r.name; *p != '\0'; ++p) {
    if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
  }
  std::size_t at = close + kLabelName.size();
  // CR and LF are each optional, so the address may follow the closing "@@" directly, after a line
  // end, or after a "::" turned into one.
  if (at < view.size() && view[at] == '\r') ++at;
  if (at < view.size() && view[at] == '\n') ++at;
  r.address = text + at;
  return r;
}

// A writer's length kept within the reply buffer.
int bounded_reply_length(int length) {
  return std::clamp(length, 0, static_cast<int>(REPLY_BUFFER_SIZE));
}

void send_reply(conn_slot& slot, int length) { (void)tcp_server_send(slot, slot.reply(), length); }

}  // namespace

// The address is handed on as a bare pointer, so a NUL must follow the text's last byte.
address_request parse_address_request(char* text, int length, std::uint32_t label_mask) {
  const std::size_t size = length > 0 ? static_cast<std::size_t>(length) : 0;
  replace_line_joins(text, size);
  const std::string_view view(text, size);
  if (view.starts_with(kRecordOpen)) return parse_record_form(text, view);
  return parse_label_form(text, view, label_mask);
}

void svc_address(conn_slot& slot) {
  if (slot.request_length <= 0) return;
  const server_state& server = the_server();
  const address_request request =
      parse_address_request(slot.request, slot.request_length, static_cast<std::uint32_t>(server.service_mask));
  // Set before the error is logged, so that the entry does not carry the key of an earlier
  // request.
  slot.match->record_number = request.record_key;
  if (request.form == ADDRESS_REJECTED) {
    NUVLogErr(0, "svc_address()", kParseErrorText[request.error], nullptr);
    send_reply(slot, reply_text(slot, ""));
    return;
  }
  std::int32_t length = 0;
  amsii_begin_unit();
  (void)match_request(request.form == ADDRESS_RECORD ? "NUV" : "GEN", request.mask, request.address, request.name,
                      &length);
  // With the diagnostic bit the words of the address follow the reply.
  int total = bounded_reply_length(length);
  if (current_record()->request.diagnostic != 0) {
    total = append_diagnostic_words(slot.reply(), total, static_cast<int>(REPLY_BUFFER_SIZE));
  }
  (void)tcp_server_send(slot, slot.reply(), total);
  // A reply cut short by the client still counts; an answer given without
  // the data (the connection lost and not made anew) does not.
  if (server.parts.count_request != nullptr && !amsii_unit_lost()) server.parts.count_request();
}

void svc_command(conn_slot& slot) {
  const std::string_view request(slot.request, static_cast<std::size_t>(std::max(slot.request_length, 0)));
  amsii_begin_unit();
  // accept_request passes a command on when it has no row at its own level, so the row is looked
  // up again here at the dispatcher's level.
  const server_command* row = find_command(the_server().parts.commands, request, AT_DISPATCHER);
  send_handler_reply(slot, row != nullptr ? row->handler(slot, request) : reply_text(slot, kUnsupportedCommand));
}

int send_text(conn_slot& slot, std::string_view text) {
  return tcp_server_send(slot, slot.reply(), reply_text(slot, text));
}

void send_handler_reply(conn_slot& slot, int length) {
  // The handed-over value has to be tested before the length is bounded, as bounding could turn it
  // into an ordinary length and a reply would be sent.
  if (length != kConnectionHandedOver) send_reply(slot, bounded_reply_length(length));
}

request_kind accept_request(conn_slot& slot, command_level level) {
  server_state& server = the_server();
  for (;;) {
    if (server.stop.load()) return REQUEST_STOP;
    // A result of 0 or less brings no request; the loop then starts again with the stop flag.
    if (tcp_server_accept(slot, server.listen_socket.load(), server.wake_read.load(), server.waiting) <= 0) continue;
    const std::string_view request(slot.request, static_cast<std::size_t>(slot.request_length));
    if (!request.starts_with(kCommandPrefix)) return REQUEST_ADDRESS;
    const server_command* row = find_command(server.parts.commands, request, level);
    if (row == nullptr) return REQUEST_COMMAND;
    send_handler_reply(slot, row->handler(slot, request));
  }
}

void serve_request(conn_slot& slot, request_kind kind) {
  // REQUEST_STOP matches neither test, so nothing is served for it.
  if (kind == REQUEST_ADDRESS) svc_address(slot);
  if (kind == REQUEST_COMMAND) svc_command(slot);
}
