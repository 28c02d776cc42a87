/*
 * Gathers points and replacements in memory and turns them into the folder's files in one last
 * pass. Each point becomes a key and then a digest, which sets bits in the full table at once or
 * waits until its section's count is known. write() checks the replacements before it opens a
 * file, then writes the flag tables, the main table or tables and the replacement lists, stopping
 * at the first failure.
 */
#include "refdata/dpv_writer.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "platform/file.h"
#include "refdata/dpv_hashed_writer.h"
#include "refdata/le_bytes.h"

namespace df = dpv_format;

namespace {

using dpv_digest = std::array<uint8_t, kSha20Size>;

// Lets a caller set the text and return in one statement. error is written without a null check,
// so it must point to a string.
bool fail(std::string* error, const std::string& what) {
  *error = what;
  return false;
}

std::string section_file(const std::string& folder, const char* format, int section) {
  char name[16];
  std::snprintf(name, sizeof name, format, section);
  return folder + "/" + name;
}

bool write_bytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
  std::FILE* f = platform::open_file(path.c_str(), "wb");
  if (f == nullptr) return fail(error, path + ": " + std::strerror(errno));
  // An empty vector skips fwrite, so an empty list still leaves a file of zero length.
  const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose may change errno, so the value left by fwrite is kept for the message. fclose can fail
  // by itself when the last buffered bytes cannot be flushed.
  const int write_errno = errno;
  if (std::fclose(f) != 0 || !written) return fail(error, path + ": " + std::strerror(written ? errno : write_errno));
  return true;
}

bool write_table(const std::string& path, uint64_t size, const std::vector<dpv_digest>& digests, std::string* error) {
  hashed_table_image table(size);
  for (const dpv_digest& d : digests) table.set_bits(d.data());
  return table.write(path, error);
}

}  // namespace

dpv_files_builder::dpv_files_builder(bool full_table) {
  if (full_table) full_ = std::make_unique<hashed_table_image>(df::kFullTableSize);
}

// Defined here because the header only declares hashed_table_image, and unique_ptr needs the
// complete type to destroy it.
dpv_files_builder::~dpv_files_builder() = default;

bool dpv_files_builder::add_section(int section, std::string* error) {
  if (section < 0 || section >= df::kSections) return fail(error, "a section must be 0 to 99");
  by_section_.try_emplace(section);
  return true;
}

bool dpv_files_builder::add_point(const dpv_point& p, std::string* error) {
  dpv_key_fields f;
  dpv_fill_fields(p.zip4, p.primary, p.designator, p.secondary, &f);
  uint64_t key = 0;
  // The length is tested on the given text, before the fixed-width copy in f is used; it also
  // guarantees the two characters that give the section below ("123451234" gives 1 * 10 + 2 = 12).
  if (p.zip4.size() != df::kZip4Width ||
      dpv_make_key(std::string_view(f.zip4, sizeof f.zip4), std::string_view(f.primary, sizeof f.primary),
                   std::string_view(f.designator, sizeof f.designator),
                   std::string_view(f.secondary, sizeof f.secondary), {}, &key) != kDpvKeyOk) {
    return fail(error, "point " + p.zip4 + " " + p.primary +
                           ": no DPV key (the ZIP+4 must be 9 digits; a "
                           "secondary that begins with a blank must be blank)");
  }
  dpv_digest d;
  dpv_key_digest(key, d.data());
  // The full table takes the bits now; by section, the digests wait for
  // the section's count, which sizes its table.
  std::vector<dpv_digest>& section = by_section_[(p.zip4[0] - '0') * 10 + (p.zip4[1] - '0')];
  // In full mode the lookup above has still created an empty entry, which is how write() learns
  // that the section needs a replacement list.
  if (full_) {
    full_->set_bits(d.data());
  } else {
    section.push_back(d);
  }
  if (p.cmra) cmra_.push_back(d);
  if (p.vacant) vacant_.push_back(d);
  if (p.no_stat) no_stat_.push_back(d);
  return true;
}

void dpv_files_builder::add_replacement(const dpv_replacement& r) { replacements_.push_back(r); }

bool dpv_files_builder::write(const std::string& folder, std::string* error) const {
  std::vector<dpv_replacement> replacements = replacements_;
  // Sorting a copy keeps write() const, makes equal ZIP+4s neighbours for the duplicate check and
  // puts each list in ascending order.
  std::sort(replacements.begin(), replacements.end(),
            [](const dpv_replacement& a, const dpv_replacement& b) { return a.zip4 < b.zip4; });
  std::set<int> sections;
  for (const auto& [s, digests] : by_section_) sections.insert(s);
  for (std::size_t i = 0; i < replacements.size(); ++i) {
    const dpv_replacement& r = replacements[i];
    if (r.zip4 > df::kMaxZip4 || r.addon > df::kMaxAddon) return fail(error, "a replacement is out of range");
    if (i > 0 && r.zip4 == replacements[i - 1].zip4) return fail(error, "a replacement ZIP+4 is given twice");
    // Dividing leaves the first two of nine digits: 123459999 / 10000000 = 12.
    sections.insert(static_cast<int>(r.zip4 / 10000000));
  }

  if (!write_table(folder + "/" + df::kCmraName, hashed_table_size_for(cmra_.size()), cmra_, error) ||
      !write_table(folder + "/" + df::kVacantName, hashed_table_size_for(vacant_.size()), vacant_, error) ||
      !write_table(folder + "/" + df::kNoStatName, hashed_table_size_for(no_stat_.size()), no_stat_, error)) {
    return false;
  }
  if (full_ && !full_->write(section_file(folder, df::kMainNameFormat, 0), error)) return false;
  static const std::vector<dpv_digest> kNone;
  for (int s : sections) {
    const auto keys = by_section_.find(s);
    // A section named only by a replacement has no entry in by_section_; its table is built from
    // no digests.
    const std::vector<dpv_digest>& digests = keys != by_section_.end() ? keys->second : kNone;
    if (!full_ && !write_table(section_file(folder, df::kMainNameFormat, s), hashed_table_size_for(digests.size()),
                               digests, error)) {
      return false;
    }
    std::vector<uint8_t> list;
    for (const dpv_replacement& r : replacements) {
      if (static_cast<int>(r.zip4 / 10000000) != s) continue;
      put_u32(list, r.zip4);
      put_u16(list, r.addon);
    }
    if (!write_bytes(section_file(folder, df::kReplacementNameFormat, s), list, error)) return false;
  }
  return true;
}

bool dpv_write_files(const std::string& folder, const dpv_data& data, bool full_table, std::string* error) {
  dpv_files_builder b(full_table);
  for (int s : data.sections) {
    if (!b.add_section(s, error)) return false;
  }
  for (const dpv_point& p : data.points) {
    if (!b.add_point(p, error)) return false;
  }
  for (const dpv_replacement& r : data.replacements) b.add_replacement(r);
  // Files are first touched here, so a refused section or point leaves the folder as it was.
  return b.write(folder, error);
}
