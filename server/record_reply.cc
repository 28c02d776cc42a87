// The record reply and the diagnostic words that follow it (reply_forms.h).
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "common/bounded_text.h"
#include "common/log.h"
#include "matching/match_slot.h"
#include "matching/thread_record.h"
#include "server/candidate_completion.h"
#include "server/reply_forms.h"
#include "server/reply_values.h"

namespace {

constexpr int kCountAt = 5;
constexpr char kNoCandidates[] = "empty";

// A header number takes exactly four characters: "%4d" of -999 to 9999,
// which is the blank-signed "% 4d" for every value up to 999 (" 1000"
// would take five and shift the rest of the header). A "%1d" field holds
// 0 to 9.
int four_wide(int value) { return std::clamp(value, -999, 9999); }
int one_wide(int value) { return std::clamp(value, 0, 9); }

void write_count(char* out, int count) {
  char field[8];
  std::snprintf(field, sizeof field, "%4d", four_wide(count));
  std::memcpy(out + kCountAt, field, 4);
}

void write_header(thread_record& r, char* out, int count) {
  address_words& w = r.words;
  if (w.last_line_index < 0) w.last_line_index = 0;
  const server_values& s = r.server;
  const char type = w.result_type != '\0' ? w.result_type : ' ';
  char header[kRecordHeaderSize + 1];
  std::snprintf(header, sizeof header, "%05d%4d%4d%-32.32s%4d%4d%4d%c%c%c%-32.32s%1d%1d", 0, four_wide(count),
                four_wide(w.observation), w.pmb, four_wide(w.chosen), four_wide(s.reply_numbers[0]),
                four_wide(s.reply_numbers[1]), s.mode != 0 ? '1' : '0', lastline_mark_char(s.lastline_marks), type,
                s.key_word, one_wide(w.last_line_index), one_wide(w.lacs_result));
  std::memcpy(out, header, kRecordHeaderSize);
}

// The line of a completed candidate at out; its length, or -1 (nothing
// kept) when it would pass `room` bytes.
int write_line(const thread_record& r, const match_candidate& c, char* out, int room) {
  // A unique ZIP's candidate carries its own delivery line as the street.
  const bool preformed = c.delivery_line[0] != '\0';
  const auto part = [preformed](const char* text) { return preformed ? "" : text; };
  // The candidate number: its pool record when it has one, else the class of the address's last line.
  const int number = c.first_pool_index > 0 ? c.first_pool_index : r.lastline.lastline_class;
  const char* elot = r.request.elot != 0 ? r.server.elot_code : "";
  const char* log = r.request.diagnostic != 0 && c.log_text != nullptr ? c.log_text : "";
  bounded_text line(out, static_cast<std::size_t>(room) + 1);
  line.appendf("%d\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t", c.rel, c.type_notes, c.city, c.state, c.zip, c.zip4,
               c.delivery_point, c.carrier_route);
  line.appendf("%s\t%s\t%s\t%s\t%s\t%s\t", part(c.urbanization), part(c.firm), part(c.shadow), c.pmb,
               part(c.primary), part(c.predir));
  line.appendf("%s\t%s\t%s\t%s\t%s\t%s\t", preformed ? c.delivery_line : c.street, part(c.suffix), part(c.postdir),
               part(c.unit), part(c.secondary), part(c.previous_secondary));
  line.appendf("%d\t%s\t%s%d\t%d\t", number, c.match_method, elot, c.county, c.dpv_result);
  line.append(log);
  line.append("\r\n");
  return line.truncated() ? -1 : static_cast<int>(line.size());
}

// Puts the input tokens of r's last match at reply + at, TAB-separated,
// whole words only and up to `limit`; a null reply counts them alone.
// Returns where they end.
int put_words(const thread_record& r, char* reply, int at, int limit) {
  const int count = std::min<int>(r.analysis.token_count, MAX_TOKENS);
  for (int i = 0; i < count; ++i) {
    const char* text = r.tokens[i].text;
    const int n = static_cast<int>(strnlen(text, TOKEN_TEXT_SIZE));
    const int separator = i > 0 ? 1 : 0;
    if (n > limit - at - separator) break;
    if (reply != nullptr) {
      if (separator != 0) reply[at] = '\t';
      std::memcpy(reply + at + separator, text, static_cast<std::size_t>(n));
    }
    at += separator + n;
  }
  return at;
}

void log_cut(int sent, int shown, int record_number) {
  char text[80];
  char detail[32];
  std::snprintf(text, sizeof text, "WARNING: record reply cut to %d of %d candidate lines", sent, shown);
  std::snprintf(detail, sizeof detail, "apk=%d", record_number);
  NUVLog("format_record_reply()", text, detail);
  LogSvcAddress();
}

int write_record_reply(thread_record& r, char* out) {
  settle_reply_values(r);
  const int listed = std::clamp(r.candidates.counters.listed, 0, MAX_CANDIDATES);
  match_candidate* chosen = chosen_candidate(r);
  write_header(r, out, listed);
  int length = kRecordHeaderSize;
  if (r.request.batch != 0 && chosen == nullptr) {
    // The header alone.
  } else if (listed == 0) {
    std::memcpy(out + length, kNoCandidates, sizeof kNoCandidates - 1);
    length += static_cast<int>(sizeof kNoCandidates - 1);
  } else {
    const int words = r.request.diagnostic != 0 ? put_words(r, nullptr, 0, INT_MAX) : 0;
    const int limit = std::max(length, static_cast<int>(REPLY_BUFFER_SIZE) - words);
    // A batch request is shown its chosen candidate alone.
    const bool chosen_alone = r.request.batch != 0;
    match_candidate* const* shown_list = chosen_alone ? &chosen : r.candidates.list;
    const int shown = chosen_alone ? 1 : listed;
    int sent = 0;
    for (; sent < shown; ++sent) {
      match_candidate& c = *shown_list[sent];
      (void)complete_candidate(r, c, completion_form::record);
      const int n = write_line(r, c, out + length, limit - length);
      if (n < 0) break;
      length += n;
    }
    if (sent < shown) {
      write_count(out, sent);
      log_cut(sent, shown, r.slot->record_number);
    }
  }
  char total[8];
  std::snprintf(total, sizeof total, "%05d", length);
  std::memcpy(out, total, 5);
  out[length] = '\0';
  return length;
}

}  // namespace

int format_record_reply(char* target) {
  thread_record* r = current_record();
  if (r == nullptr) return 0;
  return write_record_reply(*r, target != nullptr ? target : r->slot->reply);
}

int diagnostic_words_length() {
  const thread_record* r = current_record();
  return r != nullptr ? put_words(*r, nullptr, 0, INT_MAX) : 0;
}

int append_diagnostic_words(char* reply, int length, int limit) {
  const thread_record* r = current_record();
  if (r == nullptr || length < 0 || length > limit) return length;
  const int end = put_words(*r, reply, length, limit);
  reply[end] = '\0';
  return end;
}
