// The reply of one browse service: its text, built row by row in the
// caller's buffer, its status and length (browse_services.h), and the
// column forms the services share.
//
// Thread-safety: a reply belongs to the calling thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "refdata/reply_text.h"

class row_stream;

class browse_reply {
 public:
  // Starts an empty text in out; *status and *length are set by finish or
  // fail (and, until then, say success with an empty text).
  browse_reply(char* out, std::size_t capacity, int* status, int* length);

  reply_text& text() { return text_; }

  // Marks the start of a row.
  void begin_row() { row_start_ = text_.size(); }
  // Ends a row: true when it fitted; else the row is cut away, the cut is
  // logged once ("Buffer Overflow") and false tells the caller to stop.
  bool end_row();
  // Adds a text of whole CR LF lines, as many as fit (the cut logged).
  void add_lines(std::string_view lines);

  // Sets the status and the length of the text.
  void finish(int status);
  // A failure: the text becomes "ERROR: See log.".
  void fail(int status);

  // Formats of the shared columns, each ending in TAB.
  // A ZIP: five digits when it reads as a number of at most 9999.
  void zip(std::string_view zip);
  // The pre-directional (pre) or the post-directional text of a
  // directional byte.
  void directional(std::string_view byte, bool pre);
  // The range columns of a street or building row (state's block at the
  // offset; an empty offset gives four empty fields).
  void street_range(int state_key, std::string_view offset);
  // The range columns of a route row (always the first form).
  void route_range(int state_key, std::string_view offset, const char* route);
  // The range columns of a ZIP row.
  void zip_range(int state_key, std::string_view offset);
  // Runs the statement in the thread's statement buffer for row-formatting
  // services: 0, or after fail(-1 or -2), the failure.
  int run(row_stream& rows);

 private:
  reply_text text_;
  int* status_;
  int* length_;
  std::size_t row_start_ = 0;
  bool cut_ = false;
};
