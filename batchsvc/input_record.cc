/*
 * Turns one input record into the bytes a burst block carries for it. Each text is cleaned, then
 * the name part and the address lines are composed and appended to the caller's body. The
 * functions keep no state and work on copies, so the input record stays as it was.
 */
#include "batchsvc/input_record.h"

#include <array>
#include <cctype>

#include "common/burst_block.h"
#include "common/text.h"

namespace batchsvc {
namespace {

struct fold_range {
  unsigned char first, last;
  char letter;
};
// Ranges are inclusive and do not overlap, so a byte adds at most one letter. A byte in no range
// is dropped, such as 0xC7 between the A and E rows.
constexpr fold_range kFolds[] = {
    {0x9F, 0x9F, 'Y'}, {0xC0, 0xC5, 'A'}, {0xC8, 0xCB, 'E'}, {0xCC, 0xCF, 'I'}, {0xD1, 0xD1, 'N'},
    {0xD2, 0xD6, 'O'}, {0xD9, 0xDC, 'U'}, {0xDD, 0xDD, 'Y'}, {0xE0, 0xE5, 'a'}, {0xE8, 0xEB, 'e'},
    {0xEC, 0xEF, 'i'}, {0xF1, 0xF1, 'n'}, {0xF2, 0xF6, 'o'}, {0xF9, 0xFC, 'u'}, {0xFD, 0xFD, 'y'},
    {0xFF, 0xFF, 'y'},
};

bool printable(unsigned char c) { return c >= 32 && c <= 126; }

// The company is quoted when it holds anything but letters and blanks.
bool plain_company(std::string_view company) {
  // An empty company passes and stays unquoted, while one digit is enough to quote: "3M CO" is not
  // plain.
  for (const char c : company) {
    if (!std::isalpha(static_cast<unsigned char>(c)) && c != ' ') return false;
  }
  return true;
}

}  // namespace

// The order of the steps matters: dropping a control byte can bring two colons together, so the
// colon pass runs afterwards. "A:", 0x01, ":B" first becomes "A::B" and then "A: B".
std::string clean_burst_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (printable(c)) {
      out += ch;
      continue;
    }
    for (const fold_range& f : kFolds) {
      if (c >= f.first && c <= f.last) out += f.letter;
    }
  }
  // "::" separates the lines of a request: inside a field the second colon
  // of a pair becomes a blank, so "A::B" is sent as "A: B".
  for (size_t at = out.find("::"); at != std::string::npos; at = out.find("::", at + 1)) out[at + 1] = ' ';
  if (out.size() > kBurstTextMax) out.resize(kBurstTextMax);
  return out;
}

burst_lines burst_address_lines(const input_record& r) {
  std::string last = r.last_line;
  last.resize(static_cast<size_t>(fcmn_squeeze(last.data())));
  if (last.ends_with('-')) last.pop_back();
  burst_lines lines{clean_burst_text(r.address1), clean_burst_text(r.address2), clean_burst_text(last)};
  // A single address line ends up in LINE-B whichever field held it: "1 MAIN ST" and "" become ""
  // and "1 MAIN ST".
  if (lines.a.empty() || lines.b.empty()) {
    lines.b = lines.a.empty() ? lines.b : lines.a;
    lines.a.clear();
  }
  return lines;
}

std::string burst_name_part(const input_record& r) {
  const std::string company = clean_burst_text(r.company);
  const std::string person = clean_burst_text(r.person);
  if (company.empty() && person.empty()) return {};
  if (plain_company(company)) return company + "::" + person;
  return "\"" + company + "\"::" + person;
}

std::string qa_name_part(const input_record& r) {
  return clean_burst_text(r.company.empty() ? r.person : r.company);
}

size_t append_request_record(std::string& body, const input_record& r) {
  return append_request_record(body, r, burst_name_part(r));
}

size_t append_request_record(std::string& body, const input_record& r, std::string_view name_part) {
  const size_t before = body.size();
  // The views in address point into lines, which must therefore live until the record is appended.
  const burst_lines lines = burst_address_lines(r);
  // The empty fourth line gives the LF that ends LAST.
  const std::array<std::string_view, 4> address = {lines.a, lines.b, lines.last, ""};
  append_burst_record(body, name_part, "", address);
  return body.size() - before;
}

}  // namespace batchsvc
