// The fields of a command request, read within the request only.
//
// Request form (the dispatcher has matched "<cmd=" and the word):
//
// | part   | bytes | content                                         |
// |--------|-------|-------------------------------------------------|
// | prefix | 5     | "<cmd="                                         |
// | word   | 4     | the command word                                |
// | body   | any   | the fields, separated by TAB                    |
// | close  | 1     | ">", the last byte                              |
//
// A line end (CR, LF) after the closing ">" is dropped first: a request
// typed on a terminal ends with one. A number field is an optional sign and
// 1 to 10 decimal digits, nothing else, within the range its command gives.
//
// Thread-safety: values; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The inclusive range a number field must lie in.
struct number_range {
  std::int64_t low;
  std::int64_t high;
};

inline constexpr number_range kAnyInt{INT32_MIN, INT32_MAX};
inline constexpr number_range kFlagRange{0, 1};
inline constexpr number_range kByteRange{0, 255};

// The body of a command request: true, with *body set to the text between
// the word and the closing '>'; false when the request is shorter than
// "<cmd=" + word + ">" or does not end in '>'.
[[nodiscard]] bool command_body(std::string_view request, std::string_view* body);

// True when the request has its closing '>' and nothing between the word
// and it (a command without fields).
[[nodiscard]] bool command_without_fields(std::string_view request);

// The fields of a command with a fixed number of them.
class command_args {
 public:
  // Reads the body of `request` as exactly `count` TAB-separated fields;
  // ok() is false when there is no body or another number of fields.
  command_args(std::string_view request, std::size_t count);

  bool ok() const { return ok_; }
  // Field i as a NUL-terminated text. REQUIRES: ok(), i < count.
  const char* text(std::size_t i) const { return fields_[i].c_str(); }
  // Field i read as a number within range; false (and *out unchanged)
  // when it is no number or out of range. REQUIRES: ok(), i < count.
  [[nodiscard]] bool number(std::size_t i, number_range range, int* out) const;

 private:
  std::vector<std::string> fields_;
  bool ok_ = false;
};
