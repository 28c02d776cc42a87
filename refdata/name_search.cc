/*
 * Builds and runs the SQL that finds street records and firm rows by name within the calling
 * thread's lookup scope. The street searches share one source object that writes the area and
 * fixed conditions, so a count and the select after it cover the same records. Candidates are
 * counted or filtered before the final rows are fetched, and too many end the search with a method
 * code instead of rows. Results lie in buffers of the calling thread, so a caller has to use them
 * before its next search. The scope must be set beforehand, because state, ZIPs and order are read
 * from it.
 */
#include "refdata/name_search.h"

#include <cstring>

#include "common/meta_key.h"
#include "common/pr_prefix.h"
#include "common/simset.h"
#include "common/thread_context.h"
#include "refdata/amsii_context.h"
#include "refdata/amsii_query.h"
#include "refdata/finance_area.h"
#include "refdata/lookup_scope.h"
#include "refdata/lookup_sql.h"
#include "refdata/scored_fetch.h"
#include "refdata/street_lookups.h"

namespace {

// The same place name goes into each log entry here, so the method code and routine name are what
// tell the failing steps apart.
constexpr const char* kWhere = "fx()";
// Exactly 128 candidates are still fetched; 129 give method 7.
constexpr int kMostCandidates = 128;
// At most 128 keys are listed, which leaves 16 characters for each with its separator.
constexpr std::size_t kKeyListSize = 2048;
constexpr std::size_t kNameCopySize = 129;
// The ZIP keys of Apc2StrCount's cities: a list that a statement can hold.
constexpr std::size_t kZipListSize = amsii_thread_context::kStatementSize;

// The answer of a search: method, rows and their text.
struct search_answer {
  int* rows;
  int* method;

  // Without a text the thread's scored-rows buffer is emptied and returned, so callers get an
  // empty string and never null, and no rows of an earlier search show through.
  char* give(int method_code, char* text = nullptr, int row_count = 0) const {
    *method = method_code;
    *rows = row_count;
    if (text != nullptr) return text;
    char* empty = thread_amsii_context().scored_rows;
    empty[0] = '\0';
    return empty;
  }
  char* failed(int method_code, const char* routine) const {
    sql_log(method_code, kWhere, routine);
    return give(method_code);
  }
};

bool has_digit(const char* text) {
  for (; *text != '\0'; ++text) {
    if (*text >= '0' && *text <= '9') return true;
  }
  return false;
}

bool puerto_rico() { return thread_common_context().puerto_rico != 0; }

// The street source of the searches with the scope's area (or the
// address's ZIP key alone) and the fixed conditions.
struct street_source {
  int state;
  const lookup_scope& scope;
  // Set only when the scope is not already one ZIP; the scope's ZIP list and order then go unused.
  bool zip_only;                        // the address's ZIP key instead of the scope's ZIPs
  int suffix_key;                       // -2: no suffix condition; -1: IS NULL
  int sdr;                              // -2: no directional condition; -1: IS NULL
  int post_code;                        // 0: no post-directional condition
  const char* excluded;                 // street keys left out; may be empty or null
  const urbanization_condition& extra;  // the engine's urbanization condition

