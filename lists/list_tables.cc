/*
 * Builds the SQL for a project's `lists` table and its numbered stage tables and runs it through
 * ExecuteProject and fetch_number. The list number is the link: it forms the stage table's name
 * and is the apr key of the lists row. CreateListTable picks the number and makes the table; the
 * row from insert_list_row must exist before UpdateListStats, whose UPDATE otherwise matches
 * nothing. Results come back as zero or a positive number, failures as negative codes that tell
 * which step failed.
 */
#include "lists/list_tables.h"

#include <cstdio>
#include <cstring>

#include "common/log.h"
#include "lists/field_text.h"
#include "lists/project_db.h"

namespace {

// The columns of a project's lists table.
constexpr const char* kListsColumns =
    "(apr int(10) unsigned NOT NULL default 0, name varchar(25) NOT NULL default '', "
    "impdef varchar(8192) NOT NULL default '', impdate varchar(10) NOT NULL default '', "
    "amsvno varchar(4) NOT NULL default '', first int(10) unsigned NOT NULL default 0, "
    "count int(10) NOT NULL default 0, zip5 int(10) NOT NULL default 0, crt int(10) NOT NULL default 0, "
    "zip4 int(10) NOT NULL default 0, hexact int(10) NOT NULL default 0, "
    "hdefault int(10) unsigned NOT NULL default 0, rexact int(10) unsigned NOT NULL default 0, "
    "rdefault int(10) NOT NULL default 0, lacs int(10) NOT NULL default 0, dpvvalid tinyint(3) default NULL, "
    "dpv int(10) default NULL, ews int(10) unsigned default NULL, slk int(10) default NULL, "
    "rdi int(10) default NULL) ENGINE=MyISAM DEFAULT CHARSET=latin1";

// The indexes of a stage table, in creation order: name suffix and columns.
struct stage_index {
  // Appended to the table name, so "_idx" on list 1001 gives the index stgi1001_idx.
  const char* suffix;
  const char* columns;
  bool unique;
};
// The position in this array is the failure code of create_stage_indexes, so inserting an entry in
// the middle changes the codes of those after it. The index on f11, f12, f10, apk also serves
// searches on f11 alone, as f11 is its leading column.
constexpr stage_index kStageIndexes[] = {
    {"_idx", "apk", true},
    {"_idx1", "f1", false},
    {"_idx2", "f2", false},
    {"_idx10", "f10", false},
    {"_idx11", "f11, f12, f10, apk", false},
    {"_idx12", "f12", false},
    {"_idx13", "f13", false},
    {"_idx14", "f14", false},
    {"_idxerc", "erc", false},
};

// The statistics of a list: the lists column and the condition of its count.
struct list_stat {
  const char* column;
  const char* condition;  // nullptr: all rows
};
// The order is tied to stat_slot below. BINARY makes a LIKE case-sensitive, which the latin1
// default collation is not, so 'D' does not also match 'd'. The five underscores in '_____%G%'
// skip five characters: the letter counts only from the sixth position of uk4 on. '*' is an
// ordinary character in LIKE; only % and _ are wildcards.
constexpr list_stat kListStats[] = {
    {"count", nullptr},
    {"zip4", "erc IN ('***','****')"},
    {"crt", "erc IN ('*','**')"},
    {"zip5", "erc NOT LIKE '*%' AND (f12 = '' OR uk4 LIKE '%<<BZ>>%' OR uk4 LIKE '%<<4F>>%')"},
    {"hexact", "BINARY uk4 NOT LIKE '%D%' AND erc IN ('***','****') AND typ = 'H'"},
    {"hdefault", "BINARY uk4 LIKE '%D%' AND erc IN ('***','****') AND typ = 'H'"},
    {"rexact", "BINARY uk4 NOT LIKE '%D%' AND erc IN ('***','****') AND typ = 'R'"},
    {"rdefault", "BINARY uk4 LIKE '%D%' AND erc IN ('***','****') AND typ = 'R'"},
    {"lacs", "uk4 LIKE '%.%' AND erc IN ('***','****')"},
    {"dpv", nullptr},  // no query: the value of zip4
    {"dpvvalid", "dpv = 255 OR DPV IS NULL"},
    {"ews", "erc NOT LIKE '*%' AND (uk4 LIKE '%<<EWS>>%')"},
    {"slk", "BINARY uk4 LIKE '_____%G%' AND erc LIKE '*%'"},
    {"rdi", "BINARY uk4 LIKE '_____%H%' AND erc LIKE '*%'"},
};
// Indexes into kListStats for the entries that UpdateListStats adjusts after counting. Moving a
// row of that table means changing the number here too.
enum stat_slot { kCount, kZip4, kCrt, kZip5, kDpv = 9, kDpvValid = 10 };

std::string stage(long n) { return "stgi" + std::to_string(n); }

}  // namespace

