// The PAINTER exports of the engine library: browse commands of the
// address server and SQL statements through its psql command, for the
// front end's browse windows.
//
// The first argument of each is the connection mode (kKeptConnectionMode:
// the kept connection; anything else: a new connection for the call).
// Text outs hold at least kPainterTextOutSize bytes; longer values are cut.
// The psql command answers only the server's own host, so the SQL exports
// work against a local server only.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/export.h"
#include "server/client_api.h"
#include "common/log.h"
#include "common/words.h"
#include "server/client_transport.h"

namespace {

// Room the caller gives every text out (a street name of 40 characters
// fits with room to spare).
constexpr std::size_t kPainterTextOutSize = 129;
// The status field takes the first 6 bytes of a reply, and the data starts right behind it.
constexpr std::size_t kStatusFieldSize = 6;
// The city detail list holds at most this many finance numbers.
constexpr int kCtyDetailListMax = 4;
// The exports return char*, so this is a writable array. All empty answers share its single byte,
// so a caller must not write through the pointer.
char empty_text[1] = "";

// One browse command: on success *status is the reply's status field and
// the data after it is returned; else *status is -1, the failure is logged
// and the reply buffer (the error text) is returned.
char* browse(const std::int32_t* mode, const std::string& request, const char* where, const char* text,
             std::int32_t* status) {
  // A negative length and a status field that cannot be read take the same failure path below.
  const int length = svc_request_mode(mode, request.c_str());
  std::int32_t field = 0;
  if (length >= 0 && read_status_field(client_reply(), length, &field)) {
    *status = field;
    // The offset also tells the two outcomes apart. Only a failure returns client_reply() itself,
    // and the exports that look into the data compare against that pointer, so without the offset
    // a success would look like an error to them.
    return client_reply() + kStatusFieldSize;
  }
  *status = -1;
  (void)NUVLogErr(-1, where, text, client_reply());
  // The caller gets the reply buffer itself, not a copy, so the text lasts only until that buffer
  // is written again.
  return client_reply();
}

// value is a piece of a longer text and need not end in a NUL, so the precision limits how far
// snprintf reads. out gets at most 128 characters and the NUL.
void copy_out(char* out, std::string_view value) {
  std::snprintf(out, kPainterTextOutSize, "%.*s", static_cast<int>(value.size()), value.data());
}

// The rows of a psql answer: fields ended by TAB, the last one of a row by
// CR LF.
std::vector<std::vector<std::string_view>> sql_rows(std::string_view data) {
  // The fields are views into data and hold no text of their own, so they must be copied out
  // before that text changes. For example, "a", TAB, "b", CR LF, "c", CR LF gives two rows, of two
  // fields and one field.
  std::vector<std::vector<std::string_view>> rows;
  while (!data.empty()) {
    const std::size_t eol = data.find("\r\n");
    // When no CR LF is found, eol is npos and substr takes the whole rest, so a last row without a
    // line end still counts. A line end at the very end of data adds no empty row, because the
    // outer loop then stops.
    std::string_view line = data.substr(0, eol);
    std::vector<std::string_view> fields;
    for (;;) {
      const std::size_t tab = line.find('\t');
      // The field is stored before the test for the last one. So every row has at least one field,
      // and rows[0][0] exists whenever rows is not empty. Two TABs in a row give an empty field
      // between them, which keeps the later columns in place.
      fields.push_back(line.substr(0, tab));
      if (tab == std::string_view::npos) break;
      line.remove_prefix(tab + 1);
    }
    rows.push_back(std::move(fields));
    if (eol == std::string_view::npos) break;
    data.remove_prefix(eol + 2);
  }
  return rows;
}

// The rows of one statement, or false when it failed (logged by painter_sql).
bool run_sql(const std::int32_t* mode, const std::string& statement, const char* where,
             std::vector<std::vector<std::string_view>>* rows) {
  std::int32_t status = 0;
  // A status of 0 or more is also the upper bound for the bytes to split: with status 10 and a
  // text of 14 characters, only the first 10 are used. A shorter text ends at its NUL. On failure
  // *rows is left as it was.
  const char* data = painter_sql(mode, statement.c_str(), where, &status);
  if (status < 0) return false;
  *rows = sql_rows(std::string_view(data, std::min<std::size_t>(std::strlen(data), static_cast<std::size_t>(status))));
  return true;
}

// A number field of a row; false when it holds no whole number in range.
bool field_number(std::string_view field, long* value) {
  // strtol needs a NUL behind the digits, and a view has none of its own, so the field is copied
  // first.
  std::string text(field);
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so an old value would make a
  // good number fail.
  errno = 0;
  *value = std::strtol(text.c_str(), &end, 10);
  // Text after the digits fails the test, so "12" passes while "12x" and an empty field do not.
  // The explicit range matters where long is wider than 32 bits, since callers cast the value to
  // int32_t. *value is written even when the result is false.
  return !text.empty() && *end == '\0' && errno == 0 && *value >= INT32_MIN && *value <= INT32_MAX;
}

// A text value of a statement between single quotes, escaped as the
// server's client library escapes it.
std::string sql_text(const char* value) {
  // The result includes its surrounding quotes, so a statement must not add its own. For example,
  // O'NEIL becomes 'O\'NEIL'.
  std::string out = "'";
  // Each character is looked at once, so the backslashes added here are not escaped again.
  for (const char* p = value; *p != '\0'; ++p) {
    switch (*p) {
      case '\'': out += "\\'"; break;
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\x1a': out += "\\Z"; break;
      default: out += *p;
    }
  }
  return out + "'";
}

}  // namespace

