// NCOALink statistics of a batch list job: the counters raised per coded
// record, the statistics request to the remote list service and "psr.dat".
//
// Record counters (55 of 32 bits, numbered 1 to 55 as in the request; L =
// coding level, X = first AQF letter upper case, D = a 'D' in the AQF code
// from its third character, cls = address class, flag = rural/highrise):
//   | n     | raised by                   | n     | raised by                |
//   |-------|-----------------------------|-------|--------------------------|
//   | 1     | L 1                         | 19,20 | L 2, cls 3 / cls 4       |
//   | 2,3   | X G / X P                   | 21,22 | L 3, cls 5 / cls 6       |
//   | 4-7   | X R: no D/D, delivery line  | 23-25 | L 3, cls 5 or 6, X S/H/F |
//   |       | "H..." (4,5) or other (6,7) | 26-29 | L 3, cls 7 / 8 / 10 / 9  |
//   | 8     | X S                         | 30,31 | L 3, flag 1 / flag 2     |
//   | 9,10  | X H: no D / D               | 32-34 | L 3, cls 7-10 / 6 / 5    |
//   | 11,12 | X F / X M                   | 35    | L 2                      |
//   | 13    | LACSLink 1 or 2             | 36    | L 0 or 1                 |
//   | 14    | another letter              | 37,38 | L 3, category 4 / 6      |
//   | 15    | L 0                         | 39    | X G                      |
//   | 16    | L 0, no-primary class 2     | 40-49 | L 3 and X P,S,H,R,F; the |
//   | 17    | L 0 no-primary 3, or L 2    |       | odd ones with flag set   |
//   |       | cls 2                       | 50-53 | LACSLink 1, -1, -2, 2    |
//   | 18    | L 1 or more                 | 54,55 | SuiteLink -1, 1          |
// Letter, LACSLink and SuiteLink counters (2-14, 39-55) need level 1 or
// more; level 0 raises only 15 to 17 and 36.
//
// Move counters (93 of 64 bits, in request order):
//   | index  | counts                                                    |
//   |--------|-----------------------------------------------------------|
//   | 0      | records submitted                                         |
//   | 1      | records with a return code                                |
//   | 2      | records with a move (move class above 0)                  |
//   | 3      | never raised                                              |
//   | 4-28   | return codes by number 0-20, A (21), 91 (22), 92 (23), 66 |
//   | 29-43  | move class 1, 2, 3 by age 0-3, 4-6, 7-12, 13-18, over 18  |
//   | 44-92  | ages 0 to 48 months                                       |
// Decision: an age outside 0 to 48 months is logged ("update_ncoa_stats()
// age insanity") and raises no age and no class-by-age counter; the return
// code and the move are still counted.
//
// Statistics request (one line, sent as is):
//   "<m2\tORDER\t" C1: ... C55: "BROKER\tMONTH\tDAY\tYEAR\t"
//   "OWNERID\tBROKERID\tREVISION\tNCOADATE\t" S NN F L REST "\t"
//   M0\t ... M92\t OWNER1\t...OWNER16 ">"
// with a broker, the ">" becomes "\t" BROKER1\t...BROKER10 ">".
//
// psr.dat (one line ended by CR LF, TAB-separated):
//   | n     | content                                                  |
//   |-------|----------------------------------------------------------|
//   | 1, 2  | list owner id, owner field 4                             |
//   | 3     | "STAGE I" (list type '1'), "STAGE II" (another digit),   |
//   |       | else the list type description                           |
//   | 4     | "STAGE I", "STAGE II" as in 3, else "NORMAL"             |
//   | 5-8   | P N N Y                                                  |
//   | 9-11  | service letter, "C", fourth character of OV_DET          |
//   | 12,13 | the date as YYYYMMDD, twice                              |
//   | 14,15 | records submitted, records with a move                   |
//   | 16    | 0                                                        |
//   | 17-20 | ZP4, DPV, LAX, SLK of the PS Form 3553 counts             |
//   | 21-35 | move class by age (move counters 29-43)                  |
//
// Thread-safety: the supervisor alone counts and writes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "batchsvc/ncoa_ids.h"
#include "batchsvc/ps3553.h"
#include "batchsvc/result_text.h"

namespace batchsvc {

inline constexpr int kNcoaRecordCounters = 55;
inline constexpr int kNcoaMoveCounters = 93;
inline constexpr int kNcoaAgeMax = 48;

struct ncoa_counts {
  std::array<std::uint32_t, kNcoaRecordCounters> record{};  // record[n - 1] is counter n
  std::array<std::uint64_t, kNcoaMoveCounters> move{};
};

// Adds one decoded record of an NCOALink job; delivery_line is the result's
// delivery line.
void update_ncoa_stats(ncoa_counts* c, int category, std::string_view delivery_line, const diag_record& d);

// The date of the NCOALink reports.
struct report_date {
  int year = 0;  // four digits
  int month = 0;
  int day = 0;
};

// Reads the list service's "<time>" reply "MM/DD/YYYY hh:mm:ss" (exactly
// 19 characters, '/' at the 3rd and 6th, a blank at the 11th, ':' at the
// 14th and 17th, digits elsewhere). False when it is not that form.
bool parse_service_time(std::string_view reply, report_date* date);

// Today by the local clock.
report_date local_report_date();

std::string ncoa_stats_request(int order_id, const ncoa_counts& c, const ncoa_parties& parties,
                               const ncoa_detail& detail, const report_date& date, std::string_view revision,
                               std::string_view ncoa_date);

std::string psr_line(const ncoa_parties& parties, const ncoa_detail& detail, const report_date& date,
                     const ncoa_counts& c, const ps3553_counts& ps);

}  // namespace batchsvc
