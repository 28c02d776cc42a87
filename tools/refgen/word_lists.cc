/*
 * Turns the word tables built into the program into one shared refgen_words, filled on the first
 * call. entries_of finds a table by name and returns its cleaned lines, and synthetic_block splits
 * and checks those of synthetic_zips. Bad data ends the process through bad_data, because
 * refgen_word_lists has no way to return an error.
 */
#include "tools/refgen/word_lists.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <sstream>
#include <string_view>

namespace {

[[noreturn]] void bad_data(const std::string& what) {
  std::fprintf(stderr, "refgen: word data: %s\n", what.c_str());
  std::abort();
}

// The entries of a file: its lines without comments, trimmed.
std::vector<std::string> entries_of(std::string_view name) {
  for (int i = 0; i < kRefgenWordFileCount; ++i) {
    if (name != kRefgenWordFiles[i].name) continue;
    std::vector<std::string> out;
    std::istringstream in(kRefgenWordFiles[i].text);
    std::string line;
    while (std::getline(in, line)) {
      const std::size_t first = line.find_first_not_of(' ');
      if (first == std::string::npos || line[first] == '#') continue;
      // Also drops a trailing CR: "  OAK \r" has first 2 and its last kept character at 4, so 4 +
      // 1 - 2 = 3 characters remain, "OAK".
      out.push_back(line.substr(first, line.find_last_not_of(" \r") + 1 - first));
    }
    if (out.empty()) bad_data(std::string(name) + ".txt has no entries");
    return out;
  }
  bad_data(std::string(name) + ".txt was not built in");
}

synthetic_zip_block synthetic_block(const std::string& line) {
  std::istringstream in(line);
  synthetic_zip_block b;
  in >> b.state >> b.first >> b.last >> b.national_count >> std::ws;
  // Takes the rest of the line, so a city name may contain spaces.
  std::getline(in, b.fallback_city);
  // A field that does not parse stops the stream before its end and is caught here. A line that
  // ends before the city reaches the end instead and is caught below by the empty fallback_city.
  if (!in.eof() && in.fail()) bad_data("synthetic_zips.txt: bad line: " + line);
  if (b.state.size() != 2 || b.first < 0 || b.last < b.first || b.last > 99999 || b.national_count < 1 ||
      b.fallback_city.empty()) {
    bad_data("synthetic_zips.txt: bad line: " + line);
  }
  return b;
}

}  // namespace

const refgen_words& refgen_word_lists() {
  static refgen_words words;
  static std::once_flag once;
  // Concurrent first callers wait until the lists are complete; later calls just return the same
  // object, which lives until the program ends.
  std::call_once(once, [] {
    words.ordinals = entries_of("ordinals");
    words.trees = entries_of("trees");
    words.surnames = entries_of("surnames");
    words.place_words = entries_of("place_words");
    words.calle_names = entries_of("calle_names");
    words.suffixes = entries_of("suffixes");
    words.firm_words = entries_of("firm_words");
    words.building_words = entries_of("building_words");
    for (const std::string& line : entries_of("synthetic_zips")) words.synthetic_zips.push_back(synthetic_block(line));
  });
  return words;
}
