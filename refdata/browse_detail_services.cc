// The browse services that read whole rows first: the state of a ZIP, the
// city detail, the ZIP detail and the alternate building numbers.
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "refdata/amsii_context.h"
#include "refdata/amsii_query.h"
#include "refdata/browse_reply.h"
#include "refdata/browse_services.h"
#include "refdata/lookup_sql.h"

namespace {

constexpr const char* kWhere = "fx()";

// The rows of s as query_rows in the thread's rows buffer; no row is
// logged ("No ROWS") and counted as a failure, for the services that need
// rows.
const char* rows_needed(sql_statement& s, int* count) {
  const char* rows = sql_fetch(s, kWhere, count, nullptr, 0);
  // sql_fetch sets count. A negative count passes through and zero is turned into
  // kAmsiiStatementFailed, so callers need only the one test for count < 0.
  if (*count == 0) {
    sql_log(kAmsiiStatementFailed, kWhere, "No ROWS");
    *count = kAmsiiStatementFailed;
  }
  return rows;
}

// The second field of the first query_rows row.
int second_field(const char* rows) {
  // Searches for the first TAB of the whole text. atoi stops at the first character that is no
  // digit, so 3600, TAB, 12 gives 12; text without a TAB gives -1.
  const char* tab = std::strchr(rows, '\t');
  return tab != nullptr ? std::atoi(tab + 1) : -1;
}

}  // namespace

// Tries the candidate states of the ZIP in turn and answers with the first that holds it. Returns
// 1 with out filled, 0 when no state has the ZIP, -1 when a select fails and -2 when a state has
// more than one row for it. On every result but 1, out stays reset.
int pz2s_service(const char* zip, zip_state_answer* out) {
  *out = zip_state_answer{};
  char codes[ZIP_STATES_CODES_SIZE];
  uint8_t keys[STATE_COUNT];
  // A null ZIP, like a negative result of zip_states, runs the loop zero times and ends in 0, not
  // in an error.
  const int candidates = zip != nullptr ? zip_states(zip, codes, keys) : -1;
  for (int i = 0; i < candidates; ++i) {
    sql_statement s;
    s.addf(
        "SELECT cty.apc FROM zp5_%d zp5 JOIN cty_%d cty ON zp5.apc=cty.apc JOIN cnm ON cty.cnm=cnm.cnm "
        "WHERE zp5=%d",
        keys[i], keys[i], std::atoi(zip));
    stored_rows r;
    if (r.run(s, kWhere, true) < 0) return -1;
    if (r.rows() == 0) continue;
    // Two rows leave the city open, so the search ends here and the remaining candidates are not
    // tried.
    if (r.rows() > 1) return -2;
    r.next();
    out->state_key = keys[i];
    // codes holds two characters per candidate without separators: candidate 1 has positions 2 and
    // 3.
    out->state_code[0] = codes[2 * i];
    out->state_code[1] = codes[2 * i + 1];
    out->city_key = static_cast<int>(r.number(0, -1));
    return 1;
  }
  return 0;
}

// Kind 'N' finds the ZIPs by non-postal name. Any other kind goes by city_key, and the name then
// appears only in the heading.
void pctd_service(char* out, std::size_t capacity, const char* name, char kind, int state_key, int city_key,
                  int* status, int* length) {
  browse_reply reply(out, capacity, status, length);
  const char* city = name != nullptr ? name : "";
  sql_statement s;
  if (kind == 'N') {
    s.addf(
         "SELECT DISTINCT fno,apg FROM zp5_%d zp5 JOIN cty_%d cty ON zp5.apc=cty.apc WHERE zp5.apz IN "
         "(SELECT apz FROM npc_%d npc JOIN cnm ON npc.cnm=cnm.cnm WHERE nam=",
         state_key, state_key, state_key)
        .literal(city)
        .add(")");
  } else {
    s.addf("SELECT DISTINCT fno,apg FROM zp5_%d zp5 JOIN cty_%d cty ON zp5.apc=cty.apc WHERE cty.apc=%d", state_key,
           state_key, city_key);
  }
  int count = 0;
  const char* rows = rows_needed(s, &count);
  if (count < 0) return reply.fail(kAmsiiStatementFailed);
  if (kind == 'N') {
    reply.text().addf("Non-postal city='%s'\r\n\r\nFinance_number_key, Group_key\r\n", city);
  } else {
    reply.text().addf("City='%s'\r\n\r\nFNO key\tGroup\r\n", city);
  }
  // The rows lie in the thread's rows buffer, which the second rows_needed uses again. The group
  // is therefore read, and the lines added to the reply, before that select runs. Only the first
  // row decides the group.
  const int group = second_field(rows);
  reply.add_lines(rows);

  sql_statement g;
  g.addf(
      "SELECT DISTINCT fno,nam FROM zp5_%d zp5 JOIN cty_%d cty ON zp5.apc=cty.apc JOIN cnm ON cty.cnm=cnm.cnm "
      "WHERE cty.apg=%d",
      state_key, state_key, group);
  const char* group_rows = rows_needed(g, &count);
  if (count < 0) return reply.fail(kAmsiiStatementFailed);
  // A single row means that the group has no further member to show, so the section is left out.
  if (count > 1) {
    reply.begin_row();
    reply.text().add("\r\nMultiple City Group Includes:\r\n");
    if (reply.end_row()) reply.add_lines(group_rows);
  }
  reply.finish(0);
}