  // The area condition is written first, so each later condition, here and in the callers, can
  // simply begin with AND.
  void select(sql_statement& s, const char* columns) const {
    s.addf("SELECT %s FROM str_%d str JOIN pnm ON str.pnm=pnm.pnm ", columns, state);
    if (zip_only) {
      s.addf("WHERE str.apz=%d", scope.zip_key);
    } else {
      s.zip_area(scope.zips);
    }
    if (suffix_key != -2) s.add(" AND ").key_or_null("str.sfx", suffix_key);
    if (sdr != -2) s.add(" AND ").key_or_null("str.sdr", sdr);
    // Only the low four bits of sdr are compared: an sdr of 37 gives 37 & 15 = 5 and matches post
    // code 5 whatever its higher bits. A NULL sdr never matches.
    if (post_code != 0) s.addf(" AND (str.sdr&15)=%d", post_code);
    if (excluded != nullptr && excluded[0] != '\0') s.add(" AND ").key_exclusion("str.aps", excluded);
    s.urbanization(extra);
  }
  void order(sql_statement& s) const {
    if (!zip_only) s.zip_order_by(scope.order, scope.order_zip_key);
  }
};

// Both modes select eight columns, with NULL holding the place of apu, so column positions stay
// the same.
const char* street_columns() {
  return puerto_rico() ? "pnm.nam,str.rng,str.aps,str.apz,str.sfx,str.sdr,str.svc,str.apu"
                       : "pnm.nam,str.rng,str.aps,str.apz,str.sfx,str.sdr,str.svc,NULL";
}

// Counts the distinct street names of the source that name equals (or
// matches as a pattern).
int count_names(const street_source& src, const char* name) {
  // Names are counted, not street records: one name on 300 records counts as 1 against the
  // candidate limit.
  sql_statement s;
  src.select(s, "count(DISTINCT pnm.nam)");
  s.add(" AND ").name_condition("pnm.nam", name);
  return sql_count(s, kWhere, nullptr);
}

}  // namespace

// Tries the name as spelled, then its sound, unless the name suits the sound step well enough to
// start there. The sound step takes names with a matching phonetic code, keeps the similar ones in
// the similar-name set, and fetches the streets of those names by key.
char* StrByName(bool one_zip, bool filter, bool no_fallback, const urbanization_condition& extra, int limit,
                int* anchor, const char* name, const char* predir, const char* postdir, const char* suffix, int* rows,
                int* method) {
  const search_answer a{rows, method};
  if (!finance_area_has(kFlagStreets)) return a.give(6);
  lookup_scope& scope = thread_lookup_scope();
  const int state = scope_state_key(kWhere);
  const bool zip_only = one_zip && scope.scope_kind != lookup_scope::kOneZip;
  if (state < 0) return a.give(-1);
  // The ZIP list matters only when it is the search area; a zip_only search uses scope.zip_key and
  // may go on with an empty list.
  if (!zip_only && scope.zips.empty()) return a.give(6);
  street_source src{state, scope, zip_only, -2, -2, 0, "", extra};
  if (filter) {
    if (suffix_condition_key(suffix, &src.suffix_key) < 0) return a.give(-1);
    src.sdr = directional_byte(predir, postdir);
  }
  const bool pr = puerto_rico();
  char copy[kNameCopySize];
  // Works on a copy because pr_name_append may lengthen the name, which belongs to the caller.
  copy_text(copy, sizeof copy, name != nullptr ? name : "");
  if (pr && pr_name_append(copy, sizeof copy, scope.pr_unit_word, scope.pr_extra_word) == 1) ++*anchor;
  const int prefix = pr ? pr_street_prefix_len(copy) : 0;
  // A prefix length of 6 makes rest start at the seventh character; 0 and -1 leave the whole copy.
  const char* rest = prefix > 0 ? copy + prefix : copy;
  const bool fallback = !one_zip && !no_fallback;
  // A name like BROADWAY goes straight to the sound step, while a one-letter name or one with a
  // digit, such as 5TH, is first searched as spelled.
  const bool by_sound_first = fallback && prefix != -1 && std::strlen(rest) > 1 && !has_digit(rest);

  if (!by_sound_first) {
    bool select = true;
    // Only a pattern can match many names, so a plain name is selected without a count. A pattern
    // that matches nothing skips the select but may still go on to the sound step.
    if (sql_is_pattern(copy)) {
      const int n = count_names(src, copy);
      if (n < 0) return a.failed(-1, "CountAMSII()");
      if (n > kMostCandidates) return a.give(7);
      select = n > 0;
    }
    if (select) {
      sql_statement s;
      src.select(s, street_columns());
      s.add(" AND ").name_condition("pnm.nam", copy);
      src.order(s);
      int n = 0;
      char* text = eval_fetch(s, kWhere, pr, true, limit, "", -1, &n);
      if (n < 0) return a.failed(-2, "eval_fetch()");
      if (n > 0) return a.give(1, text, n);
    }
    if (!fallback) return a.give(6);
  }

  // By sound.
  if (prefix == -1) return a.give(6);
  uint32_t c1 = 0, c2 = 0;
  meta_word_key(rest, &c1, &c2);
  // Without a primary code there is nothing to compare by sound.
  if (c1 == 0) return a.give(6);
  char sx[kSxClauseSize];
  sx_clause(c1, c2, sx);
  int found = 0;
  char* names = nullptr;
  {
    // Each half repeats the full area and conditions, one testing sx1 and the other sx2; UNION
    // drops duplicates, so a name matching on both codes is loaded once.
    sql_statement s;
    src.select(s, "DISTINCT pnm.nam,pnm.pnm");
    s.addf(" AND str.sx1%s UNION ", sx);
    src.select(s, "DISTINCT pnm.nam,pnm.pnm");
    s.addf(" AND str.sx2%s", sx);
    names = sql_fetch(s, kWhere, &found, nullptr, 0);
  }
  if (found < 0) return a.failed(-3, "FetchAMSII()");
  if (found == 0) return a.give(6);
  const int accepted = simset_load(1, SIMSET_STREET, names, rest, found);
  if (accepted < 0) return a.failed(-3, "simset_load()");
  // The limit applies to the names kept, not to those found: 300 found with 40 accepted goes on,
  // while 129 accepted gives 7.
  if (accepted == 0 || accepted > kMostCandidates) {
    simset_free();
    return a.give(accepted == 0 ? 6 : 7);
  }
  char keys[kKeyListSize];
  if (simset_id_list(keys, sizeof keys) < 0) return a.failed(-3, "simset_id_list()");
  sql_statement s;
  src.select(s, street_columns());
  s.add(" AND ").key_condition("pnm.pnm", keys);
  src.order(s);
  int n = 0;
  // The scoring gets the caller's anchor, already moved by one if a word was appended above; the
  // search as spelled passes -1 instead.
  char* text = eval_fetch(s, kWhere, pr, true, limit, "", *anchor, &n);
  if (n < 0) return a.failed(-5, "eval_fetch()");
  return n > 0 ? a.give(2, text, n) : a.give(6);
}

