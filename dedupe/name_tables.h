// The four name tables of duplicate detection and the list library's
// column analysis: first names, nicknames, and the standard forms of first
// and last names. They are site data in $NUV_ROOT/bin, found in either
// letter case, each read whole into memory on its first use.
//
// Every table is a file of contiguous fixed-length records, no line ends,
// sorted by key; keys and values are upper case padded with blanks.
//
//   gender.txt  (12 bytes a record)      ddn.dat  (30 bytes a record)
//   OFFSET SIZE FIELD                    OFFSET SIZE FIELD
//   0      10   first name (key)         0      15   first name (key)
//   10     2    not read                 15     15   a nickname of it
//                                        (one record per pair, several a key)
//   ddf.dat  (31 bytes a record)         ddl.dat  (41 bytes a record)
//   OFFSET SIZE FIELD                    OFFSET SIZE FIELD
//   0      15   first name (key)         0      20   last name (key)
//   15     1    not read                 20     1    not read
//   16     15   its standard form        21     20   its standard form
//
// Each table is not loaded, loaded, or failed; a failed load is logged and
// disables that table for the rest of the run (its lookups find nothing)
// and no other.
//
// Thread-safety: one thread at a time (the duplicate program has one; the
// list library has one caller at a time).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Load results of a name table: 0 loaded, else the failing step.
enum name_table_status : int {
  NAME_TABLE_OK = 0,
  NAME_TABLE_OPEN = -1,      // "FATAL: fopen() PATH"
  NAME_TABLE_SEEK_END = -2,  // "FATAL: fseek(END) PATH"
  NAME_TABLE_TELL = -3,      // "FATAL: ftell() PATH"
  NAME_TABLE_ALLOC = -4,     // "FATAL: malloc(SIZE) for PATH"
  NAME_TABLE_SEEK_SET = -5,  // "FATAL: fseek(SET) PATH"
  NAME_TABLE_READ = -6,      // "FATAL: fread() PATH" (a short read)
  NAME_TABLE_SIZE = -7,      // the size is not a whole number of records
};

// The record layout and log names of one table.
struct name_table_layout {
  const char* file;        // file name in $NUV_ROOT/bin
  const char* log_prefix;  // "gender" in "ro_gender_cnt" and "GENDER_REC_LEN"
  const char* location;    // log location; null logs the file's path
  int record_length;
  int key_length;
  int value_offset;  // 0 for a table without values
  int value_length;
  int code_offset;   // added to every failure code (the city/ZIP table's are -11 to -17)
};

extern const name_table_layout gender_layout;
extern const name_table_layout nickname_layout;
extern const name_table_layout normalize_first_layout;
extern const name_table_layout normalize_last_layout;

// One table in memory.
class name_table {
 public:
  explicit name_table(const name_table_layout& layout) : layout_(layout) {}

  // Loads the table from `folder` (the file name in either letter case)
  // once: a table already loaded or failed returns its first result again.
  // A failure is logged (NUVLogErr with the code, the location, the text of
  // name_table_status and the system's error text) and disables the table.
  [[nodiscard]] int load(const std::string& folder);
  // Forgets the table: the next load reads the file again.
  void reset();

  bool loaded() const { return status_ == NAME_TABLE_OK && tried_; }
  std::int64_t count() const { return count_; }

  // The first record whose key is `name` padded with blanks, or -1: also
  // for a name longer than the key, an empty name, and a table not loaded.
  std::int64_t find(std::string_view name) const;
  // Record `index`'s key or value without trailing blanks.
  std::string_view key(std::int64_t index) const;
  std::string_view value(std::int64_t index) const;

 private:
  int compare_key(std::int64_t index, std::string_view name) const;

  const name_table_layout& layout_;
  std::string data_;
  std::int64_t count_ = 0;
  bool tried_ = false;
  int status_ = NAME_TABLE_OK;
};

// Loads each table from $NUV_ROOT/bin on first use; 0 or a
// name_table_status (the first result is kept for the run).
[[nodiscard]] int init_gender();
[[nodiscard]] int init_nickname();
[[nodiscard]] int init_normalize_first();
[[nodiscard]] int init_normalize_last();
// Forgets the four tables, so that a test or a new run loads them again.
void reset_name_tables();

// 1 when `word` (at most 10 characters) is in the first-name table, else 0.
// Loads the table on first use.
int is_first_name(std::string_view word);

// A name of at most 15 characters found in ddf.dat is replaced by its
// standard form; 1 when replaced, else 0. Loads the table on first use.
int normalize_first(std::string& name);
// The same over ddl.dat for names of at most 20 characters.
int normalize_last(std::string& name);

// For a first name of at most 15 characters found in ddn.dat, *out is "::"
// followed by the nickname of every record of that key, each followed by
// "::", and the result 1; else *out is empty and the result 0. Loads the
// table on first use. May throw std::bad_alloc.
int nickname_list(std::string_view first, std::string* out);
