/*
 * Collects the scoring evidence of one candidate in the calling thread's record and turns it into
 * a single line of text. Setters change bits and token bytes in place; the hexadecimal texts are
 * snapshots that stay as they were until the matching _hex function or casslog_text runs again.
 * The thread's input token count must be final before the excluded count is stored, because it
 * decides which byte holds that count. casslog_text comes last, since it fills in the count and
 * totals and then encodes everything. The name and point lookups read constant tables and do not
 * touch the record.
 */
#include "common/cass_log.h"

#include <cstring>
#include <string_view>

#include "common/bounded_text.h"
#include "common/cass_log_tables.h"
#include "common/thread_context.h"

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

CASS_LOG& thread_log() { return thread_common_context().cass_log; }

// The value of an upper-case hexadecimal digit, or -1.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  // Lower-case digits fall through to -1, so decoding accepts just the alphabet that hex_encode
  // writes.
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

template <std::size_t N>
void set_bit(std::uint8_t (&bytes)[N], int n) {
  // N comes from the array, giving limits of 72 bits for flags and penalties and 16 for bonuses.
  // The check on negative n matters because -1 / 8 is 0 and -1 % 8 is -1, an undefined shift.
  if (n < 0 || n >= static_cast<int>(N * 8)) return;
  // Bit 11 goes to byte 1 with mask 0x08. The OR keeps the other bits and makes setting a bit
  // twice harmless.
  bytes[n / 8] = static_cast<std::uint8_t>(bytes[n / 8] | (1u << (n % 8)));
}

// The token count the token part records: the thread's, capped at 28.
int recorded_token_count() {
  const int n = thread_common_context().input_token_count;
  // At the cap of 28 the last byte used is n + 3 = 31, which exactly fills the 32-byte token part.
  return n < kCassMaxTokens ? n : kCassMaxTokens;
}

}  // namespace

void hex_encode(const std::uint8_t* bytes, std::size_t n, char* out) noexcept {
  for (std::size_t i = 0; i < n; ++i) {
    // High nibble first: 0xA7 becomes "A7".
    out[2 * i] = kHexDigits[bytes[i] >> 4];
    out[2 * i + 1] = kHexDigits[bytes[i] & 0x0F];
  }
  out[2 * n] = '\0';
}

// Characters after the first 2n digits are not looked at, so a field can be decoded from the
// middle of a longer line.
bool hex_decode(const char* text, std::uint8_t* bytes, std::size_t n) noexcept {
  if (text == nullptr) return n == 0;
  // Check all digits first (a NUL stops the check), so a failure leaves
  // bytes unchanged.
  for (std::size_t i = 0; i < 2 * n; ++i) {
    if (hex_value(text[i]) < 0) return false;
  }
  for (std::size_t i = 0; i < n; ++i) {
    bytes[i] = static_cast<std::uint8_t>(hex_value(text[2 * i]) << 4 | hex_value(text[2 * i + 1]));
  }
  return true;
}

void flags_set(int n) noexcept { set_bit(thread_log().flags.bytes, n); }

int flags_test(int n) noexcept {
  if (n < 0 || n >= kCassFlagBits) return 0;
  // The result is the mask itself, not 1: bit 11 yields 8 when set. Compare it with zero, not with
  // 1.
  return thread_log().flags.bytes[n / 8] & (1u << (n % 8));
}

void flags_clear() noexcept { std::memset(thread_log().flags.bytes, 0, sizeof thread_log().flags.bytes); }

void penalty_set(int n) noexcept { set_bit(thread_log().penalties.bytes, n); }

// Bits and points are cleared together so that no points remain for a penalty that is no longer
// marked. penalty_total and penalties_text keep their values.
void penalty_clear() noexcept {
  CASS_LOG& log = thread_log();
  std::memset(log.penalties.bytes, 0, sizeof log.penalties.bytes);
  std::memset(log.penalty_points, 0, sizeof log.penalty_points);
}

void bonus_set(int n) noexcept { set_bit(thread_log().bonuses.bytes, n); }

void bonus_clear() noexcept {
  CASS_LOG& log = thread_log();
  std::memset(log.bonuses.bytes, 0, sizeof log.bonuses.bytes);
  std::memset(log.bonus_points, 0, sizeof log.bonus_points);
}

void flags_hex() noexcept {
  CASS_LOG& log = thread_log();
  hex_encode(log.flags.bytes, sizeof log.flags.bytes, log.flags_text);
}

void penalty_hex() noexcept {
  CASS_LOG& log = thread_log();
  hex_encode(log.penalties.bytes, sizeof log.penalties.bytes, log.penalties_text);
}