// The name goes into the SQL as an identifier, so it is checked and then quoted before use. After
// -5 the database exists but has no lists table.
int create_project_database(std::string_view name) {
  if (!valid_database_name(name)) {
    NUVLogErr(-2, "NUVPrjCreate()", std::string(name).c_str(), "not a database name");
    return -2;
  }
  const std::string db = quote_identifier(name);
  if (ExecuteProject(("CREATE DATABASE " + db).c_str(), false) != 0) return -2;
  const std::string table = "CREATE TABLE " + db + ".lists " + kListsColumns;
  if (ExecuteProject(table.c_str(), false) != 0) return -5;
  return 0;
}

// The rows are counted first because max(apr) over an empty table is NULL, not a number. With 1007
// as the highest apr the search starts at 1008. No lists row is written here; the caller adds it
// with insert_list_row.
long CreateListTable() {
  long lists = 0;
  if (fetch_number("CreateListTable()", "SELECT count(apr) FROM lists", false, &lists) != 1) {
    NUVLogErr(-1, "CreateListTable()", "SELECT count(apr) FROM lists", "FetchProject_CD()");
    return -1;
  }
  long n = kFirstListNumber;
  if (lists > 0) {
    if (fetch_number("CreateListTable()", "SELECT max(apr) + 1 FROM lists", false, &n) != 1) {
      NUVLogErr(-2, "CreateListTable()", "SELECT max(apr) + 1 FROM lists", "FetchProject_CD()");
      return -2;
    }
    n = verify_next_free_stage_table(n);
    if (n < 0) return -3;
  }
  if (create_stage_table(n) != 0) return -4;
  return n;
}

int create_stage_table(long n) {
  std::string sql = "CREATE TABLE " + stage(n) + " (apk integer NOT NULL";
  // Defaults of '' let the presort and the tests write a few columns of a row.
  for (int g = 1; g <= 4; ++g) sql += ", l" + std::to_string(g) + " varchar(254) NOT NULL DEFAULT ''";
  // One key, 4 general lines, 31 fields and the 6 columns below make the 42 of kStageColumns.
  for (int f = 1; f <= 31; ++f) sql += ", f" + std::to_string(f) + " varchar(254) NOT NULL DEFAULT ''";
  sql +=
      ", msg varchar(254) NOT NULL DEFAULT '', erc varchar(32) NOT NULL DEFAULT ''"
      ", typ char(1) NOT NULL DEFAULT '', uk4 varchar(32) NOT NULL DEFAULT ''"
      ", ano varchar(32) NULL, dpv tinyint unsigned NULL) ENGINE=MyISAM DEFAULT CHARSET=latin1";
  return ExecuteProject(sql.c_str(), false) == 0 ? 0 : -1;
}

