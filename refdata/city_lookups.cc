/*
 * Answers questions about cities, ZIPs and counties by building SQL in a sql_statement, running it
 * through stored_rows and copying the columns into storage the caller owns. Lookups that need
 * exactly one row pass the result through expect_one, while CtyDetail and ValidCityName4Zip work
 * with the row count. State keys are written into the table names, and text values go in through
 * literal. Nothing is kept between calls, so the lookups need no order, though a key from one,
 * such as the city_key of Apz2CtyZip, can feed another.
 */
#include "refdata/city_lookups.h"

#include <cstdio>
#include <cstring>

#include "refdata/amsii_query.h"
#include "refdata/amsii_schema.h"
#include "refdata/lookup_sql.h"
#include "refdata/reply_text.h"

namespace {

constexpr const char* kWhere = "fx()";

// The ZIP is stored as a number, so its leading zeros have to be put back: 501 becomes "00501".
// The 24 bytes hold any 64-bit value with its sign.
void zip_text(int64_t zip, char (&out)[kZipTextSize]) {
  char text[24];
  std::snprintf(text, sizeof text, "%05lld", static_cast<long long>(zip));
  copy_text(out, sizeof out, text);
}

}  // namespace

int Apc2Cty(int city_key, int state_key, char (&name)[kCityNameSize]) {
  name[0] = '\0';
  sql_statement s;
  // City keys count per state: key 1 is NEW YORK in one table and AUSTIN in another. The city row
  // holds only the key of its name, hence the join with cnm.
  s.addf("SELECT nam FROM cty_%d cty JOIN cnm ON cty.cnm=cnm.cnm WHERE apc=%d", state_key, city_key);
  stored_rows r;
  if (const int rc = r.run(s, kWhere); rc < 0) return rc;
  if (const int rc = r.expect_one(kWhere); rc < 0) return rc;
  copy_text(name, sizeof name, r.text(0));
  return kAmsiiOk;
}

int Apc2SngZipFno(int state_key, int city_key, int finance, int* zip_key, char (&zip)[kZipTextSize]) {
  *zip_key = -1;
  zip[0] = '\0';
  sql_statement s;
  s.addf("SELECT apz,zp5 FROM zp5_%d WHERE apc=%d", state_key, city_key);
  // City 6 has finance numbers 3640 and 3641, so without this condition it has at least two rows
  // and fails with -3; with 3641 it gives ZIP key 10, "14202".
  if (finance != 0) s.addf(" AND fno=%d", finance);
  stored_rows r;
  if (const int rc = r.run(s, kWhere); rc < 0) return rc;
  if (const int rc = r.expect_one(kWhere); rc < 0) return rc;
  *zip_key = static_cast<int>(r.number(0, -1));
  zip_text(r.number(1, 0), zip);
  return kAmsiiOk;
}

int Apz2CtyZip(int state_key, int zip_key, apz_city* out) {
  *out = apz_city{};
  {
    sql_statement s;
    // The reads below go by column position, so the select list and the indexes 0 to 6 must change
    // together.
    s.addf(
        "SELECT cty.apc,svc,zp5,cnty,nam,cty.cnm,abr FROM cty_%d cty JOIN zp5_%d zp5 ON cty.apc=zp5.apc "
        "JOIN cnm ON cty.cnm=cnm.cnm WHERE apz=%d",
        state_key, state_key, zip_key);
    stored_rows r;
    if (const int rc = r.run(s, kWhere); rc < 0) return rc;
    if (const int rc = r.expect_one(kWhere); rc < 0) return rc;
    out->city_key = static_cast<int>(r.number(0, -1));
    out->unique_zip = (r.number(1, 0) & kZp5Unique) != 0 ? 1 : 0;
    zip_text(r.number(2, 0), out->zip);
    out->county = static_cast<int>(r.number(3, 0));
    copy_text(out->city_name, sizeof out->city_name, r.text(4));
    out->name_key = static_cast<int>(r.number(5, -1));
    out->abbreviation_key = static_cast<int>(r.number(6, -1));
  }
  // Having no abbreviation is a success, with the text left empty by the reset. If the second
  // query fails instead, the fields of the first row stay filled beside the negative result.
  if (out->abbreviation_key < 0) return kAmsiiOk;
  sql_statement s;
  s.addf("SELECT nam FROM cnm WHERE cnm=%d", out->abbreviation_key);
  stored_rows r;
  if (const int rc = r.run(s, kWhere); rc < 0) return rc;
  if (const int rc = r.expect_one(kWhere); rc < 0) return rc;
  copy_text(out->abbreviation, sizeof out->abbreviation, r.text(0));
  return kAmsiiOk;
}

