/*
 * Replaces a pool candidate's street words by an alias and shortens a long output city name,
 * leaving a note and a flag for each change. The preferred alias is tried first, with or without a
 * limit; the length checks on the delivery line and the city follow only when DEL_LIMIT is set.
 * Street lookups go through alias_of, which lends the candidate's ZIP and number to the record's
 * shared scope for one call. A failed lookup sets r.data_failure and leaves the texts as they
 * were.
 */
#include "matching/score_abbreviations.h"

#include <cstring>

#include "common/cass_log.h"
#include "common/config.h"
#include "matching/rel_score.h"
#include "matching/score_marks.h"
#include "matching/thread_record.h"
#include "refdata/alias_lookups.h"
#include "refdata/city_lookups.h"
#include "refdata/lookup_sql.h"
#include "refdata/non_postal_lookups.h"

namespace {

constexpr const char* kWhere = "score_candidate()";
constexpr int FLAG_DEL_LINE_ABBREVIATION = 50;
constexpr int FLAG_LST_LINE_ABBREVIATION = 51;
constexpr int FLAG_PREFERRED_ALIAS = 52;
constexpr int FLAG_NON_POSTAL_CITY = 14;
constexpr int FLAG_NON_DEFAULT_CITY = 15;

// Counts a blank with each part that is present: "MAIN" gives 5, an empty part 0.
std::size_t part_length(const char* part) {
  const std::size_t n = std::strlen(part);
  return n > 0 ? n + 1 : 0;
}

// The rest of the delivery line besides the street: the primary number,
// and the designator and secondary number of a unit that has both.
int rest_length(const candidate_address& a) {
  if (nuv_config.DEL_LIMIT == 0) return 0;
  std::size_t n = std::strlen(a.primary);
  if (a.unit[0] != '\0') n += part_length(a.unit);
  if (a.unit[0] != '\0' && a.secondary[0] != '\0') n += part_length(a.secondary);
  return static_cast<int>(n);
}

// The whole delivery line, each part with its blank.
std::size_t delivery_line_length(const candidate_address& a) {
  std::size_t n = 0;
  for (const char* part : {a.primary, a.predir, a.street, a.suffix, a.postdir, a.unit, a.secondary}) {
    n += part_length(part);
  }
  return n;
}

street_words words_of(const candidate_address& a) {
  street_words w;
  copy_text(w.predir, sizeof w.predir, a.predir);
  copy_text(w.name, sizeof w.name, a.street);
  copy_text(w.suffix, sizeof w.suffix, a.suffix);
  copy_text(w.postdir, sizeof w.postdir, a.postdir);
  return w;
}

void take_words(candidate_address& a, const street_words& w) {
  copy_text(a.predir, sizeof a.predir, w.predir);
  copy_text(a.street, sizeof a.street, w.name);
  copy_text(a.suffix, sizeof a.suffix, w.suffix);
  copy_text(a.postdir, sizeof a.postdir, w.postdir);
}

// Runs an alias lookup on the candidate's street in its own ZIP and with
// its primary number, the scope restored afterwards; 1 when the street
// took the alias.
template <typename Lookup>
int alias_of(thread_record& r, candidate_address& a, const char* name, Lookup lookup) {
  lookup_scope& scope = r.scope;
  const int saved_zip = scope.zip_key;
  char saved_number[sizeof scope.primary_number];
  std::memcpy(saved_number, scope.primary_number, sizeof saved_number);
  scope.zip_key = a.zip_key;
  copy_text(scope.primary_number, sizeof scope.primary_number, a.primary);
  // The lookup works on a copy, so the candidate keeps its words unless the result is 1.
  street_words w = words_of(a);
  const int rc = lookup(&w);
  // The scope is put back before rc is examined, so the failure return below leaves it restored
  // too.
  scope.zip_key = saved_zip;
  std::memcpy(scope.primary_number, saved_number, sizeof saved_number);
  if (rc < 0) {
    sql_log(rc, kWhere, name);
    r.data_failure = 1;
    return 0;
  }
  if (rc == 1) take_words(a, w);
  return rc == 1 ? 1 : 0;
}

bool preferred_alias(thread_record& r, const scored_candidate& c) {
  candidate_address& a = c.a;
  if ((a.flags & (PHYC_FLAG_SVC_BOTH | PHYC_FLAG_SVC_ONLY)) == 0) return false;
  const int rest = rest_length(a);
  // The note and flag follow only a taken alias, so they never mark a street that kept its name.
  if (alias_of(r, a, "AlsTypeP()", [rest](street_words* w) { return AlsTypeP(w, rest); }) != 1) return false;
  note_add(a, ";");
  flags_set(FLAG_PREFERRED_ALIAS);
  return true;
}

// The abbreviation of the output city, empty when it has none.
void city_abbreviation(thread_record& r, const scored_candidate& c, char (&out)[kCityNameSize]) {
  copy_text(out, sizeof out, r.apz_cz.abbreviation);
  if (flags_test(FLAG_NON_DEFAULT_CITY) != 0) {
    if (const int rc = Apn2FullName(r.apz_cz.state_key, c.city_name_value, out); rc < 0) {
      sql_log(rc, kWhere, "Apn2FullName()");
      r.data_failure = 1;
      // Clears whatever the buffer held, so the caller sees no abbreviation and keeps the full
      // name.
      out[0] = '\0';
      return;
    }
  }
  if (out[0] != '\0' || flags_test(FLAG_NON_POSTAL_CITY) == 0) return;
  char full[kFullNameSize];
  const int rc = NpcAbbrev(r.apz_cz.state_key, c.a.zip_key, r.apz_cz.city_name, full);
  // A result of -3 is not treated as a data failure; it ends with an empty abbreviation, like 0.
  if (rc < 0 && rc != -3) {
    sql_log(rc, kWhere, "NpcAbbrev()");
    r.data_failure = 1;
    return;
  }
  if (rc > 0) copy_text(out, sizeof out, full);
}

}  // namespace

void aliases_and_abbreviations(thread_record& r, const scored_candidate& c) {
  if (c.pool == nullptr) return;
  candidate_address& a = c.a;
  const int limit = nuv_config.DEL_LIMIT;
  // Runs before the length is measured, so the check below sees the alias's words.
  const bool preferred = preferred_alias(r, c);
  if (limit == 0) return;
  if (a.carrier_route[0] != '\0' && delivery_line_length(a) > static_cast<std::size_t>(limit)) {
    if (alias_of(r, a, "AlsTypeAC()", [](street_words* w) { return AlsTypeAC(w); }) == 1) {
      note_add(a, "(");
      flags_set(FLAG_DEL_LINE_ABBREVIATION);
    } else if (!preferred) {
      (void)preferred_alias(r, c);
    }
  }
  if (std::strlen(r.apz_cz.city_name) <= CITY_NAME_LIMIT) return;
  char abbreviation[kCityNameSize];
  city_abbreviation(r, c, abbreviation);
  if (abbreviation[0] == '\0') return;
  note_add(a, ")");
  flags_set(FLAG_LST_LINE_ABBREVIATION);
  // Overwritten last, because city_abbreviation passes the full name to NpcAbbrev.
  copy_text(r.apz_cz.city_name, sizeof r.apz_cz.city_name, abbreviation);
}
