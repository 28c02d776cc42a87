/*
 * Packs decoded records into the byte form of a block and gathers the blocks in memory until write
 * puts them into a file. add_block encodes all records into a separate body first, so a refused
 * record leaves the gathered bytes unchanged. One block_encoder serves one block and remembers the
 * last route, which lets a later record refer to it; records must therefore be added in their
 * final order. A record starts with a flag byte that is known only once the rest is built, so the
 * parts are collected first and joined by finish.
 */
#include "refdata/zip4_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/file.h"
#include "refdata/zip4_format.h"
#include "refdata/le_bytes.h"
#include "refdata/zip4_number.h"

namespace zf = zip4_format;

namespace {

// The value of a numeric range text: "-DR-" is 0, else a decimal number
// without leading zeros. False when the text is neither.
bool parse_number(const char* text, int64_t* value) {
  if (std::strcmp(text, "-DR-") == 0) {
    *value = 0;
    return true;
  }
  const std::size_t n = std::strlen(text);
  // A lone "0" is refused too, so a value of 0 comes only from "-DR-". Ten digits cannot overflow
  // int64_t; callers check the 32-bit limit.
  if (n == 0 || n > 10 || text[0] == '0') return false;
  int64_t v = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + (text[i] - '0');
  }
  *value = v;
  return true;
}

// A route text "%c%03d": its type and number. False for any other text.
bool parse_route(const char* route, char* type, uint32_t* number) {
  const std::size_t n = std::strlen(route);
  // One type character and three to five digits, which cannot overflow v.
  if (n < 4 || n > 6) return false;
  uint32_t v = 0;
  for (std::size_t i = 1; i < n; ++i) {
    if (route[i] < '0' || route[i] > '9') return false;
    v = v * 10 + static_cast<uint32_t>(route[i] - '0');
  }
  char again[kZip4RouteSize];
  // Formatting the number again refuses texts that would not come back the same: "C0001" has the
  // value 1 and would return as "C001".
  std::snprintf(again, sizeof again, "%c%03u", route[0], v);
  if (v > 0xFFFF || std::strcmp(again, route) != 0) return false;
  *type = route[0];
  *number = v;
  return true;
}

// Encodes the records of one block.
class block_encoder {
 public:
  explicit block_encoder(int kind) : kind_(kind) {}

  // Appends the record's encoding to out. False with *error set when it
  // cannot be encoded.
  bool add(const zip4_record& r, std::vector<uint8_t>& out, std::string* error) {
    error_ = error;
    // Codes above kCodeAltr go to add_record, which accepts kCodeNdel and refuses the rest.
    const bool special_record = r.special && r.addon_low <= zf::kCodeAltr;
    if (special_record) return add_special(r, out);
    return add_record(r, out);
  }

 private:
  bool fail(const char* what) {
    *error_ = what;
    return false;
  }

  // Most of the checks refuse values that the encoding has no place for. Route and parity, for
  // example, are not stored, so they must be the ones that follow from the code and the number.
  bool add_special(const zip4_record& r, std::vector<uint8_t>& out) {
    if (kind_ != zf::kKindStreet) return fail("special records belong to kind-0 blocks");
    uint8_t f = zf::kFlagSpecial;
    const char* route = "BLDG";
    if (r.addon_low == zf::kCodeAltr) {
      f |= zf::kSpecialAltr;
    } else if (r.addon_low == zf::kCodeFirm) {
      f |= zf::kSpecialFirm;
      route = "FIRM";
    } else if (r.addon_low != zf::kCodeBldg) {
      return fail("special record with an unknown code");
    }
    if (std::strcmp(r.route, route) != 0) return fail("special record route must be BLDG or FIRM as its code says");
    if (r.addon_high != r.addon_low || r.addon_range || r.flags != 0) {
      return fail("special records carry no add-on range and no mark");
    }
    if (std::strcmp(r.low, r.high) != 0) return fail("special record low and high must be equal");
    std::vector<uint8_t> body;
    if (r.text) {
      f |= zf::kSpecialName;
      const std::size_t n = std::strlen(r.low);
      // The length is written in one byte.
      if (n > 255) return fail("special record name longer than 255");
      if (r.no_number || r.parity != 'B') return fail("named special record has a number and parity B");
      put_u8(body, static_cast<uint32_t>(n));
      body.insert(body.end(), r.low, r.low + n);
    } else {
      int64_t number;
      if (!parse_number(r.low, &number) || number > 0xFFFFFFFFLL) return fail("special record number not encodable");
      if (r.no_number != (number == 0)) return fail("no-number flag must match a number of 0");
      if (r.parity != zip4_number_parity(r.low)) return fail("numbered special record parity must be its number's");
      // 65535 still takes two bytes; 100000 takes four and the flag that says so.
      if (number > 0xFFFF) {
        f |= zf::kSpecialWideNumber;
        put_u32(body, static_cast<uint32_t>(number));
      } else {
        put_u16(body, static_cast<uint32_t>(number));
      }
    }
    return finish(r, f, body, out);
  }

