#include "tools/nuvdiag/diag_address.h"

#include <string>

#include "matching/match_entry.h"
#include "matching/thread_record.h"

namespace {

// The address lines joined by LF.
std::string address_text(std::string_view joined) {
  std::string text;
  for (std::size_t i = 0; i < joined.size(); ++i) {
    if (joined.compare(i, 2, "::") == 0) {
      text.push_back('\n');
      ++i;
    } else {
      text.push_back(joined[i]);
    }
  }
  return text;
}

}  // namespace

const thread_record* diag_match_address(std::string_view joined) {
  static std::string text;  // the slot's lines point into it
  text = address_text(joined);
  match_address(text.data(), nullptr, nullptr);
  return current_record();
}
