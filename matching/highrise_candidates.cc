#include "matching/highrise_candidates.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <cstring>
#include <string>
#include <string_view>

#include "common/delivery_point.h"
#include "common/log.h"
#include "matching/candidate_eval.h"
#include "matching/candidate_zip4.h"
#include "matching/phy_pool.h"
#include "matching/query_rows_reader.h"
#include "matching/record_text.h"
#include "matching/score_marks.h"
#include "matching/request_flags.h"
#include "matching/thread_record.h"
#include "refdata/highrise_lookups.h"
#include "refdata/lookup_sql.h"
#include "refdata/street_lookups.h"

namespace {

// The rows of HgrAt and HgrOn live in the thread's firm-rows buffer, which
// the next highrise lookup overwrites: the evaluations of one row's clone
// (and the alternate buildings, which search again) would read a text that
// had changed under the reader. Each list is therefore read from a copy.
std::string copy_rows(const char* rows) { return rows != nullptr ? std::string(rows) : std::string(); }

// The building name of a pnm key field into the clone's firm name.
bool building_of(std::string_view field, candidate_address& a, const char* where) {
  if (field.empty()) return true;
  int key = 0;
  if (!read_field_int(field, &key)) return false;
  char name[kStreetNameSize];
  if (const int rc = Pnm2Nam(key, name); rc != 0) {
    NUVLogErr(rc, where, "Pnm2Nam()", nullptr);
    return false;
  }
  copy_cut(a.firm, sizeof a.firm, name);
  return true;
}

// Results of row_clone besides the clone's index.
constexpr int kSkipRow = -1;  // a field of the row cannot be read
constexpr int kPoolFull = -2;  // the pool refused the clone (logged by GetPhyc)

// The 'H' clone of p for one highrise row: its record block, unit
// designator and building name from the row's rng, uty and pnm fields.
int row_clone(thread_record& r, int p, std::string_view rng, std::string_view uty, std::string_view pnm,
              const char* where) {
  int block = 0;
  char unit[kUnitSize];
  if (!read_field_int(rng, &block) || !unit_designator_of(uty, unit, where)) return kSkipRow;
  const int q = clone_candidate(r, p, 'H', block);
  if (q < 0) return kPoolFull;
  candidate_address& a = r.pool[q].a;
  copy_cut(a.unit, sizeof a.unit, unit);
  if (!building_of(pnm, a, where)) a.firm[0] = '\0';
  return q;
}

// The input's unit of slot `slot` of the first unit reading, when the
// secondary token pair names one (it is none while a primary number is
// tried as secondary).
const char* input_secondary(const thread_record& r, int slot) {
  if (r.search.street.secondary_tokens[1] < 0 || r.parse.unit_count == 0) return nullptr;
  const unit_reading& u = r.parse.unit_readings[0];
  return slot < u.slots ? u.number[slot] : nullptr;
}

const char* input_designator(const thread_record& r) {
  if (r.search.street.secondary_tokens[0] < 0 || r.parse.unit_count == 0) return nullptr;
  return r.parse.unit_readings[0].designator_text[0];
}

}  // namespace

bool unit_designator_of(std::string_view field, char (&unit)[kUnitSize], const char* where) {
  unit[0] = '\0';
  if (field.empty()) return true;
  int key = 0;
  if (!read_field_int(field, &key)) return false;
  if (const int rc = Apk2Uty(key, unit); rc != 0) {
    NUVLogErr(rc, where, "Apk2Uty()", nullptr);
    return false;
  }
  return true;
}

int clone_candidate(thread_record& r, int p, char type, int record_block) {
  const std::int16_t base = r.pool_state.base;
  r.pool_state.base = static_cast<std::int16_t>(p);
  const phy_candidate& from = r.pool[p];
  const int rc = GetPhyc(r, from.a.zip_key, PHYC_CLONE, from.creator, type, 0,
                         record_block >= 0 ? record_block : from.record_block, nullptr, nullptr);
  r.pool_state.base = base;
  return rc == PHYC_DONE ? r.pool_state.last : -1;
}

