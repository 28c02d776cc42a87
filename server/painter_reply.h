// The reply form of the browse commands (painter_reply):
//
// | offset | size | field                                                 |
// |--------|------|-------------------------------------------------------|
// | 0      | 6    | status, decimal, left-aligned, padded with blanks     |
// | 6      | n    | data: the service's text (rows of TAB-ended fields    |
// |        |      | ending in CR LF), at most kPainterArea bytes          |
//
// The reply length is 6 + n. Statuses are lengths, counts and small codes,
// always within 6 characters.
//
// Thread-safety: works on the caller's slot only.
#pragma once

#include <cstddef>
#include <string_view>

#include "matching/match_slot.h"

struct conn_slot;

constexpr std::size_t kStatusFieldSize = 6;
// Room for the data, leaving the status field and a NUL in the reply
// buffer.
constexpr std::size_t kPainterArea = REPLY_BUFFER_SIZE - kStatusFieldSize - 1;

// The data area of the slot's reply buffer (kPainterArea bytes and a NUL).
char* painter_data(conn_slot& slot);

// Writes the status field before the `length` bytes already in the data
// area and returns the reply length. REQUIRES: 0 <= length <= kPainterArea.
int painter_reply(conn_slot& slot, int status, int length);

// The reply of a result of `size` bytes that does not fit the data area:
// "-1    Too much data %zu bytes.". Returns its length.
int painter_too_much(conn_slot& slot, std::size_t size);

// Writes a whole reply of status and data (cut to kPainterArea) and returns
// its length.
int painter_text(conn_slot& slot, int status, std::string_view data);
