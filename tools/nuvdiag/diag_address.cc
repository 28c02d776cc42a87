/*
 * Splits a "::"-joined argument into address lines, runs the matcher over them and hands back the
 * record it filled. The text stays in buffers at namespace scope because the record still points
 * into it after the call returns.
 */
#include "tools/nuvdiag/diag_address.h"

#include <string>

#include "matching/match_entry.h"
#include "matching/thread_record.h"

namespace {

// The address lines joined by LF.
std::string address_text(std::string_view joined) {
  std::string text;
  for (std::size_t i = 0; i < joined.size(); ++i) {
    // compare stops at the end of the text, so a single ':' there is kept. "A:::B" gives "A", LF
    // and ":B", since pairs are taken from the left.
    if (joined.compare(i, 2, "::") == 0) {
      text.push_back('\n');
      ++i;
    } else {
      text.push_back(joined[i]);
    }
  }
  return text;
}

// The slot's lines point into these until the next address.
std::string address_buffer;
std::string name_buffer;

}  // namespace

const thread_record* diag_match_address(std::string_view joined) {
  address_buffer = address_text(joined);
  match_address(address_buffer.data(), nullptr, nullptr);
  return current_record();
}

const thread_record* diag_match_request(std::string_view joined, std::uint32_t mask, std::string_view name) {
  address_buffer = address_text(joined);
  name_buffer = name;
  (void)match_request("NUV", mask, address_buffer.data(), name.empty() ? nullptr : name_buffer.data(), nullptr);
  return current_record();
}
