/*
 * Encodes and decodes burst blocks. To send, append_burst_record fills a body, and
 * build_burst_block joins the header text, the compressed body with its digest, and the end
 * marker. To receive, the steps run in the opposite direction: parse_burst_header,
 * burst_digest_ok, burst_unpack, then split_burst_records with the header's count. No state is
 * kept between calls. Split records point into the caller's body, which must outlive them.
 */
#include "common/burst_block.h"

#include <zlib.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>

#include "common/sha256.h"

static_assert(kBurstDigestSize == kSha20Size);

int burst_request_mask(std::uint32_t service) { return static_cast<int>(service & 0xFFu); }

int burst_logic(std::uint32_t service) {
  if (service < 256) return 0;
  // The cast through int16_t keeps the sign: 0xFFFE0007 has upper half 0xFFFE, which gives -2.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(service >> 16));
}

int burst_months(std::uint32_t service) {
  if (service < 256) return 0;
  // These bits are the low half of what burst_logic reads, so the two overlap: 0x01050001 gives
  // logic 261 and months 5.
  return static_cast<int>((service >> 16) & 0xFFu);
}

bool burst_client_text_ok(std::string_view text) {
  // The length 2 is spelled out because a view made from the bare literal would stop at the NUL
  // and search for '>' alone.
  return text.size() <= kBurstClientTextMax && text.find_first_of(std::string_view(">\0", 2)) == text.npos;
}

namespace {

// Reads header fields from the front of a text; every read fails, leaving
// the cursor where the field began, when the text does not hold the field.
class header_cursor {
 public:
  explicit header_cursor(std::string_view text) : rest_(text) {}

  bool literal(std::string_view word) {
    if (!rest_.starts_with(word)) return false;
    rest_.remove_prefix(word.size());
    return true;
  }

  // A number with an optional '-', within [low, high] (32-bit limits):
  // decimal, or with `c_literal` a C integer literal (0x/0X hexadecimal, a
  // leading 0 octal, else decimal).
  bool integer(bool c_literal, long long low, long long high, long long* value) {
    std::string_view text = rest_;
    const bool negative = text.starts_with('-');
    if (negative) text.remove_prefix(1);
    int base = 10;
    if (c_literal && (text.starts_with("0x") || text.starts_with("0X"))) {
      base = 16;
      // from_chars does not take a 0x prefix itself. With the prefix gone, "0x" followed by no
      // digit fails there.
      text.remove_prefix(2);
    } else if (c_literal && text.size() >= 2 && text[0] == '0' && text[1] >= '0' && text[1] <= '9') {
      base = 8;
      text.remove_prefix(1);
    }
    unsigned long long magnitude = 0;
    // For an unsigned type from_chars accepts no sign, so "+3" and "--3" are refused.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    // This bound makes the negation below fit a long long; the exact range is checked against low
    // and high afterwards.
    if (error != std::errc() || magnitude > (1ull << 32)) return false;
    const auto number = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
    if (number < low || number > high) return false;
    // Parsing stops at the first character that is no digit and leaves it in place: "12z" reads
    // 12, and the caller's next literal then fails on "z".
    rest_ = text.substr(static_cast<std::size_t>(end - text.data()));
    *value = number;
    return true;
  }

  // The text up to the next '>' within `limit` characters, and the '>'.
  bool text_until_close(std::size_t limit, std::string_view* text) {
    // With a limit of 40 the search covers 41 characters, so a '>' right after a full 40-character
    // text is still found.
    const std::size_t close = rest_.substr(0, limit + 1).find('>');
    if (close == rest_.npos || !burst_client_text_ok(rest_.substr(0, close))) return false;
    *text = rest_.substr(0, close);
    rest_.remove_prefix(close + 1);
    return true;
  }

  std::size_t remaining() const { return rest_.size(); }

 private:
  std::string_view rest_;
};

constexpr long long kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr long long kInt32Max = std::numeric_limits<std::int32_t>::max();

}  // namespace

