// LogSvcAddress: the request texts of the calling thread's slot in the log.
#include "common/log.h"
#include "matching/match_slot.h"
#include "matching/thread_record.h"

namespace {
void log_text(const char* text) {
  if (text != nullptr && text[0] != '\0') NUVLog(nullptr, text, nullptr);
}
}  // namespace

void LogSvcAddress(void) {
  const thread_record* r = current_record();
  if (r == nullptr) return;
  const match_slot& slot = *r->slot;
  log_text(slot.name_line);
  log_text(slot.name_line2);
  for (const char* line : slot.address_lines) log_text(line);
}
