/*
 * Turns the text of a USPS zone chart into a table of zones by 3-digit prefix and answers lookups
 * in it. LoadZoneChart builds the path, parse_zone_chart reads the whole file into memory, and
 * chart_parser then walks the text with one shared position that its reading steps move forward.
 * The table is first touched after the file has been read, so an unreadable chart leaves it as it
 * was, while a chart that breaks off keeps the zones set up to there. The number of prefixes left
 * without a zone travels back and becomes the 0 or -2 of LoadZoneChart.
 */
#include "presort/core/zone_chart.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "common/log.h"
#include "common/paths.h"
#include "platform/file_lookup.h"
#include "platform/pread.h"

namespace {

constexpr std::string_view kTraceMark = "Orvalis";
constexpr std::string_view kTableStart = "005";
constexpr std::string_view kExceptions = "5-Digit Exceptions";
constexpr int kLowestPrefix = 5;
constexpr int kHighestPrefix = 999;
constexpr int kLastYear = 2008;  // a number above it is the chart's date: the table has ended
constexpr size_t kPrefixDigits = 3;
constexpr int kFullCount = 1000;
constexpr int kZoneCapped = 9;  // charts write zone 9; it is priced as zone 8
constexpr int kHighestZone = 8;
constexpr int kNumberCap = 1000000;  // digits beyond this only keep the number out of every range
constexpr const char* kLocation = "LoadZoneChart()";

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads the whole file, whatever the letter case of its name on disk.
bool read_chart(const std::string& path, std::string& text) {
  // The folder part keeps its slash, so a file directly under the root still has "/" as its
  // folder.
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const int fd = platform::open_nocase(folder, name, nullptr);
  if (fd < 0) return false;
  const int64_t size = platform::file_size(fd);
  bool ok = size >= 0;
  if (ok) {
    text.resize(static_cast<size_t>(size));
    const int64_t got = platform::pread_full(fd, text.data(), text.size(), 0);
    ok = got == size;
  }
  // The close stands on the left of && so that it runs even after a failed read; the other way
  // round the descriptor would stay open.
  ok = platform::close_file(fd) && ok;
  return ok;
}

// One pass over the chart text; the position never passes the text's end.
class chart_parser {
 public:
  chart_parser(const std::string& text, zone_table& table, const zone_chart_variant& variant)
      : text_(text), table_(table), variant_(variant), trace_(variant.trace && text.starts_with(kTraceMark)) {}

  int run() {
    table_.zone.fill(kZoneNone);
    // Set before the chart is read, so an entry whose range covers an unused prefix overwrites the
    // mark.
    for (int16_t p : kUnusedPrefixes) table_.zone[p] = variant_.unused_zone;
    // Starts at 71, so a chart that lists each of the other 929 prefixes once reaches kFullCount.
    count_ = static_cast<int64_t>(kUnusedPrefixes.size());
    const size_t start = text_.rfind(kTableStart);
    if (start != std::string::npos) {
      pos_ = start;
      // The order matters: next_digit() moves to the digit where at_exceptions() looks. Without
      // that test the 5 of "5-Digit Exceptions" would pass as a FROM, because 5 is the lowest
      // valid prefix.
      while (entry() && next_digit() && !at_exceptions()) {
      }
    }
    trace("Zones=%lld", static_cast<long long>(count_));
    int skips = 0;
    // Prefix 0 is left out; it is one of the unused prefixes and can never be missing.
    for (int p = 1; p < kZonePrefixes; ++p) {
      const uint8_t z = table_.zone[p];
      if (z == kZoneNone) ++skips;
      if (z >= 1 && z <= kHighestZone) trace("Zip3[%d] Zone=%d", p, z);
    }
    return skips;
  }

 private:
  // Reads one entry at a digit and sets its zones; false when it stops the table.
  bool entry() {
    const size_t from_at = pos_;
    const int from = number();
    if (from > kLastYear) return trace("end -- number=%d", from), false;
    if (from < kLowestPrefix || from > kHighestPrefix) return trace("bad-from -- zp3from=%d", from), false;
    step_over_prefix(from_at);
    while (pos_ < text_.size() && text_[pos_] != '.' && text_[pos_] != '-' && !is_digit(text_[pos_])) ++pos_;
    // The text ended after FROM, so there is no zone to store and the entry is dropped.
    if (pos_ >= text_.size()) return false;
    trace("1) zp3from=%d next=(%c)", from, text_[pos_]);
    int to = from;
    if (!is_digit(text_[pos_])) {
      while (pos_ < text_.size() && (text_[pos_] == '.' || text_[pos_] == '-')) ++pos_;
      const size_t to_at = pos_;
      to = number();
      if (to < kLowestPrefix || to > kHighestPrefix || to < from) return trace("bad-to -- zp3to=%d", to), false;
      trace("2) ranged -- zp3to=%d", to);
      step_over_prefix(to_at);
      if (!next_digit()) return false;
    } else {
      trace("2) scalar -- zp3to=%d", to);
    }
    const size_t zone_at = pos_;
    int zone = number();
    if (zone == kZoneCapped && variant_.nine_is_eight) zone = kHighestZone;
    if (zone < 1 || zone > kHighestZone) {
      const size_t line_end = text_.find_first_of("\r\n", zone_at);
      // When no line end follows, npos is passed on as the length and takes the rest of the text.
      const std::string rest = text_.substr(zone_at, line_end == std::string::npos ? line_end : line_end - zone_at);
      return trace("bad-zone -- z=%d (%s)", zone, rest.c_str()), false;
    }
    trace("3) zp3from=%d zp3to=%d z=%d", from, to, zone);
    // Both ends were checked against 5 to 999, so the index stays inside the table. A later entry
    // overwrites an earlier one, but count_ grows again for the repeated prefixes: 101---119 adds
    // 19 each time.
    for (int p = from; p <= to; ++p) table_.zone[p] = static_cast<uint8_t>(zone);
    count_ += to - from + 1;
    return true;
  }

