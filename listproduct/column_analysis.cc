/*
 * Reads a delimited list once and infers from its values which columns hold names, addresses,
 * cities, states and ZIPs. orvxSnf passes the records after the first to classify_record, which
 * shapes and types the values and looks for a last line, or a city and ZIP, that agree. Records
 * where one is found go on to count_address_record, and assign_roles turns the totals into roles.
 * The totals live in the single column_state behind state(), so orvxCol and orvxNameOrderCheck
 * report on the latest orvxSnf run, and a new run replaces what they read.
 */
#include "listproduct/column_analysis.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "common/firm_words.h"
#include "common/last_line.h"
#include "common/log.h"
#include "common/paths.h"
#include "common/similarity.h"
#include "common/text.h"
#include "common/words.h"
#include "dedupe/name_tables.h"
#include "lists/csv_reader.h"
#include "listproduct/czp_table.h"
#include "listproduct/list_analysis.h"
#include "listproduct/pr_words.h"
#include "listproduct/progress_hook.h"
#include "platform/file.h"

namespace {

constexpr std::size_t kSampleMax = 255;
constexpr int kCityAgrees = 70;
// Counted in bytes of the list: 1,048,576 between two progress reports.
constexpr std::int64_t kProgressEvery = 1 << 20;
constexpr int kZipAreaLow = 600;   // Puerto Rico and the Virgin Islands
constexpr int kZipAreaHigh = 999;

// An index into columns is also the field's position in a record. remembered_city carries over
// from record to record as the first place to look, and is -1 until a city has agreed with a ZIP.
struct column_state {
  std::vector<column_statistics> columns;
  std::int64_t records = 0;  // records after the first
  int remembered_city = -1;
  bool zip_area = false;
};

column_state& state() {
  static column_state s;
  return s;
}

// One value of the record being classified.
struct cell {
  std::string text;  // shaped
  std::vector<std::string> words;
  // Starts as one of the VALUE_ types and is overwritten with a capital once a role is recognized.
  // The searches test for the VALUE_ types, so a cell that already has a role is not claimed
  // again.
  char type = '\0';  // '\0' empty; a, i, b; then A B C I L S Z
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Hyphens and points count as numeric, so "78701-1234" is one numeric word.
bool numeric_word(std::string_view w) {
  return !w.empty() && std::all_of(w.begin(), w.end(), [](char c) { return is_digit(c) || c == '-' || c == '.'; });
}
bool alpha_word(std::string_view w) {
  return !w.empty() && std::all_of(w.begin(), w.end(), [](char c) { return is_letter(c) || c == ' '; });
}
// An empty word is neither numeric nor alphabetic, so it counts as mixed here.
bool mixed_word(std::string_view w) { return !numeric_word(w) && !alpha_word(w); }

std::vector<std::string> split_words(const std::string& text) {
  fcmn_word_list list;
  const int count = fcmn_words(text.c_str(), list);
  std::vector<std::string> words;
  for (int w = 0; w < count; ++w) {
    if (list[w][0] != '\0') words.emplace_back(list[w]);
  }
  return words;
}

bool letters_and_blanks(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return is_letter(c) || c == ' '; });
}

// Compares the whole five-digit value, so "00601" becomes 601 and is inside the area, while
// "60010" is outside. Both searches call this on success, so count_address_record sees the area of
// its own record.
void set_zip_area(std::string_view zip5) {
  const int value = std::atoi(std::string(zip5).c_str());
  state().zip_area = value >= kZipAreaLow && value <= kZipAreaHigh;
}

bool titled(const cell& c) {
  static constexpr const char* kTitles[] = {"MISS", "MR", "MRS", "MS"};
  const std::string& first = c.words.front();
  return std::any_of(std::begin(kTitles), std::end(kTitles), [&](const char* t) { return first == t; });
}

// Words of more than 10 characters are not looked up.
bool has_first_name(const cell& c) {
  return std::any_of(c.words.begin(), c.words.end(),
                     [](const std::string& w) { return w.size() <= 10 && is_first_name(w) != 0; });
}

