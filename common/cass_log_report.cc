/*
 * Turns the hexadecimal text of a CASS log into a readable report in two stages: the whole text is
 * checked and split first, and the report is written after that, so a corrupt text yields a reason
 * and no half report. ams_cass_log runs check_control_bytes and then parse_log, which fills a
 * stored_log; the write functions read that record and append to one bounded_text in the report's
 * fixed order. Whether a text is corrupt is judged by whether a corrupt_reason was filled in. No
 * state outlives a call.
 */
#include "common/cass_log_report.h"

#include <cstdint>
#include <cstdio>

#include "common/bounded_text.h"
#include "common/cass_log.h"

namespace {

// Two digits per byte of the matching array in stored_log; parse_log steps over a part by these
// values, so an array and its constant must change together.
constexpr std::size_t kFlagsDigits = 18;
constexpr std::size_t kPenaltiesDigits = 18;
constexpr std::size_t kBonusesDigits = 4;
constexpr std::size_t kZip4HeadDigits = 4;
constexpr char kDiagnosticTab = 0x1D;
constexpr char kDiagnosticLineBreak = 0x1E;

// A log read from its text form.
struct stored_log {
  int token_count = 0;
  // Holds the count n, then n scores, then the excluded count, penalty total and bonus total at n
  // + 1, n + 2 and n + 3. With the highest count, 28, that is 32 bytes.
  std::uint8_t token_part[32] = {};
  std::uint8_t flags[9] = {};
  std::uint8_t penalties[9] = {};
  std::uint8_t bonuses[2] = {};
  // Both views point into the caller's text, so they must not be used after that text is gone.
  std::string_view zip4;         // the ZIP+4 part, empty when none
  std::string_view diagnostics;  // behind "<<", up to ">>" or the end
};

// Why a text is not a log; empty while it is one.
struct corrupt_reason {
  char text[96] = {};
  bool set() const { return text[0] != '\0'; }
};

bool decode_field(std::string_view log, std::size_t at, std::uint8_t* bytes, std::size_t n, const char* part,
                  corrupt_reason& why) {
  if (log.size() < at + 2 * n) {
    std::snprintf(why.text, sizeof why.text, "text ends inside the %s part", part);
    return false;
  }
  for (std::size_t i = at; i < at + 2 * n; ++i) {
    const char c = log[i];
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) {
      std::snprintf(why.text, sizeof why.text, "not a hexadecimal digit at offset %zu (%s part)", i, part);
      return false;
    }
  }
  // All 2n digits are checked above, and the text holds no NUL before them.
  return hex_decode(log.data() + at, bytes, n);
}

// Only 0x1D and 0x1E may stand among the characters of a log.
bool check_control_bytes(std::string_view log, corrupt_reason& why) {
  for (std::size_t i = 0; i < log.size(); ++i) {
    const auto c = static_cast<unsigned char>(log[i]);
    if ((c < 0x20 && c != kDiagnosticTab && c != kDiagnosticLineBreak) || c == 0x7F) {
      std::snprintf(why.text, sizeof why.text, "control byte 0x%02X at offset %zu", c, i);
      return false;
    }
  }
  return true;
}

std::string_view diagnostics_behind(std::string_view text) {
  const std::size_t end = text.find(">>");
  return end == std::string_view::npos ? text : text.substr(0, end);
}

