/*
 * Answers questions about non-postal place names with selects on a state's npc_N table, joined to
 * cnm for the names and to zp5_N and cty_N for ZIPs, cities and groups. Apn2FullName,
 * IsApnFullName and NpcAbbrev get full names through one helper, full_name_of. IsApnFullName also
 * reads the thread's lookup scope, so the city words of the address must be set before it. The two
 * list lookups write into the thread's scored_rows buffer and return it, so a caller must use or
 * copy one list before asking for the next.
 */
#include "refdata/non_postal_lookups.h"

#include <cstring>
#include <string_view>

#include "common/log.h"
#include "refdata/amsii_context.h"
#include "refdata/amsii_query.h"
#include "refdata/amsii_schema.h"
#include "refdata/lookup_scope.h"
#include "refdata/lookup_sql.h"
#include "refdata/reply_text.h"

namespace {

constexpr const char* kWhere = "fx()";
constexpr int kAbbreviationKeys = 128;
constexpr int kDetailRows = 256;
// 24 and 32 give 56. The select compares svc for equality, so a full-name row without the mailing
// bit is not found.
constexpr uint8_t kFullNameSvc = kNpcFullNameKind | kNpcMailingName;

// The full name of non-postal key apn: 1 and the name, 0 when it has
// none, or a failure code.
int full_name_of(int state_key, int apn, char* name, std::size_t size) {
  name[0] = '\0';
  sql_statement s;
  // For key 40 this looks for apn 41.
  s.addf("SELECT DISTINCT nam FROM npc_%d npc JOIN cnm ON npc.cnm=cnm.cnm WHERE apn=%d AND svc=%d", state_key, apn + 1,
         kFullNameSvc);
  stored_rows r;
  if (const int rc = r.run(s, kWhere); rc < 0) return rc;
  if (!r.next()) return 0;
  copy_text(name, size, r.text(0));
  return 1;
}

// Appends value to a comma list unless the list holds it already.
void add_distinct(std::string_view value, reply_text& list, int* count) {
  std::string_view held = list.view();
  while (!held.empty()) {
    const size_t comma = held.find(',');
    // Compares whole values, so 12 is not taken as present in "112,7". For the last value comma is
    // npos, and substr then gives all that is left.
    if (held.substr(0, comma) == value) return;
    if (comma == std::string_view::npos) break;
    held.remove_prefix(comma + 1);
  }
  if ((*count == 0 || list.add(",")) && list.add(value)) ++*count;
}

}  // namespace

int ApzMailingName(const char* name, int zip_key, int state_key, mailing_name* out) {
  *out = mailing_name{};
  sql_statement s;
  s.addf("SELECT count(*),max(svc),min(svc) FROM npc_%d npc JOIN cnm ON npc.cnm=cnm.cnm WHERE nam=", state_key)
      .literal(name);
  if (zip_key != -1) s.addf(" AND apz=%d", zip_key);
  stored_rows r;
  if (const int rc = r.run(s, kWhere); rc < 0) return rc;
  if (const int rc = r.expect_one(kWhere); rc < 0) return rc;
  // A select of count, max and min gives one row even when nothing matches, so the count, not the
  // number of rows, tells that the name is unknown.
  if (r.number(0, 0) == 0) return 0;
  const int high = static_cast<int>(r.number(1, 0));
  const int low = static_cast<int>(r.number(2, 0));
  out->svc_high = high & kNpcMailingName;
  out->svc_low = low & kNpcMailingName;
  if ((high & kNpcKindMask) == kNpcFullNameKind || (low & kNpcKindMask) == kNpcFullNameKind) {
    out->full_name = 1;
    return 1;
  }
  // With rows of svc 40 and 8, low is 8 and the result is 0, although svc_high is 32.
  return low & kNpcMailingName;
}

int IsApnFullName(int state_key, int apn) {
  char name[kCityNameSize];
  const int rc = full_name_of(state_key, apn, name, sizeof name);
  // A failure code leaves here unchanged, before the scope can turn the answer into 0.
  if (rc <= 0) return rc;
  const lookup_scope& scope = thread_lookup_scope();
  if (scope.city_words_too_long) return 0;
  return std::strcmp(name, scope.city_words) == 0 ? 1 : 0;
}

int Apn2FullName(int state_key, int apn, char (&name)[kCityNameSize]) {
  return full_name_of(state_key, apn, name, sizeof name);
}

int NdlCty(int state_key, int apn, char (&name)[kCityNameSize]) {
  name[0] = '\0';
  sql_statement s;
  // Uses apn itself, not apn + 1, and any svc: the name of the key, not its full name. DISTINCT
  // merges the rows of several ZIPs, so expect_one fails only on no name or on different names.
  s.addf("SELECT DISTINCT nam FROM npc_%d npc JOIN cnm ON npc.cnm=cnm.cnm WHERE apn=%d", state_key, apn);
  stored_rows r;
  if (const int rc = r.run(s, kWhere); rc < 0) return rc;
  if (const int rc = r.expect_one(kWhere); rc < 0) return rc;
  copy_text(name, sizeof name, r.text(0));
  return kAmsiiOk;
}