// A column that holds a whole last line agreeing with its ZIP.
void find_last_lines(std::vector<cell>& cells, bool* found) {
  for (int j = static_cast<int>(cells.size()) - 1; j >= 0; --j) {
    cell& c = cells[static_cast<std::size_t>(j)];
    if (c.type != VALUE_MIXED) continue;
    char city[256];
    char st[AMS_STATE_SIZE];
    char zip[AMS_ZIP_SIZE];
    char zip4[AMS_ZIP4_SIZE];
    if (ams_parse_last(c.text.c_str(), city, sizeof city, st, zip, zip4) != 1) continue;
    std::string zip5;
    bool cut = false;
    // The order matters: valid_zip fills the zip5 that city_agrees then needs.
    if (!letters_and_blanks(city) || !valid_zip(zip, &zip5) || !city_agrees(city, zip5, &cut)) continue;
    c.type = 'L';
    set_zip_area(zip5);
    *found = true;
  }
}

bool city_candidate(const cell& c, const std::string& zip5, bool* cut) {
  return c.type == VALUE_ALPHA && city_agrees(c.text, zip5, cut);
}

// The state column of a ZIP and its city: next to the ZIP towards the
// city, then after the later of the two, then before the earlier.
int find_state(const std::vector<cell>& cells, int zip_col, int city_col, std::string_view code) {
  const auto is_state = [&](int j) {
    const cell& c = cells[static_cast<std::size_t>(j)];
    return c.type == VALUE_ALPHA && c.text.size() <= 2 && c.text == code;
  };
  // With the ZIP in column 5 and the city in column 3 (counted from 0), this tries 4, then 6 to
  // the end, then 2 down to 0.
  const int step = city_col < zip_col ? -1 : 1;
  for (int j = zip_col + step; j != city_col; j += step) {
    if (is_state(j)) return j;
  }
  const int n = static_cast<int>(cells.size());
  for (int j = std::max(zip_col, city_col) + 1; j < n; ++j) {
    if (is_state(j)) return j;
  }
  for (int j = std::min(zip_col, city_col) - 1; j >= 0; --j) {
    if (is_state(j)) return j;
  }
  return -1;
}

// Tries the ZIP candidates from the right. For each it looks for an agreeing city in the
// remembered column, then leftwards from the ZIP, then rightwards. A ZIP without a city is passed
// over and the next candidate is tried.
void find_city_state_zip(std::vector<cell>& cells, bool* found) {
  column_state& s = state();
  const int n = static_cast<int>(cells.size());
  for (int z = n - 1; z >= 0; --z) {
    cell& zc = cells[static_cast<std::size_t>(z)];
    std::string zip5;
    if (zc.type != VALUE_NUMERIC || !valid_zip(zc.text, &zip5)) continue;
    int city = -1;
    bool cut = false;
    // The bounds and the test against z keep the ZIP's own column, or an index outside this
    // record, from being used as the city.
    if (s.remembered_city >= 0 && s.remembered_city < n && s.remembered_city != z &&
        city_candidate(cells[static_cast<std::size_t>(s.remembered_city)], zip5, &cut)) {
      city = s.remembered_city;
    }
    for (int j = z - 1; city < 0 && j >= 0; --j) {
      if (city_candidate(cells[static_cast<std::size_t>(j)], zip5, &cut)) city = j;
    }
    for (int j = z + 1; city < 0 && j < n; ++j) {
      if (city_candidate(cells[static_cast<std::size_t>(j)], zip5, &cut)) city = j;
    }
    if (city < 0) continue;
    const std::string city_text = cells[static_cast<std::size_t>(city)].text;
    zc.type = 'Z';
    cells[static_cast<std::size_t>(city)].type = 'C';
    std::vector<column_statistics>& cols = s.columns;
    ++cols[static_cast<std::size_t>(city)].city_hits;
    // Another column takes over only with strictly more hits, so a tie keeps the current one and a
    // single odd record does not displace an established column.
    if (s.remembered_city < 0 ||
        cols[static_cast<std::size_t>(city)].city_hits > cols[static_cast<std::size_t>(s.remembered_city)].city_hits) {
      s.remembered_city = city;
    }
    std::string state_text;
    czp_record record;
    // The expected state comes from the ZIP's own record, not from the list. Without that record,
    // or without a matching column, the city and ZIP still stand and state_text stays empty.
    if (!cut && czp_lookup(zip5, &record)) {
      const int st = find_state(cells, z, city, record.state);
      if (st >= 0) {
        cells[static_cast<std::size_t>(st)].type = 'S';
        state_text = cells[static_cast<std::size_t>(st)].text;
      }
    }
    set_zip_area(zip5);
    // Other columns repeating the values found.
    for (cell& c : cells) {
      // The city and ZIP found above already carry capitals and are skipped here. A numeric cell
      // needs just the same first five characters, so "78701-1234" matches 78701.
      if (c.type == VALUE_ALPHA && similarity(c.text.c_str(), city_text.c_str()) >= kCityAgrees) {
        c.type = 'C';
      } else if (c.type == VALUE_ALPHA && !state_text.empty() && c.text.compare(0, 2, state_text, 0, 2) == 0) {
        c.type = 'S';
      } else if (c.type == VALUE_NUMERIC && c.text.compare(0, 5, zip5) == 0) {
        c.type = 'Z';
      }
    }
    *found = true;
    return;  // the first agreement ends the search for this record
  }
}

