/*
 * Counts coded records for the NCOALink reports and writes the totals out as text. merge_block
 * calls update_ncoa_stats once per decoded record of an NCOALink job; it raises the record
 * counters, numbered from 1, by level, address letter and flags, and then the move counters,
 * indexed from 0. Values outside the expected ones are logged, and the record's other counters
 * still rise. ncoa_stats_request and psr_line read the finished totals and change nothing.
 */
#include "batchsvc/ncoa_stats.h"

#include <cctype>
#include <cstdio>
#include <ctime>

#include "common/log.h"

namespace batchsvc {
namespace {

// Offsets into the move counters. Return codes 0 to 24 take 4 to 28, the three move classes with
// five age buckets each take 29 to 43, and single ages start at 44, so a change to one size shifts
// the offsets after it.
constexpr size_t kMoveSubmitted = 0;
constexpr size_t kMoveWithCode = 1;
constexpr size_t kMoveMoved = 2;
constexpr size_t kMoveCodes = 4;
constexpr size_t kMoveByAge = 29;
constexpr size_t kMoveAges = 44;
constexpr int kAgeBuckets = 5;
constexpr int kReturnCodeNumbers = 25;

// The counter numbers used here start at 1 and the array at 0.
void raise(ncoa_counts* c, int n) { ++c->record[size_t(n - 1)]; }

void insanity(const char* what) {
  NUVLogErr(-1, "update_ncoa_stats()", (std::string("update_ncoa_stats() ") + what).c_str(), nullptr);
}

// Age buckets of the class-by-age counters: 0-3, 4-6, 7-12, 13-18, over 18.
int age_bucket(int months) { return months <= 3 ? 0 : months <= 6 ? 1 : months <= 12 ? 2 : months <= 18 ? 3 : 4; }

// Counters 2 to 14 and 39 to 49: the AQF letter, the L3 ones with the
// rural/highrise flag.
void count_letter(ncoa_counts* c, char letter, bool d_from_third, std::string_view delivery_line,
                  const diag_record& d) {
  const bool l3 = d.level == 3;
  const bool flag = d.rural_highrise != 0;
  // The level 3 pair (counter, counter with the flag set) of a letter.
  const auto level3 = [&](int n) {
    // Below level 3 the pair stays untouched. A 'P' at level 3 with the flag set raises 3, 40 and
    // 41.
    if (!l3) return;
    raise(c, n);
    if (flag) raise(c, n + 1);
  };
  switch (letter) {
    case 'G': raise(c, 2); raise(c, 39); break;
    case 'P': raise(c, 3); level3(40); break;
    case 'R':
      // Two choices pick one of four counters: a delivery line beginning with H gives 4 or 5,
      // another one 6 or 7, and the D raises the odd one.
      raise(c, delivery_line.starts_with('H') ? (d_from_third ? 5 : 4) : (d_from_third ? 7 : 6));
      level3(46);
      break;
    case 'S': raise(c, 8); level3(42); break;
    case 'H': raise(c, d_from_third ? 10 : 9); level3(44); break;
    case 'F': raise(c, 11); level3(48); break;
    case 'M': raise(c, 12); break;
    default: raise(c, 14); insanity("address type insanity"); break;
  }
}

void count_lacs_suite(ncoa_counts* c, const diag_record& d) {
  // Counter 13 takes both values together, in addition to the separate counters 50 and 53 below.
  if (d.lacslink == 1 || d.lacslink == 2) raise(c, 13);
  switch (d.lacslink) {
    case 0: break;
    case 1: raise(c, 50); break;
    case -1: raise(c, 51); break;
    case -2: raise(c, 52); break;
    case 2: raise(c, 53); break;
    default: insanity("laxs insanity"); break;
  }
  switch (d.suitelink) {
    case 0: break;
    case -1: raise(c, 54); break;
    case 1: raise(c, 55); break;
    default: insanity("laxs insanity"); break;
  }
}

void count_level3(ncoa_counts* c, int category, char letter, const diag_record& d) {
  const int cls = d.address_class;
  if (cls == 5 || cls == 6) {
    raise(c, cls == 5 ? 21 : 22);
    raise(c, cls == 5 ? 34 : 33);
    if (letter == 'S') raise(c, 23);
    else if (letter == 'H') raise(c, 24);
    else if (letter == 'F') raise(c, 25);
    else insanity("CC assress type insanity");
  } else if (cls >= 7 && cls <= 10) {
    // The order is not a slip to be sorted: class 9 belongs to counter 29 and class 10 to 28.
    constexpr int kByClass[] = {26, 27, 29, 28};  // classes 7, 8, 9, 10
    raise(c, kByClass[cls - 7]);
    raise(c, 32);
  } else {
    insanity("AA coded insanity");
  }
  if (d.rural_highrise == 1) raise(c, 30);
  if (d.rural_highrise == 2) raise(c, 31);
  if (category == 4) raise(c, 37);
  if (category == 6) raise(c, 38);
}

void count_move(ncoa_counts* c, const diag_record& d) {
  // A record without a return code has -1 and counts as submitted and nothing more.
  if (d.ncoa_rc < 0 || d.ncoa_rc >= kReturnCodeNumbers) return;
  ++c->move[kMoveWithCode];
  ++c->move[kMoveCodes + size_t(d.ncoa_rc)];
  if (d.move_class <= 0 || d.move_class > 3) return;
  ++c->move[kMoveMoved];
  // The age is used as an index below, so it is checked first. A record refused here has already
  // been counted as moved.
  if (d.ncoa_age < 0 || d.ncoa_age > kNcoaAgeMax) {
    char text[64];
    std::snprintf(text, sizeof text, "age insanity age=%d", d.ncoa_age);
    insanity(text);
    return;
  }
  ++c->move[kMoveAges + size_t(d.ncoa_age)];
  // Class 2 with age 13 falls into bucket 3 and raises 29 + 5 + 3 = 37.
  ++c->move[kMoveByAge + size_t((d.move_class - 1) * kAgeBuckets + age_bucket(d.ncoa_age))];
}

std::string date_text(const report_date& date) {
  char text[32];
  std::snprintf(text, sizeof text, "%d%02d%02d", date.year, date.month, date.day);
  return text;
}

// Reads n characters without a length check, so the caller must have made sure that they exist.
// The value is set only when all of them are digits.
bool digits_at(std::string_view text, size_t from, size_t n, int* value) {
  int v = 0;
  for (size_t i = from; i < from + n; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    v = v * 10 + (text[i] - '0');
  }
  *value = v;
  return true;
}

}  // namespace

void update_ncoa_stats(ncoa_counts* c, int category, std::string_view delivery_line, const diag_record& d) {
  ++c->move[kMoveSubmitted];
  const char letter = d.aqf.empty() ? '\0' : char(std::toupper(static_cast<unsigned char>(d.aqf[0])));
  // Looks from the third character on: "R1D" counts, "RD1" does not.
  const bool d_from_third = d.aqf.size() > 2 && d.aqf.find('D', 2) != std::string::npos;
  // Level 0 has no address letter to count, so it skips these and goes straight to its own
  // counters below.
  if (d.level >= 1) {
    if (d.level == 1) raise(c, 1);
    count_letter(c, letter, d_from_third, delivery_line, d);
    count_lacs_suite(c, d);
    raise(c, 18);
  }
  switch (d.level) {
    case 0:
      raise(c, 15);
      if (d.no_primary == 2) raise(c, 16);
      if (d.no_primary == 3) raise(c, 17);
      if (d.no_primary < 1 || d.no_primary > 3) insanity("A1 insanity");
      raise(c, 36);
      break;
    case 1: raise(c, 36); break;
    case 2:
      raise(c, 35);
      // Counter 17 is shared with level 0, where no_primary 3 raises it.
      if (d.address_class == 2) raise(c, 17);
      else if (d.address_class == 3) raise(c, 19);
      else if (d.address_class == 4) raise(c, 20);
      else insanity("AA stars-3 insanity");
      break;
    default: count_level3(c, category, letter, d); break;
  }
  count_move(c, d);
}

bool parse_service_time(std::string_view reply, report_date* date) {
  // The length is tested first, which makes the fixed positions here and in digits_at valid.
  if (reply.size() != 19 || reply[2] != '/' || reply[5] != '/' || reply[10] != ' ' || reply[13] != ':' ||
      reply[16] != ':') {
    return false;
  }
  // The time of day has to be digits for the reply to be accepted, but only the date is kept.
  int month = 0, day = 0, year = 0, h = 0, m = 0, s = 0;
  if (!digits_at(reply, 0, 2, &month) || !digits_at(reply, 3, 2, &day) || !digits_at(reply, 6, 4, &year) ||
      !digits_at(reply, 11, 2, &h) || !digits_at(reply, 14, 2, &m) || !digits_at(reply, 17, 2, &s)) {
    return false;
  }
  *date = report_date{year, month, day};
  return true;
}

report_date local_report_date() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 mean January 2024.
  return report_date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::string ncoa_stats_request(int order_id, const ncoa_counts& c, const ncoa_parties& parties,
                               const ncoa_detail& detail, const report_date& date, std::string_view revision,
                               std::string_view ncoa_date) {
  std::string out = "<m2\t" + std::to_string(order_id) + "\t";
  // A colon also follows the last counter, and the broker flag comes right after it without a tab.
  for (const std::uint32_t n : c.record) out += std::to_string(n) + ":";
  char text[128];
  std::snprintf(text, sizeof text, "%d\t%d\t%d\t%d\t", parties.broker_flag ? 1 : 0, date.month, date.day, date.year);
  out += text;
  out += parties.owner_id + "\t" + parties.broker_id + "\t" + std::string(revision) + "\t" + std::string(ncoa_date) +
         "\t";
  std::snprintf(text, sizeof text, "%c%02d%c%c", detail.service, detail.number, detail.fourth, detail.list_type);
  out += text + detail.rest + "\t";
  for (const std::uint64_t n : c.move) out += std::to_string(n) + "\t";
  // The move counters end with a tab, so the owner's fields need tabs only between them. Broker
  // fields bring a leading tab and are left out entirely without a broker.
  for (size_t i = 0; i < parties.owner.size(); ++i) out += (i ? "\t" : "") + parties.owner[i];
  if (parties.broker_flag) {
    for (const std::string& f : parties.broker) out += "\t" + f;
  }
  return out + ">";
}

std::string psr_line(const ncoa_parties& parties, const ncoa_detail& detail, const report_date& date,
                     const ncoa_counts& c, const ps3553_counts& ps) {
  // A digit as list type names a stage, '1' the first and another digit the second, and fills both
  // columns. A letter gives its description and the process "NORMAL".
  const bool digit = std::isdigit(static_cast<unsigned char>(detail.list_type)) != 0;
  const std::string stage = detail.list_type == '1' ? "STAGE I" : "STAGE II";
  const std::string kind = digit ? stage : std::string(list_type_description(detail.list_type));
  const std::string process = digit ? stage : "NORMAL";
  const std::string day = date_text(date);
  char text[2048];
  std::snprintf(text, sizeof text, "%s\t%s\t%s\t%s\tP\tN\tN\tY\t%c\tC\t%c\t%s\t%s\t%llu\t%llu\t0\t%u\t%u\t%u\t%u\t",
                parties.owner_id.c_str(), parties.owner.size() > 3 ? parties.owner[3].c_str() : "", kind.c_str(),
                process.c_str(), detail.service, detail.fourth, day.c_str(), day.c_str(),
                static_cast<unsigned long long>(c.move[kMoveSubmitted]),
                static_cast<unsigned long long>(c.move[kMoveMoved]), ps.ZP4, ps.DPV, ps.LAX, ps.SLK);
  std::string out = text;
  // The 15 counters are the three move classes with their five age buckets, class by class.
  for (size_t i = 0; i < 15; ++i) out += (i ? "\t" : "") + std::to_string(c.move[kMoveByAge + i]);
  return out + "\r\n";
}

}  // namespace batchsvc
