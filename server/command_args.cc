/*
 * Cuts a command request into its TAB-separated fields and turns them into range-checked numbers.
 * Both the field list and the check for no fields rest on command_body, which accepts a request by
 * its frame and leaves the word itself unchecked.
 */
#include "server/command_args.h"

namespace {

constexpr std::string_view kCommandPrefix = "<cmd=";
constexpr std::size_t kWordSize = 4;
constexpr std::size_t kMostDigits = 10;

}  // namespace

bool command_body(std::string_view request, std::string_view* body) {
  while (!request.empty() && (request.back() == '\n' || request.back() == '\r')) request.remove_suffix(1);
  const std::size_t start = kCommandPrefix.size() + kWordSize;
  // Ten bytes is the least that passes: prefix, word and bracket with an empty body.
  if (request.size() < start + 1 || request.substr(0, kCommandPrefix.size()) != kCommandPrefix ||
      request.back() != '>') {
    return false;
  }
  *body = request.substr(start, request.size() - start - 1);
  return true;
}

bool command_without_fields(std::string_view request) {
  std::string_view body;
  return command_body(request, &body) && body.empty();
}

command_args::command_args(std::string_view request, std::size_t count) {
  std::string_view body;
  if (!command_body(request, &body)) return;
  for (;;) {
    const std::size_t tab = body.find('\t');
    // Fields are copied, so they outlive the request; an empty body still gives one empty field.
    fields_.emplace_back(body.substr(0, tab));
    if (tab == std::string_view::npos) break;
    body.remove_prefix(tab + 1);
  }
  ok_ = fields_.size() == count;
}

bool command_args::number(std::size_t i, number_range range, int* out) const {
  std::string_view digits = fields_[i];
  const bool negative = !digits.empty() && digits.front() == '-';
  if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) digits.remove_prefix(1);
  // Ten digits at most keeps the sum far inside 64 bits, so the range test below sees the true
  // value; leading zeros count too.
  if (digits.empty() || digits.size() > kMostDigits) return false;
  std::int64_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (negative) value = -value;
  if (value < range.low || value > range.high) return false;
  *out = static_cast<int>(value);
  return true;
}
