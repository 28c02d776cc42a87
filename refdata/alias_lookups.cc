/*
 * Builds and runs the SQL for street aliases and ZIP moves in the state that the thread's lookup
 * scope names. Each lookup has one builder that writes both a count statement and the select, so
 * the two share their conditions, and the select runs only when the count is positive. The text
 * lookups end in counted_rows, which writes the rows into a buffer. The replacing lookups read
 * their rows into alias_row records through alias_rows, choose one by house number range, and then
 * test its length before they overwrite the caller's street.
 */
#include "refdata/alias_lookups.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/config.h"
#include "refdata/amsii_context.h"
#include "refdata/amsii_query.h"
#include "refdata/amsii_schema.h"
#include "refdata/lookup_scope.h"
#include "refdata/lookup_sql.h"
#include "refdata/zip4_ranges.h"

namespace {

constexpr const char* kWhere = "fx()";

// Counts with build(s, "count(*)"), then selects with build(s, columns)
// into out: the counted-rows pattern of the alias and ZIP-move lookups.
template <typename Build>
char* counted_rows(Build build, const char* columns, char* out, std::size_t capacity, int* count) {
  // Emptied first, so that every early return below leaves the caller an empty text beside the
  // code in *count.
  out[0] = '\0';
  {
    sql_statement s;
    build(s, "count(*)");
    const int n = sql_count(s, kWhere, nullptr);
    if (n <= 0) {
      *count = n < 0 ? kAmsiiStatementFailed : 0;
      return out;
    }
  }
  sql_statement s;
  build(s, columns);
  stored_rows r;
  if (const int rc = r.run(s, kWhere); rc < 0) {
    *count = rc;
    return out;
  }
  // The count was positive, so an empty select contradicts it and is reported as a failure, not as
  // no match.
  if (r.rows() == 0) {
    sql_log(kAmsiiBadShape, kWhere, "No ROWS");
    *count = kAmsiiBadShape;
    return out;
  }
  *count = r.write_query_rows(out, capacity, kWhere);
  return out;
}

// The length is tested before the digits, so the loop stays inside the text, and the number read
// from it later lies between 0 and 99999.
bool five_digits(const char* zip) {
  if (zip == nullptr || std::strlen(zip) != 5) return false;
  for (int i = 0; i < 5; ++i) {
    if (zip[i] < '0' || zip[i] > '9') return false;
  }
  return true;
}

char* zip_moves(int state, const char* zip, const char* name, int suffix_key, int sdr, char* buffer,
                std::size_t capacity, int* count) {
  char* out = buffer != nullptr ? buffer : thread_amsii_context().scored_rows;
  // The caller's capacity does not describe the thread's own buffer, so it is replaced together
  // with it.
  if (buffer == nullptr) capacity = amsii_thread_context::kScoredRowsSize;
  out[0] = '\0';
  *count = 0;
  // No current state or a malformed ZIP means no rows: the count is already 0, the text is empty
  // and no statement runs.
  if (state < 0 || !five_digits(zip)) return out;
  // The table is searched by number, so "00123" becomes 123; LPAD in the select restores the
  // leading zeros of the new ZIP.
  const int old_zip = std::atoi(zip);
  auto build = [&](sql_statement& s, const char* columns) {
    s.addf(
         "SELECT %s FROM zmv_%d zmv JOIN pnm ON zmv.znm=pnm.pnm JOIN zp5_%d zp5 ON zmv.apz=zp5.apz "
         "WHERE zmv.zp5=%d AND nam=",
         columns, state, state, old_zip)
        .literal(name != nullptr ? name : "")
        .add(" AND ")
        .key_or_null("zmv.sfx", suffix_key)
        .add(" AND ")
        .key_or_null("zmv.sdr", sdr);
    // The order applies to the select alone, where column 1 is the new ZIP. The count statement
    // has no DISTINCT and can exceed the rows selected, so it only decides whether to go on; the
    // caller's count comes from the rows written.
    if (std::strcmp(columns, "count(*)") != 0) s.add(" ORDER BY 1");
  };
  return counted_rows(build, "DISTINCT LPAD(zp5.zp5,5,'0'),poe,prl,prh", out, capacity, count);
}

// One alias row, as the replacement reads it.
struct alias_row {
  street_words words;  // the alias line
  char low[11];
  char high[11];
  char oec[2];
  // A range needs both ends and the oec code; a row that lacks one of them is treated as having no
  // range.
  bool has_range() const { return low[0] != '\0' && high[0] != '\0' && oec[0] != '\0'; }
  // False for a row without a range, so callers that accept such rows must test has_range
  // themselves.
  bool range_holds(const char* number) const { return has_range() && num_in_range(number, low, high, oec[0]) == 1; }
  int length() const { return street_line_length(words.predir, words.name, words.suffix, words.postdir); }
};

// The alias rows of the street of the scope's ZIP key with one of the
// kinds, ordered by kind, low descending and the alias name's length.
// Returns the number of rows or an AlsType failure code.
int alias_rows(const street_words& street, const char* kinds, std::vector<alias_row>* rows) {
  const int state = scope_state_key(kWhere);
  if (state < 0) return -1;
  int suffix_key = -1;
  // A suffix that cannot be turned into a key gives the same -1 as a failed count.
  if (suffix_condition_key(street.suffix, &suffix_key) < 0) return -1;
  const int sdr = directional_byte(street.predir, street.postdir);
  auto build = [&](sql_statement& s, const char* columns) {
    s.addf(
         "SELECT %s FROM als_%d als JOIN pnm b ON als.pnm=b.pnm JOIN pnm a ON als.anm=a.pnm "
         "LEFT OUTER JOIN sfx ON sfx.apk=als.asf WHERE als.apz=%d AND ",
         columns, state, thread_lookup_scope().zip_key)
        .key_or_null("als.sfx", suffix_key)
        .add(" AND ")
        .key_or_null("als.sdr", sdr)
        .add(" AND b.nam=")
        .literal(street.name)
        .addf(" AND typ IN (%s)", kinds);
  };
  {
    sql_statement s;
    build(s, "count(*)");
    const int n = sql_count(s, kWhere, nullptr);
    if (n < 0) return -1;
    if (n == 0) return 0;
  }
  sql_statement s;
  build(s, "a.nam,sfx.sfx,als.adr,low,high,oec");
  // Added after build, so the count statement never carries it. Callers take the first row that
  // suits them, so this order decides between several: within a kind, rows with an empty low come
  // after those with one, and shorter names come first among equals.
  s.add(" ORDER BY typ,low DESC,LENGTH(a.nam)");
  stored_rows r;
  // The codes are mapped because -1 already means here that the count failed.
  if (const int rc = r.run(s, kWhere); rc < 0) return rc == kAmsiiNoResult ? -3 : -2;
  if (r.rows() == 0) {
    sql_log(-4, kWhere, "No ROWS");
    return -4;
  }
  while (r.next()) {
    alias_row a{};
    copy_text(a.words.name, sizeof a.words.name, r.text(0));
    copy_text(a.words.suffix, sizeof a.words.suffix, r.text(1));
    // One byte holds both directionals of the alias; it is split into the words before and after
    // the name.
    const auto adr = static_cast<uint8_t>(r.number(2, 0));
    fcmn_dir_text(sdr_pre(adr), a.words.predir, sizeof a.words.predir);
    fcmn_dir_text(sdr_post(adr), a.words.postdir, sizeof a.words.postdir);
    copy_text(a.low, sizeof a.low, r.text(3));
    copy_text(a.high, sizeof a.high, r.text(4));
    copy_text(a.oec, sizeof a.oec, r.text(5));
    rows->push_back(a);
  }
  return static_cast<int>(rows->size());
}

// Overwrites all four words at once, so no part of the old street is left beside the alias, and
// returns the callers' result for a replacement.
int replace(street_words* street, const alias_row& alias) {
  *street = alias.words;
  return 1;
}

}  // namespace

