// The exports of the client library ztapix (apiclient/ztapix_api.h).
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "apiclient/label_records.h"
#include "apiclient/ztapix_api.h"
#include "apiclient/ztapix_transport.h"
#include "common/dpv_footnotes.h"
#include "common/export.h"

namespace {

// Room to receive a reply too long for the caller whole, so that its length
// can be reported.
constexpr std::size_t kExchangeSize = 65536;
// Receives the reply or the transport's error text; the next request overwrites it, so results are
// copied on to the caller's out.
char exchange_buffer[kExchangeSize];
// Filled by NUVapigen2 and read by the NUVgen2 accessors; calling NUVapin or NUVapigen directly
// leaves it as it was.
label_record_set records;

// The precision bounds the read, since a view need not end in NUL; size bounds the write, and
// snprintf adds the NUL even when it cuts the value.
void copy_out(char* out, std::size_t size, std::string_view value) {
  std::snprintf(out, size, "%.*s", static_cast<int>(value.size()), value.data());
}

int count_line_ends(const char* text) {
  int count = 0;
  for (const char* p = std::strstr(text, "\r\n"); p != nullptr; p = std::strstr(p + 2, "\r\n")) ++count;
  return count;
}

}  // namespace

NUV_EXPORT std::int32_t NUVService(const char* host, const char* port) { return ztapix_set_service(host, port); }

NUV_EXPORT std::int32_t NUVproxy(const std::uint8_t* flag) {
  ztapix_set_keep_open(*flag);
  return 0;
}

NUV_EXPORT std::int32_t NUVPing(char* reply) { return ztapix_ping(reply); }

NUV_EXPORT std::int32_t NUVStat(char* reply) {
  // An error text without "PERS[" would parse as 0 free slots, so a failed exchange has to be told
  // apart first.
  if (ztapix_status(reply) != 0) return -1;
  return free_persistent_slots(reply);
}

NUV_EXPORT std::int32_t NUVapin(char* reply, const char* request, const std::int32_t* lines_per_address) {
  const int length = send_request(exchange_buffer, sizeof exchange_buffer, request);
  if (length < 0) {
    copy_out(reply, kLabelReplyMax + 1, exchange_buffer);
    return -1;
  }
  // Tested before the remainder below, which would divide by zero, and before the length check, so
  // that this caller gets a long reply cut to 4096 bytes instead of an error.
  if (*lines_per_address <= 0) {
    copy_out(reply, kLabelReplyMax + 1, exchange_buffer);
    return 0;
  }
  if (static_cast<std::size_t>(length) > kLabelReplyMax) {
    std::snprintf(reply, kLabelReplyMax + 1, "// ERROR: Response packet length(%d) exceeds 4096.", length);
    return -1;
  }
  // With 5 lines per address, 11 line ends leave a remainder of 1 and are refused, while 10 give
  // 2. A text without line ends gives 0 and still reaches reply.
  const int lines = count_line_ends(exchange_buffer);
  if (lines % *lines_per_address != 0) {
    std::snprintf(reply, kLabelReplyMax + 1, "// ERROR: Address lines %d is not a multiple of %d.", lines,
                  *lines_per_address);
    return -1;
  }
  copy_out(reply, kLabelReplyMax + 1, exchange_buffer);
  return lines / *lines_per_address;
}

NUV_EXPORT std::int32_t NUVapigen(char* reply, const char* request) {
  const std::int32_t lines = kLabelLinesPerRecord;
  return NUVapin(reply, request, &lines);
}

NUV_EXPORT std::int32_t NUVapigen2(char* reply, const char* request) {
  const std::int32_t count = NUVapigen(reply, request);
  // Runs on failure too: a count of 0 or -1 empties the set, so the accessors cannot return
  // records of an earlier request. The set holds its own copy, so the caller may reuse reply
  // afterwards.
  keep_label_records(records, count > 0 ? std::string_view(reply) : std::string_view(), count);
  return count;
}

NUV_EXPORT std::int32_t NUVgen2lines(const std::int32_t* index, char* l1, char* l2, char* l3, char* l4, char* l5) {
  char* outs[kLabelLinesPerRecord] = {l1, l2, l3, l4, l5};
  for (char* out : outs) out[0] = '\0';
  const std::string_view* record = label_record(records, *index);
  if (record == nullptr) return -1;
  for (int i = 0; i < kLabelLinesPerRecord; ++i) copy_out(outs[i], kLabelLineOut, record[i]);
  return *index;
}

