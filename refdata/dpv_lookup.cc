/*
 * Turns the texts of an address into one DPV key and looks its digest up in as many as four bit
 * tables. The fields are copied to fixed widths, the ZIP+4 is checked, the section of its first
 * two digits supplies the main table and the replacement list, and the key built from them is
 * hashed once for all the probes. The main table is asked first, and a miss or a failure there
 * ends the lookup.
 */
#include "refdata/dpv_lookup.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/log.h"
#include "common/thread_context.h"
#include "refdata/dpv_key.h"
#include "refdata/dpv_tables.h"

namespace df = dpv_format;

namespace {

// Probes one table; maps a read failure onto the table's codes and logs it.
int probe(const hashed_table* t, const uint8_t digest[kSha20Size], int past_end_code, int read_failed_code,
          std::string_view record_type, const dpv_key_fields& fields) {
  if (t == nullptr) return kDpvLookupNoTable;
  // Logging and a failed read may change errno, so the value from before the probe is put back
  // once the failure is logged.
  const int errno_before = errno;
  const int rc = hashed_table_probe(*t, digest);
  if (rc >= 0) return rc;
  const int code = rc == kHashedPastEnd ? past_end_code : read_failed_code;
  char* text = thread_common_context().message;
  const std::string type(record_type.substr(0, 8));
  // %.9s bounds the read to the nine characters of the field, which need not end in a null.
  std::snprintf(text, common_thread_context::kMessageSize, "DPV table read failure type=%s ZIP+4=%.9s", type.c_str(),
                fields.zip4);
  NUVLogErr(
      code, "dpv_lookup()", text,
      (t->path + ": " + (rc == kHashedPastEnd ? "the file is shorter than at open" : std::strerror(errno))).c_str());
  errno = errno_before;
  return code;
}

}  // namespace

int emdp(std::string_view zip4, std::string_view primary, std::string_view designator, std::string_view secondary,
         uint64_t* key) {
  const dpv_section_view& section = dpv_select_section(zip4);
  return dpv_make_key(zip4, primary, designator, secondary, section.replacements, key);
}

int dpv_lookup(std::string_view record_type, std::string_view zip4, std::string_view primary,
               std::string_view designator, std::string_view secondary) {
  dpv_key_fields f;
  dpv_fill_fields(zip4, primary, designator, secondary, &f);
  // The section is chosen only for digits, so no text reaches a table
  // that is not there.
  if (!dpv_zip4_is_digits(f)) return kDpvLookupBadZip4;
  const dpv_section_view& section = dpv_select_section(std::string_view(f.zip4, 2));
  if (section.main == nullptr) return kDpvLookupNoTable;
  uint64_t key = 0;
  const int key_rc =
      dpv_make_key(std::string_view(f.zip4, sizeof f.zip4), std::string_view(f.primary, sizeof f.primary),
                   std::string_view(f.designator, sizeof f.designator),
                   std::string_view(f.secondary, sizeof f.secondary), section.replacements, &key);
  // Key codes -1 to -4 become -101 to -104; a bad secondary, -2, is returned as -102.
  if (key_rc != kDpvKeyOk) return -100 + key_rc;
  uint8_t digest[kSha20Size];
  dpv_key_digest(key, digest);
  const int in_main = probe(section.main, digest, kDpvLookupMainPastEnd, kDpvLookupMainReadFailed, record_type, f);
  if (in_main <= 0) return in_main;
  int result = kDpvInMain;
  const int cmra =
      probe(dpv_fixed(kDpvCmraTable), digest, kDpvLookupCmraPastEnd, kDpvLookupCmraReadFailed, record_type, f);
  if (cmra < 0) return cmra;
  // The bits are distinct, so adding them sets them: a key in all four tables gives 1 + 2 + 4 + 8
  // = 15.
  if (cmra > 0) result += kDpvInCmra;
  const int vacant =
      probe(dpv_fixed(kDpvVacantTable), digest, kDpvLookupFlagsPastEnd, kDpvLookupFlagsReadFailed, record_type, f);
  if (vacant < 0) return vacant;
  if (vacant > 0) result += kDpvInVacant;
  const int no_stat =
      probe(dpv_fixed(kDpvNoStatTable), digest, kDpvLookupFlagsPastEnd, kDpvLookupFlagsReadFailed, record_type, f);
  if (no_stat < 0) return no_stat;
  if (no_stat > 0) result += kDpvInNoStat;
  return result;
}