// The first argument follows the command name directly and TABs separate the rest: with *n1 = 7
// the request starts with "<cmd=pals7". Numbers arrive through pointers that are read at once, so
// each must point to a value. The other browse exports build their commands in the same way.
NUV_EXPORT char* PAINTERStreetAlias(const std::int32_t* mode, const std::int32_t* n1, const std::int32_t* n2,
                                    const std::int32_t* n3, const char* t1, const char* t2, const char* t3,
                                    const char* t4, const char* t5, std::int32_t* status) {
  return browse(mode, format_request("<cmd=pals%d\t%d\t%d\t%s\t%s\t%s\t%s\t%s>", *n1, *n2, *n3, t1, t2, t3, t4, t5),
                "PAINTERStreetAlias()", "PainterFetchStreetAlias service error", status);
}

// One number, six texts and six numbers, in this order. Failures are logged under
// "PainterFetchStreet()", not under the name of the export.
NUV_EXPORT char* PAINTERStreet(const std::int32_t* mode, const std::int32_t* n0, const char* t1, const char* t2,
                               const char* t3, const char* t4, const char* t5, const char* t6, const std::int32_t* n1,
                               const std::int32_t* n2, const std::int32_t* n3, const std::int32_t* n4,
                               const std::int32_t* n5, const std::int32_t* n6, std::int32_t* status) {
  return browse(mode,
                format_request("<cmd=pstr%d\t%s\t%s\t%s\t%s\t%s\t%s\t%d\t%d\t%d\t%d\t%d\t%d>", *n0, t1, t2, t3, t4, t5,
                               t6, *n1, *n2, *n3, *n4, *n5, *n6),
                "PainterFetchStreet()", "PainterFetchStreet service error", status);
}

// Same layout as the street command, but with four texts and five numbers after the leading
// number.
NUV_EXPORT char* PAINTERBuilding(const std::int32_t* mode, const std::int32_t* n0, const char* t1, const char* t2,
                                 const char* t3, const char* t4, const std::int32_t* n1, const std::int32_t* n2,
                                 const std::int32_t* n3, const std::int32_t* n4, const std::int32_t* n5,
                                 std::int32_t* status) {
  return browse(mode,
                format_request("<cmd=pbld%d\t%s\t%s\t%s\t%s\t%d\t%d\t%d\t%d\t%d>", *n0, t1, t2, t3, t4, *n1, *n2, *n3,
                               *n4, *n5),
                "PAINTERBuilding()", "PainterFetchBuilding service error", status);
}

