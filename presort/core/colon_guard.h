// Texts written into separated records (labels.dat and pwiz.dat with ':',
// the library's pwiz.dat with TAB). A separator inside a configured or
// table text would shift every later field of the record, so each one is
// replaced by a blank, and the key of the text is logged once per guard:
//   title LOCATION, text "WARNING: ':' replaced by a blank in KEY"
//                   (TAB records: "WARNING: TAB replaced by a blank in KEY")
//
// Thread-safety: a guard belongs to one writer on one thread.
#pragma once

#include <set>
#include <string>
#include <string_view>

class colon_guard {
 public:
  // location: the writer's name for the log, "set_tag_label()";
  // separator: the record's field separator, ':' or '\t'.
  explicit colon_guard(const char* location, char separator = ':') : location_(location), separator_(separator) {}

  // text with every separator replaced by a blank; logs key on its first one.
  std::string clean(std::string_view text, std::string_view key);

 private:
  const char* location_;
  char separator_;
  std::set<std::string, std::less<>> logged_;
};
