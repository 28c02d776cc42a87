/*
 * Recodes a ZIP+4 query from a building's default to the suite of the firm named in the request.
 * suitelink_upgrade checks the conditions, gets the suite through slk_convert, turns its
 * designator into a block with suite_block and runs Zip4Lookup again on the altered query. The
 * query is changed in place, so a copy taken beforehand undoes a failed or refused attempt. The
 * SuiteLink street and ZIP keys in r.search.street must be set before the call.
 */
#include "matching/suitelink_upgrade.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "common/log.h"
#include "common/word_shape.h"
#include "matching/phy_candidate.h"
#include "matching/query_rows_reader.h"
#include "matching/record_text.h"
#include "matching/thread_record.h"
#include "refdata/highrise_lookups.h"
#include "refdata/zip4_lookup.h"

namespace {

constexpr const char* kWhere = "Zip4Lookup()";

bool upgrade_applies(const thread_record& r, const zip4_lookup_query& q) {
  const zip4_candidate& z = q.candidate;
  return r.request.suitelink != 0 && r.apz_cz.unique_zip == 0 && std::strlen(z.zip4) == 4 &&
         fcmn_is_numeric(z.zip4) != 0 && std::strchr(z.z4_notes, 'D') != nullptr && r.firm_line[0] != '\0';
}

// The block of the one highrise row of the suite's designator at the
// building, or -1 when there is not exactly one.
int suite_block(const thread_record& r, const char* designator, const char* primary) {
  int count = 0;
  const char* rows = HgrAtUty(r.search.street.suitelink_street_key, r.search.street.suitelink_zip_key, designator,
                              primary, &count);
  // Several rows would leave the block ambiguous, so they count as no answer, like none.
  if (count != 1) return -1;
  query_rows_reader reader(rows);
  std::string_view f[1];
  int block = -1;
  if (reader.next(f, 1) != 1 || !read_field_int(f[0], &block)) return -1;
  return block;
}

// Whether the record's own secondary may give way to the suite's: it is
// kept as the previous secondary, which must not lose one already there.
bool keep_record_secondary(phy_candidate& c, const slk_suite& suite) {
  candidate_address& a = c.a;
  if (a.unit[0] == '\0' && a.secondary[0] == '\0') return true;
  if (std::strcmp(suite.secondary, a.secondary) == 0) return true;
  // With secondary 12, previous 99 and suite 4510, the copy below would erase 99, so the upgrade
  // is refused. A suite number of 99 passes, since that number lives on in the query's candidate.
  if (a.previous_secondary[0] != '\0' && suite.secondary[0] != '\0' &&
      std::strcmp(suite.secondary, a.previous_secondary) != 0) {
    NUVLogErr(0, kWhere, "ERROR: SLK would loose secondary data", "Conversion aborted");
    return false;
  }
  copy_cut(a.previous_secondary, sizeof a.previous_secondary, a.secondary);
  return true;
}

}  // namespace

int slk_convert(const thread_record& r, const char* zip, const char* addon, const char* primary, slk_suite* suite) {
  char zip9[10];
  // The precisions cap the parts at five and four characters: "10001" and "1201" give "100011201",
  // which with its terminator fills zip9 exactly.
  std::snprintf(zip9, sizeof zip9, "%.5s%.4s", zip, addon);
  return slk_lookup(zip9, primary, r.firm_line, suite);
}

int suitelink_upgrade(thread_record& r, zip4_lookup_query& q, phy_candidate& c, int first_rc) {
  if (!upgrade_applies(r, q)) return first_rc;
  slk_suite suite;
  if (slk_convert(r, q.zip, q.candidate.zip4, c.a.primary, &suite) <= 0) return first_rc;
  const int block = suite_block(r, suite.designator, c.a.primary);
  if (block < 0) return first_rc;

  const zip4_lookup_query first = q;
  zip4_candidate& z = q.candidate;
  copy_cut(z.unit, sizeof z.unit, suite.designator);
  copy_cut(z.secondary, sizeof z.secondary, suite.secondary);
  q.scan.offset = block;
  q.variants = false;
  int rc = Zip4Lookup(&q);
  if (rc < 0 && suite.secondary[0] == '\0') {
    copy_cut(z.secondary, sizeof z.secondary, suite.designator);
    rc = Zip4Lookup(&q);
  }
  // The order matters: keep_record_secondary writes to the record, so it runs only once the lookup
  // has succeeded, and a failed lookup leaves c untouched.
  if (rc < 0 || !keep_record_secondary(c, suite)) {
    q = first;
    return first_rc;
  }
  const std::size_t n = std::strlen(z.z4_notes);
  // Both 'G' and a new terminator must fit; in a full field the flag is left out and the upgrade
  // still stands.
  if (n + 1 < sizeof z.z4_notes) {
    z.z4_notes[n] = 'G';
    z.z4_notes[n + 1] = '\0';
  }
  return rc;
}
