#include "presort/presort_check.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/split_fields.h"
#include "lists/csv_reader.h"
#include "presort/core/imb_code.h"
#include "presort/core/labeling_lookup.h"
#include "presort/core/labeling_tables.h"
#include "presort/core/presort_rejects.h"
#include "presort/core/tracking_table.h"
#include "presort/per_run.h"
#include "presort/zone_summary_check.h"

namespace {

constexpr int kLongestLine = 1 << 20;

struct check_failed {
  std::string text;
};

[[noreturn]] void fail(const std::string& text) { throw check_failed{text}; }

bool read_whole(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream out;
  out << in.rdbuf();
  *text = out.str();
  return !in.bad();
}

std::string must_read(const std::string& path) {
  std::string text;
  if (!read_whole(path, &text)) fail("cannot read " + path);
  return text;
}

// The records of a CSV text, each as its fields.
std::vector<std::vector<std::string>> csv_records(const std::string& text, const std::string& name) {
  std::vector<std::vector<std::string>> out;
  csv_store store;
  std::string_view rest = text;
  while (!rest.empty()) {
    size_t used = 0;
    const int n = scan_csv_text(rest, &used, store, ',', '"', kLongestLine);
    if (n == kCsvEof) break;
    if (n < 0) fail(name + " record " + std::to_string(out.size() + 1) + " cannot be read");
    std::vector<std::string> fields;
    for (int i = 0; i < n && i < kCsvMaxFields; ++i) fields.emplace_back(store.field(i));
    out.push_back(std::move(fields));
    if (used == 0) break;
    rest.remove_prefix(used);
  }
  return out;
}

std::string field_of(const std::vector<std::string>& fields, size_t i) { return i < fields.size() ? fields[i] : ""; }

bool whole_number(std::string_view text, int64_t* value) {
  if (text.empty() || text.size() > 18) return false;
  int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *value = v;
  return true;
}

bool all_digits(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return !text.empty();
}

// The ZIP5 of a last line: the first five characters of its last word.
std::string zip5_of(std::string_view last_line) {
  while (!last_line.empty() && last_line.back() == ' ') last_line.remove_suffix(1);
  const size_t blank = last_line.rfind(' ');
  std::string_view word = blank == std::string_view::npos ? last_line : last_line.substr(blank + 1);
  return std::string(word.substr(0, 5));
}

struct input_record {
  std::string key;
  std::string routing;  // field 7 cut to 11
  std::string zip5;
  int taken = 0;  // times presorted or rejected
};

struct piece {
  size_t record = 0;
  int64_t container = 0;
  std::string oel;
  std::string imb;
  bool grouped = false;
};

struct label_line {
  std::string code;  // field 1
  int cin = 0;
  std::string destination_code;  // field 3
  std::string content;           // field 4
  std::string origin;            // field 5
  std::string extra;             // field 7: "AUTO", empty, or the route
  char size = 0;     // '1', '2', 'E', or 0 (no size text or sack)
  bool sack = false;
  int64_t number = 0, total = 0, running = 0;
};

// "Tray %d %sTot %d (RT %d)" or "Sack %d Tot %d (RT %d)".
bool parse_count_field(std::string_view f, label_line* l) {
  if (f.starts_with("Tray ")) {
    f.remove_prefix(5);
  } else if (f.starts_with("Sack ")) {
    l->sack = true;
    f.remove_prefix(5);
  } else {
    return false;
  }
  const size_t blank = f.find(' ');
  if (blank == std::string_view::npos || !whole_number(f.substr(0, blank), &l->number)) return false;
  f.remove_prefix(blank + 1);
  for (const char* size : {"(1ft) ", "(2ft) ", "(EMM) "}) {
    if (f.starts_with(size)) {
      l->size = size[1] == 'E' ? 'E' : size[1];
      f.remove_prefix(std::strlen(size));
    }
  }
  long long tot = 0, rt = 0;
  char tail = 0;
  if (std::sscanf(std::string(f).c_str(), "Tot %lld (RT %lld%c", &tot, &rt, &tail) != 3 || tail != ')') return false;
  l->total = tot;
  l->running = rt;
  return true;
}

// Limits and settings the run logged.
struct run_log {
  bool letters = false, emm = false, flats = false;
  int64_t one_min = 0, two_min = 0, one_max = 0, two_max = 0;  // letters (EMM: two_*)
  int64_t flat_min = 0, flat_max = 0;  // First-Class flat trays, Standard Mail sacks
  int64_t package = 0;                  // 3-digit and ADC flats: the flats' 3DG/ADC size
  int64_t package5 = 0;                 // 5-digit
  int64_t route_package = 0;            // carrier-route groups (also the pieces a route keeps together)
  std::string tracking_id;              // the -p tracking table, once "Table Scratched"
  std::vector<std::pair<int64_t, int64_t>> heavy_sacks;  // "HEAVY WARNING sacks (first-last)"
  bool have_base = false;
  std::string imb_base;
  std::set<int64_t> scf_light;
  // "ERROR Light Container": container -> its logged count. The grouping
  // rules may close a flat tray light (a package that may not split waits
  // for the next tray); the run logs each one.
  std::map<int64_t, int64_t> light;
  // Lines the run logged as errors of its packages and containers: short
  // and small bundles, heavy containers (by container number; 0 when the
  // line names none).
  std::vector<std::pair<std::string, int64_t>> package_errors;
  std::vector<std::pair<std::string, int64_t>> heavy;
  bool have_reconcile = false;
  int64_t records = 0, presorted = 0, rejected = 0;
};

run_log read_run_log(const std::string& path) {
  run_log r;
  const std::vector<std::string> lines = text_lines(must_read(path));
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    long long a = 0, b = 0, c = 0, d = 0;
    if (std::sscanf(l.c_str(), "minimum 1ft. %lld 2ft. %lld -- maximum 1ft. %lld 2ft. %lld", &a, &b, &c, &d) == 4) {
      r.letters = true;
      r.one_min = a, r.two_min = b, r.one_max = c, r.two_max = d;
    } else if (std::sscanf(l.c_str(), "minimum %lld (unless SCF) -- maximum %lld", &a, &b) == 2) {
      r.flats = true;
      r.flat_min = a, r.flat_max = b;
    } else if (std::sscanf(l.c_str(), "minimum %lld -- maximum %lld", &a, &b) == 2) {
      r.letters = r.emm = true;
      r.two_min = a, r.two_max = b;
    } else if (std::sscanf(l.c_str(), "5DG/3DG/ADC package size = %lld", &a) == 1 && r.package == 0) {
      r.package = r.package5 = a;  // the automation size; the non-automation line repeats it
    } else if (std::sscanf(l.c_str(), "5DG package size = %lld -- 3DG/ADC package size = %lld", &a, &b) == 2) {
      r.package5 = a, r.package = b;
    } else if (std::sscanf(l.c_str(), "Carrier Route package size = %lld", &a) == 1) {
      r.route_package = a;
    } else if (l == "*** Table Scratched ***" && i + 1 < lines.size()) {
      r.tracking_id = lines[i + 1];
    } else if (std::sscanf(l.c_str(), "HEAVY WARNING sacks (%lld-%lld)", &a, &b) == 2) {
      r.heavy_sacks.emplace_back(a, b);
    } else if (l == "*** IMb tracking base record ***") {
      r.have_base = true;
      r.imb_base = i + 1 < lines.size() && lines[i + 1].rfind("*** ", 0) != 0 ? lines[i + 1] : "";
    } else if (l.rfind("SCF Light Container OK - ", 0) == 0) {
      const size_t at = l.find("container=");
      if (at != std::string::npos) r.scf_light.insert(std::atoll(l.c_str() + at + 10));
    } else if (std::sscanf(l.c_str(), "ERROR Light Container container=%lld cnt=%lld", &a, &b) == 2) {
      r.light[a] = b;
    } else if (std::sscanf(l.c_str(), "ERROR Heavy Container container=%lld", &a) == 1) {
      r.heavy.emplace_back(l, a);
    } else if (l.rfind("ERROR Short Bundle", 0) == 0 || l.rfind("*** ERROR *** small-bundle", 0) == 0 ||
               l.rfind("ERROR small-bundle", 0) == 0) {
      r.package_errors.emplace_back(l, 0);
    } else if (std::sscanf(l.c_str(), "records=%lld presorted=%lld rejected=%lld", &a, &b, &c) == 3) {
      r.have_reconcile = true;
      r.records = a, r.presorted = b, r.rejected = c;
    }
  }
  return r;
}