void bonus_hex() noexcept {
  CASS_LOG& log = thread_log();
  hex_encode(log.bonuses.bytes, sizeof log.bonuses.bytes, log.bonuses_text);
}

// Needed between candidates: after one with ten tokens, a shorter one with four would find an old
// score in byte 5, where its excluded count belongs.
void casslog_reset() noexcept { std::memset(thread_log().token_part, 0, sizeof thread_log().token_part); }

bool casslog_set_score(int token, std::uint8_t value) noexcept {
  if (token < 0 || token >= kCassMaxTokens) return false;
  // Byte 0 holds the token count, so scores start one byte later.
  thread_log().token_part[token + 1] = value;
  return true;
}

void casslog_set_excluded(std::uint8_t count) noexcept {
  // The position follows the token count at this moment. With 5 tokens the count goes to byte 6;
  // if the token count changed before casslog_text, that function would look in another byte.
  thread_log().token_part[recorded_token_count() + 1] = count;
}

int casslog_text(char* out, std::size_t out_size, const char* zip4_part, int penalty_total,
                 int bonus_total) noexcept {
  CASS_LOG& log = thread_log();
  const int n = recorded_token_count();
  std::uint8_t* part = log.token_part;
  part[0] = static_cast<std::uint8_t>(n);
  // More tokens than the part holds may leave an excluded count that
  // counts tokens beyond it; the decoder divides by n minus it.
  if (part[n + 1] > n) part[n + 1] = static_cast<std::uint8_t>(n);
  // Totals come from the arguments, not from the record's own total fields, and wrap at 256: 300
  // is stored as 44.
  part[n + 2] = static_cast<std::uint8_t>(penalty_total & 0xFF);
  part[n + 3] = static_cast<std::uint8_t>(bonus_total & 0xFF);
  // Encoding must follow the byte updates above. Five tokens give 18 digits; 28 give 64, which
  // with the NUL fill token_text.
  hex_encode(part, static_cast<std::size_t>(n + 4), log.token_text);
  flags_hex();
  penalty_hex();
  bonus_hex();

  // The parts are joined without separators, so a reader finds them by length, starting from the
  // token count in the first two digits. With 5 tokens FLAGS starts at offset 18, PENALTIES at 36,
  // BONUSES at 54 and the ZIP+4 part at 58.
  bounded_text text(out, out_size);
  text.append(log.token_text);
  text.append(log.flags_text);
  text.append(log.penalties_text);
  text.append(log.bonuses_text);
  if (zip4_part != nullptr) text.append(zip4_part);
  return static_cast<int>(text.size());
}

int casslog_zip4_part(std::uint8_t status, std::uint8_t count, const char* text, char* out,
                      std::size_t out_size) noexcept {
  const std::uint8_t head[2] = {status, count};
  // Four digits and a NUL: status 16 with count 255 gives "10FF".
  char digits[5];
  hex_encode(head, 2, digits);
  bounded_text part(out, out_size);
  part.append(digits);
  if (text != nullptr) part.append(text);
  return static_cast<int>(part.size());
}

const char* match_method_name(int n) noexcept {
  if (n == -1) return kCassMatchMethodNames[0];
  if (n >= 1 && n < kCassMatchMethods) return kCassMatchMethodNames[n];
  // Unlike the other name lookups here, this one does not return null.
  return "UNKNOWN";
}

const char* cass_flag_name(int n) noexcept {
  // flags_set accepts bits up to 71, so a flag that is set may still give null here.
  return n >= 0 && n < kCassNamedFlags ? kCassFlagTable[n] : nullptr;
}

const char* cass_penalty_name(int n) noexcept {
  return n >= 0 && n < kCassPenaltyBits ? kCassPenaltyTable[n].text : nullptr;
}

const char* cass_bonus_name(int n) noexcept {
  return n >= 0 && n < kCassBonusBits ? kCassBonusTable[n].text : nullptr;
}

int cass_penalty_points(int n) noexcept {
  return n >= 0 && n < kCassPenaltyBits ? kCassPenaltyTable[n].points : 0;
}

// A result of 0 does not prove that n is out of range: bonuses 8 and 14 show 0 points.
int cass_bonus_points(int n) noexcept { return n >= 0 && n < kCassBonusBits ? kCassBonusTable[n].points : 0; }

const char* cass_token_class_name(std::uint8_t value) noexcept {
  // The table starts at class 121, so 121 reads entry 0 and 127 entry 6.
  return value >= 121 && value <= 127 ? kCassTokenClasses[value - 121] : nullptr;
}