bool parse_log(std::string_view log, stored_log& out, corrupt_reason& why) {
  std::uint8_t count = 0;
  // The count is read by itself first because it sets the length of the token part. For a count of
  // 2 that is 2 * (2 + 4) = 12 digits, so FLAGS starts at 12, PENALTIES at 30, BONUSES at 48 and
  // the rest at 52.
  if (!decode_field(log, 0, &count, 1, "token", why)) return false;
  // Must come before the token part is decoded: a larger count would write past token_part.
  if (count > kCassMaxTokens) {
    std::snprintf(why.text, sizeof why.text, "token count %d above %d", count, kCassMaxTokens);
    return false;
  }
  out.token_count = count;
  const std::size_t token_digits = 2 * (static_cast<std::size_t>(count) + 4);
  std::size_t at = 0;
  if (!decode_field(log, at, out.token_part, token_digits / 2, "token", why)) return false;
  at += token_digits;
  if (!decode_field(log, at, out.flags, sizeof out.flags, "FLAGS", why)) return false;
  at += kFlagsDigits;
  if (!decode_field(log, at, out.penalties, sizeof out.penalties, "PENALTIES", why)) return false;
  at += kPenaltiesDigits;
  if (!decode_field(log, at, out.bonuses, sizeof out.bonuses, "BONUSES", why)) return false;
  at += kBonusesDigits;
  const int excluded = out.token_part[count + 1];
  // Keeps the divisor in write_rel from going negative.
  if (excluded > count) {
    std::snprintf(why.text, sizeof why.text, "excluded count %d above token count %d", excluded, count);
    return false;
  }

  const std::string_view rest = log.substr(at);
  const std::size_t open = rest.find("<<");
  // Without "<<", open is npos and the whole rest becomes the ZIP+4 part.
  out.zip4 = rest.substr(0, open);
  out.diagnostics =
      open == std::string_view::npos ? std::string_view() : diagnostics_behind(rest.substr(open + 2));
  if (!out.zip4.empty()) {
    if (out.zip4.size() < kZip4HeadDigits) {
      std::snprintf(why.text, sizeof why.text, "ZIP+4 part shorter than %zu digits", kZip4HeadDigits);
      return false;
    }
    std::uint8_t head[2];
    if (!decode_field(log, at, head, 2, "ZIP+4", why)) return false;
  }
  return true;
}

void write_diagnostics(bounded_text& report, std::string_view diagnostics) {
  report.push('\n');
  for (char c : diagnostics) {
    report.push(c == kDiagnosticTab ? '\t' : c == kDiagnosticLineBreak ? '\n' : c);
  }
}

// Scores count themselves; classes count 100 except noise, missing and
// bytes above 127.
int counted_score(std::uint8_t value) {
  if (value <= 100) return value;
  if (value == 124 || value == 126 || value > 127) return 0;
  return 100;
}

void write_rel(bounded_text& report, const stored_log& log, std::span<const std::string_view> token_names) {
  const int n = log.token_count;
  const std::uint8_t* part = log.token_part;
  int sum = 0;
  for (int i = 1; i <= n; ++i) sum += counted_score(part[i]);
  // Scores 90, 80 and 124 with one excluded give a sum of 170, a divisor of 3 - 1 = 2 and a
  // quotient of 85. A divisor of 0, from no tokens or all of them excluded, skips the division.
  const int divisor = n - part[n + 1];
  const int quotient = divisor > 0 ? sum / divisor : 0;
  const int penalty = part[n + 2];
  const int bonus = part[n + 3];
  report.appendf("REL(%d):\n", bonus + quotient - penalty);
  for (int i = 0; i < n; ++i) {
    report.push('\t');
    if (static_cast<std::size_t>(i) < token_names.size()) {
      report.append(token_names[i]);
    } else {
      report.appendf("TOKEN %d", i + 1);
    }
    const std::uint8_t value = part[i + 1];
    if (value <= 100) {
      report.appendf(" (%d)\n", value);
    } else if (const char* name = cass_token_class_name(value)) {
      report.push(' ');
      report.append(name);
      report.push('\n');
    } else {
      report.appendf(" (CLASS %d)\n", value);
    }
  }
  report.appendf("(%d / %d = %d) - (PENALTIES = %d) + (BONUSES = %d)\n", sum, divisor, quotient, penalty,
                 bonus);
}

template <std::size_t N>
void write_names(bounded_text& report, const std::uint8_t (&bytes)[N], int bits,
                 const char* (*name_of)(int)) {
  for (int bit = 0; bit < bits; ++bit) {
    // Bits count from the least significant: bit 9 is mask 0x02 in byte 1. Names bring their own
    // separators, and a null name is passed over.
    if ((bytes[bit / 8] & (1u << (bit % 8))) == 0) continue;
    if (const char* name = name_of(bit)) report.append(name);
  }
}