// What a CIN stands for. A 3-digit sack (three_sack) may be a scheme's,
// under an SCF's name, and holds the 5-digit packages left over in its
// area; carrier-route trays and sacks hold route pieces of one ZIP5
// (route5) or one 3-digit prefix (route3); a 3-digit scheme tray (scheme3)
// is named by its scheme's tray label. Periodicals (3xx, NEWS 4xx) take the
// kinds of their First-Class and Standard Mail counterparts.
enum class cin_kind {
  other, five, five_or_scheme, scheme5, three, scheme3, three_sack, aadc, adc, mixed_aadc, mixed_adc, route5, route3
};

cin_kind kind_of(int cin) {
  switch (cin) {
    case 242: case 278: case 542: case 342: case 442: case 350: case 450: return cin_kind::five;
    case 272: case 572: case 578: case 372: case 472: case 378: case 478: return cin_kind::five_or_scheme;
    case 241: case 541: case 341: case 441: return cin_kind::scheme5;
    case 244: case 255: case 273: case 279: case 544: case 555: case 344: case 444: case 353: case 453:
      return cin_kind::three;
    case 243: case 543: case 343: case 443: return cin_kind::scheme3;
    case 573: case 579: case 373: case 473: case 379: case 479: return cin_kind::three_sack;
    case 245: case 258: case 545: case 558: case 345: case 445: return cin_kind::aadc;
    case 274: case 280: case 574: case 580: case 356: case 456: case 374: case 474: case 380: case 480:
      return cin_kind::adc;
    case 246: case 260: case 546: case 560: case 346: case 446: return cin_kind::mixed_aadc;
    case 275: case 282: case 575: case 582: case 359: case 459: case 375: case 475: case 382: case 482:
    case 381: case 481:
      return cin_kind::mixed_adc;
    case 557: case 564: case 586: case 588: case 589: case 366: case 367: case 370: case 466: case 467: case 470:
    case 385: case 386: case 388: case 485: case 486: case 488:
      return cin_kind::route5;
    case 565: case 368: case 468: case 351: case 451: return cin_kind::route3;
    default: return cin_kind::other;
  }
}

// The mail class code of a CIN (labeling_columns_for_class): 2xx
// First-Class, 5xx Standard Mail, 3xx Periodicals, 4xx Periodicals NEWS.
// (Standard Mail's origin mixed ADC and 3-digit route sacks, 481 and 451,
// are looked up by no column.)
int class_of(int cin) {
  switch (cin / 100) {
    case 5: return 1;
    case 3: return 2;
    case 4: return 3;
    default: return 0;
  }
}

bool periodicals_cin(int cin) { return cin >= 341 && cin <= 488; }
bool flat_cin(int cin) { return cin >= 272 && cin <= 282; }
constexpr int kCarrierRouteSackCin = 586;  // 5-digit carrier-route sacks: no sack minimum
// Standard Mail (572-589) and Periodicals (351, 371-388, and the NEWS 4xx)
// flat sacks; Standard Mail's level 1 and 9 sacks carry 451 and 481.
bool sack_cin(int cin) {
  const int row = cin % 100;
  return (cin >= 572 && cin <= 589) || (periodicals_cin(cin) && (row == 51 || (row >= 71 && row <= 88)));
}
// Automation flat sacks: 5-digit (and 5-digit scheme), 3-digit, ADC, mixed ADC.
bool automation_sack_cin(int cin) {
  const int row = cin % 100;
  return (cin / 100 == 5 || periodicals_cin(cin)) && row >= 72 && row <= 75;
}
// Periodicals non-automation sacks (378-380; the mixed ones are exempt as
// mixed) are closed without the container-fill check, which the builder
// makes below the origin mixed ADC level only.
bool periodicals_sack_without_minimum(int cin) {
  const int row = cin % 100;
  return periodicals_cin(cin) && row >= 78 && row <= 80;
}
// Periodicals non-automation letter trays: packs of at least the container
// minimum (24) per destination, not the automation package.
bool periodicals_nonauto_tray_cin(int cin) {
  const int row = cin % 100;
  return periodicals_cin(cin) && (row == 50 || row == 53 || row == 56 || row == 59);
}
bool route_kind(cin_kind kind) { return kind == cin_kind::route5 || kind == cin_kind::route3; }
// Trays and sacks whose pieces come from several packages' runs.
bool mixed_kind(cin_kind kind) { return kind == cin_kind::mixed_aadc || kind == cin_kind::mixed_adc; }

