/*
 * Builds replies in the slot's own buffer: data is placed first, then the status goes in front and
 * the total length is returned.
 */
#include "server/painter_reply.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "server/command_handler.h"
#include "server/conn_slot.h"

char* painter_data(conn_slot& slot) { return slot.reply() + kStatusFieldSize; }

int painter_reply(conn_slot& slot, int status, int length) {
  char field[16];
  std::snprintf(field, sizeof field, "%-6d", status);
  // Copies exactly 6 bytes, so snprintf's NUL never overwrites the first data byte; 12 becomes
  // "12" and four blanks.
  std::memcpy(slot.reply(), field, kStatusFieldSize);
  painter_data(slot)[length] = '\0';
  return static_cast<int>(kStatusFieldSize) + length;
}

int painter_text(conn_slot& slot, int status, std::string_view data) {
  const std::size_t length = std::min(data.size(), kPainterArea);
  // An empty view may hold a null pointer, which memcpy must not get.
  if (length != 0) std::memcpy(painter_data(slot), data.data(), length);
  return painter_reply(slot, status, static_cast<int>(length));
}

int painter_too_much(conn_slot& slot, std::size_t size) {
  // At most 47 characters with a 20-digit size, so never cut.
  char text[64];
  const int length = std::snprintf(text, sizeof text, "-1    Too much data %zu bytes.", size);
  return reply_text(slot, {text, static_cast<std::size_t>(length)});
}
