/*
 * Encodes routes into one eLOT section image and can save it to disk. Routes are checked, keyed
 * and sorted first; then each route's entries become words while its index entry notes their
 * offset and length, and count, index and words are joined last. Failures return false with a
 * message through error, which must not be null. The output vector is touched only once every
 * route has been encoded.
 */
#include "refdata/elot_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/file.h"
#include "refdata/elot_format.h"
#include "refdata/le_bytes.h"

namespace ef = elot_format;

namespace {

// The value must be below 0x4000 or it would spill into the kind bits; check_entry limits add-ons
// to 9999 beforehand. Kind 2 with 100 gives 0x8064.
uint32_t word(int kind, int32_t value) { return static_cast<uint32_t>(kind) << ef::kWordKindShift | value; }

bool all_points(const elot_entry& e) { return e.point_low == 0 && e.point_high == ef::kMaxPoint; }
bool is_range(const elot_entry& e) { return e.addon_low != e.addon_high; }

bool fail(std::string* error, const std::string& what) {
  *error = what;
  return false;
}

bool check_entry(const elot_entry& e, std::string* error) {
  if (e.addon_low < 0 || e.addon_low > 9999 || e.addon_high < 0 || e.addon_high > 9999) {
    return fail(error, "add-ons must be 0 to 9999");
  }
  if (e.point_low < 0 || e.point_low > ef::kMaxPoint || e.point_high < 0 || e.point_high > ef::kMaxPoint) {
    return fail(error, "delivery points must be 0 to 99");
  }
  // Bit 14 carries the direction, so 0x4000 is refused while 0x8005 (32773) passes. Sequences
  // above 9999 are encoded, although they yield no code.
  if (e.sequence < 0 || (e.sequence & ~static_cast<int32_t>(ef::kSequenceMask)) != 0) {
    return fail(error, "a sequence must fit the sequence word without bit 14");
  }
  if (e.direction != 'A' && e.direction != 'D') return fail(error, "direction must be A or D");
  if (is_range(e) && !all_points(e)) return fail(error, "an add-on range covers every delivery point");
  return true;
}

uint32_t sequence_word(const elot_entry& e) {
  return static_cast<uint32_t>(e.sequence) | (e.direction == 'D' ? ef::kDirectionDescending : 0);
}

// Appends to out as it goes, so a failure may leave part of a route there; the caller then drops
// the whole buffer.
bool encode_route(const std::vector<elot_entry>& entries, std::vector<uint8_t>* out, std::string* error) {
  for (std::size_t i = 0; i < entries.size();) {
    const elot_entry& e = entries[i];
    if (!check_entry(e, error)) return false;
    if (!is_range(e) && all_points(e)) {
      put_u16(*out, word(ef::kKindAddon, e.addon_low));
      put_u16(*out, sequence_word(e));
      ++i;
    } else if (!is_range(e)) {
      // Gathers neighbouring entries of the same add-on into one group. The pair count is a single
      // byte, so a longer run continues in another group after 255. Entry i itself always
      // qualifies, so the loop advances.
      std::size_t end = i;
      while (end < entries.size() && end - i < 255 && entries[end].addon_low == e.addon_low &&
             !is_range(entries[end]) && !all_points(entries[end])) {
        if (!check_entry(entries[end], error)) return false;
        ++end;
      }
      put_u16(*out, word(ef::kKindAddonPoints, e.addon_low));
      put_u8(*out, static_cast<uint32_t>(end - i));
      for (; i < end; ++i) {
        put_u16(*out, static_cast<uint32_t>(entries[i].point_low * 100 + entries[i].point_high));
        put_u16(*out, sequence_word(entries[i]));
      }
    } else {
      // A kind 2 word stores no high end; the reader takes it from the next word, and only if that
      // is kind 2 or 3. So the next entry must also be a range, starting right after this one:
      // 100-199 followed by 200-299. Otherwise the high end is written out as kind 3.
      const bool next_closes =
          i + 1 < entries.size() && is_range(entries[i + 1]) && entries[i + 1].addon_low == e.addon_high + 1;
      put_u16(*out, word(next_closes ? ef::kKindOpenRange : ef::kKindRange, e.addon_low));
      if (!next_closes) put_u16(*out, static_cast<uint32_t>(e.addon_high));
      put_u16(*out, sequence_word(e));
      ++i;
    }
  }
  return true;
}

}  // namespace

bool elot_encode_section(std::span<const elot_route> routes, std::vector<uint8_t>* file, std::string* error) {
  struct keyed {
    uint32_t key;
    const elot_route* route;
  };
  std::vector<keyed> order;
  for (const elot_route& r : routes) {
    const int base = ef::route_base(r.type);
    if (base < 0 || r.number < 0 || r.number > ef::kMaxRouteNumber)
      return fail(error, "route must be B, C, H or R 0 to 999");
    if (r.zip < 0 || r.zip > 99999) return fail(error, "ZIP must be 0 to 99999");
    if (r.zip / 1000 != routes[0].zip / 1000) return fail(error, "every route of a section has the same ZIP prefix");
    order.push_back({static_cast<uint32_t>(r.zip) * 10000u + static_cast<uint32_t>(base + r.number), &r});
  }
  // The reader requires strictly ascending keys. Sorting also brings equal keys together, so
  // comparing neighbours finds every duplicate.
  std::sort(order.begin(), order.end(), [](const keyed& a, const keyed& b) { return a.key < b.key; });
  for (std::size_t i = 1; i < order.size(); ++i) {
    if (order[i].key == order[i - 1].key) return fail(error, "a route is given twice");
  }
  std::vector<uint8_t> words;
  std::vector<uint8_t> index;
  // Fixed before any words are encoded, because each offset includes the size of the whole index.
  const std::size_t words_start = ef::kCountSize + order.size() * ef::kIndexEntrySize;
  for (const keyed& k : order) {
    const std::size_t offset = words_start + words.size();
    if (!encode_route(k.route->entries, &words, error)) {
      *error = "route " + std::to_string(k.key) + ": " + *error;
      return false;
    }
    const std::size_t length = words_start + words.size() - offset;
    if (length > 0xFFFF || offset + length > 0xFFFFFFFFu) return fail(error, "a route's words are too long");
    put_u32(index, k.key);
    put_u32(index, static_cast<uint32_t>(offset));
    put_u16(index, static_cast<uint32_t>(length));
  }
  file->clear();
  put_u32(*file, static_cast<uint32_t>(order.size()));
  file->insert(file->end(), index.begin(), index.end());
  file->insert(file->end(), words.begin(), words.end());
  return true;
}

bool elot_write_section(const std::string& path, std::span<const elot_route> routes, std::string* error) {
  std::vector<uint8_t> bytes;
  // Encoding comes before opening, since "wb" empties an existing file; refused routes leave it as
  // it was.
  if (!elot_encode_section(routes, &bytes, error)) return false;
  std::FILE* f = platform::open_file(path.c_str(), "wb");
  if (f == nullptr) return fail(error, path + ": " + std::strerror(errno));
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Saved because fclose may change errno. Closing can itself fail when buffered bytes are
  // flushed, so it is checked as well, and it runs even after a short write.
  const int write_errno = errno;
  if (std::fclose(f) != 0 || !written) return fail(error, path + ": " + std::strerror(written ? errno : write_errno));
  return true;
}