// The first select must give exactly one row. It supplies the heading and the finance number that
// each non-postal name of the second select is compared with.
void pzpd_service(char* out, std::size_t capacity, int state_key, int zip_key, int* status, int* length) {
  browse_reply reply(out, capacity, status, length);
  int64_t finance = -1;
  {
    sql_statement s;
    s.addf(
        "SELECT nam,fno,apg FROM zp5_%d zp5 JOIN cty_%d cty ON zp5.apc=cty.apc JOIN cnm ON cty.cnm=cnm.cnm "
        "WHERE apz=%d",
        state_key, state_key, zip_key);
    stored_rows r;
    if (r.run(s, kWhere) < 0) return reply.fail(kAmsiiStatementFailed);
    if (r.rows() == 0) {
      sql_log(kAmsiiStatementFailed, kWhere, "No ROWS");
      return reply.fail(kAmsiiStatementFailed);
    }
    if (r.rows() > 1) {
      sql_log(kAmsiiNoResult, kWhere, "Expecting one row");
      return reply.fail(kAmsiiNoResult);
    }
    r.next();
    reply.text().add("City='");
    reply.text().add(r.text(0));
    reply.text().add("'\r\n\r\n");
    finance = r.number(1, -1);
  }
  sql_statement s;
  s.addf(
      "SELECT nam,npc.svc,fno,apg FROM cnm JOIN npc_%d npc ON cnm.cnm=npc.cnm JOIN zp5_%d zp5 ON npc.apz = zp5.apz "
      "JOIN cty_%d cty ON zp5.apc=cty.apc WHERE zp5.apz=%d",
      state_key, state_key, state_key, zip_key);
  // From here on failures are reported as -3, not as kAmsiiStatementFailed.
  if (s.finish(kWhere) != kSqlReady) return reply.fail(-3);
  row_stream rows;
  if (rows.run(kWhere) < 0) return reply.fail(-3);
  while (rows.next()) {
    char number[24];
    // The field is copied because atoll needs a terminated string. The same buffer then serves the
    // svc field, so the comparison comes first.
    copy_text(number, sizeof number, rows.text(2));
    const bool same = std::atoll(number) == finance;
    copy_text(number, sizeof number, rows.text(1));
    // The test is on the size of the number, not on one bit: 31 gives N, 32 and 33 give Y.
    const bool mailing = std::atoi(number) >= 32;
    reply.begin_row();
    reply.text().add(same ? "(FNO=S) " : "(FNO=D) ");
    reply.text().add(mailing ? "(USE=Y) " : "(USE=N) ");
    reply.text().add(rows.text(0));
    reply.text().add("\r\n");
    if (!reply.end_row()) break;
  }
  if (rows.end(kWhere) < 0) return reply.fail(-3);
  reply.finish(0);
}

void palt_service(char* out, std::size_t capacity, int state_key, int zip_key, int street_key, int* status,
                  int* length) {
  browse_reply reply(out, capacity, status, length);
  sql_statement s;
  // bsno > '' drops both empty and NULL numbers. If nothing is left, rows_needed makes it a
  // failure, not an empty list.
  s.addf("SELECT DISTINCT baps,bsno FROM ahg_%d WHERE apz=%d AND aps=%d AND bsno > '' ORDER BY baps,bsno", state_key,
         zip_key, street_key);
  int count = 0;
  const char* rows = rows_needed(s, &count);
  if (count < 0) return reply.fail(kAmsiiStatementFailed);
  reply.add_lines(rows);
  reply.finish(0);
}
