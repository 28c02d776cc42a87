/*
 * Turns a lacs_data_set into a folder of table files. lacs_write_files encodes the address records
 * first, because encoding is also what fills the packed dictionaries: a record holds only index
 * numbers, and the texts behind them reach the disk afterwards. The sorted text tables follow, and
 * write_index comes last with the presence table and the byte tables. Helpers report through fail,
 * so the first error stops the run, and files written up to then stay in the folder.
 */
#include "refdata/lacs_writer.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "common/sha256.h"
#include "platform/file.h"
#include "refdata/dpv_hashed_writer.h"
#include "refdata/lacs_format.h"

namespace lf = lacs_format;

namespace {

bool fail(std::string* error, const std::string& what) {
  *error = what;
  return false;
}

bool write_bytes(const std::string& path, const std::string& bytes, std::string* error) {
  std::FILE* f = platform::open_file(path.c_str(), "wb");
  if (f == nullptr) return fail(error, path + ": " + std::strerror(errno));
  const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose may change errno, so the value left by fwrite is kept for the message. The close stands
  // first in the test below because it must run even after a short write, and buffered bytes may
  // fail only there.
  const int write_errno = errno;
  if (std::fclose(f) != 0 || !written) return fail(error, path + ": " + std::strerror(written ? errno : write_errno));
  return true;
}

// A sign or a blank fails here, so the number conversions made after this check cannot throw or
// stop early.
bool digits(const std::string& s, std::size_t n) {
  return s.size() == n && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// strchr also matches the NUL that ends the list, so a NUL character is ruled out separately; it
// would otherwise get the index just past the alphabet.
int alphabet_index(char c) {
  const char* at = std::strchr(lf::kAlphabet, c);
  return c != '\0' && at != nullptr ? static_cast<int>(at - lf::kAlphabet) : -1;
}

// resize also cuts a longer text, so callers check the width first.
std::string padded(const std::string& text, std::size_t width) {
  std::string s = text;
  s.resize(width, ' ');
  return s;
}

// One packed text table: each text once, numbered from 1 in order of
// first use.
class packed_dictionary {
 public:
  packed_dictionary(lf::packed_table table, uint64_t limit) : table_(table), limit_(limit) {}

  // The index of text (0 for an empty text), or -1 with *error set.
  int64_t add(const std::string& text, std::string* error) {
    if (text.empty()) return 0;
    const lf::packed_table_info& info = lf::kPacked[table_];
    if (text.size() > static_cast<std::size_t>(info.characters)) {
      fail(error, std::string(info.file) + ": \"" + text + "\" is longer than " + std::to_string(info.characters));
      return -1;
    }
    if (!std::all_of(text.begin(), text.end(), [](char c) { return alphabet_index(c) >= 0; })) {
      fail(error, std::string(info.file) + ": \"" + text + "\" has a character outside the packed alphabet");
      return -1;
    }
    // Padding comes before the search, so "A" and "A " share one entry. Every stored text then has
    // the table's full width, which makes an index enough to find its place in the file.
    const std::string key = padded(text, static_cast<std::size_t>(info.characters));
    const auto found = index_.find(key);
    if (found != index_.end()) return found->second;
    // Index 0 means no text, so a limit of 5 allows the indexes 1 to 4: with 4 texts held, 4 + 1
    // >= 5 refuses a fifth. Where the limit is a radix, this keeps the index a valid digit of the
    // record number.
    if (texts_.size() + 1 >= limit_) {
      fail(error, std::string(info.file) + ": more texts than its index holds");
      return -1;
    }
    texts_.push_back(key);
    index_[key] = static_cast<int64_t>(texts_.size());
    return static_cast<int64_t>(texts_.size());
  }

  std::string file_bytes() const {
    std::string out;
    for (const std::string& t : texts_) {
      std::size_t i = 0;
      for (; i + 3 <= t.size(); i += 3) {
        // Three characters make one number in base 40, at most 39 * 1600 + 39 * 40 + 39 = 63999,
        // which fits two bytes. Alphabet indexes 1, 2 and 3 give 1600 + 80 + 3 = 1683, stored as
        // 06 93 in hex.
        const unsigned v = static_cast<unsigned>(alphabet_index(t[i]) * 1600 + alphabet_index(t[i + 1]) * 40 +
                                                 alphabet_index(t[i + 2]));
        out.push_back(static_cast<char>(v >> 8));
        out.push_back(static_cast<char>(v & 0xFF));
      }
      // One or two characters left over take a byte each, so a text of width 4 fills 3 bytes.
      for (; i < t.size(); ++i) out.push_back(static_cast<char>(alphabet_index(t[i])));
    }
    return out;
  }

 private:
  lf::packed_table table_;
  uint64_t limit_;
  std::map<std::string, int64_t> index_;
  std::vector<std::string> texts_;
};

// The index of text in a code list (1 first), 0 for empty, -1 when absent.
int code_index(const std::string& text, const char* const* list, int n) {
  if (text.empty()) return 0;
  for (int i = 0; i < n; ++i) {
    if (text == list[i]) return i + 1;
  }
  return -1;
}

int letter_index(const std::string& text, const char* letters) {
  if (text.empty()) return 0;
  const char* at = text.size() == 1 ? std::strchr(letters, text[0]) : nullptr;
  return at != nullptr ? static_cast<int>(at - letters) + 1 : -1;
}

struct encoded_record {
  uint32_t key;
  uint64_t a, b, c;
};

// The dictionaries grow as a side effect, even when a later field of the same record fails, so
// after a false return they may hold texts that no record uses.
bool encode_record(const lacs_new_address& r, std::array<packed_dictionary, lf::kPackedTables>& tables,
                   encoded_record* out, std::string* error) {
  const std::string where = "LACSLink record " + r.zip4 + ": ";
  if (!digits(r.zip4, 9)) return fail(error, where + "the key must be 9 digits");
  *out = encoded_record{static_cast<uint32_t>(std::stoul(r.zip4)), 0, 0, 0};
  // A record without an address keeps a, b and c at 0. One with an address cannot look the same,
  // because its type is at least 1 and is the lowest digit of a.
  if (!r.has_address) return true;
  const int type = letter_index(std::string(1, r.type), lf::kRecordTypes);
  const int predir = code_index(r.predir, lf::kDirectionals, 8);
  const int postdir = code_index(r.postdir, lf::kDirectionals, 8);
  const int primary_parity = letter_index(r.primary_parity, lf::kParities);
  const int secondary_parity = letter_index(r.secondary_parity, lf::kParities);
  if (type <= 0 || predir < 0 || postdir < 0 || primary_parity < 0 || secondary_parity < 0) {
    return fail(error, where + "a record type, directional or odd/even code outside its list");
  }
  for (const std::string* addon : {&r.addon_low, &r.addon_high}) {
    if (!addon->empty() && !digits(*addon, 4)) return fail(error, where + "an add-on must be 4 digits");
  }
  // An empty add-on and "0000" both encode as 0 and cannot be told apart afterwards; "0012" is
  // read as decimal 12.
  const uint64_t addon_low = r.addon_low.empty() ? 0 : std::stoul(r.addon_low);
  const uint64_t addon_high = r.addon_high.empty() ? 0 : std::stoul(r.addon_high);
  int64_t idx[9];
  // Low and high numbers share a dictionary, so a range with equal ends costs one text. The
  // positions here must match the idx numbers unpacked below, and their order also sets the
  // numbering of new texts.
  const std::pair<lf::packed_table, const std::string*> texts[9] = {
      {lf::kSno, &r.secondary_low}, {lf::kDsc, &r.designator},     {lf::kPno, &r.primary_low},
      {lf::kSuf, &r.suffix},        {lf::kSno, &r.secondary_high}, {lf::kPno, &r.primary_high},
      {lf::kLln, &r.last_line},     {lf::kCrd, &r.route},          {lf::kNam, &r.street}};
  for (int i = 0; i < 9; ++i) {
    idx[i] = tables[texts[i].first].add(*texts[i].second, error);
    if (idx[i] < 0) {
      *error = where + *error;
      return false;
    }
  }
  const uint64_t sno_low = static_cast<uint64_t>(idx[0]), dsc = static_cast<uint64_t>(idx[1]),
                 pno_low = static_cast<uint64_t>(idx[2]), suf = static_cast<uint64_t>(idx[3]),
                 sno_high = static_cast<uint64_t>(idx[4]), pno_high = static_cast<uint64_t>(idx[5]),
                 lln = static_cast<uint64_t>(idx[6]), crd = static_cast<uint64_t>(idx[7]),
                 nam = static_cast<uint64_t>(idx[8]);
  // Mixed radix with the type as the lowest digit: the remainder by kRadixType gives the type
  // back, and the quotient holds the rest. If the first radix were 10, type 2 and predir 3 would
  // give 2 + 10 * 3 = 32. Each digit must stay below its radix or it would spill into the next
  // field; the add-on is the top digit and has no radix.
  out->a =
      static_cast<uint64_t>(type) +
      lf::kRadixType * (static_cast<uint64_t>(predir) +
                        lf::kRadixDirectional *
                            (sno_low + lf::kRadixSecondary *
                                           (dsc + lf::kRadixDesignator *
                                                      (static_cast<uint64_t>(primary_parity) +
                                                       lf::kRadixParity * (pno_low + lf::kRadixPrimary * addon_low)))));
  out->b =
      static_cast<uint64_t>(postdir) +
      lf::kRadixDirectional *
          (suf + lf::kRadixSuffix * (static_cast<uint64_t>(secondary_parity) +
                                     lf::kRadixParity * (sno_high + lf::kRadixSecondary *
                                                                        (pno_high + lf::kRadixPrimary * addon_high))));
  out->c = lln + lf::kRadixLastLine * (crd + lf::kRadixRoute * nam);
  // The street index is the top digit of c and its dictionary allows up to 2^32 - 1 texts, so that
  // limit alone would not keep c within its field.
  if (out->c >> 48 != 0) return fail(error, where + "too many street names for the 48-bit field");
  return true;
}

void put_big_endian(std::string& out, uint64_t v, int bytes) {
  // Writes the highest byte first and drops what lies above the given width: 0x0102 in 3 bytes
  // gives 00 01 02. Keys written this way sort as bytes in the same order as they do as numbers.
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>(v >> (8 * i)));
}

// A text table: records padded to their fields, sorted by key.
bool text_table(const std::string& folder, int table, std::vector<std::string> records, std::string* error) {
  const lf::text_table_info& info = lf::kText[table];
  // Only the key part is compared, and the sort is stable, so rows with equal keys keep the order
  // in which they were given.
  std::stable_sort(records.begin(), records.end(), [&](const std::string& x, const std::string& y) {
    return x.compare(0, static_cast<std::size_t>(info.key_size), y, 0, static_cast<std::size_t>(info.key_size)) < 0;
  });
  std::string bytes;
  for (const std::string& r : records) bytes += r;
  return write_bytes(folder + "/" + info.file, bytes, error);
}

bool fits(const std::string& s, std::size_t width) { return s.size() <= width; }

// The hashed index of lacs_format.h.
struct index_entry {
  std::array<uint8_t, lf::kChainBytes> chain;
  std::array<uint8_t, lf::kByteTables> answers;
};

// Reads four bytes from p on, so p may be at most kChainBytes - 4.
uint64_t chain_index(const index_entry& e, int p) {
  return static_cast<uint64_t>(e.chain[p]) << 24 | static_cast<uint64_t>(e.chain[p + 1]) << 16 |
         static_cast<uint64_t>(e.chain[p + 2]) << 8 | e.chain[p + 3];
}

// Builds byte table n of the given size. Returns false when a line would
// pass its last digest.
bool build_byte_table(const std::vector<index_entry>& entries, int n, hashed_table_image* table) {
  const int last_position = lf::kChainBytes - 4;
  // Table n starts at byte 4n + 1 of the chain, so table 0 begins at 1 and table 2 at 9. A line
  // that has to move goes on by one byte.
  std::vector<int> position(entries.size(), 4 * n + 1);
  std::set<uint64_t> marked;
  // Each pass groups the lines by the cell they now point at. Lines with the same answer may share
  // a cell; if answers differ, the cell is marked and all its lines move on. That can cause
  // clashes elsewhere, so passes repeat until nothing moves. The loop ends because positions only
  // grow and last_position bounds them.
  for (bool moved = true; moved;) {
    moved = false;
    std::map<uint64_t, std::vector<std::size_t>> cells;
    for (std::size_t e = 0; e < entries.size(); ++e) {
      cells[chain_index(entries[e], position[e]) & table->mask()].push_back(e);
    }
    for (const auto& [cell, lines] : cells) {
      const uint8_t answer = entries[lines[0]].answers[n];
      const bool clash =
          std::any_of(lines.begin(), lines.end(), [&](std::size_t e) { return entries[e].answers[n] != answer; });
      // A cell marked in an earlier pass stays closed: even a line alone there must move on, since
      // the mark takes the cell's byte.
      if (!clash && !marked.contains(cell)) continue;
      marked.insert(cell);
      for (std::size_t e : lines) {
        if (++position[e] > last_position) return false;
      }
      moved = true;
    }
  }
  // The last pass moved nothing, so no line's final cell is a marked one.
  for (uint64_t cell : marked) table->set_byte(cell, lf::kLookFurther);
  for (std::size_t e = 0; e < entries.size(); ++e) {
    table->set_byte(chain_index(entries[e], position[e]), entries[e].answers[n]);
  }
  return true;
}

bool write_index(const std::string& folder, const std::vector<lacs_index_line>& lines, std::string* error) {
  std::vector<index_entry> entries;
  hashed_table_image presence(hashed_table_size_for(lines.size()));
  std::set<std::string> keys;
  for (const lacs_index_line& l : lines) {
    const std::string where = "LACSLink line " + l.zip + " " + l.line + ": ";
    if (!digits(l.zip, 5) || l.line.size() > lf::kKeyLineSize) {
      return fail(error, where + "a ZIP of 5 digits and a line of at most 50 characters");
    }
    if (!digits(l.new_key, lf::kFoundKeyDigits)) return fail(error, where + "the new key must be 11 digits");
    const std::string key = l.zip + padded(l.line, lf::kKeyLineSize);
    // Equal keys have the same chain, so with different answers they would clash at every position
    // and no table size could part them.
    if (!keys.insert(key).second) return fail(error, where + "the line is given twice");
    index_entry e;
    sha20(key.data(), key.size(), e.chain.data());
    // Each further digest is the hash of the one before, so the whole chain follows from the key.
    for (int d = 1; d < lf::kChainDigests; ++d)
      sha20(&e.chain[(d - 1) * kSha20Size], kSha20Size, &e.chain[d * kSha20Size]);
    presence.set_bits(e.chain.data());
    uint64_t n = std::stoull(l.new_key);
    // The lowest digit comes first, and each is stored plus 1, which leaves 0 free. Five digits
    // hold every 11-digit key only if kDigitBase is at least 159, as 158^5 is below 10^11.
    for (int i = 0; i < 5; ++i, n /= lf::kDigitBase) e.answers[i] = static_cast<uint8_t>(n % lf::kDigitBase + 1);
    e.answers[5] = 0;
    if (!l.secondary.empty()) {
      const auto found = std::find_if(lacs_secondary_values, lacs_secondary_values + lf::kSecondaryValues,
                                      [&](const char* v) { return l.secondary == v; });
      if (found == lacs_secondary_values + lf::kSecondaryValues) {
        return fail(error, where + "\"" + l.secondary + "\" is not a secondary value of the list");
      }
      e.answers[5] = static_cast<uint8_t>(found - lacs_secondary_values + 1);
    }
    entries.push_back(e);
  }
  if (!presence.write(folder + "/" + lf::kPresenceName, error)) return false;
  uint64_t size = hashed_table_size_for(lines.size());
  // The tables share one size, so if one cannot place its lines, all are dropped and rebuilt at
  // double the size. Sixteen sizes are tried, the largest 2^15 times the first, and no byte table
  // is written until all are placed.
  for (int attempt = 0;; ++attempt, size *= 2) {
    if (attempt == 16) return fail(error, "the LACSLink byte tables cannot place every line");
    std::vector<hashed_table_image> tables;
    bool placed = true;
    for (int n = 0; placed && n < lf::kByteTables; ++n) {
      tables.emplace_back(size);
      placed = build_byte_table(entries, n, &tables.back());
    }
    if (!placed) continue;
    for (int n = 0; n < lf::kByteTables; ++n) {
      char name[16];
      std::snprintf(name, sizeof name, lf::kByteTableFormat, n + 1);
      if (!tables[static_cast<std::size_t>(n)].write(folder + "/" + name, error)) return false;
    }
    return true;
  }
}

}  // namespace

