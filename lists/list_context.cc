#include "lists/list_context.h"

#include <cstring>

// On the heap and never freed: streams and buffers stay valid for exit handlers.
lists_context& lists() {
  static lists_context* context = new lists_context();
  return *context;
}

void lists_context_reset() {
  lists_context& c = lists();
  imp_def_reset(c.file_desc);
  imp_def_reset(c.list_desc);
  c.msg = nuv_buffer{};
  c.note = nuv_buffer{};
  clear_address_record(c.record);
  std::memset(c.pave, 0, sizeof c.pave);
  c.parts = raw_address_parts{};
  c.csv = csv_store{};
  c.delimited_header.clear();
  c.fixed_record.clear();
  for (std::FILE** stream : {&c.imp_fp, &c.auto_fp, &c.exc_fp, &c.udf_fp}) {
    if (*stream != nullptr) std::fclose(*stream);
    *stream = nullptr;
  }
  c.line_end_mode = kLineEndUnlearned;
  c.xlate_text.clear();
  c.xlate_loaded = false;
}

namespace {
// The kept descriptions start reset, as the library's load leaves them.
const bool context_ready = (lists_context_reset(), true);
}  // namespace
