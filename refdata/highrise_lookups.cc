/*
 * Queries the highrise rows of a street in the state of the thread's current search. The three Hgr
 * functions each build one statement and leave its rows in the thread's firm-rows buffer, so the
 * next of these calls on the thread overwrites the text. Aps2DefaultSnos works in two passes: it
 * first collects the add-ons of the rows without a secondary number, then looks up each secondary
 * number in its def block and lists those that give one of these add-ons.
 */
#include "refdata/highrise_lookups.h"

#include <cstring>
#include <string_view>

#include "refdata/amsii_context.h"
#include "refdata/amsii_query.h"
#include "refdata/lookup_scope.h"
#include "refdata/lookup_sql.h"
#include "refdata/reply_text.h"
#include "refdata/street_lookups.h"
#include "refdata/zip4_match.h"
#include "refdata/zip4_scan.h"

namespace {

constexpr const char* kWhere = "fx()";
constexpr int kMostAddons = 256;
// The add-on lines of one block: 6 bytes a record.
constexpr std::size_t kAddonTextSize = 16384;

// The answer when there is no current state and no statement runs. The buffer is emptied so that
// the caller does not see the rows of an earlier lookup.
char* firm_rows_answer(int code, int* count) {
  amsii_thread_context& ctx = thread_amsii_context();
  ctx.firm_rows[0] = '\0';
  *count = code;
  return ctx.firm_rows;
}

// The add-ons of the street's highrise rows without a secondary number.
struct addon_set {
  // Distinct add-ons in the order found, each zero-terminated; only the first count entries are in
  // use.
  char addons[kMostAddons][kZip4AddonSize] = {};
  int count = 0;

  // Adds the first four characters of each line of a hit text once.
  // Returns 0, kSnosUnendedHit or kSnosTooManyAddons.
  int add_lines(std::string_view text) {
    while (!text.empty()) {
      const size_t end = text.find("\r\n");
      if (end == std::string_view::npos) return kSnosUnendedHit;
      // Only the add-on is kept. A line shorter than four characters is taken whole, so the cut
      // never reaches into the CR LF.
      const std::string_view addon = text.substr(0, end < 4 ? end : 4);
      text.remove_prefix(end + 2);
      bool held = false;
      for (int i = 0; i < count && !held; ++i) held = addon == addons[i];
      if (held) continue;
      // Tested after the search for duplicates, so a full set still accepts lines whose add-on it
      // holds.
      if (count == kMostAddons) return kSnosTooManyAddons;
      copy_text(addons[count++], kZip4AddonSize, addon);
    }
    return 0;
  }
};

// Step 1 to 3: the add-ons of the street's highrise rows without a
// secondary number. Returns 0 or a result of Aps2DefaultSnos.
int collect_addons(int state, int group, int street_key, addon_set* set) {
  // Shared by the count and the select, so that both see the same rows. A missing secondary number
  // may be stored as NULL or as an empty string.
  const char* rows_without = "FROM hgr_%d WHERE apg=%d AND aps=%d AND (sno IS NULL OR sno='') AND svc=0";
  {
    sql_statement s;
    s.add("SELECT count(*) ").addf(rows_without, state, group, street_key);
    const int n = sql_count(s, kWhere, nullptr);
    if (n < 0) return -1;
    // No such row is not an error: the set stays empty, and the caller then finds no match.
    if (n == 0) return 0;
  }
  sql_statement s;
  s.add("SELECT rng ").addf(rows_without, state, group, street_key);
  stored_rows r;
  if (const int rc = r.run(s, kWhere); rc < 0) return rc == kAmsiiNoResult ? -3 : -2;
  // The count above found rows, so an empty result is a failure here.
  if (r.rows() == 0) {
    sql_log(-4, kWhere, "No ROWS");
    return -4;
  }
  // One buffer per thread, which keeps 16 KB off the stack. Each row's scan overwrites it;
  // add_lines has copied the add-ons by then.
  static thread_local char text[kAddonTextSize];
  while (r.next()) {
    if (r.is_null(0)) continue;
    zip4_scan_out out;
    out.text = text;
    out.size = sizeof text;
    if (Zip4Range(state, static_cast<int32_t>(r.number(0, 0)), 'Z', "", "", &out) < 0) return -1;
    if (const int rc = set->add_lines({out.text, out.used}); rc != 0) return rc;
  }
  return 0;
}

}  // namespace

char* HgrAt(int street_key, int zip_key, const char* secondary, int* count) {
  const int state = scope_state_key(kWhere);
  if (state < 0) return firm_rows_answer(kAmsiiStatementFailed, count);
  amsii_thread_context& ctx = thread_amsii_context();
  sql_statement s;
  s.addf("SELECT rng,uty,pnm,def FROM hgr_%d WHERE ", state);
  secondary_condition(s, "sno", secondary);
  s.addf(" AND svc=0 AND apz=%d AND aps=%d", zip_key, street_key);
  return sql_fetch(s, kWhere, count, ctx.firm_rows, sizeof ctx.firm_rows);
}