int Cnty2County(const char* state_code, int county, char (&name)[kCountyNameSize]) {
  name[0] = '\0';
  char code[32];
  // Takes at most two letters of the state and pads the county to three digits: "NY" and 61 give
  // "NY061".
  std::snprintf(code, sizeof code, "%.2s%03d", state_code != nullptr ? state_code : "", county);
  sql_statement s;
  s.add("SELECT nam FROM county WHERE cod=").literal(code);
  stored_rows r;
  if (const int rc = r.run(s, kWhere); rc < 0) return rc;
  if (const int rc = r.expect_one(kWhere); rc < 0) return rc;
  copy_text(name, sizeof name, r.text(0));
  return kAmsiiOk;
}

int CtyDetail(int state_key, int city_key, city_detail* out) {
  *out = city_detail{};
  if (state_key == -1 || city_key == -1 || city_key == -2) return -99;
  sql_statement s;
  // DISTINCT folds ZIPs with the same pair into one row, so the count is of pairs, not ZIPs. A
  // finance number in two groups would be listed twice.
  s.addf("SELECT DISTINCT fno,apg FROM cty_%d cty JOIN zp5_%d zp5 ON cty.apc=zp5.apc WHERE cty.apc=%d", state_key,
         state_key, city_key);
  stored_rows r;
  if (const int rc = r.run(s, kWhere); rc < 0) return rc;
  if (r.rows() == 0) {
    sql_log(kAmsiiBadShape, kWhere, "No ROWS");
    return kAmsiiBadShape;
  }
  out->rows = static_cast<int>(r.rows());
  out->several = r.rows() > 1 ? 1 : 0;
  // A city of more than four finance numbers keeps its first four.
  reply_text list(out->finance_list, sizeof out->finance_list);
  for (int held = 0; held < city_detail::kPairs && r.next(); ++held) {
    const int fno = static_cast<int>(r.number(0, -1));
    if (held == 0) {
      out->group = static_cast<int>(r.number(1, -1));
      out->finance = out->several != 0 ? -1 : fno;
    }
    (void)list.addf(held == 0 ? "%d" : ",%d", fno);
  }
  // This is the full count, which can be above the four pairs held.
  return out->rows;
}

int ValidCityName4Zip([[maybe_unused]] int unused, int state_key, int zip_key, const char* name) {
  sql_statement s;
  // Both halves select the ZIP key itself and UNION drops duplicates, so the result is 0 or 1 even
  // when the name matches in both.
  s.addf("SELECT npc.apz FROM npc_%d npc JOIN cnm ON npc.cnm=cnm.cnm WHERE npc.apz=%d AND nam=", state_key, zip_key)
      .literal(name)
      .addf(
          " UNION SELECT zp5.apz FROM zp5_%d zp5 JOIN cty_%d cty ON zp5.apc=cty.apc JOIN cnm ON cty.cnm=cnm.cnm "
          "WHERE zp5.apz=%d AND nam=",
          state_key, state_key, zip_key)
      .literal(name);
  stored_rows r;
  if (const int rc = r.run(s, kWhere); rc < 0) return rc;
  return static_cast<int>(r.rows());
}