char* StrScrap(const char* excluded, int limit, int anchor, const char* word, const char* first_name,
               const char* second_name, const char* postdir, const char* suffix, int* rows, int* method) {
  const search_answer a{rows, method};
  // method carries the request in and the answer out, so it is read before anything is written to
  // it.
  const int method_in = *method;
  if (!finance_area_has(kFlagStreets)) return a.give(6);
  lookup_scope& scope = thread_lookup_scope();
  const int state = scope_state_key(kWhere);
  if (state < 0) return a.give(-1);
  if (scope.zips.empty()) return a.give(6);
  // street_source keeps only a reference to the condition, so this has to be a named object that
  // outlives src.
  const urbanization_condition no_urbanization_condition;
  street_source src{state, scope, false, -2, -2, 0, excluded, no_urbanization_condition};
  if (suffix != nullptr && suffix[0] != '\0' && suffix_condition_key(suffix, &src.suffix_key) < 0) return a.give(-1);
  if (postdir != nullptr) src.post_code = fcmn_dir_code(postdir);
  const bool pr = puerto_rico();
  const bool second = second_name != nullptr && second_name[0] != '\0';

  // One name: counted, then fetched; returns the rows, or null when none.
  auto search = [&](const char* name, int count_failure, int fetch_failure, int found_method) -> char* {
    // A null return means that this name found nothing and the next may be tried. Failures and too
    // many candidates return a text, if an empty one, and so end the whole search.
    const int n = count_names(src, name);
    if (n < 0) return a.failed(count_failure, "CountAMSII()");
    if (n > kMostCandidates) return a.give(7);
    if (n == 0) return nullptr;
    sql_statement s;
    src.select(s, street_columns());
    s.add(" AND ").name_condition("pnm.nam", name);
    src.order(s);
    int fetched = 0;
    char* text = limit == -1 ? sql_fetch(s, kWhere, &fetched, nullptr, 0)
                             : eval_fetch(s, kWhere, pr, true, limit, word != nullptr ? word : "", anchor, &fetched);
    if (fetched < 0) return a.failed(fetch_failure, limit == -1 ? "FetchAMSII()" : "eval_fetch()");
    return fetched > 0 ? a.give(found_method, text, fetched) : nullptr;
  };

  if (method_in == 0) {
    char copy[kNameCopySize];
    copy_text(copy, sizeof copy, first_name != nullptr ? first_name : "");
    // The result is dropped because anchor is passed by value here and is not moved for an
    // appended word.
    if (pr) (void)pr_name_append(copy, sizeof copy, scope.pr_unit_word, scope.pr_extra_word);
    // Method 1 tells the caller that a second name remains untried; a first name given alone is
    // reported as 2.
    if (char* found = search(copy, -1, -2, second ? 1 : 2)) return found;
  }
  if (second) {
    if (char* found = search(second_name, -3, -4, 2)) return found;
  }
  return a.give(6);
}