// The barcode identifier digit of a tray's own level; a tray holds
// packages of its level or finer ones (flat trays take the 5-digit packages
// a 5-digit tray did not), so a piece's OEL digit is at most this.
char tray_digit(cin_kind kind) {
  switch (kind) {
    case cin_kind::five: case cin_kind::five_or_scheme: case cin_kind::scheme5: return '2';
    case cin_kind::three: case cin_kind::scheme3: case cin_kind::three_sack: return '3';
    case cin_kind::route5: case cin_kind::route3: return '1';
    case cin_kind::aadc: case cin_kind::adc: return '4';
    case cin_kind::mixed_aadc: case cin_kind::mixed_adc: return '5';
    case cin_kind::other: break;
  }
  return '9';
}

// The OEL's level digit and what it names.
struct oel_reading {
  char digit = 0;  // 0: not an OEL text this system writes
  std::string value;
};

oel_reading read_oel(const std::string& oel) {
  const struct {
    const char* prefix;
    char digit;
  } table[] = {
      {"***** 5-DIGIT ", '2'},     {"***** SCH 5-DIGIT ", '2'},      {"***** 3-DIGIT ", '3'},
      {"***** SCH 3-DIGIT ", '3'}, {"***** ALL FOR AADC ", '4'},     {"***** ALL FOR ADC ", '4'},
      {"***** MIXED AADC ", '5'},  {"***** ORIGIN MIXED ADC ", '5'}, {"***** MIXED ADC ", '5'},
      {"***** CAR-RT ", '1'},      {"***** ECR", '1'},
  };
  oel_reading r;
  for (const auto& row : table) {
    if (oel.rfind(row.prefix, 0) == 0) {
      r.digit = row.digit;
      r.value = oel.substr(std::strlen(row.prefix));
      break;
    }
  }
  return r;
}

std::string piece_name(int64_t seq) { return "SEQ_NO " + std::to_string(seq); }

// The last whole number of a report line, or -1.
int64_t last_number(const std::string& line) {
  size_t end = line.find_last_not_of(' ');
  if (end == std::string::npos || line[end] < '0' || line[end] > '9') return -1;
  size_t start = end;
  while (start > 0 && line[start - 1] >= '0' && line[start - 1] <= '9') --start;
  return std::atoll(line.c_str() + start);
}

// Returns the counts of the Rate Summary's rows, in order (its Total row left out).
std::vector<int64_t> check_report(const std::string& path, int64_t presorted) {
  const std::vector<std::string> lines = text_lines(must_read(path));
  int64_t totals = 0;
  bool have_totals = false;
  for (const std::string& l : lines) {
    if (l.rfind("AUTOMATION TOTALS", 0) == 0 || l.rfind("NON-AUTOMATION TOTALS", 0) == 0) {
      totals += last_number(l);
      have_totals = true;
    }
  }
  if (have_totals && totals != presorted) {
    fail("q_rprt.txt automation and non-automation totals " + std::to_string(totals) + " differ from the " +
         std::to_string(presorted) + " pieces");
  }
  size_t i = 0;
  while (i < lines.size() && lines[i].rfind("Rate Summary", 0) != 0) ++i;
  if (i == lines.size()) fail("q_rprt.txt has no Rate Summary");
  int64_t rows = 0;
  std::vector<int64_t> counts;
  for (++i; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    if (l.rfind("Total", 0) == 0) {
      const int64_t total = last_number(l);
      if (total != rows) fail("q_rprt.txt Rate Summary rows add up to " + std::to_string(rows) + ", not " + l);
      if (total != presorted) {
        fail("q_rprt.txt total " + std::to_string(total) + " differs from the " + std::to_string(presorted) +
             " pieces");
      }
      return counts;
    }
    if (l.find_first_not_of(" -") == std::string::npos) continue;  // the rule
    const int64_t n = last_number(l);
    if (n < 0) fail("q_rprt.txt Rate Summary row without a count: " + l);
    rows += n;
    counts.push_back(n);
  }
  fail("q_rprt.txt Rate Summary has no Total row");
}

// What the run's files hold, read step by step.
struct finished_run {
  std::string job, out;  // the job folder and its presort folder, "/"-ended
  std::vector<input_record> records;
  std::unordered_map<std::string, std::vector<size_t>> by_key;  // key -> its records
  std::vector<piece> pieces;                                     // by SEQ_NO - 1
  std::vector<int64_t> group_lines{0};                           // by container, from 1
  std::vector<label_line> labels;                                // in labels.dat order
  std::vector<const label_line*> label_of;                       // by container
  run_log log;
  std::string tables_folder;
  std::unique_ptr<labeling_tables> tables;  // loaded when a container names an AADC, ADC or scheme
  presort_check_result result;
};

// Periodicals automation 3-digit letter trays (344, 343): a 3-digit
// destination in the entry SCF is trayed below the package size.
bool periodicals_three_digit_tray(int cin) {
  const int row = cin % 100;
  return periodicals_cin(cin) && (row == 43 || row == 44);
}

// The run's labeling tables, when a container's destination is one of
// theirs (AADC, ADC, 3-digit scheme or flats-sack SCF) or the entry SCF
// decides its package minimum.
void load_tables_if_needed(finished_run& run) {
  bool needed = false;
  for (const label_line& l : run.labels) {
    const cin_kind kind = kind_of(l.cin);
    needed = needed || kind == cin_kind::aadc || kind == cin_kind::adc || kind == cin_kind::scheme3 ||
             kind == cin_kind::three_sack || periodicals_three_digit_tray(l.cin);
  }
  if (!needed) return;
  run.tables = std::make_unique<labeling_tables>();
  std::string error;
  if (load_labeling_tables(run.tables_folder, *run.tables, &error) != 0) {
    fail("cannot load the labeling tables of " + run.tables_folder + ": " + error);
  }
}