int NpcAbbrev(int state_key, int zip_key, const char* name, char (&full_name)[kFullNameSize]) {
  full_name[0] = '\0';
  int keys[kAbbreviationKeys];
  int key_count = 0;
  {
    // The keys are copied out and this statement and its rows go out of scope before full_name_of
    // runs statements of its own.
    sql_statement s;
    s.addf("SELECT apn FROM cnm JOIN npc_%d npc ON cnm.cnm=npc.cnm WHERE apz=%d AND nam=", state_key, zip_key)
        .literal(name);
    stored_rows r;
    if (const int rc = r.run(s, kWhere); rc < 0) return rc;
    while (key_count < kAbbreviationKeys && r.next()) keys[key_count++] = static_cast<int>(r.number(0, -1));
  }
  for (int i = 0; i < key_count; ++i) {
    char found[kFullNameSize];
    if (full_name_of(state_key, keys[i], found, sizeof found) != 1) continue;
    // An empty full_name means no key has given one yet. Later keys may repeat the name but not
    // change it.
    if (full_name[0] == '\0') {
      copy_text(full_name, sizeof full_name, found);
    } else if (std::strcmp(full_name, found) != 0) {
      full_name[0] = '\0';
      NUVLogErr(-2, "Ambiguous non-postal abbreviation", found, nullptr);
      return kAmsiiBadShape;
    }
  }
  // Without the cast a first character above 127 could come out negative and look like a failure
  // code.
  return static_cast<unsigned char>(full_name[0]);
}

char* NonPostalDetail(int name_key, int state_key, non_postal_detail* out, int* count) {
  *out = non_postal_detail{};
  amsii_thread_context& ctx = thread_amsii_context();
  reply_text zips(ctx.scored_rows, sizeof ctx.scored_rows);
  sql_statement s;
  s.addf(
      "SELECT DISTINCT zp5.apz,zp5.apc,fno,apg FROM cnm JOIN npc_%d npc ON cnm.cnm=npc.cnm "
      "JOIN zp5_%d zp5 ON npc.apz=zp5.apz JOIN cty_%d cty ON zp5.apc=cty.apc WHERE cnm.cnm=%d "
      "ORDER BY zp5.apc,zp5.apz",
      state_key, state_key, state_key, name_key);
  stored_rows r;
  if (const int rc = r.run(s, kWhere); rc < 0) {
    *count = rc;
    return ctx.scored_rows;
  }
  if (r.rows() == 0) {
    sql_log(kAmsiiBadShape, kWhere, "No ROWS");
    *count = kAmsiiBadShape;
    return ctx.scored_rows;
  }
  if (r.rows() > kDetailRows) {
    sql_log(kAmsiiTooManyRows, kWhere, "Too Many ROWS");
    *count = kAmsiiTooManyRows;
    return ctx.scored_rows;
  }
  // 256 rows of ten digits and a comma are 2816 characters, and kListSize has one more for the
  // NUL. The row limit above must therefore be checked before the lists are filled.
  reply_text cities(out->city_keys, sizeof out->city_keys);
  reply_text finances(out->finances, sizeof out->finances);
  reply_text groups(out->groups, sizeof out->groups);
  // 256 rows of keys of up to 10 digits fit every list.
  for (int row = 0; r.next(); ++row) {
    // The ZIP list takes the key of each row, also a repeated one when a ZIP comes in two rows;
    // just the other three lists drop repeats.
    if (row > 0) (void)zips.add(",");
    (void)zips.add(r.text(0));
    add_distinct(r.text(1), cities, &out->city_count);
    add_distinct(r.text(2), finances, &out->finance_count);
    add_distinct(r.text(3), groups, &out->group_count);
  }
  *count = static_cast<int>(r.rows());
  return ctx.scored_rows;
}

char* NPApcList(int name_key, int state_key, int* count) {
  amsii_thread_context& ctx = thread_amsii_context();
  reply_text list(ctx.scored_rows, sizeof ctx.scored_rows);
  sql_statement s;
  s.addf("SELECT DISTINCT zp5.apc FROM npc_%d npc JOIN zp5_%d zp5 ON npc.apz=zp5.apz WHERE npc.cnm=%d", state_key,
         state_key, name_key);
  stored_rows r;
  if (const int rc = r.run(s, kWhere); rc < 0) {
    *count = rc;
    return ctx.scored_rows;
  }
  if (r.rows() == 0) {
    sql_log(kAmsiiBadShape, kWhere, "No ROWS");
    *count = kAmsiiBadShape;
    return ctx.scored_rows;
  }
  for (bool first = true; r.next(); first = false) {
    // There is no row limit here as in NonPostalDetail, so each add is checked.
    if (!(first || list.add(",")) || !list.add(r.text(0))) {
      sql_log(kAmsiiBadShape, kWhere, "Buffer Overflow");
      // Empties the reply, so that a list cut off in the middle is not read as complete.
      list.cut(0);
      *count = kAmsiiBadShape;
      return ctx.scored_rows;
    }
  }
  *count = static_cast<int>(r.rows());
  return ctx.scored_rows;
}
