/*
 * Unpacks a reply made of a fixed-column header and candidate lines ending in CR LF. The header is
 * read first because its chosen number, counted from 1, selects the line that is then split at
 * tabs; with no candidate chosen, parsing ends after the header.
 */
#include "lists/record_reply.h"

#include <cctype>
#include <charconv>

namespace {

// The decimal number of a field, blanks around it allowed; 0 when none.
int number(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  int value = 0;
  // Without digits from_chars leaves value untouched, so the result stays 0.
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

std::string trimmed(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

}  // namespace

int parse_record_reply(std::string_view reply, record_reply& out) {
  // Clears results of an earlier reply, also when parsing fails below.
  out = record_reply{};
  if (reply.size() < kRecordReplyHeader) return kReplyShort;
  out.candidates = number(reply.substr(5, 4));
  out.observation = number(reply.substr(9, 4));
  out.pmb = trimmed(reply.substr(13, 32));
  out.chosen = number(reply.substr(45, 4));
  out.mode = reply[57] == '1';
  out.lastline_mark = reply[58];
  out.address_type = reply[59];
  out.key_word = trimmed(reply.substr(60, 32));
  out.lacs_status = reply[93] - '0';
  if (out.chosen <= 0) return kReplyOk;
  std::string_view rest = reply.substr(kRecordReplyHeader);
  std::string_view line;
  for (int n = 1; n <= out.chosen; ++n) {
    const size_t end = rest.find("\r\n");
    if (end == std::string_view::npos) return kReplyNoCrLf;
    line = rest.substr(0, end);
    rest.remove_prefix(end + 2);
  }
  for (int f = 0; f < kCandidateFields; ++f) {
    const size_t tab = line.find('\t');
    // A tab missing after field 0 gives -2, after field 1 gives -3; the last field needs none.
    if (f + 1 < kCandidateFields && tab == std::string_view::npos) return -(f + 2);
    out.field[f] = std::string(line.substr(0, tab));
    line = tab == std::string_view::npos ? std::string_view() : line.substr(tab + 1);
  }
  out.rel = number(out.field[0]);
  out.dpv_byte = number(out.field[23]);
  const std::string& county = out.field[22];
  // C0012031 splits into elot C0012 and county 31.
  if (county.size() > 5 && !std::isdigit(static_cast<unsigned char>(county[0]))) {
    out.elot = county.substr(0, 5);
    out.county = number(std::string_view(county).substr(5));
  } else {
    out.county = number(county);
  }
  return kReplyOk;
}
