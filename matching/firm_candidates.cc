#include "matching/firm_candidates.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "common/delivery_point.h"
#include "common/log.h"
#include "matching/candidate_eval.h"
#include "matching/candidate_zip4.h"
#include "matching/highrise_candidates.h"
#include "matching/observation.h"
#include "matching/query_rows_reader.h"
#include "matching/record_text.h"
#include "matching/score_marks.h"
#include "matching/thread_record.h"
#include "matching/unique_zip_search.h"
#include "refdata/dpv_interface.h"
#include "refdata/name_search.h"
#include "refdata/street_lookups.h"
#include "refdata/zip_state_lookups.h"

namespace {

constexpr const char* kWhere = "firm_search()";

// A number as the firm rows keep it: its leading '0' written '-' when
// `dash` (the rows of the hgr table store 0123 as -123).
std::string row_number(const char* number, bool dash) {
  if (dash && number[0] != '\0') return std::string("-") + (number + 1);
  return number;
}

// The firm candidate's marks after a successful lookup or its failure
// mark; the route of the firm range, when known, replaces the block's.
void finish_firm(thread_record& r, phy_candidate& c, bool assigned, bool mark_m, int route) {
  candidate_address& a = c.a;
  if (!assigned) {
    mark_zip4_failure(a);
  } else {
    if (mark_m && !note_has(a, "M")) append_z4_note(a, "M");
    fu_dpc4pno(a.delivery_point, a.primary, a.primary_rule);
    mark_not_input_street(r, c);
  }
  a.record_type[0] = 'F';
  a.record_type[1] = '\0';
  if (route > 0) unique_zip_route_text(route, a.carrier_route);
}

// Fetches the firm rows of p's street at building number `building` by
// the thread's firm line (scored) or by firm key (firm_key not -1) into
// rows. Returns the number of rows, or -1 after a logged failure.
int fetch_firm_rows(thread_record& r, int p, const char* building, const char* number, int firm_key,
                    const char* where, std::string* rows) {
  int count = 0;
  int method = 0;
  const char* text = FirmByName(r.firm_line, building, r.pool[p].a.street_key, number, firm_key, &count, &method);
  if (method < 0) {
    NUVLogErr(method, where, "FirmByName()", nullptr);
    return -1;
  }
  // The rows live in a buffer the evaluations below overwrite.
  *rows = text != nullptr ? text : "";
  return method == 0 ? count : 0;
}

// Makes each firm row {name, unit, rng, def} an 'F' clone of p with its
// record block, name and unit, and hands it to `take`, which returns true
// to stop. A clone the pool refuses (logged) ends the rows.
template <typename Take>
void for_each_firm_clone(thread_record& r, int p, const std::string& rows, const char* where, Take take) {
  query_rows_reader reader(rows.c_str());
  std::string_view f[4];
  while (reader.next(f, 4) >= 4) {
    int block = 0;
    char unit[kUnitSize];
    if (!read_field_int(f[2], &block) || !unit_designator_of(f[1], unit, where)) continue;
    const int q = clone_candidate(r, p, 'F', block);
    if (q < 0) {
      NUVLogErr(0, where, "GetPhyc()", nullptr);
      return;
    }
    candidate_address& a = r.pool[q].a;
    copy_cut(a.unit, sizeof a.unit, unit);
    copy_field(f[0], a.firm, sizeof a.firm);
    if (take(q)) return;
  }
}

// Swaps what firm_search_both exchanges between its two runs.
void swap_units(thread_record& r, candidate_address& a) {
  char held[sizeof a.secondary];
  copy_cut(held, sizeof held, a.secondary);
  copy_cut(a.secondary, sizeof a.secondary, a.previous_secondary);
  copy_cut(a.previous_secondary, sizeof a.previous_secondary, held);
  usage_positions& u = r.search.positions;
  std::swap(u.unit[0], u.unit[1]);
  std::swap(u.secondary_first[0], u.secondary_first[1]);
  std::swap(u.secondary_last[0], u.secondary_last[1]);
}

}  // namespace

int firm_evaluate(thread_record& r, int p, bool mark_m, int route) {
  phy_candidate& c = r.pool[p];
  const bool assigned = candidate_zip4_lookup(r, c) >= 0 || unique_zip_fallback(r, c.a);
  finish_firm(r, c, assigned, mark_m, route);
  return evaluate_phy_candidate(r, p);
}