// The last blank-separated word of a destination line: its code.
std::string last_word(const std::string& line) { return line.substr(line.rfind(' ') + 1); }

// The destination code the run's tables give a ZIP at the level of a
// container kind looked up there; empty for another kind.
std::string table_destination(const finished_run& run, cin_kind kind, int cin, const std::string& zip5) {
  const labeling_tables& t = *run.tables;
  const labeling_columns c = labeling_columns_for_class(class_of(cin));
  switch (kind) {
    case cin_kind::aadc: return destination_of(t, c, destination_level::aadc, zip5).code_text;
    case cin_kind::adc: return destination_of(t, c, destination_level::adc, zip5).code_text;
    case cin_kind::scheme3: return last_word(scheme3_tray_label(t, c, zip5).text);
    case cin_kind::three_sack: return last_word(flats_scf_text(t, zip5));
    default: return "";
  }
}

void read_input(finished_run& run) {
  const std::string ddup = run.job + "a_ddup.csv";
  const std::string path = std::filesystem::exists(ddup) ? ddup : run.job + "a_list.csv";
  for (const auto& f : csv_records(must_read(path), path)) {
    input_record r;
    r.key = field_of(f, 0);
    r.routing = field_of(f, 7).substr(0, 11);
    r.zip5 = zip5_of(field_of(f, 6));
    run.by_key[r.key].push_back(run.records.size());
    run.records.push_back(std::move(r));
  }
  run.result.records = int64_t(run.records.size());
}

void read_rejects(finished_run& run) {
  std::string text;
  if (std::filesystem::exists(run.out + kRejectsFile)) text = must_read(run.out + kRejectsFile);
  for (const auto& f : csv_records(text, kRejectsFile)) {
    int64_t number = 0;
    if (!whole_number(field_of(f, 1), &number) || number < 1 || number > run.result.records) {
      fail("rejects.csv names record " + field_of(f, 1) + " outside the list");
    }
    input_record& r = run.records[size_t(number - 1)];
    if (r.key != field_of(f, 0)) fail("rejects.csv record " + std::to_string(number) + " is not key " + field_of(f, 0));
    if (++r.taken > 1) fail("record " + std::to_string(number) + " (key " + r.key + ") rejected twice");
    ++run.result.rejected;
  }
}

// auto_list.csv: SEQ_NO in order, each piece an unplaced record of the list.
void read_presorted(finished_run& run) {
  std::string listed = must_read(run.out + "auto_list.csv");
  std::string header;
  if (read_whole(run.job + "input.hdr", &header) && !header.empty()) {
    while (!header.empty() && (header.back() == '\n' || header.back() == '\r')) header.pop_back();
    if (listed.rfind(header + "\r\n", 0) == 0) listed.erase(0, header.size() + 2);
  }
  std::unordered_map<std::string, size_t> next_of_key;  // the key's next record to take
  for (const auto& f : csv_records(listed, "auto_list.csv")) {
    const int64_t seq = int64_t(run.pieces.size()) + 1;
    int64_t number = 0;
    if (!whole_number(field_of(f, 9), &number) || number != seq) {
      fail("auto_list.csv line " + std::to_string(seq) + " has SEQ_NO " + field_of(f, 9));
    }
    const std::string key = field_of(f, 0);
    const auto found = run.by_key.find(key);
    size_t& next = next_of_key[key];
    while (found != run.by_key.end() && next < found->second.size() && run.records[found->second[next]].taken > 0) {
      ++next;
    }
    if (found == run.by_key.end() || next == found->second.size()) {
      fail("auto_list.csv " + piece_name(seq) + " key " + key + " is not an unplaced record of the list");
    }
    piece p;
    p.record = found->second[next];
    run.records[p.record].taken = 1;
    if (!whole_number(field_of(f, 10), &p.container) || p.container < 1) {
      fail(piece_name(seq) + " has GRP_NO " + field_of(f, 10));
    }
    p.oel = field_of(f, 2);
    p.imb = field_of(f, 8);
    run.pieces.push_back(std::move(p));
  }
  run.result.presorted = int64_t(run.pieces.size());
  for (size_t i = 0; i < run.records.size(); ++i) {
    if (run.records[i].taken == 0) {
      fail("record " + std::to_string(i + 1) + " (key " + run.records[i].key + ") is neither presorted nor rejected");
    }
  }
}

void read_group_files(finished_run& run) {
  for (int64_t n = 1;; ++n) {
    const std::string name = "group_" + std::to_string(n) + ".csv";
    if (!std::filesystem::exists(run.out + name)) break;
    int64_t count = 0;
    for (const auto& f : csv_records(must_read(run.out + name), name)) {
      ++count;
      int64_t seq = 0;
      if (!whole_number(field_of(f, 8), &seq) || seq < 1 || seq > run.result.presorted) {
        fail(name + " line " + std::to_string(count) + " has SEQ_NO " + field_of(f, 8));
      }
      piece& p = run.pieces[size_t(seq - 1)];
      if (p.container != n) fail(name + " holds " + piece_name(seq) + " of container " + std::to_string(p.container));
      if (p.grouped) fail(piece_name(seq) + " is twice in " + name);
      p.grouped = true;
      if (field_of(f, 5) != p.imb) fail(name + " " + piece_name(seq) + " IMb differs from auto_list.csv");
      const std::string tag = field_of(f, 7);
      if (!tag.empty() && tag != std::to_string(n) + "-" + std::to_string(seq)) {
        fail(name + " " + piece_name(seq) + " has GRP-SEQ " + tag);
      }
    }
    run.group_lines.push_back(count);
  }
  run.result.containers = int64_t(run.group_lines.size()) - 1;
  for (size_t i = 0; i < run.pieces.size(); ++i) {
    const piece& p = run.pieces[i];
    if (p.container > run.result.containers) {
      fail("auto_list.csv names container " + std::to_string(p.container) + " without its group file");
    }
    if (!p.grouped) fail(piece_name(int64_t(i) + 1) + " is in no group file");
  }
}

