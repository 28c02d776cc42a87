/*
 * Puts a handler's answer into its slot, cutting a long text without reporting it.
 */
#include "server/command_handler.h"

#include <algorithm>
#include <cstring>

#include "server/conn_slot.h"

int reply_text(conn_slot& slot, std::string_view text) {
  const std::size_t length = std::min(text.size(), REPLY_BUFFER_SIZE);
  char* reply = slot.reply();
  if (length != 0) std::memcpy(reply, text.data(), length);
  // A full-size reply puts this NUL at index REPLY_BUFFER_SIZE, outside the returned length.
  reply[length] = '\0';
  return static_cast<int>(length);
}