  // Builds the body in the order add-on word, route, range. finish puts the flag byte before it
  // and the extension after it, and the high add-on comes last.
  bool add_record(const zip4_record& r, std::vector<uint8_t>& out) {
    uint8_t f = 0;
    std::vector<uint8_t> body;
    // Add-on word and route.
    uint32_t word;
    if (r.special) {
      if (r.addon_low != zf::kCodeNdel) return fail("special record with an unknown code");
      word = zf::kAddonNonDelivery;
    } else {
      if (r.addon_low < 0 || r.addon_low > zf::kMaxAddon) return fail("add-on must be 0 to 9999");
      word = static_cast<uint32_t>(r.addon_low);
    }
    // Kept apart from the body because the add-on word goes first, yet must say whether the route
    // is kept, which encode_route finds out.
    std::vector<uint8_t> route;
    bool keep = false;
    if (!encode_route(r, &f, &keep, route)) return false;
    if (keep) word = r.special ? zf::kAddonNonDeliveryKeepRoute : (word | zf::kAddonKeepRoute);
    put_u16(body, word);
    body.insert(body.end(), route.begin(), route.end());
    // Range.
    int64_t low = 0;
    int64_t high = 0;
    if (!encode_range(r, &f, body, &low, &high)) return false;
    // Mark L, add-on range.
    bool addon_word = false;
    if (kind_ == zf::kKindBox) {
      if (r.addon_range) {
        // Boxes 1 to 9 with add-ons 100 to 108 match, as 108 = 100 + (9 - 1), and need no word for
        // the high. Text ranges are excluded because encode_range leaves low and high at 0 for
        // them.
        const bool per_box = !r.text && r.addon_low >= 0 && r.addon_high == r.addon_low + (high - low);
        if (per_box) {
          f |= zf::kFlagBoxAddons;
        } else {
          addon_word = true;
        }
      } else if (r.addon_high != r.addon_low) {
        return fail("add-on high differs without an add-on range");
      }
    } else {
      // Box blocks have no such flag set here: encode_route puts their mark into the route type.
      if ((r.flags & kZip4MarkedL) != 0) f |= zf::kFlagMarkL;
      if (r.addon_range) {
        if (kind_ != zf::kKindHighrise) return fail("add-on ranges belong to kind-1 and kind-3 blocks");
        addon_word = true;
      } else if (r.addon_high != r.addon_low) {
        return fail("add-on high differs without an add-on range");
      }
    }
    if ((r.flags & ~kZip4MarkedL) != 0) return fail("records carry no flag but the L mark");
    if (addon_word) {
      if (r.addon_high < 0 || r.addon_high > 0xFFFF) return fail("add-on high must fit 16 bits");
      f |= zf::kFlagAddonHigh;
    }
    // Parity.
    const char parity = zip4_number_parity(r.low);
    if (r.parity != parity) {
      if (r.parity != 'B') return fail("parity must be B or the low's parity");
      f |= zf::kFlagParityBoth;
    }
    if (!finish(r, f, body, out)) return false;
    // Must follow finish, which writes the extension that stands before this word.
    if (addon_word) put_u16(out, static_cast<uint32_t>(r.addon_high));
    return true;
  }