void read_labels(finished_run& run) {
  const int64_t containers = run.result.containers;
  const std::vector<std::string> lines = text_lines(must_read(run.out + "labels.dat"));
  int64_t running = 0;
  run.label_of.assign(size_t(containers) + 1, nullptr);
  run.labels.reserve(lines.size());  // label_of points into it
  for (const std::string& text : lines) {
    const std::vector<std::string> f = split_fields(text, ':');
    label_line l;
    const std::string where = "labels.dat line " + std::to_string(run.labels.size() + 1);
    if (f.size() != 7 || f[0].size() < 5 || !parse_count_field(f[5], &l)) fail(where + " cannot be read: " + text);
    l.code = f[0];
    l.cin = std::atoi(f[0].substr(f[0].size() - 5, 3).c_str());
    l.destination_code = f[2];
    l.content = f[3];
    l.origin = f[4];
    l.extra = f[6];
    if (f[0].size() == 5 || f[1].empty() || f[2].empty()) {
      fail(where + " (container " + std::to_string(l.number) + " CIN " + std::to_string(l.cin) +
           ") has no destination");
    }
    if (l.number < 1 || l.number > containers) {
      fail(where + " names container " + std::to_string(l.number) + " without a group file");
    }
    if (run.label_of[size_t(l.number)] != nullptr) {
      fail(where + " labels container " + std::to_string(l.number) + " again");
    }
    if (l.total != run.group_lines[size_t(l.number)]) {
      fail(where + " Tot " + std::to_string(l.total) + " but group_" + std::to_string(l.number) + ".csv has " +
           std::to_string(run.group_lines[size_t(l.number)]) + " lines");
    }
    running += l.total;
    if (l.running != running) {
      fail(where + " RT " + std::to_string(l.running) + ", running sum " + std::to_string(running));
    }
    run.labels.push_back(l);
    run.label_of[size_t(l.number)] = &run.labels.back();
  }
  if (int64_t(run.labels.size()) != containers) {
    fail("labels.dat has " + std::to_string(run.labels.size()) + " lines for " + std::to_string(containers) +
         " containers");
  }
}

// The tracking code of a piece's barcode: the logged base record with the
// OEL's level digit first ('0' without an OEL); empty without a base record.
std::string piece_tracking(const run_log& log, const piece& p) {
  std::string tracking = log.imb_base;
  if (!tracking.empty()) tracking[0] = p.oel.empty() ? '0' : read_oel(p.oel).digit;
  return tracking;
}

// Each piece against its container's label: destination, OEL and barcode.
void check_pieces(const finished_run& run) {
  const run_log& log = run.log;
  if (!log.have_base) fail("ravov.log has no IMb tracking base record");
  for (size_t i = 0; i < run.pieces.size(); ++i) {
    const piece& p = run.pieces[i];
    const input_record& r = run.records[p.record];
    const label_line& l = *run.label_of[size_t(p.container)];
    const cin_kind kind = kind_of(l.cin);
    const std::string who = piece_name(int64_t(i) + 1) + " (ZIP " + r.zip5 + ") in container " +
                            std::to_string(p.container) + " CIN " + std::to_string(l.cin);
    oel_reading oel;
    if (!p.oel.empty()) {
      oel = read_oel(p.oel);
      if (oel.digit == 0 || oel.digit > tray_digit(kind) ||
          (kind != cin_kind::other && !route_kind(kind) && oel.digit < '2')) {
        fail(who + " has OEL " + p.oel);
      }
      if (p.oel.rfind("***** 5-DIGIT ", 0) == 0 && oel.value != r.zip5) fail(who + " has OEL " + p.oel);
      if (p.oel.rfind("***** 3-DIGIT ", 0) == 0 && oel.value != r.zip5.substr(0, 3)) fail(who + " has OEL " + p.oel);
    }
    const bool scheme_package = p.oel.rfind("***** SCH ", 0) == 0;
    if ((kind == cin_kind::five || kind == cin_kind::route5 ||
         (kind == cin_kind::five_or_scheme && !scheme_package)) &&
        r.zip5 != l.destination_code) {
      fail(who + " is not for " + l.destination_code);
    }
    if ((kind == cin_kind::three || kind == cin_kind::route3) && l.destination_code.size() == 3 &&
        r.zip5.substr(0, 3) != l.destination_code) {
      fail(who + " is not for " + l.destination_code);
    }
    // A 3-digit sack is its prefix's, or its flats-sack SCF's (a scheme's).
    if (kind == cin_kind::aadc || kind == cin_kind::adc || kind == cin_kind::scheme3 ||
        (kind == cin_kind::three_sack && r.zip5.substr(0, 3) != l.destination_code)) {
      const std::string code = table_destination(run, kind, l.cin, r.zip5);
      if (code != l.destination_code) fail(who + " is not for " + l.destination_code + " but for " + code);
    }
    // A package in a sack is endorsed for the sack's destination: a 3-digit
    // or 3-digit scheme package for the 3-digit sack's code, a 5-digit
    // scheme package for the scheme sack's.
    const bool three_package =
        p.oel.rfind("***** 3-DIGIT ", 0) == 0 || p.oel.rfind("***** SCH 3-DIGIT ", 0) == 0;
    if (sack_cin(l.cin) && kind == cin_kind::three_sack && three_package && oel.value != l.destination_code) {
      fail(who + " has OEL " + p.oel + " in the sack of " + l.destination_code);
    }
    if (sack_cin(l.cin) && kind == cin_kind::five_or_scheme && p.oel.rfind("***** SCH 5-DIGIT ", 0) == 0 &&
        oel.value != l.destination_code) {
      fail(who + " has OEL " + p.oel + " in the sack of " + l.destination_code);
    }
    if (log.imb_base.empty()) {
      if (!p.imb.empty()) fail(who + " has an IMb without a base record");
      continue;
    }
    const std::string tracking = piece_tracking(log, p);
    if (all_digits(p.imb)) {
      if (p.imb != tracking + r.routing) fail(who + " IMb data " + p.imb + ", expected " + tracking + r.routing);
      continue;
    }
    char bars[kImbBarCount + 1];
    if (ImbCode(tracking, r.routing, bars) != kImbOk) {
      if (!p.imb.empty()) fail(who + " has an IMb that cannot be encoded");
      continue;
    }
    if (p.imb != bars) fail(who + " IMb " + p.imb + " is not the bars of " + tracking + " " + r.routing);
  }
}

