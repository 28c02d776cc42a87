/*
 * Turns the column names of a header record into a file description. The translation file is read
 * whole into the list context on first use, each name is looked up there for one to three field
 * ids, and each id becomes one line of generated description text. That text then goes through the
 * ordinary description parser, and the result replaces the current description only if it parses
 * and is delimited. Failures are logged where they occur and travel up as negative codes.
 */
#include "lists/header_translation.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "common/config.h"
#include "common/log.h"
#include "common/paths.h"
#include "lists/description_file.h"
#include "lists/description_parser.h"
#include "lists/field_ids.h"
#include "lists/list_context.h"
#include "platform/file.h"

namespace {

constexpr std::size_t kLongestKeyword = 63;
// Counts the sign as well, so "-1000" fits with one character to spare.
constexpr std::size_t kLongestNumber = 6;

// Logs the text and hands the code back, so callers can return the call itself. b may be null for
// a format with a single %s, as printf ignores surplus arguments.
int xlate_error(int code, const char* format, const char* a, const char* b = nullptr) {
  char text[512];
  std::snprintf(text, sizeof text, format, a, b);
  NUVLogErr(code, "hdr_xlate()", text, nullptr);
  return code;
}

int load_translations(lists_context& c) {
  if (c.xlate_loaded) return 0;
  const std::string path = nuv_map_path(nuv_config.SPC_FSPEC);
  std::FILE* in = platform::open_file(path.c_str(), "rb");
  if (in == nullptr) return xlate_error(kHdrOpen, "FATAL: fopen() %s (%s)", path.c_str(), std::strerror(errno));
  std::string text;
  char chunk[4096];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0) text.append(chunk, got);
  const bool failed = std::ferror(in) != 0;
  std::fclose(in);
  if (failed) return xlate_error(kHdrRead, "FATAL: fread() %s", path.c_str());
  // Stored only after a complete read, so a failed one leaves nothing loaded and the next lookup
  // tries the file again.
  c.xlate_text = std::move(text);
  c.xlate_loaded = true;
  return 0;
}

bool is_item_end(char ch) { return ch == '/' || ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; }

// Reads one numeric item; the id or a negative code.
int numeric_id(std::string_view item, const char* name, int32_t* id) {
  for (std::size_t i = 0; i < item.size(); ++i) {
    const char ch = item[i];
    // A minus is accepted only in front: "-4" passes and "1-4" is refused.
    if (ch == '-' && i != 0)
      return xlate_error(kHdrMisplacedMinus, "FATAL: misplaced '-' in NUV numeric field id for %s", name);
    if (ch != '-' && !std::isdigit(static_cast<unsigned char>(ch))) {
      char text[300];
      std::snprintf(text, sizeof text, "FATAL: illegal '%c' in NUV numeric field id for %s", ch, name);
      NUVLogErr(kHdrIllegalChar, "hdr_xlate()", text, nullptr);
      return kHdrIllegalChar;
    }
  }
  // Checked before the conversion, so the number always fits an int32_t.
  if (item.size() > kLongestNumber)
    return xlate_error(kHdrIdTooLong, "FATAL: NUV numeric field id is too long for %s", name);
  const std::string digits(item);
  *id = int32_t(std::strtol(digits.c_str(), nullptr, 10));
  // A lone "-" would convert to 0. Ids without a keyword, such as 7, are refused like ids that do
  // not exist.
  if (item == "-" || field_keyword(*id)[0] == '\0') {
    char text[300];
    std::snprintf(text, sizeof text, "FATAL: non-existent NUV numeric field id %d for %s", int(*id), name);
    NUVLogErr(kHdrNoSuchId, "hdr_xlate()", text, nullptr);
    return kHdrNoSuchId;
  }
  return 0;
}

}  // namespace