int create_stage_indexes(long n) {
  const std::string table = stage(n);
  int which = 0;
  for (const stage_index& index : kStageIndexes) {
    // Counts from 1 so that a failure is never 0: -3 means "_idx2". Indexes made before the
    // failing one stay. The unique index comes first, so a duplicate apk shows up as -1.
    ++which;
    const std::string sql = std::string(index.unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") + table +
                            index.suffix + " ON " + table + " (" + index.columns + ")";
    if (ExecuteProject(sql.c_str(), false) != 0) return -which;
  }
  return 0;
}

// Probes one number after another by counting rows. If stgi1008 holds rows and stgi1009 is empty,
// 1009 is dropped and returned; a table with rows is left alone.
long verify_next_free_stage_table(long n) {
  for (;; ++n) {
    const std::string table = stage(n);
    const std::string sql = "SELECT count(*) FROM " + table;
    long rows = 0;
    const long got = fetch_number("verify_next_free_stage_table()", sql.c_str(), true, &rows);
    if (got == kFetchOverflowOrMissing) return n;  // no such table
    if (got != 1) return -1;
    // The empty table has to go because create_stage_table uses a plain CREATE TABLE, which fails
    // on an existing name.
    if (rows == 0) return ExecuteProject(("DROP TABLE " + table).c_str(), false) == 0 ? n : -2;
  }
}

// Each statement runs whatever became of the one before, so a missing stage table does not keep
// the lists row alive. The result is 0 to 2.
int DropList(long n) {
  int failures = 0;
  if (ExecuteProject(("DROP TABLE " + stage(n)).c_str(), false) != 0) ++failures;
  (void)ExecuteProject(("DROP TABLE atrb" + std::to_string(n)).c_str(), true);
  if (ExecuteProject(("DELETE FROM lists WHERE apr=" + std::to_string(n)).c_str(), true) != 0) ++failures;
  return failures;
}

// The SELECT reserves nothing: a second call returns the same key until a row with it is inserted.
int GetNextApk(long n, long* key) {
  const std::string sql = "SELECT max(apk) + 1 FROM " + stage(n);
  return fetch_number("GetNextApk()", sql.c_str(), false, key) == 1 ? 0 : -1;
}

// Header "A,B" on description "text" gives "text", LF, "<hdr=A,B>". The marker costs 7 bytes
// beyond the header itself.
std::string stored_description(std::string_view description, std::string_view delimited_header) {
  std::string out(description);
  if (!delimited_header.empty()) {
    out += "\n<hdr=";
    out += delimited_header;
    out += '>';
  }
  return out;
}

// Pass the output of stored_description, not the bare description, since the header counts towards
// the 8192 bytes. The limits are inclusive: a name of 25 bytes fits, 26 does not.
bool list_row_fits(std::string_view name, std::string_view stored) {
  return name.size() <= static_cast<size_t>(kListNameSize) &&
         stored.size() <= static_cast<size_t>(kStoredDescriptionSize);
}

int insert_list_row(long n, const char* flags, const char* name, long first, long count, const std::string& stored) {
  char today[16];
  fcmn_today(today);
  const bool pave = flags != nullptr && std::strstr(flags, "PAVE") != nullptr;
  std::string sql =
      "INSERT INTO lists (apr,name,impdef,impdate,amsvno,first,count,zip5,crt,zip4,hexact,hdefault,"
      "rexact,rdefault,lacs,dpvvalid,dpv,ews,slk,rdi) VALUES (" +
      std::to_string(n) + ",'";
  // Name and description are free text inside single quotes, so both are escaped; a quote in them
  // would otherwise end the literal.
  append_escaped(sql, name != nullptr ? name : "");
  sql += "','";
  append_escaped(sql, stored);
  sql += "','";
  sql += today;
  sql += pave ? "','PAVE'," : "','',";
  // The zeros fill the thirteen columns from zip5 to rdi, in the order of the column list above,
  // until UpdateListStats replaces them.
  sql += std::to_string(first) + "," + std::to_string(count) + ",0,0,0,0,0,0,0,0,0,0,0,0,0)";
  return ExecuteProject(sql.c_str(), false) == 0 ? 0 : -1;
}

// Every count is taken before the single UPDATE, so a failed count leaves the lists row as it was.
// The stored count is replaced too, by the actual number of rows.
int UpdateListStats(long n) {
  long value[std::size(kListStats)] = {};
  for (size_t i = 0; i < std::size(kListStats); ++i) {
    if (i == kDpv) continue;
    std::string sql = "SELECT count(*) FROM " + stage(n);
    if (kListStats[i].condition != nullptr) sql += std::string(" WHERE ") + kListStats[i].condition;
    if (fetch_number("UpdateListStats()", sql.c_str(), false, &value[i]) != 1) return -1;
  }
  // The raw counts become the stored figures here. With 100 rows, 80 at three or four stars, 10 at
  // one or two, and 4 meeting the zip5 condition, zip4 is 80, crt 90, zip5 96 and dpv 80. The zip5
  // condition selects the rows to leave out, hence the subtraction.
  value[kCrt] += value[kZip4];
  value[kZip5] = value[kCount] - value[kZip5];
  value[kDpv] = value[kZip4];
  // Turns a count into a flag: 1 only when no row has dpv 255 or NULL, so an empty table also
  // gives 1.
  value[kDpvValid] = value[kDpvValid] == 0 ? 1 : 0;
  std::string sql = "UPDATE lists SET ";
  for (size_t i = 0; i < std::size(kListStats); ++i) {
    if (i > 0) sql += ',';
    sql += std::string(kListStats[i].column) + "=" + std::to_string(value[i]);
  }
  sql += " WHERE apr=" + std::to_string(n);
  return ExecuteProject(sql.c_str(), false) == 0 ? 0 : -2;
}