// The sacks without a minimum: mixed ADC, 3-digit and Standard 5-digit
// carrier-route, Periodicals non-automation sacks, and 3-digit sacks the
// log shows as SCF light.
bool sack_minimum_exempt(const run_log& log, const label_line& l, cin_kind kind) {
  return mixed_kind(kind) || l.cin == kCarrierRouteSackCin || kind == cin_kind::route3 ||
         periodicals_sack_without_minimum(l.cin) || (kind == cin_kind::three_sack && log.scf_light.count(l.number) > 0);
}

// A Standard Mail sack within the logged sack limits: a direct
// carrier-route sack the log names heavy may exceed the maximum; mixed ADC and 5-digit
// carrier-route sacks, and 3-digit sacks the log shows as SCF light, have
// no minimum.
void check_sack(const run_log& log, const label_line& l, cin_kind kind, const std::string& where) {
  if (!l.sack) fail(where + " is not a sack");
  if (!log.flats) fail("ravov.log has no sack limits for " + where);
  bool heavy = false;
  for (const auto& [first, last] : log.heavy_sacks) {
    heavy = heavy || (kind == cin_kind::route5 && l.number >= first && l.number <= last);
  }
  if (l.total > log.flat_max && !heavy) fail(where + " above the sack maximum " + std::to_string(log.flat_max));
  if (l.total < log.flat_min && !sack_minimum_exempt(log, l, kind)) {
    fail(where + " below the sack minimum " + std::to_string(log.flat_min));
  }
}

// A Periodicals automation 3-digit tray whose destination's SCF is the
// entry SCF (the SCF of the origin's ZIP5, the label's last word).
bool in_entry_scf(const finished_run& run, const label_line& l) {
  if (!periodicals_three_digit_tray(l.cin)) return false;
  const int entry_scf = scf_code(*run.tables, zip5_of(l.origin));
  return scf_flag(*run.tables, l.destination_code + "00", entry_scf) == 1;
}

// Direct carrier-route letter trays: Standard Mail 557, Periodicals 366 and
// 370 (NEWS 466 and 470).
bool direct_route_tray_cin(int cin) {
  return cin == 557 || (periodicals_cin(cin) && (cin % 100 == 66 || cin % 100 == 70));
}

// The letter trays held to a size minimum (minimum and maximum of the
// tray's size); a tray the log shows as SCF light is exempt:
//   258       First-Class non-automation AADC trays: that level takes whole
//             trays only, so each holds its size's minimum;
//   557       Standard Mail direct carrier-route trays: the size's minimum,
//             or the maximum less what the route keeps together for later
//             trays (the logged carrier-route package size, less one);
//   366, 370  Periodicals direct trays of one route (NEWS 466, 470): all but
//             the last as 557; the last of several at least what was kept
//             together; a route's only tray at least the tray minimum 24
//             (the 2-foot minimum when that is smaller).
// Destination trays, carrier-route runs and mixed trays have no minimum of
// their own (a 600-piece destination gives trays of 500 and 100).
void check_letter_tray_minimum(const finished_run& run, size_t i, int64_t minimum, int64_t maximum,
                               const std::string& where) {
  const label_line& l = run.labels[i];
  const run_log& log = run.log;
  if (log.scf_light.count(l.number) > 0) return;
  int64_t least = 0;
  if (l.cin == 258) {
    least = minimum;
  } else if (direct_route_tray_cin(l.cin)) {
    const int64_t kept = std::max<int64_t>(log.route_package, 1);
    const int64_t full_tray = std::min(minimum, maximum - (kept - 1));
    const auto same_route = [&](size_t j) {
      return j < run.labels.size() && run.labels[j].code == l.code && run.labels[j].extra == l.extra;
    };
    const bool last = !same_route(i + 1);
    const bool only = last && (i == 0 || !same_route(i - 1));
    if (l.cin == 557 || !last) {
      least = full_tray;
    } else {
      least = only ? std::min<int64_t>(kPerTrayMinimum, log.two_min) : kept;
    }
  }
  if (l.total < least) fail(where + " below the minimum " + std::to_string(least));
}