int firm_default(thread_record& r, int p, bool mark_m, int route) {
  const int q = clone_candidate(r, p, 'F', -1);
  if (q < 0) {
    NUVLogErr(0, kWhere, "GetPhyc()", nullptr);
    return 0;
  }
  phy_candidate& c = r.pool[q];
  candidate_address& a = c.a;
  a.primary[0] = '\0';
  copy_cut(a.zip4, sizeof a.zip4, r.lastline.zip4_addon);
  finish_firm(r, c, true, mark_m, route);
  const int unique = Zip2SvcFlag(c.zip);
  a.dpv_result = dpv_interface("F", a.carrier_route, c.zip, a.zip4, a.primary, a.unit, a.secondary,
                               observation_name(r.words.observation), r.words.pmb[0] != '\0', unique == 1);
  return evaluate_phy_candidate(r, q);
}

int firm_search(thread_record& r, int p, bool mark_m, bool building_rows) {
  const candidate_address& a = r.pool[p].a;
  int route = 0;
  if (r.lastline.zip4_addon[0] != '\0') {
    route = Frm2Crt(a.street_key, a.zip_key, a.primary);
    if (route < 0) {
      NUVLogErr(route, kWhere, "Frm2Crt()", nullptr);
      route = 0;
    }
  }
  const std::string building = row_number(a.primary, a.primary_rule != 0);
  const std::string number = row_number(a.secondary, a.secondary[0] == '0');
  std::string rows;
  int count = fetch_firm_rows(r, p, building.c_str(), number.c_str(), -1, kWhere, &rows);
  if (count < 0) return 0;
  // Decision: firms that the street records by their street number (rows
  // without building number) are asked for by the primary number when the
  // building holds no firm of that name.
  if (count == 0 && a.secondary[0] == '\0' && a.primary[0] != '\0') {
    count = fetch_firm_rows(r, p, "", building.c_str(), -1, kWhere, &rows);
    if (count < 0) return 0;
  }
  // A name line that names no firm at a suite of a building with highrise
  // rows (a person, or a firm the data do not hold) leaves the address to
  // those rows and the building's default, as an address without a name
  // line: the firm default, without numbers, would outscore the building
  // default that a suite outside the rows gets, and defer the address.
  if (count == 0 && building_rows && a.secondary[0] != '\0') return 0;
  if (count == 0) return firm_default(r, p, mark_m, route);
  int kept = 0;
  for_each_firm_clone(r, p, rows, kWhere, [&](int q) {
    kept |= firm_evaluate(r, q, mark_m, route);
    return false;
  });
  return kept;
}

int firm_search_both(thread_record& r, int p, bool mark_m, bool building_rows) {
  int kept = firm_search(r, p, mark_m, building_rows);
  candidate_address& a = r.pool[p].a;
  if (a.previous_secondary[0] == '\0' || a.previous_secondary[0] == '#') return kept;
  swap_units(r, a);
  kept |= firm_search(r, p, mark_m, building_rows);
  swap_units(r, r.pool[p].a);
  return kept;
}

void unique_zip_firm(thread_record& r, int p, const unique_zip_entry& entry) {
  static constexpr const char* kUniqueWhere = "unique_zip_firm()";
  const candidate_address& a = r.pool[p].a;
  const std::string building = row_number(a.primary, a.primary_rule != 0);
  std::string rows;
  if (fetch_firm_rows(r, p, building.c_str(), "", entry.firm_key, kUniqueWhere, &rows) <= 0) return;
  for_each_firm_clone(r, p, rows, kUniqueWhere, [&](int q) {
    phy_candidate& c = r.pool[q];
    if (candidate_zip4_lookup(r, c) < 0) return false;
    // The firm of the entry: the input's add-on, within the entry's range.
    if (std::strcmp(c.a.zip4, r.lastline.zip4_addon) != 0 || std::strcmp(c.a.zip4, entry.addon_high) > 0) {
      return false;
    }
    fu_dpc4pno(c.a.delivery_point, c.a.primary, c.a.primary_rule);
    (void)evaluate_phy_candidate(r, q);
    return true;
  });
}