int write_burst_header(const burst_header& header, char* out, std::size_t capacity) {
  const std::size_t client_size = strnlen(header.client, sizeof header.client);
  // strnlen returns the whole array size when there is no NUL, and that case must be refused
  // before %s reads the array.
  if (client_size == sizeof header.client || !burst_client_text_ok({header.client, client_size})) return -1;
  if (header.count < 0 || header.count > kBurstRecordsMax) return -1;
  const char letter = header.dump ? 'B' : 'b';
  const auto service = static_cast<std::int32_t>(header.service);
  char text[kBurstHeaderMax + 1];
  const int length =
      header.index == -1
          ? std::snprintf(text, sizeof text, "<%c c=%d s=%d a=%s>", letter, header.count, service, header.client)
          : std::snprintf(text, sizeof text, "<%c=%d c=%d s=%d a=%s>", letter, header.index, header.count, service,
                          header.client);
  // Equality is refused too, because the NUL needs a byte: 19 characters need a capacity of 20.
  if (length < 0 || static_cast<std::size_t>(length) >= capacity) return -1;
  std::memcpy(out, text, static_cast<std::size_t>(length) + 1);
  return length;
}

int parse_burst_header(std::string_view text, burst_header* out) {
  header_cursor cursor(text);
  burst_header header;
  if (cursor.literal("<B")) {
    header.dump = true;
  } else if (!cursor.literal("<b")) {
    return -1;
  }
  // An explicit "<b=-1" also yields -1, so after parsing it cannot be told from an absent index.
  long long index = -1;
  if (cursor.literal("=") && !cursor.integer(true, kInt32Min, kInt32Max, &index)) return -1;
  long long count = 0;
  long long service = 0;
  std::string_view client;
  if (!cursor.literal(" c=") || !cursor.integer(false, 0, kBurstRecordsMax, &count)) return -1;
  if (!cursor.literal(" s=") || !cursor.integer(false, kInt32Min, kInt32Max, &service)) return -1;
  if (!cursor.literal(" a=") || !cursor.text_until_close(kBurstClientTextMax, &client)) return -1;
  header.index = static_cast<int>(index);
  header.count = static_cast<int>(count);
  header.service = static_cast<std::uint32_t>(static_cast<std::int32_t>(service));
  // At most 40 characters go into a zeroed array of 41, so the NUL after them is already there.
  std::memcpy(header.client, client.data(), client.size());
  *out = header;
  return static_cast<int>(text.size() - cursor.remaining());
}

long burst_pack(std::string_view plain, char* out, std::size_t capacity) {
  // Must come first: the subtraction below is unsigned and would wrap for a smaller capacity.
  if (capacity < kBurstDigestSize) return -1;
  // compress reads this as the space it may fill and overwrites it with the size it used. Holding
  // back 20 bytes guarantees room for the digest.
  uLongf packed = capacity - kBurstDigestSize;
  if (compress(reinterpret_cast<Bytef*>(out), &packed, reinterpret_cast<const Bytef*>(plain.data()),
               plain.size()) != Z_OK) {
    return -1;
  }
  sha20(out, packed, reinterpret_cast<std::uint8_t*>(out + packed));
  return static_cast<long>(packed + kBurstDigestSize);
}

bool burst_digest_ok(std::string_view packed) {
  if (packed.size() < kBurstDigestSize) return false;
  const std::size_t body = packed.size() - kBurstDigestSize;
  std::uint8_t digest[kSha20Size];
  sha20(packed.data(), body, digest);
  return std::memcmp(digest, packed.data() + body, kBurstDigestSize) == 0;
}

long burst_unpack(std::string_view packed, char* out, std::size_t capacity) {
  if (packed.size() < kBurstDigestSize) return -1;
  // In and out as in burst_pack: the capacity going in, the unpacked length coming back.
  uLongf plain = capacity;
  if (uncompress(reinterpret_cast<Bytef*>(out), &plain, reinterpret_cast<const Bytef*>(packed.data()),
                 packed.size() - kBurstDigestSize) != Z_OK) {
    return -1;
  }
  return static_cast<long>(plain);
}