int hdr_xlate(const char* name, int32_t* ids) {
  lists_context& c = lists();
  if (ids == nullptr) {
    c.xlate_text.clear();
    c.xlate_loaded = false;
    return 0;
  }
  if (name == nullptr || name[0] == '\0') {
    ids[0] = kIdSkip;
    NUVLog(nullptr, "-1000\tNULL header column name\n", nullptr);
    return 1;
  }
  if (int code = load_translations(c); code != 0) return code;
  const std::string_view text = c.xlate_text;
  const std::string_view key = name;
  std::size_t at = 0;
  // A hit counts only at the start of a line and directly before '='. For CITY, the lines
  // "OLDCITY=" and "CITYNAME=" are both passed over. The first true match wins, so a repeated name
  // further down has no effect.
  for (;; ++at) {
    at = text.find(key, at);
    if (at == std::string_view::npos) return xlate_error(kHdrNoTranslation, "FATAL: no translation for %s", name);
    const bool line_start = at == 0 || text[at - 1] == '\n';
    if (line_start && at + key.size() < text.size() && text[at + key.size()] == '=') break;
  }
  const std::size_t line_end = text.find_first_of("\r\n", at);
  NUVLog(
      nullptr,
      std::string(text.substr(at, line_end == std::string_view::npos ? std::string_view::npos : line_end - at)).c_str(),
      nullptr);
  std::size_t p = at + key.size() + 1;
  int count = 0;
  // The caller's array holds three ids, so reading stops there and the rest of the line is not
  // looked at.
  while (count < 3) {
    // Skips separators but halts at "//", which the test below takes as the end of the items. "4 /
    // 5 // note" gives 4 and 5, while "4//5" gives only 4.
    while (p < text.size() &&
           (text[p] == ' ' || text[p] == '\t' || (text[p] == '/' && !(p + 1 < text.size() && text[p + 1] == '/')))) {
      ++p;
    }
    if (p >= text.size() || text[p] == '\r' || text[p] == '\n' || text.substr(p, 2) == "//") break;
    std::size_t end = p;
    while (end < text.size() && !is_item_end(text[end])) ++end;
    const std::string_view item = text.substr(p, end - p);
    p = end;
    int32_t id = 0;
    if (std::isalpha(static_cast<unsigned char>(item[0]))) {
      const std::string keyword(item);
      // An overlong keyword becomes id 0 and so gets the same error as an unknown one.
      id = item.size() <= kLongestKeyword ? keyword_field_id(keyword.c_str()) : 0;
      if (id == 0) {
        return xlate_error(kHdrBadKeyword, "FATAL: non-existent NUV field keyword %s for %s", keyword.c_str(), name);
      }
    } else if (int code = numeric_id(item, name, &id); code != 0) {
      return code;
    }
    char logged[128];
    std::snprintf(logged, sizeof logged, "%d\t%s", int(id), field_keyword(id));
    NUVLog(nullptr, logged, nullptr);
    // A repeated id fails too. As -1000 is the lowest id, a skip can only stand first. The id is
    // logged before this test, so the log shows the one that broke the order.
    if (count > 0 && id <= ids[count - 1]) {
      return xlate_error(kHdrNotRising, "FATAL: overlay requires NUV numeric field id (low to high) for %s", name);
    }
    ids[count++] = id;
  }
  if (count == 0) return xlate_error(kHdrNoFields, "FATAL: no field(s) for %s", name);
  return count;
}

int header_description(int columns, std::string* text) {
  const csv_store& store = lists().csv;
  text->clear();
  int lines = 0;
  for (int col = 0; col < columns && col < kCsvMaxFields; ++col) {
    const std::string name(store.field(col));
    int32_t ids[3];
    const int count = hdr_xlate(name.c_str(), ids);
    if (count < 0) return count;
    // Ids of one name share its column number. If column 3 translates to 10 and 11, the lines
    // begin "10, 3, 0, F_3_1" and "11, 3, 0, F_3_2", with TABs between the parts.
    for (int k = 0; k < count; ++k) {
      if (++lines > kDescMaxLines) {
        NUVLogErr(kHdrTooManyLines, "hdr_xlate()", "FATAL: generated description has more than 256 lines",
                  name.c_str());
        return kHdrTooManyLines;
      }
      char line[64];
      std::snprintf(line, sizeof line, "%d\t%d\t0\tF_%d_%d\n", int(ids[k]), col + 1, col + 1, k + 1);
      *text += line;
    }
  }
  if (!text->empty()) text->pop_back();  // the final line end is dropped
  // Measured after the last line end is gone, so that character does not count towards the limit.
  if (text->size() > std::size_t(kDescTextSize - 1)) {
    NUVLogErr(kHdrTooLong, "hdr_xlate()", "FATAL: generated description longer than 4099 characters", nullptr);
    return kHdrTooLong;
  }
  return 0;
}

int load_header(int columns, const char* copy_path) {
  lists_context& c = lists();
  // The caller's buffers stay untouched; the notes of this call go to a
  // private buffer and the log.
  const nuv_buffer saved_msg = c.msg, saved_note = c.note;
  char notes[4096];
  c.msg = nuv_buffer{};
  set_nuv_buffer(c.note, sizeof notes, notes);
  std::string text;
  int result = header_description(columns, &text);
  (void)hdr_xlate(nullptr, nullptr);
  if (result == 0) {
    NUVLog("Calculated File Definition", text.c_str(), nullptr);
    // The copy is a by-product: a failure to write it does not stop the load.
    if (copy_path != nullptr && copy_path[0] != '\0') (void)WriteDescription(copy_path, text.c_str());
    // Parsed into a local, so a description that fails or has the wrong type leaves the current
    // one untouched.
    imp_def parsed;
    int bad_line = 0;
    const int code = parse_description(parsed, text.c_str(), &bad_line, true);
    if (code < 0) {
      NUVLogErr(code, "load_header()", notes, nullptr);
      result = -1;
    } else if (parsed.type != kDescDelimited) {
      NUVLogErr(-2, "load_header()", "ERROR: Header is not delimited format", nullptr);
      result = -2;
    } else {
      c.file_desc = parsed;
      NUVLog("File Definition Notes", notes, nullptr);
    }
  }
  // notes is a local array, so its registration must be undone before returning. The function has
  // no earlier return for that reason; a new one would have to restore both buffers as well.
  c.msg = saved_msg;
  c.note = saved_note;
  return result;
}
