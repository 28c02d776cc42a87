/*
 * Holds four files of fixed-length records in memory and looks names up in them by binary search.
 * The lookup functions first pass through init(), which loads the table on the first call and
 * returns the stored result afterwards, so a failed table is tried and logged once. find() relies
 * on the records being sorted by the unsigned byte values of their keys. reset_name_tables() is
 * the way back to the unloaded state.
 */
#include "dedupe/name_tables.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "common/log.h"
#include "common/paths.h"
#include "platform/file_lookup.h"

// The numbers are record length, key length, value offset, value length and code offset.
// name_table keeps a reference to its layout, so a layout must outlive its table.
const name_table_layout gender_layout = {"gender.txt", "gender", "init_gender()", 12, 10, 0, 0, 0};
const name_table_layout nickname_layout = {"ddn.dat", "nickname", nullptr, 30, 15, 15, 15, 0};
const name_table_layout normalize_first_layout = {"ddf.dat", "normalize_first", nullptr, 31, 15, 16, 15, 0};
const name_table_layout normalize_last_layout = {"ddl.dat", "normalize_last", nullptr, 41, 20, 21, 20, 0};

namespace {

std::string upper(const char* text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

// Reads the whole file, then accepts it only if its size is a multiple of the record length. Each
// step that fails returns through `fail`, which leaves the table empty with its status set.
int name_table::load(const std::string& folder) {
  if (tried_) return status_;
  // Set before the work starts, so that a failure counts as tried too. status_ begins as
  // NAME_TABLE_OK, and only tried_ tells a loaded table from an untouched one.
  tried_ = true;
  std::string path = folder + "/" + layout_.file;
  const auto fail = [&](int code, const std::string& text, int error) {
    status_ = code + layout_.code_offset;
    data_.clear();
    count_ = 0;
    NUVLogErr(status_, layout_.location != nullptr ? layout_.location : path.c_str(), text.c_str(),
              error != 0 ? std::strerror(error) : "");
    return status_;
  };
  const int fd = platform::open_nocase(folder, layout_.file, &path);
  if (fd < 0) return fail(NAME_TABLE_OPEN, "FATAL: fopen() " + path, errno);
  std::FILE* in = ::fdopen(fd, "rb");
  if (in == nullptr) {
    // Saved first, since closing the descriptor may change errno. After a successful fdopen() the
    // stream owns the descriptor, and fclose() closes both.
    const int error = errno;
    (void)platform::close_file(fd);
    return fail(NAME_TABLE_OPEN, "FATAL: fopen() " + path, error);
  }
  struct closer {
    std::FILE* f;
    ~closer() { std::fclose(f); }
  } close_in{in};
  if (::fseeko(in, 0, SEEK_END) != 0) return fail(NAME_TABLE_SEEK_END, "FATAL: fseek(END) " + path, errno);
  const off_t size = ::ftello(in);
  if (size < 0) return fail(NAME_TABLE_TELL, "FATAL: ftell() " + path, errno);
  // resize() can throw std::bad_alloc or std::length_error; both end as NAME_TABLE_ALLOC.
  try {
    data_.resize(static_cast<std::size_t>(size));
  } catch (const std::exception&) {
    return fail(NAME_TABLE_ALLOC, "FATAL: malloc(" + std::to_string(size) + ") for " + path, ENOMEM);
  }
  if (::fseeko(in, 0, SEEK_SET) != 0) return fail(NAME_TABLE_SEEK_SET, "FATAL: fseek(SET) " + path, errno);
  // A short read without a stream error means the file ended early; errno says nothing then, so 0
  // is passed and no system text is logged.
  if (std::fread(data_.data(), 1, data_.size(), in) != data_.size()) {
    return fail(NAME_TABLE_READ, "FATAL: fread() " + path, ferror(in) ? errno : 0);
  }
  // The division rounds down, so a remainder shows in the product: 67 bytes of 31 give 2 records,
  // and 2 * 31 = 62 is not 67. An empty file passes with 0 records.
  const std::int64_t records = size / layout_.record_length;
  if (records * layout_.record_length != size) {
    char text[200];
    const std::string prefix = layout_.log_prefix;
    std::snprintf(text, sizeof text, "FATAL: ro_%s_cnt(%" PRId64 ") * %s_REC_LEN(%d) != ro_%s_len(%" PRId64 ")\n",
                  prefix.c_str(), records, upper(layout_.log_prefix).c_str(), layout_.record_length, prefix.c_str(),
                  static_cast<std::int64_t>(size));
    return fail(NAME_TABLE_SIZE, text, 0);
  }
  count_ = records;
  status_ = NAME_TABLE_OK;
  return status_;
}

// Views handed out by key() and value() point into data_ and are invalid after this.
void name_table::reset() {
  data_.clear();
  data_.shrink_to_fit();
  count_ = 0;
  tried_ = false;
  status_ = NAME_TABLE_OK;
}

// Negative when the record's key sorts before the name. Bytes compare unsigned, so those above 127
// sort after ASCII. For "JO" against the key "JOHN", the third byte is a blank against H, and the
// result is 1.
int name_table::compare_key(std::int64_t index, std::string_view name) const {
  // The probe is the name padded with blanks to the key length.
  const char* key = data_.data() + index * layout_.record_length;
  for (int i = 0; i < layout_.key_length; ++i) {
    const auto k = static_cast<unsigned char>(key[i]);
    const auto p = static_cast<unsigned char>(i < static_cast<int>(name.size()) ? name[static_cast<std::size_t>(i)] : ' ');
    if (k != p) return k < p ? -1 : 1;
  }
  return 0;
}

// With duplicate keys this gives the first record, which nickname_list() needs. For BOB, JOHN,
// JOHN, JOHN, MARY and the name JOHN, high falls from 5 to 2 to 1, then BOB lifts low to 1.
std::int64_t name_table::find(std::string_view name) const {
  if (!loaded() || name.empty() || name.size() > static_cast<std::size_t>(layout_.key_length)) return -1;
  std::int64_t low = 0;
  std::int64_t high = count_;
  while (low < high) {  // the first record whose key is not below the probe
    const std::int64_t mid = low + (high - low) / 2;
    if (compare_key(mid, name) < 0) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  // low equals count_ when every key is below the name, so the bound is tested before the record
  // is read.
  return low < count_ && compare_key(low, name) == 0 ? low : -1;
}

std::string_view name_table::key(std::int64_t index) const {
  return trim_blanks(std::string_view(data_).substr(static_cast<std::size_t>(index * layout_.record_length),
                                                    static_cast<std::size_t>(layout_.key_length)));
}

std::string_view name_table::value(std::int64_t index) const {
  return trim_blanks(std::string_view(data_).substr(
      static_cast<std::size_t>(index * layout_.record_length + layout_.value_offset),
      static_cast<std::size_t>(layout_.value_length)));
}

namespace {

name_table gender_table(gender_layout);
name_table nickname_table(nickname_layout);
name_table normalize_first_table(normalize_first_layout);
name_table normalize_last_table(normalize_last_layout);

int init(name_table& table) { return table.load(nuv_path("bin")); }

// The match is exact, so the name must already be upper case. A failed table and an unknown name
// both leave it unchanged and return 0.
int normalize(name_table& table, std::string& name) {
  if (init(table) != NAME_TABLE_OK) return 0;
  const std::int64_t index = table.find(name);
  if (index < 0) return 0;
  name.assign(table.value(index));
  return 1;
}

}  // namespace

int init_gender() { return init(gender_table); }
int init_nickname() { return init(nickname_table); }
int init_normalize_first() { return init(normalize_first_table); }
int init_normalize_last() { return init(normalize_last_table); }

void reset_name_tables() {
  gender_table.reset();
  nickname_table.reset();
  normalize_first_table.reset();
  normalize_last_table.reset();
}

int is_first_name(std::string_view word) {
  if (init(gender_table) != NAME_TABLE_OK) return 0;
  return gender_table.find(word) >= 0 ? 1 : 0;
}

int normalize_first(std::string& name) { return normalize(normalize_first_table, name); }
int normalize_last(std::string& name) { return normalize(normalize_last_table, name); }

// `first` must not view *out, which is cleared before the lookup, and must have no trailing
// blanks, because the loop compares it with trimmed keys.
int nickname_list(std::string_view first, std::string* out) {
  out->clear();
  if (init(nickname_table) != NAME_TABLE_OK) return 0;
  std::int64_t index = nickname_table.find(first);
  if (index < 0) return 0;
  out->assign("::");
  // Records of one key are adjacent in a sorted table, so the first different key ends the list.
  for (; index < nickname_table.count() && nickname_table.key(index) == first; ++index) {
    out->append(nickname_table.value(index));
    out->append("::");
  }
  return 1;
}