NUV_EXPORT std::int32_t NUVgen2csz(const std::int32_t* index, char* city, char* state, char* zip) {
  city[0] = state[0] = zip[0] = '\0';
  const std::string_view* record = label_record(records, *index);
  if (record == nullptr) return -1;
  const last_line_fields f = split_last_line(record[3]);
  copy_out(city, kLabelLineOut, f.city);
  copy_out(state, 3, f.state);
  copy_out(zip, 11, f.zip);
  return *index;
}

NUV_EXPORT std::int32_t NUVgen2keys(const std::int32_t* index, char* rel, char* aqf, char* crt, char* dpv, char* elot,
                                    char* cnty) {
  char* outs[] = {rel, aqf, crt, dpv, elot};
  // The order matters: each search starts where the last value found ended, so a key left of that
  // point is missed and its out stays empty. A missing key does not move the position.
  static constexpr std::string_view kKeys[] = {"REL=", "AQF=", "CRT=", "DPV=", "ELOT="};
  for (char* out : outs) out[0] = '\0';
  cnty[0] = '\0';
  const std::string_view* record = label_record(records, *index);
  if (record == nullptr) return -1;
  std::size_t from = 0;
  for (int i = 0; i < 5; ++i) copy_out(outs[i], kLabelKeyOut, key_value(record[0], kKeys[i], &from));
  // This value runs to the end of the line because it may contain blanks, as in "SANGAMON CO"; 5
  // is the length of "CNTY=".
  const std::size_t at = record[0].find("CNTY=", from);
  if (at != std::string_view::npos) copy_out(cnty, kLabelLineOut, record[0].substr(at + 5));
  return *index;
}

NUV_EXPORT std::int32_t NUVgen2dpv(const std::int32_t* index, char* footnote, char* c1, char* c2, char* c3,
                                   char* c4) {
  const std::string_view* record = label_record(records, *index);
  if (record == nullptr) return -1;
  char state[3] = {};
  copy_out(state, sizeof state, dpv_state(record[3]));
  std::size_t from = 0;
  const std::string_view aqf = key_value(record[0], "AQF=", &from);
  // Restarting at 0 lets DPV= stand before or after AQF=. The string copy gives strtol the NUL
  // that a view lacks.
  from = 0;
  const std::string dpv_text(key_value(record[0], "DPV=", &from));
  // An AQF of "S$" gives cmra 1 and record type 'S'.
  const int cmra = aqf.find('$') != std::string_view::npos ? 1 : 0;
  const char record_type = aqf.empty() ? ' ' : aqf[0];
  // A DPV value that is no byte counts as 0 (not confirmed).
  char* end = nullptr;
  long dpv_number = std::strtol(dpv_text.c_str(), &end, 10);
  // Empty text needs its own test, because strtol then ends at the NUL just as after a full
  // number. "1x" stops at 'x' and "300" is beyond 255, so both become 0.
  if (dpv_text.empty() || *end != '\0' || dpv_number < 0 || dpv_number > 255) dpv_number = 0;
  char text[kDpvFootnoteSize] = {};
  char vacant = ' ', no_stat = ' ';
  dpv_footnotes_mil(text, sizeof text, &vacant, &no_stat, cmra, record_type, state,
                    static_cast<std::uint8_t>(dpv_number));
  // The first two characters go out separately below and the footnote starts at the fourth, so a
  // text of three or fewer gives an empty one.
  copy_out(footnote, kDpvFootnoteSize, std::strlen(text) > 3 ? std::string_view(text + 3) : std::string_view());
  *c1 = text[0];
  *c2 = text[1];
  *c3 = vacant;
  *c4 = no_stat;
  return *index;
}

// An export added above needs its line here too, since ztapix_api.h promises each name with a
// leading underscore as well.
NUV_EXPORT_UNDERSCORE(NUVService)
NUV_EXPORT_UNDERSCORE(NUVproxy)
NUV_EXPORT_UNDERSCORE(NUVPing)
NUV_EXPORT_UNDERSCORE(NUVStat)
NUV_EXPORT_UNDERSCORE(NUVapin)
NUV_EXPORT_UNDERSCORE(NUVapigen)
NUV_EXPORT_UNDERSCORE(NUVapigen2)
NUV_EXPORT_UNDERSCORE(NUVgen2lines)
NUV_EXPORT_UNDERSCORE(NUVgen2csz)
NUV_EXPORT_UNDERSCORE(NUVgen2keys)
NUV_EXPORT_UNDERSCORE(NUVgen2dpv)