// Works in two steps: the city keys are turned into a list of ZIP keys, then the streets in those
// ZIPs are counted by name.
int Apc2StrCount(const char* name, int city_key, const char* city_list) {
  if (!finance_area_has(kFlagStreets)) return 0;
  const int state = scope_state_key(kWhere);
  if (state < 0) return kAmsiiStatementFailed;
  char zips[kZipListSize];
  {
    sql_statement s;
    s.addf("SELECT apz FROM zp5_%d WHERE ", state);
    if (city_key != -1) {
      s.addf("apc=%d", city_key);
    } else {
      s.key_condition("apc", city_list != nullptr ? city_list : "");
    }
    int n = 0;
    const char* list = sql_fetch_list(s, kWhere, &n);
    if (n < 0) return kAmsiiStatementFailed;
    if (n == 0) return 0;
    // A list that does not fit with its terminator is refused, since a cut one would lose ZIPs or
    // end in a wrong key.
    if (std::strlen(list) >= sizeof zips) {
      sql_log(kAmsiiStatementFailed, kWhere, "statement too long");
      return kAmsiiStatementFailed;
    }
    copy_text(zips, sizeof zips, list);
  }
  auto build = [&](sql_statement& s, const char* columns) {
    s.addf("SELECT %s FROM str_%d str JOIN pnm ON str.pnm=pnm.pnm WHERE ", columns, state)
        .key_condition("str.apz", zips)
        .add(" AND ")
        .name_condition("pnm.nam", name != nullptr ? name : "");
  };
  {
    sql_statement s;
    // Counts street records, unlike count_names: a single name on 130 records already gives 7.
    build(s, "count(*)");
    const int n = sql_count(s, kWhere, nullptr);
    if (n < 0) {
      sql_log(kAmsiiStatementFailed, kWhere, "CountAMSII()");
      return kAmsiiStatementFailed;
    }
    if (n > kMostCandidates) return 7;
    if (n == 0) return 0;
  }
  sql_statement s;
  build(s, "pnm.nam,str.rng,str.aps,str.apz");
  return s.finish(kWhere) == kSqlReady ? 1 : kAmsiiStatementFailed;
}