// Here a text, not a number, stands directly behind the command name.
NUV_EXPORT char* PAINTERZp5(const std::int32_t* mode, const char* t, const std::int32_t* n1, const std::int32_t* n2,
                            const std::int32_t* n3, const std::int32_t* n4, std::int32_t* status) {
  return browse(mode, format_request("<cmd=pzp5%s\t%d\t%d\t%d\t%d>", t, *n1, *n2, *n3, *n4), "PAINTERZp5()",
                "PainterFetchZp5 service error", status);
}

NUV_EXPORT char* PAINTERRHC(const std::int32_t* mode, const char* t, const std::int32_t* n1, const std::int32_t* n2,
                            const std::int32_t* n3, std::int32_t* status) {
  return browse(mode, format_request("<cmd=prhc%s\t%d\t%d\t%d>", t, *n1, *n2, *n3), "PAINTERRHC()",
                "PainterFetchRHC servie error", status);
}

NUV_EXPORT char* PAINTERCty(const std::int32_t* mode, const char* t, const std::int32_t* n1, const std::int32_t* n2,
                            std::int32_t* status) {
  return browse(mode, format_request("<cmd=pcty%s\t%d\t%d>", t, *n1, *n2), "PAINTERCty()",
                "PainterFetchCty service error", status);
}

NUV_EXPORT char* PAINTERUrb(const std::int32_t* mode, const char* t, const std::int32_t* n1, const std::int32_t* n2,
                            const std::int32_t* n3, const std::int32_t* n4, const std::int32_t* n5,
                            std::int32_t* status) {
  return browse(mode, format_request("<cmd=purb%s\t%d\t%d\t%d\t%d\t%d>", t, *n1, *n2, *n3, *n4, *n5), "PAINTERUrb()",
                "PainterFetchUrb service error", status);
}

NUV_EXPORT char* PAINTERHGRalt(const std::int32_t* mode, const std::int32_t* n1, const std::int32_t* n2,
                               const std::int32_t* n3, std::int32_t* status) {
  return browse(mode, format_request("<cmd=palt%d\t%d\t%d>", *n1, *n2, *n3), "PAINTERHGRalt()",
                "PainterFetchHGRalt service error", status);
}

// Failures are logged under "PainterFetchZipDetail()", so a search of the log for the export's
// name does not find them.
NUV_EXPORT char* PAINTERHGRZipDetail(const std::int32_t* mode, const std::int32_t* n1, const std::int32_t* n2,
                                     std::int32_t* status) {
  return browse(mode, format_request("<cmd=pzpd%d\t%d>", *n1, *n2), "PainterFetchZipDetail()",
                "PainterFetchZipDetail service error", status);
}

// Only the first character of c goes into the command. Failures are logged under
// "PainterFetchCtyDetail()".
NUV_EXPORT char* PAINTERHGRCtyDetail(const std::int32_t* mode, const char* t, const char* c, const std::int32_t* n1,
                                     const std::int32_t* n2, std::int32_t* status) {
  return browse(mode, format_request("<cmd=pctd%s\t%c\t%d\t%d>", t, *c, *n1, *n2), "PainterFetchCtyDetail()",
                "PAINTERHGRCtyDetail service error", status);
}

NUV_EXPORT char* PAINTERZP4Ranges(const std::int32_t* mode, const std::int32_t* n1, const char* t1,
                                  const std::int32_t* n2, const char* t2, std::int32_t* status) {
  char* data = browse(mode, format_request("<cmd=pz4r%d\t%s\t%d\t%s>", *n1, t1, *n2, t2), "PAINTERZP4Ranges()",
                      "PAINTERZP4Ranges service error", status);
  // On failure the error text in the reply buffer is replaced by a fixed one. browse has logged
  // the original by then, so the detail remains in the log. data points at this same buffer, so
  // the caller sees the new text.
  if (data == client_reply()) std::snprintf(client_reply(), kClientReplySize, "PAINTERZP4Ranges() service error");
  return data;
}