bool lacs_write_files(const std::string& folder, const lacs_data_set& data, std::string* error) {
  // The array is indexed by packed_table values, so its entries must stand in the order of that
  // enum. The kRv9 entry only holds its place: with a limit of 1 it refuses any text that is not
  // empty.
  std::array<packed_dictionary, lf::kPackedTables> tables = {
      packed_dictionary(lf::kRv9, 1),
      packed_dictionary(lf::kCrd, lf::kRadixRoute),
      packed_dictionary(lf::kDsc, lf::kRadixDesignator),
      packed_dictionary(lf::kLln, lf::kRadixLastLine),
      packed_dictionary(lf::kNam, uint64_t{1} << 32),
      packed_dictionary(lf::kPno, lf::kRadixPrimary),
      packed_dictionary(lf::kSuf, lf::kRadixSuffix),
      packed_dictionary(lf::kSno, lf::kRadixSecondary),
  };
  std::vector<encoded_record> records;
  for (const lacs_new_address& r : data.records) {
    encoded_record e;
    if (!encode_record(r, tables, &e, error)) return false;
    records.push_back(e);
  }
  // Records can be reordered after encoding because they refer to texts by index, not to one
  // another. Equal keys are not refused and keep their given order.
  std::stable_sort(records.begin(), records.end(),
                   [](const encoded_record& x, const encoded_record& y) { return x.key < y.key; });
  std::string rv9;
  for (const encoded_record& e : records) {
    put_big_endian(rv9, e.key, lf::kRv9KeySize);
    put_big_endian(rv9, e.a, lf::kRv9ASize);
    put_big_endian(rv9, e.b, lf::kRv9BSize);
    put_big_endian(rv9, e.c, lf::kRv9CSize);
  }
  if (!write_bytes(folder + "/" + lf::kPacked[lf::kRv9].file, rv9, error)) return false;
  for (int t = lf::kCrd; t < lf::kPackedTables; ++t) {
    if (!write_bytes(folder + "/" + lf::kPacked[t].file, tables[static_cast<std::size_t>(t)].file_bytes(), error)) {
      return false;
    }
  }

  std::vector<std::string> cities, sides, streets, urbanizations;
  for (const lacs_city_row& c : data.cities) {
    // The state must be exactly 2 characters because it is not padded below; a shorter one would
    // shift the city out of its column.
    if (!fits(c.last_line, 6) || c.state.size() != 2 || !fits(c.city, lf::kCityNameWidth)) {
      return fail(error, "LACSLink city " + c.last_line + ": fields longer than their widths");
    }
    cities.push_back(padded(c.last_line, 6) + c.state + padded(c.city, lf::kCityNameWidth) + std::string(27, ' ') +
                     "\n");
  }
  for (const lacs_side_row& s : data.sides) {
    if (!digits(s.zip4, 9) || (s.side != 'L' && s.side != 'R')) {
      return fail(error, "LACSLink side " + s.zip4 + ": a ZIP+4 of 9 digits and L or R");
    }
    sides.push_back(s.zip4 + s.side + "\n");
  }
  for (const lacs_street_row& s : data.streets) {
    if (!digits(s.zip, 5) || !fits(s.predir, 2) || !fits(s.name, lf::kStreetNameWidth) || !fits(s.suffix, 4) ||
        !fits(s.postdir, 2)) {
      return fail(error, "LACSLink street " + s.zip + " " + s.name + ": fields longer than their widths");
    }
    streets.push_back(s.zip + padded(s.predir, 2) + padded(s.name, lf::kStreetNameWidth) + padded(s.suffix, 4) +
                      padded(s.postdir, 2) + "\n");
  }
  for (const lacs_urbanization_row& u : data.urbanizations) {
    if (!digits(u.zip4, 9) || !fits(u.name, lf::kUrbanizationWidth)) {
      return fail(error, "LACSLink urbanization " + u.zip4 + ": a ZIP+4 of 9 digits and a name of at most 28");
    }
    urbanizations.push_back(u.zip4 + padded(u.name, lf::kUrbanizationWidth) + "\n");
  }
  // The chain stops at the first table that fails, leaving that table's message in *error.
  return text_table(folder, lf::kCln, cities, error) && text_table(folder, lf::kLeftRite, sides, error) &&
         text_table(folder, lf::kStrName, streets, error) && text_table(folder, lf::kUrbx, urbanizations, error) &&
         write_index(folder, data.lines, error);
}
