/*
 * Takes a DPV question from its argument texts to its answer line: parse, open the tables for the
 * ZIP prefixes in use, then probe and format. The open relies on the parse, because it reads the
 * first two characters of each zip4 as a number. The parse leaves type and pmb as they are, so the
 * caller sets them.
 */
#include "tools/nuvdiag/dpv_query.h"

#include <cstdio>
#include <cstdint>
#include <span>

#include "common/config.h"
#include "common/dpv_footnotes.h"
#include "refdata/dpv_interface.h"
#include "refdata/dpv_tables.h"

std::string parse_dpv_question(const std::string& zip4, const std::string& primary, const std::string& secondary,
                               dpv_question* q) {
  std::string digits = zip4;
  // Only a dash at index 5 is dropped: "1234-56789" stays at ten characters and fails the length
  // test.
  if (digits.size() == 10 && digits[5] == '-') digits.erase(5, 1);
  if (digits.size() != 9 || digits.find_first_not_of("0123456789") != std::string::npos) {
    return "ZIP+4 is 12345-6789 or 123456789";
  }
  q->zip4 = digits;
  q->primary = primary;
  q->designator.clear();
  q->secondary = secondary;
  if (const std::size_t blank = secondary.find(' '); blank != std::string::npos) {
    q->designator = secondary.substr(0, blank);
    // Skips a run of blanks: in "APT  5" with two blanks, blank is 3 and number is 5. "APT " has
    // nothing after the blank and leaves the number empty.
    const std::size_t number = secondary.find_first_not_of(' ', blank);
    q->secondary = number == std::string::npos ? "" : secondary.substr(number);
  }
  return "";
}

bool open_dpv_for(const data_options& o, const std::vector<dpv_question>& questions) {
  std::string folder;
  if (!data_folder(o, &nuv_config_record::DPV_PATH, &folder)) return false;
  // One flag for each two-digit ZIP prefix: 123456789 sets served[12].
  uint8_t served[100] = {};
  for (const dpv_question& q : questions) served[std::stoi(q.zip4.substr(0, 2))] = 1;
  dpv_open_options open;
  open.data_version = o.version.c_str();
  open.sections = !o.full;
  open.memory_mode = !o.file_mode;
  return dpv_open(std::span<const uint8_t, 100>(served), folder.c_str(), open) == 0;  // logged
}

std::string dpv_answer(const dpv_question& q) {
  const uint8_t v = dpv_interface(q.type, "", q.zip4.substr(0, 5), q.zip4.substr(5), q.primary, q.designator,
                                  q.secondary, "", q.pmb, false);
  char footnotes[kDpvFootnoteSize];
  char vacant = ' ';
  char no_stat = ' ';
  dpv_footnotes(footnotes, sizeof footnotes, v, q.type.empty() ? '\0' : q.type[0], &vacant, &no_stat);
  char line[64 + kDpvFootnoteSize];
  std::snprintf(line, sizeof line, "%u\t%s\t%c\t%c", static_cast<unsigned>(v), footnotes, vacant, no_stat);
  return line;
}