// The return value is the empty text in every case. The caller learns the outcome from the outs,
// which stay at "" and -1 unless a full answer was read.
NUV_EXPORT char* PAINTERZip2State(const std::int32_t* mode, const char* zip, std::int32_t* city_key_out,
                                  char* state_out) {
  std::int32_t status = 0;
  const char* data = browse(mode, format_request("<cmd=pz2s%s>", zip), "PAINTERZip2State()",
                            "PainterZip2CtyState service error", &status);
  // The outs are set only after the request has been built from zip.
  state_out[0] = '\0';
  *city_key_out = -1;
  long key = 0;
  // Both a failed request and a status of 0 leave tab null, which skips the parsing.
  const char* tab = data != client_reply() && status != 0 ? std::strchr(data, '\t') : nullptr;
  // The TAB must stand at offset 2, so that exactly two characters form the state. "CA", TAB,
  // "123" gives state CA and key 123, while a longer state text or a key that is not a number
  // changes neither out.
  if (tab != nullptr && tab - data == 2 && field_number(tab + 1, &key)) {
    std::snprintf(state_out, 3, "%.2s", data);
    *city_key_out = static_cast<std::int32_t>(key);
  }
  return empty_text;
}

// The nine fields of the ZIP+4 lookup's answer "<ADDRESS\tB\tT\tT\tN\tN\tB\tRESULT\tT>".
NUV_EXPORT char* PAINTERZP4Lookup(const std::int32_t* mode, const std::int32_t* n1, const std::int32_t* n2,
                                  const std::int32_t* n3, const char* t1, const char* t2, char* address,
                                  std::int32_t* out1, char* out2, char* out3, std::int32_t* out4, std::int32_t* out5,
                                  std::int32_t* result_out, char* out6) {
  // address is both input and output: its text goes into the request here and is overwritten only
  // once the answer has been checked.
  std::int32_t status = 0;
  const char* data = browse(mode, format_request("<cmd=pz4l%d\t%d\t%d\t%s\t%s\t%s>", *n1, *n2, *n3, t1, t2, address),
                            "PAINTERZP4Lookup()", "PAINTERZP4Lookup service error", &status);
  *result_out = status;
  // result_out already holds the status, which is -1 for this failure. The later exits for a
  // malformed answer return the empty text and leave the server's status there.
  if (data == client_reply()) return client_reply();
  std::string_view body(data);
  // The size test comes first, since front and back need a character and the brackets must be two
  // separate ones.
  if (body.size() < 2 || body.front() != '<' || body.back() != '>') return empty_text;
  // The lookup's answer uses TABs between its fields like a psql row, so the same splitter serves.
  // It must give one row of nine fields.
  const std::vector<std::vector<std::string_view>> rows = sql_rows(body.substr(1, body.size() - 2));
  if (rows.size() != 1 || rows[0].size() != 9) return empty_text;
  const std::vector<std::string_view>& f = rows[0];
  long n[4] = {};
  // All four numbers are checked before the first copy, so a bad field leaves address and the
  // other outs unchanged apart from result_out.
  if (!field_number(f[1], &n[0]) || !field_number(f[4], &n[1]) || !field_number(f[5], &n[2]) ||
      !field_number(f[7], &n[3]))
    return empty_text;
  copy_out(address, f[0]);
  *out1 = static_cast<std::int32_t>(n[0]);
  copy_out(out2, f[2]);
  copy_out(out3, f[3]);
  *out4 = static_cast<std::int32_t>(n[1]);
  *out5 = static_cast<std::int32_t>(n[2]);
  *result_out = static_cast<std::int32_t>(n[3]);
  copy_out(out6, f[8]);
  return empty_text;
}