int hgr_evaluate(thread_record& r, int p, bool mark_m, const char* unit_a, const char* unit_b, bool building_default,
                 int* no_default) {
  phy_candidate& c = r.pool[p];
  candidate_address& a = c.a;
  if (a.secondary[0] == '\0') {
    const auto is = [&a](const char* unit) { return unit != nullptr && same_text(a.unit, unit); };
    if (!is(unit_a) && !is(unit_b)) return 0;
  }
  const bool suitelink = r.request.suitelink != 0;
  int rc = candidate_zip4_lookup(r, c);
  // A unit that no range of the building holds (neither ambiguous nor
  // non-delivery) codes to the building's default record, as a missing
  // unit does; the unit is kept, so DPV confirms the building alone.
  if (rc < 0 && building_default && a.secondary[0] != '\0' && std::strstr(a.z4_notes, "USX") == nullptr &&
      std::strstr(a.z4_notes, "ND2") == nullptr) {
    rc = candidate_zip4_default_lookup(r, c);
    // The default row names no designator: the unit keeps the one the
    // input wrote (STE 9999 stays STE 9999), as "#" stands only for a
    // designator that is not known.
    if (rc >= 0 && a.unit[0] == '\0' && unit_b != nullptr) copy_cut(a.unit, sizeof a.unit, unit_b);
  }
  if (rc >= 0 || unique_zip_fallback(r, c.a)) {
    mark_not_input_street(r, c);
  } else {
    mark_zip4_failure(a);
  }
  if (mark_m && !note_has(a, "M")) append_z4_note(a, "M");
  // A unit's delivery point comes from its secondary number by the
  // secondary-number rules (STE 4510 gives 35, not 10), read as the record
  // holds it (the rule byte's leading "0"); the building's default by the
  // building's number (decision: the primary number when there is no
  // secondary, or when the default record answered for the unit).
  if (a.secondary[0] != '\0' && !note_has(a, "D")) {
    char number[sizeof a.secondary];
    std::snprintf(number, sizeof number, "%s", a.secondary);
    if (a.secondary_rule != 0) number[0] = '0';
    fu_dpc4sno(a.delivery_point, number, 0, nullptr);
  } else {
    fu_dpc4pno(a.delivery_point, a.primary, a.primary_rule);
  }
  if (no_default != nullptr && !note_has(a, "D") && !note_has(a, "U")) *no_default = 1;
  if (!suitelink || !note_has(a, "G")) ++c.counters[1];
  a.record_type[0] = 'H';
  a.record_type[1] = '\0';
  return evaluate_phy_candidate(r, p);
}

int hgr_candidates(thread_record& r, int p, int mode, bool mark_m) {
  static constexpr const char* kWhere = "hgr_candidates()";
  char number[sizeof r.pool[p].a.primary + 1];
  std::snprintf(number, sizeof number, r.pool[p].a.primary_rule != 0 ? "-%s" : "%s", r.pool[p].a.primary);
  int count = 0;
  const std::string rows = copy_rows(HgrAt(r.pool[p].a.street_key, r.pool[p].a.zip_key, number, &count));
  if (count < 0) {
    NUVLogErr(count, kWhere, "HgrAt()", nullptr);
    return 0;
  }
  const char* designator = input_designator(r);
  const char* input = mode != HGR_OWN_SECONDARY ? input_secondary(r, 0) : nullptr;
  const bool with_secondary = input != nullptr || r.pool[p].a.secondary[0] != '\0';
  // The clone and evaluation of one row; false when the pool is full.
  int kept = 0;
  const auto evaluate_row = [&](const std::string_view (&f)[4], bool building_default) {
    const int q = row_clone(r, p, f[0], f[1], f[2], kWhere);
    if (q == kPoolFull) return false;
    if (q == kSkipRow) return true;
    candidate_address& a = r.pool[q].a;
    if (input != nullptr) copy_cut(a.secondary, sizeof a.secondary, input);
    const char* second = mode == HGR_BOTH_UNITS ? input_secondary(r, 1) : nullptr;
    if (second != nullptr) copy_cut(a.previous_secondary, sizeof a.previous_secondary, second);
    // The default row of the building stands for it whatever designator the
    // row carries; other rows need the input's designator (or none).
    const bool default_row = !f[3].empty() && a.secondary[0] == '\0';
    kept |= hgr_evaluate(r, q, mark_m, default_row ? a.unit : "", designator, building_default, nullptr);
    return true;
  };
  // With a secondary number the building's default row comes last: it
  // answers for the unit only when no other row of the building kept one.
  std::string_view deferred[4];
  bool has_deferred = false;
  query_rows_reader reader(rows.c_str());
  std::string_view f[4];
  while (reader.next(f, 4) >= 4) {
    if (with_secondary && !f[3].empty() && !has_deferred) {
      std::copy(std::begin(f), std::end(f), std::begin(deferred));
      has_deferred = true;
      continue;
    }
    if (!evaluate_row(f, false)) return kept;
  }
  if (has_deferred) (void)evaluate_row(deferred, kept == 0);
  return kept;
}

