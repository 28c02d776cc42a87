/*
 * Turns an address record into the INSERT statements for a list's stage and attribute rows, and
 * creates the attribute table with its indexes. Values pass through sql_quote, which cleans,
 * escapes and quotes them. Neither INSERT names its columns, so the order of the appended values
 * must match the table's column order. create_attribute_table does not check the field names
 * itself; that is the work of udf_names_usable.
 */
#include "lists/stage_row.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "common/log.h"
#include "lists/field_ids.h"
#include "lists/project_db.h"

namespace {

constexpr size_t kCountyOffset = 6;

const char* value_of(const address_record& r, int id) { return r.field[id - 1]; }

// Bytes from 0x80 up are not controls here, so accented latin1 letters pass unchanged.
bool is_control(unsigned char ch) { return ch < 0x20 || ch == 0x7f; }

void log_change(long record, const char* field, const char* what) {
  char text[160];
  std::snprintf(text, sizeof text, "record=%ld field=%s %s", record, field, what);
  NUVLog("stage value changed", text, nullptr);
}

// The stage column name of field id 1-31.
std::string field_column(int id) { return "f" + std::to_string(id); }

// An attribute column named by a user-defined field.
std::string udf_column(const imp_def& def, int k) { return quote_identifier(def.udf_name[k]); }

}  // namespace

void sql_quote(std::string& out, std::string_view value, long record, const char* field) {
  std::string clean;
  clean.reserve(value.size());
  for (size_t i = 0; i < value.size(); ++i) {
    const unsigned char ch = static_cast<unsigned char>(value[i]);
    // Only the CR right before an LF goes: CR CR LF keeps its first CR, and a lone CR stays.
    if (ch == '\r' && i + 1 < value.size() && value[i + 1] == '\n') {
      log_change(record, field, "CR before LF dropped");
      continue;
    }
    if (is_control(ch) && ch != '\t' && ch != '\n' && ch != '\r') {
      char what[40];
      std::snprintf(what, sizeof what, "control character %d became '~'", ch);
      log_change(record, field, what);
      clean += '~';
      continue;
    }
    clean += static_cast<char>(ch);
  }
  out += ",'";
  append_escaped(out, clean);
  out += '\'';
}

std::string pack_f30(const address_record& r) {
  const char* check = value_of(r, kIdCassCheckDigit);
  std::string f30(1, check[0] != '\0' ? check[0] : ' ');
  if (value_of(r, kIdLotAscDesc)[0] != '\0') {
    f30 += value_of(r, kIdLotAscDesc);
    f30 += value_of(r, kIdLotSequence);
  }
  if (value_of(r, kIdCountyCode)[0] != '\0') {
    // Without an eLOT the county still starts at offset 6: check digit 5 and county 123 give "5",
    // five blanks and "123".
    if (f30.size() < kCountyOffset) f30.resize(kCountyOffset, ' ');
    f30 += value_of(r, kIdCountyCode);
  }
  return f30;
}

void unpack_f30(std::string_view f30, address_record& r) {
  auto set = [&r](int id, std::string_view v) {
    // A view has no NUL of its own, so the length is cut to leave room for the one written below.
    const size_t n = std::min(v.size(), static_cast<size_t>(kFieldValueSize - 1));
    if (n > 0) std::memcpy(r.field[id - 1], v.data(), n);
    r.field[id - 1][n] = '\0';
  };
  set(kIdCassCheckDigit, f30.empty() || f30[0] == ' ' ? std::string_view() : f30.substr(0, 1));
  // The second character decides the layout: "5D0012123" gives 5, D, 0012 and 123, while a blank
  // there means that no eLOT was packed.
  if (f30.size() > 1 && (f30[1] == 'A' || f30[1] == 'D')) {
    set(kIdLotAscDesc, f30.substr(1, 1));
    // Allowed even when f30 is two characters long: substr at the very end gives an empty
    // sequence.
    std::string_view seq = f30.substr(2, 4);
    set(kIdLotSequence, seq);
    set(kIdCountyCode, f30.size() > kCountyOffset ? f30.substr(kCountyOffset) : std::string_view());
  } else {
    std::string_view rest = f30.size() > 1 ? f30.substr(1) : std::string_view();
    // The county stands at position 7 after blanks; a list without eLOT has
    // only the blanks before it.
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    set(kIdCountyCode, rest);
  }
}