char* HgrAtUty(int street_key, int zip_key, const char* unit, const char* secondary, int* count) {
  const int state = scope_state_key(kWhere);
  if (state < 0) return firm_rows_answer(kAmsiiStatementFailed, count);
  amsii_thread_context& ctx = thread_amsii_context();
  sql_statement s;
  s.addf("SELECT rng FROM hgr_%d hgr JOIN uty ON uty.apk=hgr.uty WHERE ", state);
  secondary_condition(s, "sno", secondary);
  // The designator is text and goes in as an SQL literal, while the keys are plain numbers. A null
  // unit is treated as an empty one.
  s.addf(" AND svc=0 AND apz=%d AND aps=%d AND uty.uty=", zip_key, street_key).literal(unit != nullptr ? unit : "");
  return sql_fetch(s, kWhere, count, ctx.firm_rows, sizeof ctx.firm_rows);
}

char* HgrOn(int street_key, int* count) {
  const int state = scope_state_key(kWhere);
  if (state < 0) return firm_rows_answer(kAmsiiStatementFailed, count);
  amsii_thread_context& ctx = thread_amsii_context();
  sql_statement s;
  // The comparison leaves out empty secondary numbers and NULL ones alike, since NULL > '' is not
  // true.
  s.addf("SELECT rng,sno,uty,pnm,svc FROM hgr_%d WHERE apg=%d AND aps=%d AND sno>''", state,
         lookup_scope_group(thread_lookup_scope()), street_key);
  char* rows = sql_fetch(s, kWhere, count, ctx.firm_rows, sizeof ctx.firm_rows);
  if (*count == kAmsiiNoResult) *count = kAmsiiStatementFailed;
  return rows;
}

int Aps2DefaultSnos(int street_key, char* list, std::size_t list_size, int* count) {
  reply_text out(list, list_size);
  *count = 0;
  const int state = scope_state_key(kWhere);
  if (state < 0) return kAmsiiStatementFailed;
  const int group = lookup_scope_group(thread_lookup_scope());
  addon_set addons;
  if (const int rc = collect_addons(state, group, street_key, &addons); rc != 0) return rc;

  const char* rows_with = "FROM hgr_%d WHERE apg=%d AND aps=%d AND def IS NOT NULL AND svc=0 AND sno>''";
  {
    sql_statement s;
    s.add("SELECT count(*) ").addf(rows_with, state, group, street_key);
    const int n = sql_count(s, kWhere, nullptr);
    if (n < 0) return -6;
    // Tells a street without defaults apart from one whose defaults match no add-on, which ends
    // with 0.
    if (n == 0) return kSnosNoDefaults;
  }
  sql_statement s;
  s.add("SELECT DISTINCT def,sno ").addf(rows_with, state, group, street_key).add(" ORDER BY sno");
  stored_rows r;
  if (const int rc = r.run(s, kWhere); rc < 0) return rc == kAmsiiNoResult ? -8 : -7;
  if (r.rows() == 0) {
    sql_log(-9, kWhere, "No ROWS");
    return -9;
  }
  char remembered[kZip4AddonSize] = {};
  char fallback[kSnoFallbackSize] = {};
  while (r.next()) {
    if (r.text(0).empty()) return kSnosEmptyDef;
    const std::string_view secondary = r.text(1);
    // Tries the collected add-ons one after another until the lookup assigns the very add-on it
    // was given. With an empty set no lookup runs.
    for (int i = 0; i < addons.count; ++i) {
      zip4_query q;
      q.state_key = state;
      // Negated, so that the block's records without a number admit the add-on.
      q.offset = -static_cast<int32_t>(r.number(0, 0));
      q.addon_only = true;
      copy_text(q.given_addon, sizeof q.given_addon, addons.addons[i]);
      // One entry per query, made from the secondary number; the lookup puts the add-on it assigns
      // into the same entry.
      q.entries.resize(1);
      zip4_make_entry(secondary, &q.entries[0]);
      bool separator = false;
      int hits = 0;
      if (Zip4RangeLookup(&q, &separator, &hits) < 0) return -1;
      const char* assigned = q.entries[0].addon;
      if (secondary.empty()) {
        copy_text(remembered, sizeof remembered, assigned);
      } else if (std::strcmp(assigned, remembered) == 0) {
        copy_text(fallback, sizeof fallback, secondary);
      }
      if (std::strcmp(assigned, addons.addons[i]) != 0) continue;
      // Marks the end before the comma. If the list holds 101 and only the comma of the next
      // number fits, the cut takes the comma off again and the count stays 1.
      const std::size_t mark = out.size();
      if ((*count == 0 || out.add(",")) && out.add(secondary)) {
        ++*count;
      } else {
        out.cut(mark);  // the list holds whole secondary numbers only
      }
      // One matching add-on is enough, so a row adds its secondary number at most once.
      break;
    }
  }
  // Used only when no number entered the list. One leading '-' is left off.
  if (*count == 0 && fallback[0] != '\0') {
    (void)out.add(fallback[0] == '-' ? fallback + 1 : fallback);
    *count = 1;
  }
  return kAmsiiOk;
}