int default_secondary(thread_record& r, int p) {
  static constexpr const char* kWhere = "default_secondary()";
  const int street_key = r.pool[p].a.street_key;
  char list[1024];
  int count = 0;
  const int rc = Aps2DefaultSnos(street_key, list, sizeof list, &count);
  if (rc < 0) NUVLogErr(rc, kWhere, "Aps2DefaultSnos()", nullptr);
  if (rc != 0 || count == 0 || count > MOST_DEFAULT_SECONDARIES) return 0;
  int n = 0;
  const std::string rows = copy_rows(HgrOn(street_key, &n));
  if (n < 0) {
    NUVLogErr(n, kWhere, "HgrOn()", nullptr);
    return 0;
  }
  // Whole numbers of the comma list only: "1" is no default when "12" is.
  const std::string defaults = std::string(",") + list + ",";
  int kept = 0;
  query_rows_reader reader(rows.c_str());
  std::string_view f[5];
  while (reader.next(f, 5) >= 5) {
    if (f[1].empty() || defaults.find("," + std::string(f[1]) + ",") == std::string::npos) continue;
    const int q = row_clone(r, p, f[0], f[2], f[3], kWhere);
    if (q == kPoolFull) return kept;
    if (q == kSkipRow) continue;
    copy_field(f[1], r.pool[q].a.secondary, sizeof r.pool[q].a.secondary);
    int svc = 0;
    if (read_field_int(f[4], &svc) && svc < 1) kept |= hgr_evaluate(r, q, false, nullptr, nullptr, false, nullptr);
  }
  return kept;
}

int SQLAltAnalysis(thread_record& r, int p, int zip_key, bool primary_as_secondary) {
  static constexpr const char* kWhere = "SQLAltAnalysis()";
  const candidate_address& from = r.pool[p].a;
  const int state = r.scope.state_key;
  const bool with_secondary = from.secondary[0] != '\0';
  {
    sql_statement s;
    s.addf("SELECT count(*) FROM ahg_%d WHERE apz=%d AND aps=%d", state, zip_key, from.street_key);
    if (with_secondary) s.add(" AND sno=").literal(from.secondary);
    s.add(" AND bsno>'' AND (baps<>aps OR sno<>bsno)");
    const int n = sql_count(s, kWhere, nullptr);
    if (n < 0) NUVLogErr(n, kWhere, "FetchAMSII()", nullptr);
    if (n <= 0) return 0;
  }
  sql_statement s;
  s.addf("SELECT DISTINCT baps,bsno FROM ahg_%d WHERE apz=%d AND aps=%d AND ", state, zip_key, from.street_key);
  if (with_secondary) {
    s.add("sno=").literal(from.secondary);
  } else {
    s.add("sno IS NULL");
  }
  s.add(" AND bsno>'' ORDER BY baps,bsno");
  stored_rows pairs;  // stored whole: the searches below run statements of their own
  if (const int rc = pairs.run(s, kWhere); rc < 0) {
    NUVLogErr(rc, kWhere, "FetchAMSII()", nullptr);
    return 0;
  }
  int kept = 0;
  while (pairs.next()) {
    const int street_key = static_cast<int>(pairs.number(0, -1));
    street_record street;
    if (const int rc = Aps2Str(zip_key, street_key, &street); rc != 0) {
      NUVLogErr(rc, kWhere, "Aps2Str()", nullptr);
      return kept;
    }
    const int q = clone_candidate(r, p, r.pool[p].a.record_type[0], -1);
    if (q < 0) {
      NUVLogErr(0, kWhere, "GetPhyc()", nullptr);
      return kept;
    }
    phy_candidate& c = r.pool[q];
    candidate_address& a = c.a;
    a.street_key = static_cast<int>(street_key);
    copy_cut(a.street, sizeof a.street, street.words.name);
    copy_cut(a.suffix, sizeof a.suffix, street.words.suffix);
    copy_cut(a.predir, sizeof a.predir, street.words.predir);
    copy_cut(a.postdir, sizeof a.postdir, street.words.postdir);
    a.urb_key = static_cast<std::int16_t>(street.urbanization);
    if (street.range > 0) c.street_block = street.range;
    copy_field(pairs.text(1), a.primary, sizeof a.primary);
    a.primary_rule = 0;
    // The number that found the row is a number of the alternate address
    // (its primary number while that is tried as secondary), not a unit of
    // the building: the building's rows take the input's secondary number,
    // and without one the building default answers.
    a.secondary[0] = '\0';
    a.secondary_rule = 0;
    append_z4_note(a, "<ALT-HGR>");
    if (primary_as_secondary) append_z4_note(a, "<PNO<->SNO>");
    kept |= hgr_candidates(r, q, HGR_INPUT_SECONDARY, false);
  }
  return kept;
}
