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
  const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  const int write_errno = errno;
  if (std::fclose(f) != 0 || !written) return fail(error, path + ": " + std::strerror(written ? errno : write_errno));
  return true;
}

bool write_table(const std::string& path, uint64_t size, const std::vector<const uint8_t*>& digests,
                 std::string* error) {
  hashed_table_image table(size);
  for (const uint8_t* d : digests) table.set_bits(d);
  return table.write(path, error);
}

}  // namespace

bool dpv_write_files(const std::string& folder, const dpv_data& data, bool full_table, std::string* error) {
  std::set<int> sections;
  for (int s : data.sections) {
    if (s < 0 || s >= df::kSections) return fail(error, "a section must be 0 to 99");
    sections.insert(s);
  }
  // Digests by section and by fixed table.
  std::vector<std::array<uint8_t, kSha20Size>> digests(data.points.size());
  std::map<int, std::vector<const uint8_t*>> by_section;
  std::vector<const uint8_t*> all, cmra, vacant, no_stat;
  for (std::size_t i = 0; i < data.points.size(); ++i) {
    const dpv_point& p = data.points[i];
    dpv_key_fields f;
    dpv_fill_fields(p.zip4, p.primary, p.designator, p.secondary, &f);
    uint64_t key = 0;
    if (p.zip4.size() != df::kZip4Width ||
        dpv_make_key(std::string_view(f.zip4, sizeof f.zip4), std::string_view(f.primary, sizeof f.primary),
                     std::string_view(f.designator, sizeof f.designator),
                     std::string_view(f.secondary, sizeof f.secondary), {}, &key) != kDpvKeyOk) {
      return fail(error, "point " + p.zip4 + " " + p.primary +
                             ": no DPV key (the ZIP+4 must be 9 digits; a "
                             "secondary that begins with a blank must be blank)");
    }
    dpv_key_digest(key, digests[i].data());
    const int section = (p.zip4[0] - '0') * 10 + (p.zip4[1] - '0');
    sections.insert(section);
    by_section[section].push_back(digests[i].data());
    all.push_back(digests[i].data());
    if (p.cmra) cmra.push_back(digests[i].data());
    if (p.vacant) vacant.push_back(digests[i].data());
    if (p.no_stat) no_stat.push_back(digests[i].data());
  }
  std::vector<dpv_replacement> replacements = data.replacements;
  std::sort(replacements.begin(), replacements.end(),
            [](const dpv_replacement& a, const dpv_replacement& b) { return a.zip4 < b.zip4; });
  for (std::size_t i = 0; i < replacements.size(); ++i) {
    const dpv_replacement& r = replacements[i];
    if (r.zip4 > df::kMaxZip4 || r.addon > df::kMaxAddon) return fail(error, "a replacement is out of range");
    if (i > 0 && r.zip4 == replacements[i - 1].zip4) return fail(error, "a replacement ZIP+4 is given twice");
    sections.insert(static_cast<int>(r.zip4 / 10000000));
  }

  if (!write_table(folder + "/" + df::kCmraName, hashed_table_size_for(cmra.size()), cmra, error) ||
      !write_table(folder + "/" + df::kVacantName, hashed_table_size_for(vacant.size()), vacant, error) ||
      !write_table(folder + "/" + df::kNoStatName, hashed_table_size_for(no_stat.size()), no_stat, error)) {
    return false;
  }
  if (full_table && !write_table(section_file(folder, df::kMainNameFormat, 0), df::kFullTableSize, all, error)) {
    return false;
  }
  for (int s : sections) {
    const std::vector<const uint8_t*>& keys = by_section[s];
    if (!full_table &&
        !write_table(section_file(folder, df::kMainNameFormat, s), hashed_table_size_for(keys.size()), keys, error)) {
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
