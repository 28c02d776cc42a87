/*
 * Reads the header of a block and then its records, one per call, from a byte cursor. A record
 * starts with a flag byte that says which fields follow and how wide they are; since nothing else
 * marks where a field begins, the reads must stay in the order add-on word, route, range,
 * extension, add-on high. Special street records replace the first three with a name or number of
 * their own. The last route written is kept in the decoder, because a later record may refer to it
 * instead of storing its own.
 */
#include "refdata/zip4_record.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>

#include "refdata/zip4_format.h"
#include "refdata/zip4_number.h"

namespace zf = zip4_format;

namespace {

// to_chars, not printf: ranges are decoded for every candidate of a match,
// and the format parser was a few percent of a match answered from memory.
// Any 64-bit number fits kZip4TextSize.
void write_number(int64_t value, char* out) {
  if (value == 0) {
    std::memcpy(out, "-DR-", 5);
  } else {
    *std::to_chars(out, out + kZip4TextSize - 1, value).ptr = '\0';
  }
}

// Route numbers have at most five digits (16-bit in the file, five digits
// of the caller's route); the modulo says so to the compiler.
void write_route(char type, int number, char* out) {
  // Pads to three digits but does not cut: for type 'C', 1 gives C001 and 12345 gives C12345.
  std::snprintf(out, kZip4RouteSize, "%c%03u", type, static_cast<unsigned>(number) % 100000u);
}

// Copies n bytes as a NUL-terminated text. REQUIRES: n < kZip4TextSize.
void copy_text(std::span<const uint8_t> bytes, char* out) {
  std::memcpy(out, bytes.data(), bytes.size());
  out[bytes.size()] = '\0';
}

// The number of a caller's route text from its fourth character on
// ("RR 12" -> 12); at most five digits are read.
int caller_route_number(const char* route) {
  // Keeps the loop from starting past the terminator of a shorter text; the loop itself stops
  // there, since NUL is no digit.
  if (std::strlen(route) < 4) return 0;
  int n = 0;
  for (int i = 3; i < 8 && route[i] >= '0' && route[i] <= '9'; ++i) n = n * 10 + (route[i] - '0');
  return n;
}

}  // namespace

bool zip4_decode_header(std::span<const uint8_t> bytes, zip4_block_header* header) {
  zip4_cursor c(bytes);
  uint8_t h;
  if (!c.get_u8(&h)) return false;
  // Length width: 4 bytes, 2 bytes, else (00 and 11) one byte.
  const uint8_t width = h & zf::kLengthWidthMask;
  uint32_t length = 0;
  if (width == zf::kLengthWidth4 ? !c.get_u32(&length) : !c.get_u8_or_u16(width == zf::kLengthWidth2, &length)) {
    return false;
  }
  uint32_t count = 0;
  if (!c.get_u8_or_u16((h & zf::kCountWidth2) != 0, &count)) return false;
  header->kind = h & zf::kKindMask;
  // What the cursor has consumed, as the length and count fields vary in width.
  header->header_size = static_cast<int>(bytes.size() - c.remaining());
  // Stored less one; widened before the addition so that 0xFFFFFFFF becomes 2^32 and does not wrap
  // to 0. The count comes from at most 16 bits and needs no such care.
  header->length = static_cast<uint64_t>(length) + 1;
  header->count = count + 1;
  return true;
}

zip4_record_decoder::zip4_record_decoder(std::span<const uint8_t> records, int kind, const char* caller_route)
    : cursor_(records), kind_(kind), caller_route_(caller_route != nullptr ? caller_route : "") {}

bool zip4_record_decoder::next(zip4_record* r) {
  *r = zip4_record{};
  uint8_t f;
  if (!cursor_.get_u8(&f)) return false;
  // The bit marks a special record in street blocks alone; other kinds take the general path
  // whatever it holds.
  if (kind_ == zf::kKindStreet && (f & zf::kFlagSpecial) != 0) {
    if (!read_special(f, r)) return false;
  } else {
    uint16_t word;
    if (!cursor_.get_u16(&word)) return false;
    bool keep_previous;
    if ((word & zf::kAddonNonDelivery) != 0) {
      r->special = true;
      r->addon_low = r->addon_high = zf::kCodeNdel;
      // A non-delivery word carries no add-on, so keeping the route is told by one exact word and
      // not by the keep bit.
      keep_previous = word == zf::kAddonNonDeliveryKeepRoute;
    } else {
      r->addon_low = r->addon_high = word & zf::kAddonValueMask;
      keep_previous = (word & zf::kAddonKeepRoute) != 0;
    }
    if (!read_route(f, keep_previous, r)) return false;
    int64_t low = 0;
    int64_t high = 0;
    if (!read_range(f, r, &low, &high)) return false;
    if ((f & zf::kFlagBoxAddons) != 0 && kind_ == zf::kKindBox) {
      // One add-on a box number; only a real add-on spreads over the range.
      if (!r->text && r->addon_low >= 0) {
        // Boxes 101 to 150 with add-on 1 end at 1 + 49 = 50. The sum is made in 64 bits, since the
        // high can take 32 bits, and checked before narrowing.
        const int64_t addon_high = r->addon_low + (high - low);
        if (addon_high < std::numeric_limits<int32_t>::min() || addon_high > std::numeric_limits<int32_t>::max()) {
          return false;
        }
        r->addon_high = static_cast<int32_t>(addon_high);
        r->addon_range = true;
      }
    } else if ((f & zf::kFlagMarkL) != 0) {
      r->flags |= kZip4MarkedL;
    }
  }
  // Needs the low text, so it follows the range: 12 gives 'E', while -DR- holds no digit and gives
  // 'B'.
  r->parity = (f & zf::kFlagParityBoth) != 0 ? 'B' : zip4_number_parity(r->low);
  if ((f & zf::kFlagExtension) != 0 && !read_extension(r)) return false;
  if ((kind_ == zf::kKindBox || kind_ == zf::kKindHighrise) && (f & zf::kFlagAddonHigh) != 0) {
    uint16_t addon_high;
    if (!cursor_.get_u16(&addon_high)) return false;
    r->addon_high = addon_high;
    r->addon_range = true;
  }
  return true;
}