// Tray and sack sizes and the package minimums of the trays.
void check_limits(const finished_run& run) {
  const run_log& log = run.log;
  std::map<std::string, int64_t> by_destination;
  std::map<std::string, int64_t> nonauto_by_destination;  // Periodicals non-automation trays
  std::set<std::string> scf_light_labels;
  for (size_t i = 0; i < run.labels.size(); ++i) {
    const label_line& l = run.labels[i];
    const cin_kind kind = kind_of(l.cin);
    if (kind == cin_kind::other) continue;
    const std::string where =
        "container " + std::to_string(l.number) + " CIN " + std::to_string(l.cin) + " Tot " + std::to_string(l.total);
    const bool mixed = mixed_kind(kind);
    const bool route = route_kind(kind);
    if (sack_cin(l.cin)) {
      check_sack(log, l, kind, where);
      continue;  // sacks hold several packages: check_sack_packages
    }
    if (flat_cin(l.cin)) {
      if (!log.flats) fail("ravov.log has no flat tray limits for " + where);
      if (l.total > log.flat_max) fail(where + " above the maximum " + std::to_string(log.flat_max));
      const bool scf_light = kind == cin_kind::three && log.scf_light.count(l.number) > 0;
      // A light tray the run logged, with the count it logged.
      const auto logged = log.light.find(l.number);
      const bool light = logged != log.light.end() && logged->second == l.total;
      if (l.total < log.flat_min && !mixed && !scf_light && !light) {
        fail(where + " below the minimum " + std::to_string(log.flat_min));
      }
    } else {
      if (!log.letters) fail("ravov.log has no letter tray limits for " + where);
      int64_t minimum = 0, maximum = 0;
      if (l.size == '2' && !log.emm) {
        // A run opens a 2-foot tray only for more than a 1-foot tray holds
        // (a carrier-route tray is opened for its run, then filled by route).
        if (l.total <= log.one_max && !route) fail(where + " in a 2-foot tray, which a 1-foot tray holds");
        minimum = log.two_min, maximum = log.two_max;
      } else if (l.size == '1' && !log.emm) {
        minimum = log.one_min, maximum = log.one_max;
      } else if (l.size == 'E' && log.emm) {
        minimum = log.two_min, maximum = log.two_max;
      } else {
        fail(where + " has no tray size of this run");
      }
      if (l.total > maximum) fail(where + " above the maximum " + std::to_string(maximum));
      check_letter_tray_minimum(run, i, minimum, maximum, where);
      const bool more = i + 1 < run.labels.size() && run.labels[i + 1].code == l.code;
      // Periodicals non-automation trays take whole packages (a package too
      // small to split waits for the next tray) and keep the next tray its
      // minimum, so they may close short of the maximum.
      if (more && !mixed && !route && !periodicals_nonauto_tray_cin(l.cin) && l.total != maximum) {
        fail(where + " not full before the next tray of its label");
      }
    }
    // Carrier-route trays take route groups of 10 or more, origin 3-digit
    // trays any number, First-Class non-automation AADC trays whole trays
    // (their size's minimum, not the package).
    if (periodicals_nonauto_tray_cin(l.cin)) {
      if (!mixed) nonauto_by_destination[l.code] += l.total;
      if (log.scf_light.count(l.number) > 0) scf_light_labels.insert(l.code);
    } else if (!mixed && !route && l.cin != 255 && l.cin != 555 && l.cin != 258 && !in_entry_scf(run, l)) {
      by_destination[l.code] += l.total;
    }
  }
  // A Periodicals non-automation tray destination is packed when its pieces
  // reach the tray minimum, or for a 3-digit one in the entry SCF.
  for (const auto& [code, pieces] : nonauto_by_destination) {
    if (pieces < kPerTrayMinimum && scf_light_labels.count(code) == 0) {
      fail("label " + code + " holds " + std::to_string(pieces) + " pieces, below the tray minimum " +
           std::to_string(kPerTrayMinimum));
    }
  }
  for (const auto& [code, pieces] : by_destination) {
    if (pieces < log.package) {
      fail("label " + code + " holds " + std::to_string(pieces) + " pieces, below the package size " +
           std::to_string(log.package));
    }
  }
}

// Standard Mail flats packages, named by their pieces' OEL: over the run a
// 5-digit package reaches the logged 5-digit size, a 3-digit or ADC one the
// 3-digit/ADC size. (A package may be split over sacks: the builder only
// logs a short portion.) A run that prints the OEL on some pieces only is
// not checked here.
void check_sack_packages(const finished_run& run) {
  std::map<std::string, int64_t> in_run;
  for (const piece& p : run.pieces) {
    if (!automation_sack_cin(run.label_of[size_t(p.container)]->cin)) continue;
    if (p.oel.empty()) return;
    const char digit = read_oel(p.oel).digit;
    if (digit >= '2' && digit <= '4') ++in_run[p.oel];  // carrier-route and mixed packages have no minimum
  }
  for (const auto& [oel, pieces] : in_run) {
    const int64_t size = read_oel(oel).digit == '2' ? run.log.package5 : run.log.package;
    if (pieces < size) {
      fail("package " + oel + " holds " + std::to_string(pieces) + " pieces, below the package size " +
           std::to_string(size));
    }
  }
}

// A whole number field of pwiz.dat; an empty field (a row without pieces) is 0.
int64_t statement_count(const std::vector<std::string>& fields, size_t i, const std::string& where) {
  int64_t n = 0;
  const std::string f = field_of(fields, i);
  if (!f.empty() && !whole_number(f, &n)) fail("pwiz.dat " + where + " field " + std::to_string(i + 1) + " is " + f);
  return n;
}

// pwiz.dat, the postage statement data in the colon record form. A
// First-Class run writes "3600R": line 2's total pieces (field 27) are the
// run's pieces, and each automation row of line 3 (cards, letters and
// flats groups; one is filled) and the single-price row of line 4 hold the
// Rate Summary's 5B, 3B, AB, MB and Presort counts. A Standard Mail run
// writes "3602N" or "3602R" with the total pieces; a Periodicals run leaves
// the file empty.
void check_statement(const finished_run& run, const std::vector<int64_t>& summary) {
  if (run.labels.empty()) return;
  const std::vector<std::string> lines = text_lines(must_read(run.out + "pwiz.dat"));
  const int mail_class = run.labels.front().cin / 100;
  if (mail_class == 3 || mail_class == 4) {
    if (!lines.empty()) fail("pwiz.dat is not empty for a Periodicals run");
    return;
  }
  const std::string form = mail_class == 2 ? "3600R" : "3602N or 3602R";
  if (lines.size() < 2 || form.find(lines[0]) == std::string::npos || lines[0].size() != 5) {
    fail("pwiz.dat does not begin with " + form);
  }
  constexpr size_t kTotalPieces = 26;
  const int64_t total = statement_count(split_fields(lines[1], ':'), kTotalPieces, "line 2");
  if (total != run.result.presorted) {
    fail("pwiz.dat total pieces " + std::to_string(total) + " differ from the " +
         std::to_string(run.result.presorted) + " pieces");
  }
  if (mail_class != 2) return;
  // Line 3: cards (count, amount) x 4, letters and flats (rate, count,
  // amount) x 4; line 4: the same groups' single-price row.
  if (lines.size() < 4) fail("pwiz.dat has no rate rows");
  if (summary.size() < 5) fail("q_rprt.txt Rate Summary has not the 5 First-Class rows");
  const std::vector<std::string> automation = split_fields(lines[2], ':');
  const std::vector<std::string> single = split_fields(lines[3], ':');
  for (size_t row = 0; row < 5; ++row) {
    const int64_t count = row < 4 ? statement_count(automation, 2 * row, "line 3") +
                                        statement_count(automation, 9 + 3 * row, "line 3") +
                                        statement_count(automation, 21 + 3 * row, "line 3")
                                  : statement_count(single, 0, "line 4") + statement_count(single, 3, "line 4") +
                                        statement_count(single, 6, "line 4");
    if (count != summary[row]) {
      fail("pwiz.dat row " + std::to_string(row + 1) + " counts " + std::to_string(count) + ", the Rate Summary " +
           std::to_string(summary[row]));
    }
  }
}