char* IsAlias(const char* predir, const char* name, const char* suffix, const char* postdir, int* count) {
  char* out = thread_amsii_context().scored_rows;
  out[0] = '\0';
  const int state = scope_state_key(kWhere);
  int suffix_key = -1;
  // Refused before any SQL runs, since the conditions below need both the state and a usable
  // suffix key.
  if (state < 0 || suffix_condition_key(suffix, &suffix_key) < 0) {
    *count = kAmsiiStatementFailed;
    return out;
  }
  const int adr = directional_byte(predir, postdir);
  const lookup_scope& scope = thread_lookup_scope();
  // The ZIP key counts only when the last line resolved it; otherwise the search widens to the
  // city.
  const bool by_zip = scope.zip_resolved && scope.zip_key >= 0;
  auto build = [&](sql_statement& s, const char* columns) {
    s.addf("SELECT %s FROM als_%d als JOIN pnm a ON als.anm=a.pnm JOIN pnm b ON als.pnm=b.pnm", columns, state);
    // The table of ZIPs is joined only for its city column, which a search by ZIP key does not
    // need.
    if (!by_zip) s.addf(" JOIN zp5_%d zp5 ON als.apz=zp5.apz", state);
    s.add(" WHERE a.nam=").literal(name != nullptr ? name : "").add(" AND ");
    s.key_or_null("asf", suffix_key).add(" AND ").key_or_null("adr", adr).add(" AND ");
    if (by_zip) {
      s.addf("als.apz=%d", scope.zip_key);
    } else if (scope.city_key >= 0) {
      s.addf("zp5.apc=%d", scope.city_key);
    } else {
      s.key_condition("zp5.apc", scope.city_keys);
    }
    if (std::strcmp(columns, "count(*)") != 0) s.add(" ORDER BY als.pnm,b.nam,als.sfx,als.sdr");
  };
  return counted_rows(build, "b.nam,typ,als.sfx,als.sdr,als.pnm,low,high,oec,als.apz", out,
                      amsii_thread_context::kScoredRowsSize, count);
}