  // Writes nothing and sets keep when the route equals the previous one. Rural records do not use
  // keep: they either leave the route out or write it in full with its type.
  bool encode_route(const zip4_record& r, uint8_t* f, bool* keep, std::vector<uint8_t>& out) {
    const bool marked_l = (r.flags & kZip4MarkedL) != 0;
    if (kind_ == zf::kKindRural) {
      if (r.route[0] == '\0') return true;  // the caller's route
    } else if (std::strcmp(r.route, previous_route_) == 0 && !(kind_ == zf::kKindBox && marked_l)) {
      *keep = true;
      return true;
    }
    char type;
    uint32_t number;
    if (!parse_route(r.route, &type, &number)) return fail("route must be \"%c%03d\"");
    if (kind_ == zf::kKindBox && marked_l) {
      if (type != 'B' && type != 'b') return fail("an L-marked box record has route type B or b");
      // The mark travels in the type letter, which is why a marked box record writes its route
      // even when it repeats the previous one.
      type = type == 'B' ? 'L' : 'l';
    }
    const char default_type = kind_ == zf::kKindBox ? 'B' : 'C';
    // The type is left out when it is the usual one of the kind. The comparison is case-sensitive,
    // so "c005" in a street block writes its type.
    if (kind_ == zf::kKindRural || type != default_type) {
      *f |= zf::kFlagRouteType;
      put_u8(out, static_cast<uint8_t>(type));
    }
    if (number > 0xFF) {
      *f |= zf::kFlagRoute16;
      put_u16(out, number);
    } else {
      put_u8(out, number);
    }
    // Remembers the record's own text, with B and not L, since the next record's route is compared
    // in that form.
    if (kind_ != zf::kKindRural) std::memcpy(previous_route_, r.route, kZip4RouteSize);
    return true;
  }

  // Equal ends are written once, with a bit in the low's length or number to say so. low and high
  // are set for numeric ranges only. That low is not above high is not checked.
  bool encode_range(const zip4_record& r, uint8_t* f, std::vector<uint8_t>& out, int64_t* low, int64_t* high) {
    if (r.text) {
      if (r.no_number) return fail("a text range has a number");
      const std::size_t n_low = std::strlen(r.low);
      const std::size_t n_high = std::strlen(r.high);
      if (n_low > zf::kTextLengthMask || n_high > 255) return fail("range text too long (low 127, high 255)");
      *f |= zf::kRangeText;
      const bool same = std::strcmp(r.low, r.high) == 0;
      // The length shares its byte with the kTextSame bit, which limits the low to 127 characters;
      // the high has a whole byte and may reach 255.
      put_u8(out, static_cast<uint32_t>(n_low) | (same ? zf::kTextSame : 0));
      out.insert(out.end(), r.low, r.low + n_low);
      if (!same) {
        put_u8(out, static_cast<uint32_t>(n_high));
        out.insert(out.end(), r.high, r.high + n_high);
      }
      return true;
    }
    if (!parse_number(r.low, low) || !parse_number(r.high, high)) return fail("numeric range not encodable");
    if (r.no_number != (*low == 0)) return fail("no-number flag must match a low of 0");
    const bool same = *low == *high;
    // The low's limit is smaller than the high's because its word also holds the "same" bit.
    if (*low > zf::kLow32Mask || *high > 0xFFFFFFFFLL) return fail("range number too large");
    // The size of the low picks the form: 100 to 198 takes two 16-bit words, 10 to 100000 a 16-bit
    // and a 32-bit word, and 100000 alone one 32-bit word.
    if (*low <= zf::kLow16Mask) {
      put_u16(out, static_cast<uint32_t>(*low) | (same ? zf::kLow16Same : 0));
      if (same) return true;
      if (*high <= 0xFFFF) {
        put_u16(out, static_cast<uint32_t>(*high));
      } else {
        *f |= zf::kRange16Low32High;
        put_u32(out, static_cast<uint32_t>(*high));
      }
      return true;
    }
    *f |= zf::kRange32;
    put_u32(out, static_cast<uint32_t>(*low) | (same ? zf::kLow32Same : 0));
    if (!same) put_u32(out, static_cast<uint32_t>(*high));
    return true;
  }