// Runs only for records in which a last line or a city and ZIP agreed. filled_in_address_records
// is the base for the shares in assign_roles, so it counts every non-empty cell, including those
// that end up without a role.
void count_address_record(std::vector<cell>& cells) {
  std::vector<column_statistics>& cols = state().columns;
  for (std::size_t j = 0; j < cells.size(); ++j) {
    cell& c = cells[j];
    if (c.type == '\0') continue;
    column_statistics& col = cols[j];
    ++col.filled_in_address_records;
    const std::vector<std::string>& w = c.words;
    if (c.type == VALUE_MIXED && w.size() > 1) {
      // Three shapes make an address: "123 MAIN ST" starts with a number, "PO BOX 12" does not end
      // in letters, and "12B OAK ST" has a mixed word followed by letters. "MAIN 5 ST" fits none
      // and gets no role.
      if (numeric_word(w.front()) || !alpha_word(w.back()) || (mixed_word(w[0]) && alpha_word(w[1]))) c.type = 'A';
    } else if (c.type == VALUE_ALPHA && !w.empty()) {
      // Decision: a title makes an individual before the business words
      // are looked at, as MR and MS are also firm word abbreviations.
      if (titled(c)) {
        c.type = 'I';
      } else if (w.size() > 1 && std::any_of(w.begin(), w.end(), [](const std::string& x) { return firm_word_known(x); })) {
        // One word alone is not enough for a business, even if it is a firm word.
        c.type = 'B';
      } else if (state().zip_area && pr_word_kind_of(w.front()) == PR_WORD_URBANIZATION) {
        c.type = 'A';
      } else if (has_first_name(c)) {
        c.type = 'I';
      }
    }
    switch (c.type) {
      case 'B': ++col.business; break;
      case 'I': ++col.individual; break;
      case 'A': ++col.address; break;
      case 'S': ++col.state; break;
      case 'Z': ++col.zip; break;
      case 'L': ++col.last_line; break;
      case 'C': ++col.city; break;
      default: break;
    }
  }
}