char* IsPhyZipMove(const char* zip, const char* predir, const char* name, const char* suffix, const char* postdir,
                   char* buffer, std::size_t capacity, int* count) {
  int suffix_key = -1;
  // The suffix is looked up only with a current state. Without one, zip_moves returns no rows, and
  // a bad suffix must not turn that into a failure.
  if (thread_lookup_scope().state_key >= 0 && suffix_condition_key(suffix, &suffix_key) < 0) {
    char* out = buffer != nullptr ? buffer : thread_amsii_context().scored_rows;
    out[0] = '\0';
    *count = kAmsiiStatementFailed;
    return out;
  }
  return zip_moves(thread_lookup_scope().state_key, zip, name, suffix_key, directional_byte(predir, postdir), buffer,
                   capacity, count);
}

char* IsRhcZipMove(const char* zip, const char* route, char* buffer, std::size_t capacity, int* count) {
  // The route name takes the place of the street name, and the state comes from zip_move_state
  // instead of the current search's state_key.
  return zip_moves(thread_lookup_scope().zip_move_state, zip, route, -1, -1, buffer, capacity, count);
}

int AlsTypeAC(street_words* street) {
  std::vector<alias_row> rows;
  const int n = alias_rows(*street, "'A','C'", &rows);
  if (n <= 0) return n;
  const char* number = thread_lookup_scope().primary_number;
  const alias_row* chosen = nullptr;
  for (const alias_row& a : rows) {
    // A single row is taken whatever its range says. Among several, the first one that has no
    // range or whose range holds the number wins.
    if (n == 1 || !a.has_range() || a.range_holds(number)) {
      chosen = &a;
      break;
    }
  }
  if (chosen == nullptr) return 0;
  const int street_length = street_line_length(street->predir, street->name, street->suffix, street->postdir);
  // Only the chosen row is measured: if it is as long as the street's line or longer, the result
  // is 0 and no later row is tried.
  return chosen->length() < street_length ? replace(street, *chosen) : 0;
}

int AlsTypeP(street_words* street, int rest_length) {
  std::vector<alias_row> rows;
  const int n = alias_rows(*street, "'P'", &rows);
  if (n <= 0) return n;
  const int limit = nuv_config.DEL_LIMIT;
  if (n == 1) {
    // The alias's own length plays no part here. With a DEL_LIMIT of 30, a rest_length of 31 still
    // fits and 32 does not.
    const bool fits = limit == 0 || rest_length == 0 || rest_length <= limit + 1;
    return fits ? replace(street, rows[0]) : 0;
  }
  const char* number = thread_lookup_scope().primary_number;
  const alias_row* chosen = nullptr;
  // Two passes make a range that holds the number win over a row without a range, wherever the two
  // stand in the order.
  for (const alias_row& a : rows) {
    if (a.range_holds(number)) {
      chosen = &a;
      break;
    }
  }
  // Takes the first row without a range, and only when the pass above chose nothing.
  for (const alias_row& a : rows) {
    if (chosen == nullptr && !a.has_range()) chosen = &a;
  }
  if (chosen == nullptr) return 0;
  // Unlike the single row, the alias's length counts and there is no extra character: with a limit
  // of 30 and a rest_length of 20, an alias line of 10 fits and one of 11 does not.
  const bool fits = limit == 0 || rest_length == 0 || rest_length + chosen->length() <= limit;
  return fits ? replace(street, *chosen) : 0;
}