  // Appends F, the body and the extension word.
  bool finish(const zip4_record& r, uint8_t f, const std::vector<uint8_t>& body, std::vector<uint8_t>& out) {
    if (r.aux < 0 || r.aux > zf::kExtensionValueMask) return fail("auxiliary number must be 0 to 0x3FFF");
    if (r.city_key < -1 || r.city_key > 0xFFFF) return fail("city key must be -1 to 0xFFFF");
    std::vector<uint8_t> extension;
    // One word holds a small city key or an auxiliary number. Both together take two words, as
    // does a key too large for one: 20000 with no auxiliary number is written as auxiliary 0
    // followed by the key. With neither there is no extension.
    if (r.aux == 0 && r.city_key >= 0 && r.city_key <= zf::kExtensionValueMask) {
      put_u16(extension, static_cast<uint32_t>(r.city_key));
    } else if (r.aux != 0 && r.city_key == -1) {
      put_u16(extension, zf::kExtensionAux | static_cast<uint32_t>(r.aux));
    } else if (r.city_key != -1) {
      put_u16(extension, zf::kExtensionAuxAndCity | static_cast<uint32_t>(r.aux));
      put_u16(extension, static_cast<uint32_t>(r.city_key));
    }
    // The last flag to be settled, so the flag byte can go out now, ahead of the body.
    if (!extension.empty()) f |= zf::kFlagExtension;
    put_u8(out, f);
    out.insert(out.end(), body.begin(), body.end());
    out.insert(out.end(), extension.begin(), extension.end());
    return true;
  }

  int kind_;
  // Empty at the start of a block, so the first record that names a route writes it out.
  char previous_route_[kZip4RouteSize] = {};
  // Belongs to the caller; add sets it before anything can call fail.
  std::string* error_ = nullptr;
};

}  // namespace

int64_t zip4_file_writer::add_block(int kind, std::span<const zip4_record> records, std::string* error) {
  if (kind < 0 || kind > 3) {
    *error = "block kind must be 0 to 3";
    return -1;
  }
  if (records.empty() || records.size() > 65536) {
    *error = "a block holds 1 to 65536 records";
    return -1;
  }
  const int64_t offset = static_cast<int64_t>(bytes_.size());
  // Only the start of a block has to fit a 32-bit offset; its end may lie beyond.
  if (offset > std::numeric_limits<int32_t>::max()) {
    *error = "the file passes the largest block offset";
    return -1;
  }
  block_encoder encoder(kind);
  std::vector<uint8_t> body;
  for (std::size_t i = 0; i < records.size(); ++i) {
    // Records are counted from 1 in the message.
    if (!encoder.add(records[i], body, error)) {
      *error = "record " + std::to_string(i + 1) + ": " + *error;
      return -1;
    }
  }
  // Length and count are stored less 1, so 256 body bytes still fit a one-byte length and 65536
  // records a two-byte count. The body is not empty here, as each record writes at least its flag
  // byte.
  const uint64_t length = body.size() - 1;
  const uint32_t count = static_cast<uint32_t>(records.size() - 1);
  uint8_t h = static_cast<uint8_t>(kind);
  if (length > 0xFFFF) {
    h |= zf::kLengthWidth4;
  } else if (length > 0xFF) {
    h |= zf::kLengthWidth2;
  }
  if (count > 0xFF) h |= zf::kCountWidth2;
  // The header byte comes first because its bits give the widths of the length and count after it.
  put_u8(bytes_, h);
  if (length > 0xFFFF) {
    put_u32(bytes_, static_cast<uint32_t>(length));
  } else if (length > 0xFF) {
    put_u16(bytes_, static_cast<uint32_t>(length));
  } else {
    put_u8(bytes_, static_cast<uint32_t>(length));
  }
  if (count > 0xFF) {
    put_u16(bytes_, count);
  } else {
    put_u8(bytes_, count);
  }
  bytes_.insert(bytes_.end(), body.begin(), body.end());
  return offset;
}

bool zip4_file_writer::write(const std::string& path, std::string* error) const {
  std::FILE* f = platform::open_file(path.c_str(), "wb");
  if (f == nullptr) {
    *error = path + ": " + std::strerror(errno);
    return false;
  }
  const bool written = std::fwrite(bytes_.data(), 1, bytes_.size(), f) == bytes_.size();
  // Saved at once, since fclose may change errno.
  const int write_errno = errno;
  // The file is closed even after a short write. Buffered data may fail only at the close, so its
  // result counts too.
  if (std::fclose(f) != 0 || !written) {
    *error = path + ": " + std::strerror(written ? errno : write_errno);
    return false;
  }
  return true;
}