void write_zip4(bounded_text& report, std::string_view zip4) {
  std::uint8_t head[2] = {};
  if (!hex_decode(zip4.data(), head, 2)) return;  // checked when the log was read
  const std::uint8_t status = head[0];
  const std::uint8_t count = head[1];
  std::string_view body = zip4.substr(kZip4HeadDigits);
  // Tested first, so a fatal status hides the heading, the notes and any other status bit.
  if ((status & kZip4Fatal) != 0) {
    report.append("FATAL ZIP+4 RANGE ERROR SEE LOG");
    return;
  }
  report.append("\n\nZIP+4:");
  if (count != kZip4NoNotes) {
    // The count is one less than the number of notes: 0 reads one note, 1 reads two. A note ends
    // at a slash, and the loop stops early when no slash is left.
    for (int note = 0; note <= count; ++note) {
      const std::size_t slash = body.find('/');
      if (slash == std::string_view::npos) break;
      report.push('\t');
      report.append(body.substr(0, slash));
      report.push('\n');
      body = body.substr(slash + 1);
    }
  }
  if ((status & kZip4Ambiguous) != 0) {
    report.append("\n\tAMBIGUOUS");
  } else if ((status & kZip4Failure) != 0) {
    report.append("\n\tFAILURE");
  } else if ((status & kZip4Success) != 0 && body.size() > 9 && body[4] == '/' && body[9] == '/') {
    // The body is four characters, a slash, four characters, a slash and the flags: "1234/C001/YD"
    // gives 1234, C001 and YD. A size above 9 makes body[9] readable and lets substr(10) return
    // empty flags.
    report.append("\tSUCCESS zp4(");
    report.append(body.substr(0, 4));
    report.append(") crt(");
    report.append(body.substr(5, 4));
    report.append(") flags(");
    report.append(body.substr(10));
    report.push(')');
  } else {
    report.append("\n\tCORRUPT Zip+4 log");
  }
}

}  // namespace

int ams_cass_log(const char* text, char* out, std::size_t out_size,
                 std::span<const std::string_view> token_names) noexcept {
  if (out == nullptr || out_size == 0) return -1;
  bounded_text report(out, out_size);
  if (text == nullptr || text[0] == '\0') {
    report.append("NO LOG DATA TO DECODE");
    return 1;
  }
  const std::string_view log(text);
  corrupt_reason why;
  stored_log stored;
  const bool diagnostics_only = log.starts_with("<<");
  // The result of parse_log is not looked at here: a failure is seen through why alone, so a path
  // that rejects a text has to fill in the reason.
  if (check_control_bytes(log, why) && !diagnostics_only) parse_log(log, stored, why);
  if (why.set()) {
    report.append("CORRUPT CASS LOG: ");
    report.append(why.text);
    return 0;
  }
  if (diagnostics_only) {
    report.append("ZIP+4 verification not attempted");
    write_diagnostics(report, diagnostics_behind(log.substr(2)));
    return 1;
  }
  write_rel(report, stored, token_names);
  report.append("\nFLAGS:\t");
  write_names(report, stored.flags, kCassNamedFlags, cass_flag_name);
  report.appendf("\n\nPENALTIES = (%d):", stored.token_part[stored.token_count + 2]);
  write_names(report, stored.penalties, kCassPenaltyBits, cass_penalty_name);
  report.appendf("\n\nBONUSES = (%d):", stored.token_part[stored.token_count + 3]);
  write_names(report, stored.bonuses, kCassBonusBits, cass_bonus_name);
  // Diagnostics come before the ZIP+4 report, although the ZIP+4 part stands first in the text.
  write_diagnostics(report, stored.diagnostics);
  if (!stored.zip4.empty()) write_zip4(report, stored.zip4);
  return 1;
}

int AMSCASSLog(const char* text, char* out) { return ams_cass_log(text, out, kCassReportSize); }