void split_barcode(address_record& r) {
  const std::string code = value_of(r, kIdCassBarcode);
  auto set = [&r](int id, const std::string& v) { std::snprintf(r.field[id - 1], kFieldValueSize, "%s", v.c_str()); };
  // "123456789012" gives 12345, 6789, 01 and 2; ten characters set only the first two fields and
  // leave the others as they were.
  if (code.size() >= 5) set(kIdCassZip, code.substr(0, 5));
  if (code.size() >= 9) set(kIdCassZip4, code.substr(5, 4));
  if (code.size() >= 11) set(kIdCassDeliveryPoint, code.substr(9, 2));
  if (code.size() >= 12) set(kIdCassCheckDigit, code.substr(11, 1));
}

std::string stage_insert(long list, long key, const address_record& r) {
  std::string sql = "INSERT INTO stgi" + std::to_string(list) + " VALUES (" + std::to_string(key);
  for (int g = 0; g < kGeneralSlots; ++g) sql_quote(sql, r.general[g], key, ("l" + std::to_string(g + 1)).c_str());
  for (int id = 1; id <= 31; ++id) {
    const std::string column = field_column(id);
    // Field 30 shares its column with the eLOT and county fields, so the packed value goes in.
    if (id == kIdCassCheckDigit) {
      sql_quote(sql, pack_f30(r), key, column.c_str());
    } else {
      sql_quote(sql, value_of(r, id), key, column.c_str());
    }
  }
  sql_quote(sql, value_of(r, kIdUserFlags), key, "msg");
  sql_quote(sql, value_of(r, kIdCassErrorCode), key, "erc");
  sql += ",'',''";
  sql_quote(sql, value_of(r, kIdPmb), key, "ano");
  sql += ",255)";
  return sql;
}

std::string attribute_insert(long list, long key, const address_record& r, const imp_def& def) {
  std::string sql = "INSERT INTO atrb" + std::to_string(list) + " VALUES('" + std::to_string(key) + "'";
  // Takes the fields in the order in which create_attribute_table made their columns, after apk.
  for (int k = 0; k < def.udf_count; ++k) sql_quote(sql, r.udf[k], key, def.udf_name[k]);
  sql += ")";
  return sql;
}

bool udf_names_usable(const imp_def& def) {
  for (int k = 0; k < def.udf_count; ++k) {
    const char* name = def.udf_name[k];
    const size_t n = std::strlen(name);
    const char* why = nullptr;
    if (n == 0) why = "empty user-defined field name";
    // Reading name[n - 1] is in bounds because an empty name has already set why.
    if (why == nullptr && name[n - 1] == ' ') why = "user-defined field name ends in a blank";
    if (why == nullptr && strcasecmp(name, "apk") == 0) why = "user-defined field name is apk";
    // Compares with earlier names only, so of two equal names the later one is logged.
    for (int j = 0; why == nullptr && j < k; ++j) {
      if (strcasecmp(name, def.udf_name[j]) == 0) why = "user-defined field name used twice";
    }
    if (why != nullptr) {
      NUVLogErr(-4, "create_attribute_table()", why, name);
      return false;
    }
  }
  return true;
}

int create_attribute_table(long list, const imp_def& def) {
  const std::string table = "atrb" + std::to_string(list);
  // TEXT columns: 64 columns of varchar(1024) would pass the server's row
  // size limit of 65,535 bytes. A value is at most 1,024 characters (its
  // store in the address record; the natural import checks it).
  std::string sql = "CREATE TABLE " + table + " (apk integer NOT NULL";
  for (int k = 0; k < def.udf_count; ++k) sql += "," + udf_column(def, k) + " text NOT NULL";
  sql += ") ENGINE=MyISAM DEFAULT CHARSET=latin1";
  // The result of the drop is ignored, since there may be no old table; a failed create is tried
  // once more after another drop.
  for (int attempt = 0; attempt < 2; ++attempt) {
    (void)ExecuteProject(("DROP TABLE " + table).c_str(), true);
    if (ExecuteProject(sql.c_str(), false) == 0) return 0;
  }
  return -1;
}

int create_attribute_indexes(long list, const imp_def& def) {
  const std::string table = "atrb" + std::to_string(list);
  // A repeated apk in the table makes this fail, and -1 comes back before any field index is made.
  if (ExecuteProject(("CREATE UNIQUE INDEX " + table + "_idx ON " + table + " (apk)").c_str(), false) != 0) return -1;
  for (int k = 0; k < def.udf_count; ++k) {
    // A prefix: a MyISAM key holds at most 1,000 bytes.
    const std::string sql = "CREATE INDEX " + table + "_idx" + std::to_string(k + 1) + " ON " + table + " (" +
                            udf_column(def, k) + "(255))";
    if (ExecuteProject(sql.c_str(), false) != 0) return -1;
  }
  return 0;
}
