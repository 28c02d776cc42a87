/*
 * Turns street, name, suffix, unit and urbanization keys into texts and back, with one SQL
 * statement per step. Most lookups build a sql_statement, run it and copy the result into the
 * caller's buffer, passing a negative code straight up. Two of them depend on the thread's lookup
 * scope: Aps2Str takes the state key from it, and Frm2Crt the ZIP+4 add-on. The remaining ones
 * work from their arguments alone.
 */
#include "refdata/street_lookups.h"

#include <cstdlib>
#include <cstring>

#include "refdata/amsii_context.h"
#include "refdata/amsii_query.h"
#include "refdata/amsii_schema.h"
#include "refdata/lookup_scope.h"
#include "refdata/lookup_sql.h"

namespace {

constexpr const char* kWhere = "fx()";

// Runs a one-row lookup of one text column into out.
template <std::size_t N>
int one_text(sql_statement& s, char (&out)[N]) {
  // Cleared first, so the caller sees an empty text on failure.
  out[0] = '\0';
  stored_rows r;
  if (const int rc = r.run(s, kWhere); rc < 0) return rc;
  if (const int rc = r.expect_one(kWhere); rc < 0) return rc;
  copy_text(out, N, r.text(0));
  return kAmsiiOk;
}

// Needs a non-null text. Accepts exactly four ASCII digits, so atoi on it gives 0 to 9999.
bool is_addon(const char* t) {
  if (std::strlen(t) != 4) return false;
  for (int i = 0; i < 4; ++i) {
    if (t[i] < '0' || t[i] > '9') return false;
  }
  return true;
}

int urb_count(const char* name, bool ends_with, int zip_key, int svc, int* count) {
  *count = 0;
  sql_statement s;
  s.add("SELECT count(*) FROM urb JOIN unm ON urb.unm=unm.unm WHERE nam LIKE ")
      .like_text(name != nullptr ? name : "", ends_with, false)
      .addf(" AND apz=%d AND svc=%d", zip_key, svc);
  const int n = sql_count(s, kWhere, nullptr);
  // Whatever the negative code, the caller gets kAmsiiStatementFailed and a count of 0.
  if (n < 0) {
    sql_log(kAmsiiStatementFailed, kWhere, "CountAMSII()");
    return kAmsiiStatementFailed;
  }
  *count = n;
  return kAmsiiOk;
}

}  // namespace

// Appends to a WHERE clause already begun. The parentheses keep the OR from taking in the
// conditions around it. The column name goes in as written, so pass only fixed names.
void secondary_condition(sql_statement& s, const char* column, const char* secondary) {
  if (secondary == nullptr || secondary[0] == '\0') {
    s.addf("(%s IS NULL OR %s='')", column, column);
  } else {
    s.addf("%s=", column).literal(secondary);
  }
}

// Resets the record, then fills it from the street row and finally looks up the suffix text. If
// only that last lookup fails, the other fields are already set, so check the result before using
// the record.
int Aps2Str(int zip_key, int street_key, street_record* out) {
  *out = street_record{};
  const int state = scope_state_key(kWhere);
  if (state < 0) return kAmsiiStatementFailed;
  int suffix_key = -1;
  int sdr = 0;
  {
    // The statement and its rows live only in this block, and are gone before Apk2Sfx runs another
    // statement.
    sql_statement s;
    s.addf("SELECT pnm.nam,sfx,sdr,apu,rng FROM str_%d str JOIN pnm ON str.pnm=pnm.pnm WHERE apz=%d AND aps=%d", state,
           zip_key, street_key);
    stored_rows r;
    if (const int rc = r.run(s, kWhere); rc < 0) return rc;
    if (const int rc = r.expect_found(kWhere); rc < 0) return rc;
    copy_text(out->words.name, sizeof out->words.name, r.text(0));
    suffix_key = static_cast<int>(r.number(1, -1));
    sdr = static_cast<int>(r.number(2, 0));
    // NULL needs its own test: masking the -1 fallback would give 65535, a valid-looking key.
    out->urbanization = r.is_null(3) ? -1 : static_cast<int>(r.number(3, -1) & 0xffff);
    out->range = static_cast<int>(r.number(4, -1));
  }
  // The byte holds the pre-directional in its upper four bits and the post-directional in its
  // lower four: 18 is code 1 before and code 2 after.
  fcmn_dir_text(sdr_pre(static_cast<uint8_t>(sdr)), out->words.predir, sizeof out->words.predir);
  fcmn_dir_text(sdr_post(static_cast<uint8_t>(sdr)), out->words.postdir, sizeof out->words.postdir);
  // A negative key means there is no suffix, and the text stays empty.
  if (suffix_key >= 0) return Apk2Sfx(suffix_key, out->words.suffix);
  return kAmsiiOk;
}

int Apu2Urb(int urbanization_key, char (&name)[kStreetNameSize]) {
  name[0] = '\0';
  sql_statement s;
  // An urbanization has one urb row per ZIP, all of one name.
  s.addf("SELECT DISTINCT nam FROM urb JOIN unm ON urb.unm=unm.unm WHERE apu=%d", urbanization_key);
  stored_rows r;
  if (const int rc = r.run(s, kWhere); rc < 0) return rc;
  if (const int rc = r.expect_found(kWhere); rc < 0) return rc;
  copy_text(name, sizeof name, r.text(0));
  return kAmsiiOk;
}

