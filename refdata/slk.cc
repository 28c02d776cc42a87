/*
 * Finds a firm's suite at a building from a record file held in memory and three SQL tables.
 * slk_open checks the tables, then loads and verifies the file; slk_close drops it. slk_lookup
 * first requires the ZIP+4 in sl9, turns the firm name into sorted words with slk_xlt, and hashes
 * them with the building's key for slk_find. The whole name is tried first, then each word by
 * itself, where the suite with the most hits wins. The image and the record count are plain shared
 * variables, so opening and closing must not overlap a lookup.
 */
#include "refdata/slk.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "common/log.h"
#include "common/sha256.h"
#include "common/text.h"
#include "common/thread_context.h"
#include "platform/fault.h"
#include "platform/file_lookup.h"
#include "platform/pread.h"
#include "refdata/amsii_query.h"
#include "refdata/dpv_key.h"
#include "refdata/dpv_lookup.h"
#include "refdata/slk_words.h"
#include "refdata/zip4_data_folder.h"

namespace sf = slk_format;

namespace {

// Written by the open and the close while no other thread looks up.
std::unique_ptr<uint8_t[]> image;
// Zero whenever no image is loaded, so slk_find then ends without reading a record.
std::size_t record_count = 0;
std::atomic<int64_t> memory_bytes{0};

char* message() { return thread_common_context().message; }
constexpr std::size_t kMessageSize = common_thread_context::kMessageSize;

// Does no range check: i must be below record_count.
const uint8_t* record(std::size_t i) { return image.get() + i * sf::kRecordSize; }

int compare_digest(const uint8_t* a, const uint8_t* b) { return std::memcmp(a, b, sf::kDigestPrefix); }

// The rows of one table, or -1 when the statement failed.
int table_rows(const char* table) {
  if (amsii_statement("SELECT count(*) FROM %s", table) < 0) return -1;
  return CountAMSII("slk_open()", nullptr);
}

// Reads the file. Returns 0, 1 (absent) or a negative slk_open_rc.
int load_file(const std::string& folder) {
  std::string path = folder + "/" + sf::kFileName;
  const int fd = platform::open_nocase(folder, sf::kFileName, &path);
  if (fd < 0) {
    NUVLog("slk_open()", "INFO: SuiteLINK data not detected", (path + ": " + std::strerror(errno)).c_str());
    return kSlkNotDetected;
  }
  const int64_t size = platform::file_size(fd);
  std::unique_ptr<uint8_t[]> bytes(size < 0 || platform::fault_fires(platform::sys_op::alloc)
                                       ? nullptr
                                       : new (std::nothrow) uint8_t[static_cast<std::size_t>(size) + 1]);
  if (bytes == nullptr) {
    platform::close_file(fd);
    std::snprintf(message(), kMessageSize, "mem_request=%lld fspec=%s", static_cast<long long>(size), path.c_str());
    NUVLogErr(kSlkNoMemory, "slk_open()", message(), "SLK_MALLOC()");
    return kSlkNoMemory;
  }
  const int64_t got = platform::pread_full(fd, bytes.get(), static_cast<std::size_t>(size), 0);
  // Saved before close_file, which may change errno.
  const int err = errno;
  platform::close_file(fd);
  // Covers both a read error (negative) and a file shorter than its size said.
  if (got != size) {
    NUVLogErr(kSlkReadFailed, "slk_open()", "FATAL: fread()",
              (path + ": " + (got < 0 ? std::strerror(err) : "the file ended early")).c_str());
    return kSlkReadFailed;
  }
  const std::size_t count = static_cast<std::size_t>(size) / sf::kRecordSize;
  const char* fault = nullptr;
  if (static_cast<std::size_t>(size) % sf::kRecordSize != 0) fault = "the size is not a whole number of records";
  // slk_find bisects, so a record out of order could hide others from it. Equal neighbours are
  // allowed.
  for (std::size_t i = 1; fault == nullptr && i < count; ++i) {
    if (compare_digest(bytes.get() + (i - 1) * sf::kRecordSize, bytes.get() + i * sf::kRecordSize) > 0) {
      fault = "the records are not in order";
    }
  }
  if (fault != nullptr) {
    NUVLogErr(kSlkDamaged, "slk_open()", "FATAL: damaged SuiteLINK data", (path + ": " + fault).c_str());
    return kSlkDamaged;
  }
  // Nothing is published before every check has passed; a refused file leaves the state that
  // slk_close set.
  image = std::move(bytes);
  record_count = count;
  memory_bytes.store(size, std::memory_order_relaxed);
  return kSlkOpenOk;
}

// Copies a blank-padded field, trimmed and with inner blanks squeezed.
void copy_field(const uint8_t* field, int width, char* out) {
  // out needs width + 1 bytes. The field "2  A    " becomes "2 A".
  std::memcpy(out, field, static_cast<std::size_t>(width));
  out[width] = '\0';
  fcmn_squeeze(out);
}

// Also guards the atoi in slk_lookup: nine digits are at most 999,999,999, which fits an int.
bool nine_digits(std::string_view zip4) {
  return zip4.size() == 9 && std::all_of(zip4.begin(), zip4.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The words go into the key in the given order, so callers pass them sorted as slk_xlt leaves
// them.
const uint8_t* find_words(uint64_t dpv_key, std::span<const char* const> words, int* count) {
  uint8_t key[sf::kKeySize];
  slk_make_key(dpv_key, words, key);
  uint8_t digest[kSha20Size];
  sha20(key, sizeof key, digest);
  return slk_find(digest, count);
}

// One suite of the single-word hits and its count.
struct pair_hits {
  // Designator and number are adjacent in a record, so one 12-byte copy or compare covers both.
  uint8_t suite[sf::kDesignatorWidth + sf::kSecondaryWidth];
  int count;
};

}  // namespace

int slk_open(const char* zp4_dir, const char* data_version) {
  // Comes first so that a failure below leaves no earlier image loaded.
  slk_close();
  const int sl1 = table_rows("sl1");
  const int sl2 = table_rows("sl2");
  const int sl9 = table_rows("sl9");
  // A failed count (-1) is treated like an empty table.
  if (sl1 <= 0 || sl2 <= 0 || sl9 <= 0) {
    NUVLog("slk_open()", "INFO: SuiteLINK tables not detected", nullptr);
    return kSlkNotDetected;
  }
  std::snprintf(message(), kMessageSize, "SLN %d/%d/%d records", sl1, sl2, sl9);
  NUVLog(nullptr, message(), nullptr);
  return load_file(zip4_data_folder(zp4_dir, data_version));
}

void slk_close() {
  image.reset();
  record_count = 0;
  memory_bytes.store(0, std::memory_order_relaxed);
}

bool slk_is_open() { return image != nullptr; }

int64_t slk_memory_bytes() { return memory_bytes.load(std::memory_order_relaxed); }

const uint8_t* slk_find(const uint8_t* digest, int* count) {
  *count = 0;
  std::size_t lo = 0;
  std::size_t hi = record_count;
  // Finds the first record not below the digest. With digests 10, 20, 20, 30 and 20 wanted, hi
  // goes 4, 2, 1 and lo 0, 1; the run then ends at 3, giving 2 records.
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (compare_digest(record(mid), digest) < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  std::size_t end = lo;
  while (end < record_count && compare_digest(record(end), digest) == 0) ++end;
  if (end == lo) return nullptr;
  *count = static_cast<int>(end - lo);
  return record(lo);
}

int slk_xlt(fcmn_word_list& words, std::string_view firm) {
  fcmn_word_list split;
  const int n = slk_split_words(firm, split);
  int kept = 0;
  for (int i = 0; i < n; ++i) {
    // Room for a word of full length with every character escaped to two, plus the terminator; a
    // word that cannot be escaped is dropped.
    char escaped[2 * kSlkMaxWordLength + 1];
    if (amsii_escape(escaped, sizeof escaped, split[i]) < 0) continue;
    // A failed count does not satisfy the condition, so the word is kept.
    if (amsii_statement("SELECT count(*) FROM sl2 WHERE raw = '%s'", escaped) > 0 &&
        CountAMSII("slk_xlt()", nullptr) > 0) {
      continue;
    }
    std::snprintf(words[kept], FCMN_WORD_SLOT, "%s", split[i]);
    char rows[2 * FCMN_WORD_SLOT];
    int count = 0;
    if (amsii_statement("SELECT xlt FROM sl1 WHERE raw='%s'", escaped) > 0) {
      FetchAMSII("slk_xlt()", &count, rows, sizeof rows);
    }
    // Only a single translation is used; a word with none or several stays as it is.
    if (count == 1) {
      const std::size_t length = std::min<std::size_t>(std::strcspn(rows, "\r\n"), kSlkMaxWordLength);
      std::memcpy(words[kept], rows, length);
      words[kept][length] = '\0';
    }
    ++kept;
  }
  // Sorting comes last because translation can change a word's place.
  slk_sort_words(words, kept);
  return kept;
}

int slk_lookup(std::string_view zip4, std::string_view primary, std::string_view firm, slk_suite* suite) {
  const auto key_failure = [](int rc) {
    std::snprintf(message(), kMessageSize, "SLK emdp() failure %d", rc);
    NUVLogErr(rc, "slk_lookup()", message(), nullptr);
    return rc;
  };
  if (!nine_digits(zip4)) return key_failure(kDpvKeyBadZip4);
  const std::string zip4_text(zip4);
  // The value goes in as a number, so 012345678 is looked up as 12345678.
  if (amsii_statement("SELECT count(*) FROM sl9 WHERE zp9 = %d", std::atoi(zip4_text.c_str())) < 0) return kSlkNotFound;
  const int nine = CountAMSII("slk_lookup()", nullptr);
  if (nine > 1) NUVLogErr(nine, "slk_lookup()", "ERROR: slk_nine()", zip4_text.c_str());
  if (nine != 1) return kSlkNotFound;

  fcmn_word_list words;
  const int n = slk_xlt(words, firm);
  if (n == 0) return kSlkNotFound;
  dpv_key_fields f;
  dpv_fill_fields(zip4, primary, "", "", &f);
  uint64_t dpv_key = 0;
  const int rc = emdp(zip4, std::string_view(f.primary, sizeof f.primary), std::string_view(f.designator, 4),
                      std::string_view(f.secondary, 8), &dpv_key);
  if (rc != 0) return key_failure(rc);

  const char* all[kSlkMaxWords];
  for (int i = 0; i < n; ++i) all[i] = words[i];
  int count = 0;
  // When several records match the whole name, the first of the run is taken.
  if (const uint8_t* r = find_words(dpv_key, std::span<const char* const>(all, n), &count)) {
    copy_field(r + sf::kDesignatorOffset, sf::kDesignatorWidth, suite->designator);
    copy_field(r + sf::kSecondaryOffset, sf::kSecondaryWidth, suite->secondary);
    return kSlkExactFirm;
  }
  // With one word the search below would only repeat the same key.
  if (n == 1) return kSlkNotFound;

  pair_hits hits[kSlkMaxPairs];
  int pairs = 0;
  for (int i = 0; i < n; ++i) {
    const uint8_t* r = find_words(dpv_key, std::span<const char* const>(all + i, 1), &count);
    // On a miss r is null and count is 0, so the loop body is not entered.
    for (int k = 0; k < count; ++k, r += sf::kRecordSize) {
      const uint8_t* s = r + sf::kDesignatorOffset;
      pair_hits* known = std::find_if(hits, hits + pairs,
                                      [&](const pair_hits& h) { return std::memcmp(h.suite, s, sizeof h.suite) == 0; });
      if (known != hits + pairs) {
        ++known->count;
        continue;
      }
      if (pairs == kSlkMaxPairs) {
        NUVLogErr(0, "slk_lookup()", "ERROR: SLK_LIST overflow", zip4_text.c_str());
        return kSlkNotFound;
      }
      std::memcpy(hits[pairs].suite, s, sizeof hits[pairs].suite);
      hits[pairs++].count = 1;
    }
  }
  // Hits needed: 2 for two or three words, 3 for four, 4 for five or more.
  const int threshold = n <= 3 ? 2 : n == 4 ? 3 : 4;
  const pair_hits* best = nullptr;
  bool tie = false;
  for (int i = 0; i < pairs; ++i) {
    if (hits[i].count < threshold) continue;
    // A strictly higher count clears the tie: counts 2, 2, 3 choose the third suite, while 2, 3, 3
    // choose none.
    if (best == nullptr || hits[i].count > best->count) {
      best = &hits[i];
      tie = false;
    } else if (hits[i].count == best->count) {
      tie = true;
    }
  }
  if (best == nullptr || tie) return kSlkNotFound;
  copy_field(best->suite, sf::kDesignatorWidth, suite->designator);
  copy_field(best->suite + sf::kDesignatorWidth, sf::kSecondaryWidth, suite->secondary);
  // At least 2 here, so it cannot be confused with kSlkExactFirm.
  return best->count;
}
