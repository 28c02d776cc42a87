#include "server/server_parts.h"

#include <string_view>

#include "matching/thread_record.h"
#include "server/cache_report.h"
#include "server/conn_slot.h"
#include "server/ps3553.h"
#include "server/reply_values.h"
#include "server/server_state.h"

int server_read_counters() { return read_3553(the_server().counters); }

void server_count_request() {
  server_state& server = the_server();
  conn_slot* slot = current_slot();
  ps3553_counts& set = server.pool_threads > 0 && slot != nullptr ? slot->counters : server.counters;
  thread_record& r = *current_record();
  const std::uint8_t marks = r.server.lastline_marks;
  const std::string_view elot = r.server.elot_code;
  const bool ews_hit = r.words.ews_hit != 0;
  // Only a chosen candidate codes the address: one listed but not chosen
  // (a CASS_STOP reply) is not, as the list certification counts it.
  if (const match_candidate* chosen = chosen_candidate(r)) {
    // The AQF code as the reply writer completed it: the record type, the
    // coding level, then the marks and flag letters.
    const match_candidate& c = *chosen;
    const std::string_view aqf = c.type_notes;
    const char level_digit = aqf.size() > 1 ? aqf[1] : '0';
    int level = level_digit - '0';
    if (level_digit == '0' && (c.zip[0] == '\0' || (marks & (kMarkZipUnknown | kMarkZipDropped)) != 0)) level = -1;
    ps3553_count(set, aqf.empty() ? kNoRecordType : aqf[0], level, aqf.size() > 1 ? aqf.substr(1) : "", elot, false);
    return;
  }
  const bool marked = (marks & (kMarkZipUnknown | kMarkZipDropped | kMarkNoZip)) != 0;
  ps3553_count(set, kNoRecordType, marked ? -1 : 0, "", elot, ews_hit);
}

int server_save_counters() { return save_3553(the_server()); }

int server_cache_report() {
  cache_report();
  return 0;
}
