/*
 * Builds the two SELECTs on a state's unq_ table and passes both to one runner, which executes
 * them, checks the column count and writes the rows as text. Both results share the thread's one
 * buffer, so a caller must use or copy a result before the next call on that thread.
 */
#include "refdata/unique_zip_lookups.h"

#include "refdata/amsii_context.h"
#include "refdata/amsii_query.h"
#include "refdata/lookup_sql.h"

namespace {

constexpr const char* kWhere = "fx()";

// Runs s and writes its rows into the scored-rows buffer, refusing a
// result of another number of columns with column_error.
char* unique_rows(sql_statement& s, unsigned columns, int column_error, int* count) {
  amsii_thread_context& ctx = thread_amsii_context();
  // Cleared first, so that a failure returns an empty text and not the previous result.
  ctx.scored_rows[0] = '\0';
  stored_rows r;
  if (const int rc = r.run(s, kWhere); rc < 0) {
    *count = rc;
    return ctx.scored_rows;
  }
  // The columns are checked only when there are rows; an empty result passes.
  if (r.rows() > 0 && r.fields() != columns) {
    sql_log(column_error, kWhere, "Column Count Error");
    *count = column_error;
    return ctx.scored_rows;
  }
  *count = r.write_query_rows(ctx.scored_rows, sizeof ctx.scored_rows, kWhere);
  return ctx.scored_rows;
}

}  // namespace

char* Apz2UniqueRows(int state_key, int zip_key, int* count) {
  sql_statement s;
  s.addf("SELECT DISTINCT crt,typ,z4l,def FROM unq_%d WHERE apz=%d AND z4l='0001' ORDER BY crt", state_key, zip_key);
  return unique_rows(s, 4, kAmsiiTooManyRows, count);
}

char* Apz2UniqueZ4(int state_key, int zip_key, const char* addon, int* count) {
  sql_statement s;
  // The bounds compare as text, so the add-on needs its leading zeros: '0950' lies between '0900'
  // and '1000', but '950' sorts after both.
  s.addf("SELECT DISTINCT z4l,z4h,crt,typ,aps,def,fnm FROM unq_%d WHERE apz=%d AND (z4l=", state_key, zip_key)
      .literal(addon)
      .add(" OR (z4l<=")
      .literal(addon)
      .add(" AND z4h>=")
      .literal(addon)
      .add("))");
  return unique_rows(s, 7, kAmsiiBadShape, count);
}
