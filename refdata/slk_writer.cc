/*
 * Builds the SuiteLink file in memory and writes it in one pass. For each row, the DPV key and the
 * firm's key words form a key, whose digest prefix starts a fixed-size record that also carries
 * the designator and secondary number. The records are then sorted by that prefix. The output is
 * opened only after every row has passed its checks, so a malformed row ends the run before the
 * file is touched.
 */
#include "refdata/slk_writer.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/sha256.h"
#include "platform/file.h"
#include "refdata/slk_format.h"
#include "refdata/slk_words.h"

namespace sf = slk_format;

namespace {

bool same_nocase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

// The key words of a firm name, as slk_xlt makes them.
int key_words(const std::string& firm, const slk_word_tables& tables, fcmn_word_list& words) {
  fcmn_word_list split;
  const int n = slk_split_words(firm, split);
  int kept = 0;
  for (int i = 0; i < n; ++i) {
    const std::string_view w = split[i];
    // Dropping comes before translating, so a translation that yields a dropped word stays in the
    // key.
    if (std::any_of(tables.dropped.begin(), tables.dropped.end(),
                    [&](const std::string& d) { return same_nocase(d, w); })) {
      continue;
    }
    const auto is_raw = [&](const auto& t) { return same_nocase(t.first, w); };
    const auto found = std::find_if(tables.translations.begin(), tables.translations.end(), is_raw);
    // A word with two or more translation rows keeps its own text.
    const bool once = found != tables.translations.end() &&
                      std::count_if(tables.translations.begin(), tables.translations.end(), is_raw) == 1;
    // A translation is copied whole as one word, even if it contains a blank, and cut at 128
    // characters.
    std::snprintf(words[kept++], kSlkMaxWordLength + 1, "%s", once ? found->second.c_str() : split[i]);
  }
  slk_sort_words(words, kept);
  return kept;
}

struct keyed_record {
  std::array<uint8_t, sf::kRecordSize> bytes;
};

}  // namespace

bool slk_write_file(const std::string& path, const std::vector<slk_row>& rows, const slk_word_tables& tables,
                    std::span<const dpv_replacement> replacements, std::string* error) {
  // A sorted copy, because the caller's span is read-only.
  std::vector<dpv_replacement> sorted(replacements.begin(), replacements.end());
  std::sort(sorted.begin(), sorted.end(),
            [](const dpv_replacement& a, const dpv_replacement& b) { return a.zip4 < b.zip4; });
  std::vector<keyed_record> records;
  for (const slk_row& r : rows) {
    const std::string where = "SuiteLink row " + r.zip4 + " " + r.primary + " " + r.firm + ": ";
    // These limits keep the copies into the fixed columns below from running into the next column
    // or past the record.
    if (r.primary.size() > dpv_format::kPrimaryWidth || r.designator.size() > sf::kDesignatorWidth ||
        r.secondary.size() > sf::kSecondaryWidth) {
      *error = where + "a field is longer than its width";
      return false;
    }
    dpv_key_fields f;
    // The designator and secondary are left empty here: the row's own values go into the record,
    // not into the key.
    dpv_fill_fields(r.zip4, r.primary, "", "", &f);
    uint64_t dpv_key = 0;
    if (r.zip4.size() != dpv_format::kZip4Width ||
        dpv_make_key(r.zip4, std::string_view(f.primary, sizeof f.primary), std::string_view(f.designator, 4),
                     std::string_view(f.secondary, 8), sorted, &dpv_key) != kDpvKeyOk) {
      *error = where + "the ZIP+4 must be 9 digits";
      return false;
    }
    fcmn_word_list words;
    const int n = key_words(r.firm, tables, words);
    if (n == 0) {
      *error = where + "no word of the firm name is left";
      return false;
    }
    // The pointers refer to slots of words, which must stay unchanged until the key is made.
    const char* list[kSlkMaxWords];
    for (int i = 0; i < n; ++i) list[i] = words[i];
    uint8_t key[sf::kKeySize];
    slk_make_key(dpv_key, std::span<const char* const>(list, n), key);
    uint8_t digest[kSha20Size];
    sha20(key, sizeof key, digest);
    keyed_record k;
    // Blanks first, so shorter values are padded: STE in the 4-character designator column keeps
    // one blank after it.
    std::memset(k.bytes.data(), ' ', k.bytes.size());
    std::memcpy(k.bytes.data(), digest, sf::kDigestPrefix);
    std::memcpy(k.bytes.data() + sf::kDesignatorOffset, r.designator.data(), r.designator.size());
    std::memcpy(k.bytes.data() + sf::kSecondaryOffset, r.secondary.data(), r.secondary.size());
    k.bytes[20] = '\r';
    k.bytes[21] = '\n';
    records.push_back(k);
  }
  // memcmp orders the bytes as unsigned. Rows with equal prefixes keep their input order.
  std::stable_sort(records.begin(), records.end(), [](const keyed_record& a, const keyed_record& b) {
    return std::memcmp(a.bytes.data(), b.bytes.data(), sf::kDigestPrefix) < 0;
  });
  // Binary mode, since text mode on Windows would expand the newline and change the record length.
  std::FILE* out = platform::open_file(path.c_str(), "wb");
  if (out == nullptr) {
    *error = path + ": " + std::strerror(errno);
    return false;
  }
  bool written = true;
  for (const keyed_record& k : records)
    written = written && std::fwrite(k.bytes.data(), 1, k.bytes.size(), out) == k.bytes.size();
  // Saved before fclose can overwrite it. After the first failed write no further one is tried.
  const int write_errno = errno;
  // fclose flushes buffered data, so it can fail even when each fwrite succeeded.
  if (std::fclose(out) != 0 || !written) {
    *error = path + ": " + std::strerror(written ? errno : write_errno);
    return false;
  }
  return true;
}