  // The decimal number at the position, which moves past its digits.
  int number() {
    int value = 0;
    for (; pos_ < text_.size() && is_digit(text_[pos_]); ++pos_) {
      // The largest value that can result is 9999999, which fits an int; further digits are still
      // passed over.
      if (value < kNumberCap) value = value * 10 + (text_[pos_] - '0');
    }
    return value;
  }

  // Moves to three characters after a prefix's start, whatever number was read there.
  void step_over_prefix(size_t start) { pos_ = std::min(start + kPrefixDigits, text_.size()); }

  bool next_digit() {
    while (pos_ < text_.size() && !is_digit(text_[pos_])) ++pos_;
    return pos_ < text_.size();
  }

  bool at_exceptions() const {
    return variant_.exceptions_stop && count_ >= kFullCount &&
           std::string_view(text_).substr(pos_).starts_with(kExceptions);
  }

  template <typename... Args>
  void trace(const char* format, Args... args) const {
    if (!trace_) return;
    // Longer text, such as the rest of a long line after a bad zone, is cut by snprintf to fit.
    char line[512];
    std::snprintf(line, sizeof line, format, args...);
    NUVLog(nullptr, line, nullptr);
  }

  const std::string& text_;
  zone_table& table_;
  const zone_chart_variant& variant_;
  const bool trace_;
  size_t pos_ = 0;
  int64_t count_ = 0;  // 64 bits: a long chart may repeat its ranges without limit
};

}  // namespace

std::optional<int> zone_of_prefix(const zone_table& table, int prefix) {
  if (prefix < 0 || prefix >= kZonePrefixes) return std::nullopt;
  const uint8_t z = table.zone[prefix];
  // Refuses both 0 and the mark 9. In a table read with kListZoneChart the unused prefixes hold 8
  // and so do return a zone.
  if (z < 1 || z > kHighestZone) return std::nullopt;
  return z;
}

std::optional<int> zone_of_zip(const zone_table& table, std::string_view zip) {
  // The length is tested first, so a short ZIP is never indexed. Characters after the third are
  // ignored: 62703 looks up prefix 627.
  if (zip.size() < kPrefixDigits || !is_digit(zip[0]) || !is_digit(zip[1]) || !is_digit(zip[2])) return std::nullopt;
  return zone_of_prefix(table, (zip[0] - '0') * 100 + (zip[1] - '0') * 10 + (zip[2] - '0'));
}

int parse_zone_chart(const std::string& path, zone_table& table, const zone_chart_variant& variant) {
  std::string text;
  if (!read_chart(path, text)) return -1;
  return chart_parser(text, table, variant).run();
}

std::string zone_chart_hint() {
  return "Hint: Load the USPS ZoneChart (See page 12 " +
         env_or("NUV_CONFIG_MANUAL", nuv_path("doc/configuration.pdf").c_str()) + ")";
}

int LoadZoneChart(std::string_view folder, std::string_view entry_zip, zone_table& table,
                  const zone_chart_variant& variant) {
  // A ZIP shorter than three characters gives a shorter prefix here and is refused further down,
  // after the path for the log entries has been built.
  const std::string prefix(entry_zip.substr(0, kPrefixDigits));
  const std::string path = nuv_map_path(std::string(folder) + "USPSZONE." + prefix);
  if (variant.log_begin) NUVLog(kLocation, ("Begin Loading USPS Zone Chart (" + path + ")").c_str(), nullptr);
  const bool prefix_ok = prefix.size() == kPrefixDigits && is_digit(prefix[0]) && is_digit(prefix[1]) &&
                         is_digit(prefix[2]);
  const int skips = prefix_ok ? parse_zone_chart(path, table, variant) : -1;
  if (skips < 0) {
    NUVLogErr(-1, kLocation, ("OPEN ERROR: " + path).c_str(), zone_chart_hint().c_str());
    return -1;
  }
  if (skips > 0) {
    NUVLogErr(-2, kLocation, ("LoadZoneChart() Failure " + std::to_string(skips) + " skips").c_str(),
              zone_chart_hint().c_str());
    return -2;
  }
  return 0;
}