// ---- SQL exports ----

NUV_EXPORT std::int32_t PAINTERAps2Str(const std::int32_t* mode, const std::int32_t* state_key,
                                       const std::int32_t* city_group, const std::int32_t* street_key, char* predir_out,
                                       char* name_out, char* suffix_out, char* postdir_out) {
  // The sign of the city group is dropped and the street key is sent as unsigned, so a group of
  // -12 looks for 12 and a key of -1 for 4294967295. The outer join keeps a street that has no
  // suffix row.
  std::vector<std::vector<std::string_view>> rows;
  const std::string statement = format_request(
      "SELECT pnm.nam,sfx.sfx,str.sdr FROM str_%d str JOIN pnm ON str.pnm=pnm.pnm LEFT OUTER JOIN sfx ON "
      "sfx.apk=str.sfx WHERE apg=%d AND str.aps=%u",
      *state_key, std::abs(*city_group), static_cast<std::uint32_t>(*street_key));
  // Only the first row is used, and its three columns are read below without further tests. On -1
  // no out has been written.
  if (!run_sql(mode, statement, "PAINTERAps2Str()", &rows) || rows.empty() || rows[0].size() < 3) return -1;
  copy_out(name_out, rows[0][0]);
  copy_out(suffix_out, rows[0][1]);
  long code = 0;
  // Both directions start empty and stay so when the third column holds no number.
  predir_out[0] = postdir_out[0] = '\0';
  if (field_number(rows[0][2], &code)) {
    // One number holds both directions: the low four bits are the one after the name, the part
    // above them the one before it. For example, 37 is 2 * 16 + 5, which gives code 2 for predir
    // and 5 for postdir.
    fcmn_dir_text(static_cast<int>(code / 16), predir_out, kPainterTextOutSize);
    fcmn_dir_text(static_cast<int>(code & 15), postdir_out, kPainterTextOutSize);
  }
  return 0;
}

// Several names can match the key; the first row is taken, and the statement sets no order.
// name_out is unchanged when the result is -1.
NUV_EXPORT std::int32_t PAINTERNonDefaultCty(const std::int32_t* mode, const std::int32_t* state_key,
                                             const std::int32_t* non_postal_key, char* name_out) {
  std::vector<std::vector<std::string_view>> rows;
  const std::string statement =
      format_request("SELECT DISTINCT nam FROM cnm JOIN npc_%d npc ON npc.cnm=cnm.cnm WHERE npc.apn=%d", *state_key,
                     *non_postal_key);
  if (!run_sql(mode, statement, "PAINTERNonDefaultCty()", &rows) || rows.empty()) return -1;
  copy_out(name_out, rows[0][0]);
  return 0;
}

// A failed statement, no row and a field that is not a number all return -1 and leave city_key_out
// unchanged.
NUV_EXPORT std::int32_t PAINTERApz2Apc(const std::int32_t* mode, const std::int32_t* state_key,
                                       const std::int32_t* zip_key, std::int32_t* city_key_out) {
  std::vector<std::vector<std::string_view>> rows;
  const std::string statement = format_request("SELECT apc FROM zp5_%d WHERE apz=%d", *state_key, *zip_key);
  long value = 0;
  if (!run_sql(mode, statement, "PAINTERApz2Apc()", &rows) || rows.empty() || !field_number(rows[0][0], &value))
    return -1;
  *city_key_out = static_cast<std::int32_t>(value);
  return 0;
}