// Counts the value types for every record, but the roles only where an address was recognized.
// Fields the record lacks are treated as empty, so each column is counted once per record.
void classify_record(const csv_store& store, int count) {
  column_state& s = state();
  std::vector<cell> cells(s.columns.size());
  for (std::size_t j = 0; j < cells.size(); ++j) {
    column_statistics& col = s.columns[j];
    const std::string_view raw = static_cast<int>(j) < count ? store.field(static_cast<int>(j)) : std::string_view();
    cell& c = cells[j];
    c.text = shape_value(raw);
    // Tested after shaping, so a value such as "***" counts as empty too.
    if (c.text.empty()) {
      ++col.empty;
      continue;
    }
    // Fills in a sample when the first record had none for this column. The raw text is kept, not
    // the shaped one.
    if (col.sample.empty()) col.sample = std::string(raw.substr(0, kSampleMax));
    c.words = split_words(c.text);
    const int words = static_cast<int>(c.words.size());
    col.one_word += words == 1;
    // The three type counts are still zero at a column's first filled value, which therefore sets
    // the minimum; testing min_words itself would let its initial value take part. The counts must
    // be raised after this line.
    col.min_words = col.alpha + col.numeric + col.mixed == 0 ? words : std::min(col.min_words, words);
    col.max_words = std::max(col.max_words, words);
    c.type = value_type_of(c.words);
    if (c.type == VALUE_ALPHA) ++col.alpha;
    if (c.type == VALUE_NUMERIC) ++col.numeric;
    if (c.type == VALUE_MIXED) ++col.mixed;
  }
  bool address_bearing = false;
  find_last_lines(cells, &address_bearing);
  find_city_state_zip(cells, &address_bearing);
  if (address_bearing) count_address_record(cells);
}

// Whole-number test that includes the boundary: 9 of 10 at 90 percent gives 900 >= 900. A base of
// 0 would pass, which is why assign_roles tests n > 0 first.
bool share(std::int64_t count, std::int64_t base, int percent) { return count * 100 >= base * percent; }

// The first test that holds wins. Names and addresses need half of the filled cells, the other
// address roles 90 percent: with n = 10, 3 businesses and 2 individuals make a NAME. KEY needs no
// address records, just one word in every record after the first; repeated values are not checked.
// A column that passes no test keeps an empty role.
void assign_roles() {
  column_state& s = state();
  for (column_statistics& col : s.columns) {
    const std::int64_t n = col.filled_in_address_records;
    if (n > 0 && share(col.business + col.individual, n, 50)) {
      col.role = "NAME";
    } else if (n > 0 && share(col.address, n, 50)) {
      col.role = "ADDR";
    } else if (n > 0 && share(col.last_line, n, 90)) {
      col.role = "LAST";
    } else if (n > 0 && share(col.state, n, 90)) {
      col.role = "STC";
    } else if (n > 0 && share(col.zip, n, 90)) {
      col.role = "ZIP";
    } else if (n > 0 && share(col.city, n, 90)) {
      col.role = "CTY";
    } else if (s.records > 0 && col.empty == 0 && col.one_word == s.records) {
      col.role = "KEY";
    }
  }
}

// Rounds to the nearest whole number, so 2 of 3 gives 67; a base of 0 gives 0.
int percent(std::int64_t count, std::int64_t base) {
  return base > 0 ? static_cast<int>(std::lround(static_cast<double>(count) * 100.0 / static_cast<double>(base))) : 0;
}

// Percentage of records with a value: 25 empty out of 200 gives 87.5. Without records it is 0.
double density(const column_statistics& col) {
  const std::int64_t records = state().records;
  if (records <= 0) return 0.0;
  return std::max(0.0, 100.0 - static_cast<double>(col.empty) * 100.0 / static_cast<double>(records));
}

// Callers number columns from 1. A null pointer or a number out of range gives null, as does any
// number before a list has been analyzed.
const column_statistics* column_at(const int32_t* column) {
  if (column == nullptr || *column < 1 || *column > static_cast<int32_t>(state().columns.size())) return nullptr;
  return &state().columns[static_cast<std::size_t>(*column - 1)];
}

// The value files of the columns, recreated by each analysis.
class value_files {
 public:
  // Opening with "wb" empties the files of an earlier run. A file that cannot be opened stays null
  // in files_, keeping the indexes aligned, and write passes over it.
  explicit value_files(std::size_t columns) {
    const std::string folder = nuv_path("log/columns");
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    for (std::size_t j = 0; j < columns; ++j) {
      char name[32];
      std::snprintf(name, sizeof name, "/c_%03d", static_cast<int>(j));
      files_.push_back(platform::open_file((folder + name).c_str(), "wb"));
    }
  }
  ~value_files() {
    for (std::FILE* f : files_) {
      if (f != nullptr) std::fclose(f);
    }
  }
  // Decision: a record with fewer fields writes an empty line for each
  // field it lacks, so line n of every file is record n.
  void write(const csv_store& store, int count) {
    std::string value;
    for (std::size_t j = 0; j < files_.size(); ++j) {
      if (files_[j] == nullptr) continue;
      value.assign(static_cast<int>(j) < count ? store.field(static_cast<int>(j)) : std::string_view());
      value.resize(static_cast<std::size_t>(fcmn_squeeze(value.data())));
      value.push_back('\n');
      std::fwrite(value.data(), 1, value.size(), files_[j]);
    }
  }