bool zip4_record_decoder::read_special(uint8_t f, zip4_record* r) {
  r->special = true;
  if ((f & zf::kSpecialAltr) != 0) {
    r->addon_low = zf::kCodeAltr;
    std::memcpy(r->route, "BLDG", 5);
  } else if ((f & zf::kSpecialFirm) != 0) {
    r->addon_low = zf::kCodeFirm;
    std::memcpy(r->route, "FIRM", 5);
  } else {
    r->addon_low = zf::kCodeBldg;
    std::memcpy(r->route, "BLDG", 5);
  }
  r->addon_high = r->addon_low;
  if ((f & zf::kSpecialName) != 0) {
    uint8_t n;
    std::span<const uint8_t> name;
    if (!cursor_.get_u8(&n) || !cursor_.get_bytes(n, &name)) return false;
    r->text = true;
    copy_text(name, r->low);
    copy_text(name, r->high);
    return true;
  }
  uint32_t number;
  if (!cursor_.get_u16_or_u32((f & zf::kSpecialWideNumber) != 0, &number)) return false;
  // A special record numbered 0 is a record without number too.
  r->no_number = number == 0;
  write_number(number, r->low);
  write_number(number, r->high);
  return true;
}

bool zip4_record_decoder::read_route(uint8_t f, bool keep_previous, zip4_record* r) {
  if (kind_ == zf::kKindRural) {
    if ((f & zf::kFlagRouteType) != 0) {
      uint8_t type;
      if (!cursor_.get_u8(&type)) return false;
      uint32_t number;
      if (!cursor_.get_u8_or_u16((f & zf::kFlagRoute16) != 0, &number)) return false;
      write_route(static_cast<char>(type), static_cast<int>(number), r->route);
    } else if (caller_route_[0] != '\0') {
      // The caller's RR 12 becomes R012. With neither a stored type nor a caller's route, the
      // route is left as next reset it.
      write_route(caller_route_[0], caller_route_number(caller_route_), r->route);
    }
    return true;
  }
  if (keep_previous) {
    std::memcpy(r->route, previous_route_, kZip4RouteSize);
    return true;
  }
  char type = kind_ == zf::kKindBox ? 'B' : 'C';
  if ((f & zf::kFlagRouteType) != 0) {
    uint8_t v;
    if (!cursor_.get_u8(&v)) return false;
    type = static_cast<char>(v);
  }
  uint32_t number;
  if (!cursor_.get_u8_or_u16((f & zf::kFlagRoute16) != 0, &number)) return false;
  // Done before the route is written and remembered, so L with 5 is kept as B005 and later records
  // that reuse it see the 'B'.
  if (kind_ == zf::kKindBox && (type == 'L' || type == 'l')) {
    type = type == 'L' ? 'B' : 'b';
    r->flags |= kZip4MarkedL;
  }
  write_route(type, static_cast<int>(number), r->route);
  std::memcpy(previous_route_, r->route, kZip4RouteSize);
  return true;
}

// The numbers in low and high are set for numeric forms; a text range leaves them as passed in and
// fills just the record's texts.
bool zip4_record_decoder::read_range(uint8_t f, zip4_record* r, int64_t* low, int64_t* high) {
  const uint8_t form = f & zf::kRangeFormMask;
  if (form == zf::kRangeText) {
    uint8_t head;
    std::span<const uint8_t> text;
    if (!cursor_.get_u8(&head) || !cursor_.get_bytes(head & zf::kTextLengthMask, &text)) return false;
    r->text = true;
    copy_text(text, r->low);
    if ((head & zf::kTextSame) != 0) {
      copy_text(text, r->high);
      return true;
    }
    uint8_t n;
    if (!cursor_.get_u8(&n) || !cursor_.get_bytes(n, &text)) return false;
    copy_text(text, r->high);
    return true;
  }
  bool same;
  if (form == zf::kRange32) {
    uint32_t v;
    if (!cursor_.get_u32(&v)) return false;
    same = (v & zf::kLow32Same) != 0;
    *low = v & zf::kLow32Mask;
  } else {
    uint16_t v;
    if (!cursor_.get_u16(&v)) return false;
    same = (v & zf::kLow16Same) != 0;
    *low = v & zf::kLow16Mask;
  }
  if (same) {
    *high = *low;
  } else {
    // A 16-bit low can come with a 32-bit high: the high is 16 bits wide for kRange16 and 32 bits
    // for the other numeric forms.
    uint32_t v;
    if (!cursor_.get_u16_or_u32(form != zf::kRange16, &v)) return false;
    *high = v;
  }
  r->no_number = *low == 0;
  write_number(*low, r->low);
  write_number(*high, r->high);
  return true;
}

bool zip4_record_decoder::read_extension(zip4_record* r) {
  uint16_t x;
  if (!cursor_.get_u16(&x)) return false;
  switch (x & zf::kExtensionKindMask) {
    case zf::kExtensionCity:
      // The city key keeps the whole word, kind bits included, while aux below is masked.
      r->city_key = x;
      return true;
    case zf::kExtensionAuxAndCity: {
      r->aux = x & zf::kExtensionValueMask;
      uint16_t city;
      if (!cursor_.get_u16(&city)) return false;
      r->city_key = city;
      return true;
    }
    default:
      r->aux = x & zf::kExtensionValueMask;
      return true;
  }
}