int Pnm2Nam(int name_key, char (&name)[kStreetNameSize]) {
  sql_statement s;
  s.addf("SELECT nam FROM pnm WHERE pnm=%d", name_key);
  return one_text(s, name);
}

int Apk2Sfx(int suffix_key, char (&suffix)[kSuffixSize]) {
  sql_statement s;
  // Keeps the low byte, so 261 looks up 5 and -1 looks up 255.
  s.addf("SELECT sfx FROM sfx WHERE apk=%d", suffix_key & 0xff);
  return one_text(s, suffix);
}

int Apk2Uty(int unit_key, char (&unit)[kUnitSize]) {
  sql_statement s;
  s.addf("SELECT uty FROM uty WHERE apk=%d", unit_key);
  return one_text(s, unit);
}

int Sfx2Apk(const char* suffix, int* key) {
  *key = 255;
  if (suffix == nullptr || suffix[0] == '\0') return 1;
  sql_statement s;
  s.add("SELECT apk FROM sfx WHERE sfx=").literal(suffix);
  stored_rows r;
  if (const int rc = r.run(s, kWhere); rc < 0) return rc;
  // Here a missing row is an ordinary answer, not a failure, and rows after the first are not
  // read.
  if (!r.next()) return 1;
  *key = static_cast<int>(r.number(0, 255));
  return 0;
}

int suffix_condition_key(const char* suffix, int* key) {
  const int rc = Sfx2Apk(suffix, key);
  if (rc < 0) return rc;
  // Replaces the 255 of an unknown suffix with -1, the value that stands for IS NULL.
  if (rc == 1) *key = -1;
  return kAmsiiOk;
}

// A null text counts as no directional. Codes 1 and 3 give 1 * 16 + 3 = 19, and code 3 alone at
// the end gives 3.
int directional_byte(const char* predir, const char* postdir) {
  const int pre = predir != nullptr ? fcmn_dir_code(predir) : 0;
  const int post = postdir != nullptr ? fcmn_dir_code(postdir) : 0;
  if (pre == 0 && post == 0) return -1;
  return pre * 16 + post;
}

char* Aps2Rng(bool with_urbanization, int state_key, int zip_key, int street_key) {
  sql_statement s;
  // Selecting NULL in place of apu keeps the row at six columns either way.
  s.addf("SELECT rng,apz,sfx,sdr,svc,%s FROM str_%d WHERE apz=%d AND aps=%d", with_urbanization ? "apu" : "NULL",
         state_key, zip_key, street_key);
  int count = 0;
  // The result lies in the thread's rows buffer, so use or copy it before the next fetch on this
  // thread.
  char* rows = sql_fetch(s, kWhere, &count, nullptr, 0);
  if (count < 0) {
    sql_log(-1, kWhere, "FetchAMSII() error");
    rows[0] = '\0';
  } else if (count != 1) {
    sql_log(-2, kWhere, "Should have been 1 row");
    // Emptied so that the first of several rows is not taken for the answer.
    rows[0] = '\0';
  }
  return rows;
}

int UrbCount1(const char* name, bool ends_with, int zip_key, int* count) {
  return urb_count(name, ends_with, zip_key, 1, count);
}

int UrbCount0(const char* name, bool ends_with, int zip_key, int* count) {
  return urb_count(name, ends_with, zip_key, 0, count);
}

int Frm2Crt(int street_key, int zip_key, const char* secondary) {
  const char* addon = thread_lookup_scope().zip4_addon;
  // Without a usable add-on no statement is run.
  if (!is_addon(addon)) return 0;
  sql_statement s;
  s.addf("SELECT crt FROM frm WHERE aps=%d AND apz=%d AND ", street_key, zip_key);
  secondary_condition(s, "sno", secondary);
  // Adding 0 makes the database compare numbers, so add-on 0042 is compared as 42. Both ends of
  // the range count as inside. GROUP BY merges ranges that share a route, so the loop below counts
  // distinct routes.
  s.addf(" AND z4l+0<=%d AND z4h+0>=%d GROUP BY crt", std::atoi(addon), std::atoi(addon));
  if (s.finish(kWhere) != kSqlReady) return kAmsiiStatementFailed;
  row_stream r;
  if (const int rc = r.run(kWhere, kAmsiiStatementFailed); rc < 0) return rc;
  int routes = 0;
  int route = 0;
  while (r.next()) {
    ++routes;
    char text[16];
    copy_text(text, sizeof text, r.text(0));
    route = std::atoi(text);
  }
  // Checked before the count is trusted, since a failed read must not pass for a single route.
  if (r.end(kWhere) < 0) return kAmsiiStatementFailed;
  // Two different routes leave the answer open and give 0, the same as none.
  return routes == 1 ? route : 0;
}

int street_line_length(const char* predir, const char* name, const char* suffix, const char* postdir) {
  int length = 0;
  for (const char* word : {predir, name, suffix, postdir}) {
    const int n = word != nullptr ? static_cast<int>(std::strlen(word)) : 0;
    if (n == 0) continue;
    // The blank is added only after an earlier word: N, MAIN and ST give 1 + 5 + 3 = 9.
    length += (length > 0 ? 1 : 0) + n;
  }
  return length;
}