// The -p tracking table the log names once it was made: one row per piece
// in SEQ_NO order, parm "M", seq the SEQ_NO, sub_seq 0, and the value
// "F::STID::ID::MAILERID::SEQ_NO::ROUTING::SEQ_NO" with the base record's
// service type, the piece's barcode identifier (the first two digits of
// its tracking code) and its routing code. It is read through the project
// database settings of the run (presort/core/tracking_table.h).
void check_tracking_table(const finished_run& run) {
  const std::string& id = run.log.tracking_id;
  if (id.empty()) return;
  if (!valid_tracking_id(id)) fail("ravov.log names the tracking table " + id);
  const std::unique_ptr<MYSQL, decltype(&mysql_close)> sql(connect_tracking_database(), &mysql_close);
  if (!sql) fail("cannot reach the tracking table " + id);
  const std::string query = "SELECT parm, seq, sub_seq, val FROM " + quoted_identifier(id) + " ORDER BY seq, sub_seq, parm";
  if (mysql_query(sql.get(), query.c_str()) != 0) fail("tracking table " + id + ": " + mysql_error(sql.get()));
  const std::unique_ptr<MYSQL_RES, decltype(&mysql_free_result)> rows(mysql_store_result(sql.get()),
                                                                        &mysql_free_result);
  if (!rows) fail("tracking table " + id + ": " + mysql_error(sql.get()));
  const int64_t pieces = run.result.presorted;
  if (int64_t(mysql_num_rows(rows.get())) != pieces) {
    fail("tracking table " + id + " holds " + std::to_string(mysql_num_rows(rows.get())) + " rows for " +
         std::to_string(pieces) + " pieces");
  }
  const std::string& base = run.log.imb_base;
  for (int64_t n = 1; MYSQL_ROW row = mysql_fetch_row(rows.get()); ++n) {
    const std::string seq = std::to_string(n);
    const auto text = [&](int i) { return std::string(row[i] != nullptr ? row[i] : ""); };
    const std::string where = "tracking table row " + text(0) + "," + text(1) + "," + text(2);
    if (text(0) != "M" || text(1) != seq || text(2) != "0") fail(where + " where M," + seq + ",0 belongs");
    const piece& p = run.pieces[size_t(n - 1)];
    const std::string tracking = piece_tracking(run.log, p);
    // "F::STID::ID::MAILERID::SEQ::ROUTING::SEQ": the values stand at the even fields of a ':' split.
    const std::vector<std::string> f = split_fields(text(3), ':');
    const bool stid_ok = base.size() < 5 || (f.size() > 2 && f[2] == std::to_string(std::atoi(base.substr(2, 3).c_str())));
    if (f.size() != 13 || f[0] != "F" || !stid_ok || (!tracking.empty() && f[4] != tracking.substr(0, 2)) ||
        f[8] != seq || f[10] != run.records[p.record].routing || f[12] != seq) {
      fail(where + " has the value " + text(3));
    }
  }
}

// The errors the run logged about its packages and containers: no short
// or small bundle; a light sack only where it has no minimum (light trays
// are held to the log with the trays); a heavy one only among the logged
// heavy carrier-route sacks.
void check_logged_errors(const finished_run& run) {
  const run_log& log = run.log;
  if (!log.package_errors.empty()) fail("ravov.log: " + log.package_errors.front().first);
  for (const auto& [number, count] : log.light) {
    const label_line* l = number >= 1 && size_t(number) < run.label_of.size() ? run.label_of[size_t(number)] : nullptr;
    if (l != nullptr && sack_cin(l->cin) && !sack_minimum_exempt(log, *l, kind_of(l->cin))) {
      fail("ravov.log: ERROR Light Container container=" + std::to_string(number) + " cnt=" + std::to_string(count));
    }
  }
  for (const auto& [line, number] : log.heavy) {
    bool logged_heavy = false;
    for (const auto& [first, last] : log.heavy_sacks) logged_heavy = logged_heavy || (number >= first && number <= last);
    if (!logged_heavy) fail("ravov.log: " + line);
  }
}

void check_reconcile(const finished_run& run) {
  const run_log& log = run.log;
  const presort_check_result& r = run.result;
  if (!log.have_reconcile) fail("ravov.log has no Reconcile line");
  if (log.records != r.records || log.presorted != r.presorted || log.rejected != r.rejected) {
    fail("ravov.log reconciles records=" + std::to_string(log.records) + " presorted=" +
         std::to_string(log.presorted) + " rejected=" + std::to_string(log.rejected));
  }
}

presort_check_result run_check(const std::string& job_dir, const std::string& tables_folder) {
  finished_run run;
  run.tables_folder = tables_folder;
  run.job = job_dir + "/";
  run.out = run.job + "presort/";
  read_input(run);
  read_rejects(run);
  read_presorted(run);
  read_group_files(run);
  read_labels(run);
  run.log = read_run_log(run.out + "ravov.log");
  load_tables_if_needed(run);
  check_logged_errors(run);
  check_pieces(run);
  check_limits(run);
  check_sack_packages(run);
  const std::vector<int64_t> summary = check_report(run.out + "q_rprt.txt", run.result.presorted);
  if (const std::string v = zone_summary_violation(must_read(run.out + "q_rprt.txt"), run.result.presorted);
      !v.empty()) {
    fail(v);
  }
  check_statement(run, summary);
  check_tracking_table(run);
  check_reconcile(run);
  run.result.ok = true;
  return run.result;
}

}  // namespace

presort_check_result presort_check(const std::string& job_dir, const std::string& tables_folder) {
  try {
    return run_check(job_dir, tables_folder);
  } catch (const check_failed& f) {
    presort_check_result r;
    r.violation = f.text;
    return r;
  }
}

std::string presort_check_line(const presort_check_result& r) {
  if (!r.ok) return "FAIL " + r.violation;
  char text[160];
  std::snprintf(text, sizeof text, "ok records=%" PRId64 " presorted=%" PRId64 " rejected=%" PRId64
                " containers=%" PRId64, r.records, r.presorted, r.rejected, r.containers);
  return text;
}

std::vector<std::string> text_lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    out.push_back(l);
  }
  return out;
}