std::string_view burst_split_text(burst_split_result result) {
  switch (result) {
    case BURST_SPLIT_OK: return "";
    case BURST_NO_DELIMITER: return "no burst delimiter";
    case BURST_BAD_REQUEST_FORMAT: return "bad request format";
    case BURST_COUNT_MISMATCH: return "hdr_cnt != rec_cnt";
  }
  return "";
}

burst_split_result split_burst_records(std::string_view body, int count, std::span<burst_record> out) {
  // Checked before the loop so that each index written below lies within out.
  if (count < 0 || static_cast<std::size_t>(count) > out.size()) return BURST_COUNT_MISMATCH;
  for (int i = 0; i < count; ++i) {
    const std::size_t end = body.find(kBurstRecordEnd);
    if (end == body.npos) return BURST_NO_DELIMITER;
    const std::string_view record = body.substr(0, end);
    body.remove_prefix(end + 1);
    // The search is confined to this record, so a LF in the following record does not make up for
    // one missing here.
    const std::size_t line_end = record.find('\n');
    if (line_end == record.npos) return BURST_BAD_REQUEST_FORMAT;
    std::string_view name = record.substr(0, line_end);
    // Just one CR is dropped: "A\r\r\n" gives the name "A\r".
    if (name.ends_with('\r')) name.remove_suffix(1);
    out[static_cast<std::size_t>(i)] = {name, record.substr(line_end + 1)};
  }
  return BURST_SPLIT_OK;
}

namespace {

// Appends `text` with each of `forbidden` written as a space.
void append_replacing(std::string& body, std::string_view text, std::string_view forbidden) {
  for (const char c : text) body.push_back(forbidden.find(c) == forbidden.npos ? c : ' ');
}

// Bytes that would move a record's boundaries inside a name or a line.
constexpr std::string_view kRecordBreakers = "\n\xff";

}  // namespace

void append_burst_record(std::string& body, std::string_view name, std::string_view name2,
                         std::span<const std::string_view> address_lines) {
  // Marks where the names start, so the CR check below cannot alter a byte that was in body before
  // this call.
  const std::size_t names_start = body.size();
  append_replacing(body, name, kRecordBreakers);
  if (!name2.empty()) {
    body += "::";
    append_replacing(body, name2, kRecordBreakers);
  }
  // The reader takes a CR before the LF for a CR LF line end and drops it.
  if (body.size() > names_start && body.back() == '\r') body.back() = ' ';
  body.push_back('\n');
  for (std::size_t i = 0; i < address_lines.size(); ++i) {
    if (i > 0) body.push_back('\n');
    append_replacing(body, address_lines[i], kRecordBreakers);
  }
  body.push_back(kBurstRecordEnd);
}

bool build_burst_block(const burst_header& header, std::string_view body, std::string* block) {
  if (body.size() > kBurstAreaSize) return false;
  std::string text(kBurstBlockMax + 1, '\0');  // +1: the header writer's NUL
  const int header_size = write_burst_header(header, text.data(), text.size());
  if (header_size < 0) return false;
  // The end marker's 4 bytes are held back here: a 22-byte header leaves 262143 - 22 - 4 = 262117
  // for the compressed bytes and digest.
  const std::size_t room = kBurstBlockMax - static_cast<std::size_t>(header_size) - kBurstEndMarker.size();
  // Packing starts on the NUL that ended the header and overwrites it, so header and body are
  // adjacent.
  const long packed = burst_pack(body, text.data() + header_size, room);
  if (packed < 0) return false;
  // Cuts the unused zero bytes off before the marker is appended; otherwise the marker would land
  // at the end of the full-size buffer.
  text.resize(static_cast<std::size_t>(header_size) + static_cast<std::size_t>(packed));
  text += kBurstEndMarker;
  *block = std::move(text);
  return true;
}