char* FirmByName(const char* firm, const char* secondary, int street_key, const char* number_or_word, int firm_key,
                 int* rows, int* method) {
  *rows = 0;
  amsii_thread_context& ctx = thread_amsii_context();
  // Cleared at the start because each answer without rows returns this buffer.
  ctx.firm_rows[0] = '\0';
  auto give = [&](int method_code, char* text = nullptr, int row_count = 0) {
    *method = method_code;
    *rows = row_count;
    return text != nullptr ? text : ctx.firm_rows;
  };
  if (!finance_area_has(kFlagFirms)) return give(6);
  const int state = scope_state_key(kWhere);
  if (state < 0) return give(-1);
  const int group = lookup_scope_group(thread_lookup_scope());
  const char* name = firm != nullptr ? firm : "";
  const char* key_word = number_or_word != nullptr ? number_or_word : "";
  uint32_t code = 0;
  uint32_t alternate = 0;
  // Digits only, with no blank: the number goes into the statement as it is.
  const bool by_number = key_word[0] != '\0' && std::strspn(key_word, "0123456789") == std::strlen(key_word);
  // The code stays 0 for an empty word or a number, whose conditions do not use it.
  if (key_word[0] != '\0' && !by_number) meta_word_key(key_word, &code, &alternate);

  enum class name_filter { none, equal, first_letter };
  auto build = [&](sql_statement& s, const char* columns, name_filter filter) {
    s.addf("SELECT %s FROM hgr_%d hgr JOIN fnm_%d fnm ON hgr.fnm=fnm.fnm WHERE hgr.apg=%d AND hgr.aps=%d AND ", columns,
           state, state, group, street_key);
    secondary_condition(s, "hgr.sno", secondary);
    if (firm_key != -1) s.addf(" AND hgr.fnm=%d", firm_key);
    if (key_word[0] == '\0') {
      s.add(" AND hgr.svc=1");
    } else if (by_number) {
      // For 120, kind 2 matches only def 120, while kind 3 matches def 120 and lower, such as 100,
      // but not 130.
      s.addf(" AND ((hgr.svc IN (2,3) AND hgr.def=%s) OR (hgr.svc=3 AND hgr.def<%s))", key_word, key_word);
    } else {
      // Rows of kind 5 pass whatever their def, so the code narrows only those of kind 4.
      s.addf(" AND ((hgr.svc IN (4,5) AND hgr.def=%u) OR hgr.svc=5)", code);
    }
    if (filter == name_filter::equal) s.add(" AND fnm.nam=").literal(name);
    // Taking one character needs a name that is not empty; the filter is set only after that was
    // checked.
    if (filter == name_filter::first_letter) s.add(" AND fnm.nam LIKE ").begins_with(std::string_view(name, 1));
  };
  auto count = [&](name_filter filter) {
    sql_statement s;
    build(s, "count(*)", filter);
    return sql_count(s, kWhere, nullptr);
  };

  auto count_failed = [&](int method_code) {
    sql_log(method_code, kWhere, "CountAMSII()");
    return give(method_code);
  };
  // The name narrows the search only when there are too many rows. With 500 rows, none of exactly
  // that name and 60 sharing its first letter, the 60 are fetched; if 200 have the exact name, the
  // answer is 7.
  name_filter filter = name_filter::none;
  int n = count(filter);
  if (n < 0) return count_failed(-1);
  if (n > kMostCandidates && name[0] != '\0') {
    filter = name_filter::equal;
    n = count(filter);
    if (n < 0) return count_failed(-2);
    if (n == 0) {
      filter = name_filter::first_letter;
      n = count(filter);
      if (n < 0) return count_failed(-3);
    }
  }
  if (n > kMostCandidates) return give(7);
  if (n == 0) return give(6);

  sql_statement s;
  // Uses the filter of the last count, so the rows fetched are those that passed the limit.
  build(s, "fnm.nam,hgr.uty,hgr.rng,hgr.def", filter);
  int fetched = 0;
  char* text = nullptr;
  // Scoring needs a name and an open choice of firm; with a given firm key or no name the rows are
  // taken unscored.
  if (firm_key == -1 && name[0] != '\0') {
    text = firm_fetch(s, name, &fetched);
    if (fetched < 0) {
      sql_log(-5, kWhere, "firm_fetch()");
      return give(-5);
    }
  } else {
    text = sql_fetch(s, kWhere, &fetched, nullptr, 0);
    if (fetched < 0) {
      sql_log(-4, kWhere, "FetchAMSII()");
      return give(-4);
    }
  }
  return fetched > 0 ? give(0, text, fetched) : give(6);
}