// list_out holds kCtyDetailListMax finance numbers joined by commas
// (at least 48 bytes); further rows are counted but not listed.
NUV_EXPORT std::int32_t PAINTERCtyDetail(const std::int32_t* mode, const std::int32_t* state_key,
                                         const std::int32_t* city_key, std::int32_t* group_out,
                                         std::int32_t* several_out, std::int32_t* finance_out, char* list_out) {
  // These key values are turned away before any statement is sent, with a result of their own that
  // differs from the -1 of a failed query.
  if (*state_key == -1 || *city_key == -1 || *city_key == -2) return -99;
  std::vector<std::vector<std::string_view>> rows;
  const std::string statement = format_request(
      "SELECT DISTINCT fno,apg FROM cty_%d cty JOIN zp5_%d zp5 ON cty.apc=zp5.apc WHERE cty.apc=%d", *state_key,
      *state_key, *city_key);
  // An empty result is not an error here: the function then returns 0 with several_out 0, and
  // group_out, finance_out and list_out keep their old contents.
  if (!run_sql(mode, statement, "PAINTERCtyDetail()", &rows)) return -1;
  std::vector<long> finance;
  for (const auto& row : rows) {
    long fno = 0, group = 0;
    // One bad row fails the whole call, and group_out may already be set from the first row by
    // then.
    if (row.size() < 2 || !field_number(row[0], &fno) || !field_number(row[1], &group)) return -1;
    // The group comes from the first row alone. DISTINCT applies to the pair of columns, so one
    // finance number under two groups gives two rows and counts twice.
    if (finance.empty()) *group_out = static_cast<std::int32_t>(group);
    finance.push_back(fno);
  }
  if (finance.size() > 1) {
    *several_out = 1;
    *finance_out = -1;
    // Several numbers cannot fit finance_out, so it gets -1 and the first four go into the list.
    // The return value still counts all rows.
    std::string list;
    for (std::size_t i = 0; i < finance.size() && i < kCtyDetailListMax; ++i)
      list += (i == 0 ? "" : ",") + std::to_string(finance[i]);
    // The size is 4 * 12 = 48 bytes. A 32-bit number takes at most 11 characters, so four of them
    // with three commas and the NUL need 44 + 3 + 1 = 48, and nothing is cut.
    std::snprintf(list_out, kCtyDetailListMax * 12, "%s", list.c_str());
  } else {
    *several_out = 0;
    // list_out is not written for a single finance number, so callers must look at several_out
    // before reading it.
    if (!finance.empty()) *finance_out = static_cast<std::int32_t>(finance[0]);
  }
  return static_cast<std::int32_t>(finance.size());
}

// Returns the answer of painter_sql unsplit, and status comes from there too. Both ends of the
// range belong to it. The last column is X when any of the low eight bits of svc is set: 257 gives
// X, 256 a blank.
NUV_EXPORT const char* PAINTERHgrOn(const std::int32_t* mode, const std::int32_t* state_key,
                                    const std::int32_t* city_group, const std::int32_t* street_key, const char* low,
                                    const char* high, std::int32_t* status) {
  const std::string statement =
      format_request("SELECT hgr.sno,uty.uty,pnm.nam,IF(hgr.svc&255<>0,'X',' ') FROM hgr_%d hgr JOIN uty ON "
                     "uty.apk=hgr.uty LEFT OUTER JOIN pnm ON pnm.pnm=hgr.pnm WHERE hgr.apg=%d AND hgr.aps=%d AND "
                     "hgr.sno BETWEEN %s AND %s",
                     *state_key, std::abs(*city_group), *street_key, sql_text(low).c_str(), sql_text(high).c_str());
  return painter_sql(mode, statement.c_str(), "PAINTERHgrOn()", status);
}

// count(*) yields a row even when nothing matches, so a city without ZIP rows returns 0 and -1 is
// left for failures.
NUV_EXPORT std::int32_t PAINTERApcZipCount(const std::int32_t* mode, const std::int32_t* state_key,
                                           const std::int32_t* city_key) {
  std::vector<std::vector<std::string_view>> rows;
  const std::string statement = format_request("SELECT count(*) FROM zp5_%d WHERE apc=%d", *state_key, *city_key);
  long count = 0;
  if (!run_sql(mode, statement, "PAINTERApcZipCount()", &rows) || rows.empty() || !field_number(rows[0][0], &count))
    return -1;
  return static_cast<std::int32_t>(count);
}