 private:
  std::vector<std::FILE*> files_;
};

}  // namespace

const std::vector<column_statistics>& column_statistics_list() { return state().columns; }
std::int64_t column_analysis_records() { return state().records; }

void clear_column_statistics() { state() = column_state{}; }

// Brings values to a form that can be compared: upper case, single separators and few punctuation
// marks. "P.O. Box 12" becomes "P O BOX 12", and the apostrophe of "O'Brien" is dropped to give
// "OBRIEN".
std::string shape_value(std::string_view value) {
  std::string text(value);
  text.resize(static_cast<std::size_t>(fcmn_squeeze_upper(text.data())));
  std::string out;
  out.reserve(text.size());
  const auto put_separator = [&out](char sep) {
    if (out.empty() || out.back() != sep) out.push_back(sep);
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (is_letter(c) || is_digit(c) || std::strchr("#&()/", c) != nullptr) {
      out.push_back(c);
    } else if (c == '-') {
      // A point before a digit is kept, so "1.5" stays one number; other points act as blanks.
      put_separator('-');
    } else if (c == '.' && i + 1 < text.size() && is_digit(text[i + 1])) {
      out.push_back(c);
    } else if (c == ' ' || c == '.' || c == ',') {
      put_separator(' ');
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Only a single word can be numeric: "78701 1234" is two words and therefore mixed, as is an empty
// word list.
char value_type_of(const std::vector<std::string>& words) {
  if (!words.empty() && std::all_of(words.begin(), words.end(), [](const std::string& w) { return alpha_word(w); })) {
    return VALUE_ALPHA;
  }
  if (words.size() == 1 && numeric_word(words.front())) return VALUE_NUMERIC;
  return VALUE_MIXED;
}

// Returns 0 after reading to the end, 1 when a record could not be read, and -1 when the list does
// not open. The old statistics and file are dropped first, so after a failed open the other calls
// find no columns. out must have room for 256 bytes and for one row per column.
int orvxSnf(const char* path, char* out) {
  out[0] = '\0';
  clear_column_statistics();
  list_analysis& a = analysis();
  if (a.file != nullptr) {
    std::fclose(a.file);
    a.file = nullptr;
  }
  std::FILE* list = platform::open_file(path, "rb");
  if (list == nullptr) {
    std::snprintf(out, 256, "ERROR: address list (%.200s) open failure errno = %d", path, errno);
    NUVLog(nullptr, out, nullptr);
    return -1;
  }
  a.file = list;  // left open for the record display
  struct stat st {};
  const std::int64_t total = ::fstat(::fileno(list), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : 0;

  column_state& s = state();
  // Fields beyond this number are neither classified nor written to the value files.
  s.columns.resize(static_cast<std::size_t>(std::clamp(a.max_fields, 0, LIST_COLUMNS_MAX)));
  int result = 0;
  {
    // The enclosing block closes the value files before the roles are worked out.
    value_files files(s.columns.size());
    csv_store store;
    std::int64_t next_report = kProgressEvery;
    for (std::uint32_t number = 0;; ++number) {
      const int got = fscan_csv(list, store, a.delimiter, a.qualifier, LIST_RECORD_MAX);
      if (got == kCsvEof) break;
      // Reading stops here, but the records counted so far still get roles and rows in out.
      if (got < 0) {
        result = 1;
        break;
      }
      const int count = std::min(got, LIST_COLUMNS_MAX);
      files.write(store, count);
      // The first record supplies samples and a line in the value files, but is left out of all
      // counts.
      if (number == 0) {
        for (std::size_t j = 0; j < s.columns.size(); ++j) {
          if (static_cast<int>(j) < count) s.columns[j].sample = std::string(store.field(int(j)).substr(0, kSampleMax));
        }
      } else {
        ++s.records;
        classify_record(store, count);
      }
      const std::int64_t done = ::ftello(list);
      // Reports follow the file position, not the record count, so a long record may pass the mark
      // by more than its size in one step.
      if (done >= next_report) {
        report_list_progress(done, total);
        next_report = done + kProgressEvery;
      }
    }
    report_list_progress(::ftello(list), total);
  }
  assign_roles();
  std::string lines;
  char line[256];
  for (std::size_t j = 0; j < s.columns.size(); ++j) {
    const column_statistics& c = s.columns[j];
    std::snprintf(line, sizeof line,
                  "%d\t%lld\t%lld\t%d\t%d\t%lld\t%lld\t%lld\t%lld\t%lld\t%lld\t%lld\t%lld\t%lld\t%lld\t%s\r\n",
                  int(j) + 1, (long long)c.empty, (long long)c.one_word, c.min_words, c.max_words, (long long)c.alpha,
                  (long long)c.numeric, (long long)c.mixed, (long long)c.business, (long long)c.individual,
                  (long long)c.address, (long long)c.state, (long long)c.zip, (long long)c.last_line,
                  (long long)c.city, c.role.c_str());
    lines += line;
  }
  std::memcpy(out, lines.c_str(), lines.size() + 1);
  return result;
}

// The type percentages are shares of the filled values, while only-one is a share of all records.
// With 200 records, 50 empty and 150 alphabetic, density is 75% and alpha 100%. out must hold 256
// bytes.
const char* orvxCol(const int32_t* column, char* out) {
  out[0] = '\0';
  const column_statistics* col = column_at(column);
  if (col == nullptr) return "";
  const std::int64_t records = state().records;
  const std::int64_t filled = col->alpha + col->numeric + col->mixed;
  std::snprintf(out, 256,
                "Type[ %s ]\r\nDensity[ %d%% ]\r\nData-type[ alpha=%d%% numeric=%d%% mixed=%d%% ]\r\n"
                "Token-count[ only-one=%d%% min/max=%d/%d ]",
                col->role.empty() ? "?" : col->role.c_str(), std::max(0, 100 - percent(col->empty, records)),
                percent(col->alpha, filled), percent(col->numeric, filled), percent(col->mixed, filled),
                percent(col->one_word, records), col->min_words, col->max_words);
  // Points into the shared statistics, so it is valid until the next orvxSnf or
  // clear_column_statistics.
  return col->sample.c_str();
}

// Tells which of two name columns holds more values recognized as individuals: 1 for the first, 0
// for the second or a tie, -1 when either is too sparse.
int orvxNameOrderCheck(const int32_t* first, const int32_t* second, char* out) {
  out[0] = '\0';
  const column_statistics* a = column_at(first);
  const column_statistics* b = column_at(second);
  const double da = a != nullptr ? density(*a) : 0.0;
  const double db = b != nullptr ? density(*b) : 0.0;
  const int na = first != nullptr ? *first : 0;
  const int nb = second != nullptr ? *second : 0;
  // A missing column has density 0 and leaves here, so below this point a and b are not null and
  // the divisions by density are not by zero.
  if (da < 0.05 || db < 0.05) {
    std::snprintf(out, 256, "Inadequate Density -- Column #%d density %06.2f%% -- Column #%d density %06.2f%%", na,
                  da, nb, db);
    return -1;
  }
  std::snprintf(out, 256,
                "Column #%d -- Density(%06.2f) -- Individual(%0.0f)\r\nColumn #%d -- Density(%06.2f) -- "
                "Individual(%0.0f)",
                na, da, static_cast<double>(a->individual) * 100.0 / da, nb, db,
                static_cast<double>(b->individual) * 100.0 / db);
  // Compares the raw counts. The figures in out are scaled to full density for display: 80
  // individuals at 50% show as 160.
  return a->individual > b->individual ? 1 : 0;
}
