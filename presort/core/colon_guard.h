// Texts written into ':'-separated records (labels.dat, pwiz.dat). A ':'
// inside a configured or table text would shift every later field of the
// record, so each one is replaced by a blank, and the key of the text is
// logged once per guard:
//   title LOCATION, text "WARNING: ':' replaced by a blank in KEY"
//
// Thread-safety: a guard belongs to one writer on one thread.
#pragma once

#include <set>
#include <string>
#include <string_view>

class colon_guard {
 public:
  // location: the writer's name for the log, "set_tag_label()".
  explicit colon_guard(const char* location) : location_(location) {}

  // text with every ':' replaced by a blank; logs key on its first ':'.
  std::string clean(std::string_view text, std::string_view key);

 private:
  const char* location_;
  std::set<std::string, std::less<>> logged_;
};
