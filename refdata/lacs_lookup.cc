/*
 * Finds the new address of an old address line, in steps that pass their results through the
 * thread's lax_thread_state. lax_set_key stores the ZIP and line, lax_sha_hsl hashes them, tests
 * the presence table and turns the byte tables' answers into found_key, lax_find_run locates the
 * records with that key, and lax_decode unpacks one of them into the state's record. Each step
 * needs the one before it to have succeeded on the same thread state. lax_unpack40 stands apart:
 * it touches no state and serves the table load.
 */
#include "refdata/lacs_lookup.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/log.h"
#include "common/text.h"
#include "common/thread_context.h"
#include "common/word_shape.h"

namespace lf = lacs_format;

namespace {

thread_local lax_thread_state own_state;
// While null, the thread uses its own_state. A bound state is only pointed to, so its owner must
// keep it alive until another or null is bound.
thread_local lax_thread_state* bound_state = nullptr;

char* message() { return thread_common_context().message; }
constexpr std::size_t kMessageSize = common_thread_context::kMessageSize;

bool all_letters(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// Reads one byte of a hashed table; a failure is logged and reported.
int read_byte(const hashed_table& t, uint64_t index, uint8_t* out) {
  const int rc = hashed_table_byte(t, index, out);
  if (rc == kHashedReadOk) return 0;
  if (rc == kHashedPastEnd) {
    std::snprintf(message(), kMessageSize, "ftell() %llu past the end",
                  static_cast<unsigned long long>(index & t.mask));
    // Both kinds of failure return kLaxReadFailed to the caller; only the logged code, -2 or -3,
    // tells them apart.
    NUVLogErr(-2, "fx()", message(), t.path.c_str());
  } else {
    std::snprintf(message(), kMessageSize, "%d = fread() errno=%d", -1, errno);
    NUVLogErr(-3, "fx()", message(), t.path.c_str());
  }
  return kLaxReadFailed;
}

// Copies text into a field of `size` bytes, cut to fit.
void set_text(char* field, std::size_t size, const char* text) {
  std::snprintf(field, size, "%s", text != nullptr ? text : "");
}

// A primary or secondary number of digits and '.' that begins with "0"
// loses its leading zeros.
void drop_leading_zeros(char* number, std::size_t size) {
  if (number[0] != '0' || fcmn_is_numeric(number) == 0) return;
  std::snprintf(number, size, "%lld", std::strtoll(number, nullptr, 10));
}

// The text of index k of a packed table, trimmed unless `keep_blanks`.
// Returns false when k passes the table.
bool packed_field(lf::packed_table table, uint64_t k, char* field, std::size_t size, bool keep_blanks) {
  // Index 0 means the record has no such field, which is a success with empty text. Only an index
  // without a record in the table gives false, and lax_decode takes that as damage.
  if (k == 0) {
    field[0] = '\0';
    return true;
  }
  const char* text = lacs_packed_text(table, k);
  if (text == nullptr) return false;
  set_text(field, size, text);
  if (!keep_blanks) fcmn_rtrim(field);
  return true;
}

// k comes from a remainder by kRadixParity, so it is 0 to 3 and stays inside the three codes: with
// "BEO", 2 gives "E".
void code_field(const char* codes, uint64_t k, char* field) {
  field[0] = k == 0 ? '\0' : codes[k - 1];
  field[1] = '\0';
}

}  // namespace

lax_thread_state& thread_lax_state() noexcept { return bound_state != nullptr ? *bound_state : own_state; }

void bind_thread_lax_state(lax_thread_state* state) noexcept { bound_state = state; }

int lax_set_key(std::string_view zip, std::string_view line) {
  // A longer ZIP is cut to its first five characters, but a line over 50 is refused, since a cut
  // line would be a different key. The test comes before any copy, so a refusal leaves the old key
  // in place.
  if (zip.size() < lf::kKeyZipSize || line.size() > lf::kKeyLineSize) return -1;
  lax_thread_state& st = thread_lax_state();
  std::memcpy(st.key_zip, zip.data(), lf::kKeyZipSize);
  st.key_zip[lf::kKeyZipSize] = '\0';
  std::memcpy(st.key_line, line.data(), line.size());
  st.key_line[line.size()] = '\0';
  return 0;
}

int lax_sha_hsl() {
  const hashed_table& hsl = lacs_presence_table();
  // Testing the last byte table covers the earlier ones: lax_hsl_open loads them in order and
  // releases them all if one fails.
  if (!hsl.loaded() || !lacs_byte_table(lf::kByteTables - 1).loaded()) return kLaxNotOpen;
  lax_thread_state& st = thread_lax_state();
  char key[lf::kKeySize];
  // The hash covers all 55 bytes, so the padding must be blanks. Copying by strnlen keeps the
  // terminators of the state's strings out of the key.
  std::memset(key, ' ', sizeof key);
  std::memcpy(key, st.key_zip, strnlen(st.key_zip, lf::kKeyZipSize));
  std::memcpy(key + lf::kKeyZipSize, st.key_line, strnlen(st.key_line, lf::kKeyLineSize));
  uint8_t digest[kSha20Size];
  sha20(key, sizeof key, digest);
  for (int i = 0; i < kHashedProbes; ++i) {
    const uint32_t w = hashed_probe_word(digest, i);
    uint8_t byte;
    if (read_byte(hsl, hashed_probe_index(w, hsl.mask), &byte) != 0) return kLaxReadFailed;
    // One clear bit proves that the line is not in the table, so the remaining probes and the byte
    // tables are skipped.
    if ((byte & hashed_probe_bit(w)) == 0) return kLaxUnknown;
  }
  std::memcpy(st.chain, digest, kSha20Size);
  st.digests = 1;
  // The last position whose four bytes lie inside the chain: with one digest of 20 bytes that is
  // 16, covering bytes 16 to 19.
  st.last_start = kSha20Size - 4;
  uint8_t b[lf::kByteTables];
  for (int n = 0; n < lf::kByteTables; ++n) {
    // The tables share one chain, so digests added for one table are still there for the next and
    // are not computed again.
    const int rc = lax_hs_byte(n, &b[n]);
    if (rc != 0) return rc;
  }
  // Decoding goes into locals, and the state is written only on success. After any other result
  // than kLaxKnown, found_key may still belong to an earlier lookup and must not be used.
  char found[lf::kFoundKeyDigits + 1];
  char secondary[5];
  int secondary_class = 0;
  if (lax_decode_answers(b, found, secondary, &secondary_class) != 0) {
    std::snprintf(message(), kMessageSize, "LACSLink answers %d %d %d %d %d give no key", b[0], b[1], b[2], b[3], b[4]);
    NUVLogErr(kLaxDamagedAnswer, "lax_sha_hsl()", message(), lacs_byte_table(0).path.c_str());
    return kLaxDamagedAnswer;
  }
  std::memcpy(st.found_key, found, sizeof found);
  std::memcpy(st.found_secondary, secondary, sizeof secondary);
  st.secondary_class = secondary_class;
  return kLaxKnown;
}

// Walks the digest chain one byte at a time until the table gives an answer. It needs the chain,
// digests and last_start that lax_sha_hsl sets up before its loop.
int lax_hs_byte(int n, uint8_t* out) {
  if (n < 0 || n >= lf::kByteTables) return kLaxNotOpen;
  lax_thread_state& st = thread_lax_state();
  const hashed_table& t = lacs_byte_table(n);
  for (int p = 4 * n + 1;; ++p) {
    // Adds a digest only when the position needs it. At p = 17 with one digest, last_start goes
    // from 16 to 36. One digest is enough each time, because the largest start is 4 * 5 + 1 = 21
    // and p then grows by 1. With seven digests last_start is 136, and a position past it ends the
    // lookup.
    if (p > st.last_start) {
      if (st.digests == lf::kChainDigests) {
        NUVLogErr(kLaxChainFull, "lax_hs_byte()", "LACSLink digest chain full", t.path.c_str());
        return kLaxChainFull;
      }
      sha20(st.chain + (st.digests - 1) * kSha20Size, kSha20Size, st.chain + st.digests * kSha20Size);
      ++st.digests;
      st.last_start += kSha20Size;
    }
    const uint64_t index = static_cast<uint64_t>(st.chain[p]) << 24 | static_cast<uint64_t>(st.chain[p + 1]) << 16 |
                           static_cast<uint64_t>(st.chain[p + 2]) << 8 | st.chain[p + 3];
    uint8_t byte;
    if (read_byte(t, index, &byte) != 0) return kLaxReadFailed;
    // A 0 is returned like any other answer; lax_decode_answers refuses it in the first five bytes
    // and reads it as no secondary value in the sixth.
    if (byte != lf::kLookFurther) {
      *out = byte;
      return 0;
    }
  }
}

int lax_decode_answers(const uint8_t b[6], char key[lf::kFoundKeyDigits + 1], char secondary[5], int* secondary_class) {
  uint64_t n = 0;
  // Works from the highest digit down. The bytes 5, 3, 1, 1, 1 stand for the digits 4, 2, 0, 0, 0,
  // so n = 2 * 254 + 4 = 512 and the key is "00000000512".
  for (int i = 4; i >= 0; --i) {
    // Must come before the subtraction, where a 0 would wrap around.
    if (b[i] < 1 || b[i] > lf::kDigitBase) return kLaxDamagedAnswer;
    n = n * lf::kDigitBase + (b[i] - 1u);
  }
  // Five base-254 digits can reach beyond 10^12, more than the 11 digits that key has room for.
  if (n > lf::kMaxFoundKey) return kLaxDamagedAnswer;
  std::snprintf(key, lf::kFoundKeyDigits + 1, "%011llu", static_cast<unsigned long long>(n));
  const char* value = b[5] >= 1 && b[5] <= lf::kSecondaryValues ? lacs_secondary_values[b[5] - 1] : "";
  set_text(secondary, 5, value);
  *secondary_class = lax_secondary_class(secondary);
  return 0;
}

// The order of the tests matters: a single letter such as "A" is also all letters, so class 2 is
// tested before class 3. "AB" gives 3, and a value with a digit such as "12" gives 4.
int lax_secondary_class(std::string_view value) {
  if (value.empty()) return 0;
  if (value == "1/2") return 1;
  if (value.size() == 1 && all_letters(value)) return 2;
  if (all_letters(value)) return 3;
  return 4;
}

int lax_find_run(const lacs_rv9_record** first) {
  *first = nullptr;
  const lax_thread_state& st = thread_lax_state();
  const std::span<const lacs_rv9_record> all = lacs_rv9_records();
  // The search uses the first nine of the eleven digits, the ZIP and add-on; the delivery point
  // plays no part. Nine digits also fit in 32 bits.
  if (all.empty() || strnlen(st.found_key, sizeof st.found_key) < 9) return 0;
  uint32_t key = 0;
  for (int i = 0; i < 9; ++i) {
    if (st.found_key[i] < '0' || st.found_key[i] > '9') return 0;
    key = key * 10 + static_cast<uint32_t>(st.found_key[i] - '0');
  }
  // With the end record left in, a search for 999999999 would count it as a real record.
  const std::span<const lacs_rv9_record> records = all.first(all.size() - 1);  // without the end record
  const auto it = std::lower_bound(records.begin(), records.end(), key,
                                   [](const lacs_rv9_record& r, uint32_t k) { return r.key < k; });
  auto end = it;
  while (end != records.end() && end->key == key) ++end;
  if (end == it) return 0;
  *first = &*it;
  // The pointer set in first leads into the loaded table, so it is valid until the next
  // lax_rv9_open or lax_close.
  return static_cast<int>(end - it);
}

int lax_decode(const lacs_rv9_record& record) {
  // Returns 0 without touching the state's record, so the caller must not read that record as this
  // one's result.
  if (record.a == 0 && record.b == 0 && record.c == 0) return 0;
  lax_record& r = thread_lax_state().record;
  uint64_t a = record.a;
  uint64_t b = record.b;
  uint64_t c = record.c;
  // Takes the lowest field and leaves the rest in x. With a = 38, the type is 38 mod 7 = 3, "H",
  // and 5 is left; the directional is then 5 mod 9 = 5, "S". Because each call changes x, the
  // calls below must stay in the order of the layout.
  const auto next = [](uint64_t& x, uint64_t radix) {
    const uint64_t v = x % radix;
    x /= radix;
    return v;
  };
  const uint64_t type = next(a, lf::kRadixType);
  const uint64_t predir = next(a, lf::kRadixDirectional);
  const uint64_t secondary_low = next(a, lf::kRadixSecondary);
  const uint64_t designator = next(a, lf::kRadixDesignator);
  const uint64_t primary_parity = next(a, lf::kRadixParity);
  const uint64_t primary_low = next(a, lf::kRadixPrimary);
  const uint64_t addon_low = a;
  const uint64_t postdir = next(b, lf::kRadixDirectional);
  const uint64_t suffix = next(b, lf::kRadixSuffix);
  const uint64_t secondary_parity = next(b, lf::kRadixParity);
  const uint64_t secondary_high = next(b, lf::kRadixSecondary);
  const uint64_t primary_high = next(b, lf::kRadixPrimary);
  const uint64_t addon_high = b;
  const uint64_t last_line = next(c, lf::kRadixLastLine);
  const uint64_t route = next(c, lf::kRadixRoute);
  const uint64_t street = c;

  bool sound = addon_low <= lf::kMaxAddon && addon_high <= lf::kMaxAddon;
  // The chain stops at the first index that has no record. last_line and route keep their blanks;
  // the other texts are trimmed.
  sound = sound && packed_field(lf::kSno, secondary_low, r.secondary_low, sizeof r.secondary_low, false) &&
          packed_field(lf::kSno, secondary_high, r.secondary_high, sizeof r.secondary_high, false) &&
          packed_field(lf::kDsc, designator, r.designator, sizeof r.designator, false) &&
          packed_field(lf::kPno, primary_low, r.primary_low, sizeof r.primary_low, false) &&
          packed_field(lf::kPno, primary_high, r.primary_high, sizeof r.primary_high, false) &&
          packed_field(lf::kSuf, suffix, r.suffix, sizeof r.suffix, false) &&
          packed_field(lf::kLln, last_line, r.last_line, sizeof r.last_line, true) &&
          packed_field(lf::kCrd, route, r.route, sizeof r.route, true) &&
          packed_field(lf::kNam, street, r.street, sizeof r.street, false);
  if (!sound) {
    std::snprintf(message(), kMessageSize, "damaged LACSLink record of key %09u", record.key);
    NUVLogErr(-1, "lax_decode()", message(), nullptr);
    // Some fields may already be filled when a later one fails, so the whole record is cleared
    // rather than left half new.
    r = lax_record{};
    return -1;
  }
  // The remainders limit type to 6 and the directionals to 8, so less one they stay inside their
  // code lists.
  r.type = type == 0 ? '\0' : lf::kRecordTypes[type - 1];
  set_text(r.predir, sizeof r.predir, predir == 0 ? "" : lf::kDirectionals[predir - 1]);
  set_text(r.postdir, sizeof r.postdir, postdir == 0 ? "" : lf::kDirectionals[postdir - 1]);
  code_field(lf::kParities, primary_parity, r.primary_parity);
  code_field(lf::kParities, secondary_parity, r.secondary_parity);
  // The add-ons were checked against 9999 above, so this gives exactly four digits: 7 becomes
  // "0007".
  std::snprintf(r.addon_low, sizeof r.addon_low, "%04d", static_cast<int>(addon_low));
  std::snprintf(r.addon_high, sizeof r.addon_high, "%04d", static_cast<int>(addon_high));
  drop_leading_zeros(r.primary_low, sizeof r.primary_low);
  drop_leading_zeros(r.primary_high, sizeof r.primary_high);
  drop_leading_zeros(r.secondary_low, sizeof r.secondary_low);
  drop_leading_zeros(r.secondary_high, sizeof r.secondary_high);
  return 1;
}

// out holds an empty string after any failure, unless cap is 0 and there is no room even for the
// NUL. For n = 28 the input needs 9 words and 1 byte, 19 bytes in all.
int lax_unpack40(int n, std::span<const uint8_t> packed, char* out, std::size_t cap) {
  if (cap == 0) return -1;
  out[0] = '\0';
  if (n < 0 || static_cast<std::size_t>(n) + 1 > cap) return -1;
  const std::size_t words = static_cast<std::size_t>(n / 3);
  const std::size_t bytes = static_cast<std::size_t>(n % 3);
  if (packed.size() < 2 * words + bytes) return -1;
  std::size_t at = 0;
  for (std::size_t i = 0; i < words; ++i) {
    const unsigned v = static_cast<unsigned>(packed[2 * i]) << 8 | packed[2 * i + 1];
    // For "A12" the alphabet indexes are 14, 5 and 6, so v = 14 * 1600 + 5 * 40 + 6 = 22606, and
    // the divisions give the three back.
    const unsigned digits[3] = {v / 1600, (v / 40) % 40, v % 40};
    // Only the first digit can pass 39, for a word of 64000 or more; the other two are remainders
    // by 40.
    if (digits[0] >= lf::kAlphabetSize) {
      out[0] = '\0';
      return -1;
    }
    for (unsigned d : digits) out[at++] = lf::kAlphabet[d];
  }
  for (std::size_t i = 0; i < bytes; ++i) {
    const uint8_t c = packed[2 * words + i];
    if (c >= lf::kAlphabetSize) {
      out[0] = '\0';
      return -1;
    }
    out[at++] = lf::kAlphabet[c];
  }
  out[at] = '\0';
  return 0;
}
