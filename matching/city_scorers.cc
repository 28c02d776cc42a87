/*
 * Rates how the city and ZIP of a candidate address differ from those of the input, and settles
 * the city name to put out. eval_city_elements compares the two sides and may already rewrite
 * apz_cz.city_name; city_zip_score turns its findings into flags, notes, penalties and bonuses.
 * moved_zip_city_score takes a shorter path without that comparison. They share the thread record,
 * and the later steps of city_zip_score read address flags set by the earlier ones, so the order
 * of the steps matters. A failed lookup is logged and sets data_failure.
 */
#include "matching/city_scorers.h"

#include <cstring>

#include "common/cass_log.h"
#include "common/similarity.h"
#include "common/word_compare.h"
#include "common/words.h"
#include "matching/name_word_score.h"
#include "matching/score_marks.h"
#include "matching/thread_record.h"
#include "matching/unique_zip_score.h"
#include "refdata/lookup_sql.h"
#include "refdata/non_postal_lookups.h"

namespace {

// Handed to the shared helpers, so that the log names the function whose lookup failed.
constexpr const char* kEvalCity = "eval_city_elements()";
constexpr const char* kMovedCity = "moved_zip_city_score()";

// What ApzMailingName says of the input city in the candidate's ZIP.
enum class mailing_kind { none, mailing, mailing_abbreviation, other };

void set_city(char (&out)[CITY_NAME_SIZE], const char* name) { copy_text(out, sizeof out, name); }

// ApzMailingName answers 0 both for no rows and for rows that may not be
// mailed; only the largest svc tells them apart, so rows without any
// mailable one read as no name at all.
bool mailing_kind_of(thread_record& r, const char* where, int zip_key, mailing_kind* kind) {
  mailing_name m;
  const int rc = ApzMailingName(r.lastline.city_text, zip_key, r.apz_cz.state_key, &m);
  if (rc < 0) {
    sql_log(rc, where, "ApzMailingName()");
    r.data_failure = 1;
    return false;
  }
  // 1 has to be tested before the general positive case, which would otherwise take an
  // abbreviation for a plain mailing name.
  if (rc == 1) {
    *kind = mailing_kind::mailing_abbreviation;
  } else if (rc > 0) {
    *kind = mailing_kind::mailing;
  } else {
    *kind = m.svc_high > 0 ? mailing_kind::other : mailing_kind::none;
  }
  return true;
}

// Puts the input city into the output city, through choose_city_name
// when it is an abbreviation's full name.
void take_input_city(thread_record& r, mailing_kind kind) {
  if (kind == mailing_kind::mailing_abbreviation) {
    choose_city_name(r, r.apz_cz.city_name, r.lastline.city_text);
  } else {
    set_city(r.apz_cz.city_name, r.lastline.city_text);
  }
}

// On false the failure is already logged and name must not be used.
bool non_default_name(thread_record& r, const char* where, int city_name_value, char (&name)[kCityNameSize]) {
  const int rc = NdlCty(r.apz_cz.state_key, city_name_value, name);
  if (rc < 0) {
    sql_log(rc, where, "NdlCty()");
    r.data_failure = 1;
    return false;
  }
  return true;
}

// Sets city to -1 for no input city and to 1 for a city that is kept; otherwise it stays at its
// initial value. The plain text comparisons come first, so an equal name needs no lookup. Returns
// false just for a failed lookup.
bool city_result(thread_record& r, const candidate_address& a, city_elements* out) {
  const lastline_state& l = r.lastline;
  cityzip_record& cz = r.apz_cz;
  if (l.city_found == 0) {
    out->city = -1;
    return true;
  }
  if (std::strcmp(l.city_text, cz.city_name) == 0) {
    out->city = 1;
    return true;
  }
  if (cz.abbreviation[0] != '\0' && std::strcmp(l.city_text, cz.abbreviation) == 0) {
    // Below a score of 100 the abbreviation has to win against the full name in choose_city_name;
    // from 100 on it is taken as it stands.
    if (r.search.search_cz.city_score < 100) {
      choose_city_name(r, cz.city_name, cz.abbreviation);
    } else {
      set_city(cz.city_name, cz.abbreviation);
    }
    out->city = 1;
    return true;
  }
  mailing_kind kind = mailing_kind::none;
  if (!mailing_kind_of(r, kEvalCity, a.zip_key, &kind)) {
    out->city = 1;  // nothing decided: the city counts as kept, not changed
    return false;
  }
  if (kind == mailing_kind::none) return true;
  // The name exists but may not be mailed, so the candidate's own name stays. The key check below
  // can still count the city as kept.
  if (kind == mailing_kind::other) {
    out->non_mailing = 1;
  } else {
    take_input_city(r, kind);
  }
  // The names differ, but the keys can still show one city: the candidate's key is that of the
  // ZIP's city, of the resolved city, or one listed for the resolved non-postal name.
  if (cz.city_key == r.zip_cz.city_key || cz.city_key == r.city_cz.city_key ||
      key_in_comma_list(cz.city_key, r.city_cz.npc_city_key_list)) {
    out->city = 1;
    out->mailing = 1;
  }
  return true;
}

// Rates the name behind city_name_value against the input city: 5 when equal or when IsApnFullName
// confirms it, 0 when the words match, -5 otherwise.
bool non_default_result(thread_record& r, int city_name_value, city_elements* out) {
  char name[kCityNameSize] = {};
  if (!non_default_name(r, kEvalCity, city_name_value, name)) return false;
  const lastline_state& l = r.lastline;
  if (l.city_found == 0) {
    set_city(r.apz_cz.city_name, name);
    return true;
  }
  if (std::strcmp(name, l.city_text) == 0) {
    out->non_default = 5;
  } else if (city_words_match(r, name) != 0) {
    out->non_default = 0;
  } else {
    const int full = IsApnFullName(r.apz_cz.state_key, city_name_value);
    if (full < 0) {
      sql_log(full, kEvalCity, "IsApnFullName()");
      r.data_failure = 1;
      return false;
    }
    if (full == 1) {
      out->non_default = 5;
      // Returns here because the assignment at the end would replace the input city with the
      // looked-up name.
      set_city(r.apz_cz.city_name, l.city_text);
      return true;
    }
    out->non_default = -5;
  }
  set_city(r.apz_cz.city_name, name);
  return true;
}

bool zip_in_npc_list(const thread_record& r, int zip_key) {
  return key_in_comma_list(zip_key, r.search.search_cz.npc_zip_key_list);
}

bool conflicting_state(const thread_record& r) {
  return r.analysis.state_token >= 0 || r.analysis.saved_state_first >= 0;
}

}  // namespace

bool eval_city_elements(thread_record& r, const scored_candidate& c, bool non_default, city_elements* out) {
  *out = city_elements{};
  if (r.lastline.zip_found == 0) {
    out->zip = -1;
  } else {
    out->zip = r.zip_cz.zip_key == c.a.zip_key ? 1 : 0;
  }
  // A failure here skips the non-default part; what was filled so far stays in *out.
  if (!city_result(r, c.a, out)) return false;
  return !non_default || non_default_result(r, c.city_name_value, out);
}

void city_zip_score(thread_record& r, const scored_candidate& c) {
  candidate_address& a = c.a;
  // Read before the steps below add notes of their own.
  const bool plus = note_has(a, "+");
  city_elements e;
  eval_city_elements(r, c, plus, &e);  // a failure is logged and charges nothing

  if (plus) {  // 1. non-default city
    address_flag_set(r, 24);
    flags_set(15);
  }
  // 2. City.
  if (e.city == 0) {
    address_flag_set(r, 30);
    note_add(a, "C");
    flags_set(11);
  }
  if (e.mailing != 0) {
    address_flag_set(r, 26);
    if (!plus) {
      note_add(a, "W");
      flags_set(14);
    }
  } else if (e.city == -1) {
    address_flag_set(r, 25);
    note_add(a, "I");
    flags_set(13);
  } else if (!plus && e.city != 0 && r.lastline.zip_found != 0 &&
             std::strcmp(r.zip_cz.city_name, r.apz_cz.city_name) != 0) {
    // The city is kept but is not the name held for the input ZIP. The comparison uses the output
    // name, which the evaluation above may have changed.
    address_flag_set(r, 26);
    note_add(a, "W");
    flags_set(14);
  }
  // 3. ZIP.
  if (e.zip == 0) {
    address_flag_set(r, 29);
    note_add(a, "Z");
    flags_set(18);
  } else if (conflicting_state(r)) {
    address_flag_set(r, 29);
    note_add(a, "Z");
    flags_set(17);
    // Charged when the ZIP itself did not change; a changed ZIP takes the branch above and is
    // charged in step 5.
    charge_penalty(r, 5, 3);
  }
  // 4. Non-default city, or a non-postal name that may not be mailed.
  bool non_mailing_change = false;
  if (plus) {
    if (e.non_default < 0) {
      address_flag_set(r, 28);
      note_add(a, "R");
      flags_set(12);
      charge_penalty(r, 23, 3);
    } else if (e.non_default > 0) {
      grant_bonus(r, 6, 3);
    } else if (address_flag(r, 24)) {
      address_flag_set(r, 27);
    }
  } else if (e.non_mailing != 0) {
    non_mailing_change = true;
    address_flag_set(r, 28);
    note_add(a, "R");
    flags_set(12);
    // An input city resolved as a non-postal name costs 3, any other name that may not be mailed
    // costs 10.
    if (r.lastline.city_is_nonpostal_name != 0) {
      charge_penalty(r, 25, 3);
    } else {
      charge_penalty(r, 24, 10);
    }
  }
  // 5. City and ZIP changes.
  const bool city_changed = e.city == 0 || non_mailing_change;
  // An invalid unique ZIP needs its own test: resolving the city cleared zip_found, so e.zip is -1
  // and shows no change.
  const bool zip_changed = e.zip == 0 || conflicting_state(r) || r.lastline.unique_zip_city_invalid != 0;
  const cityzip_record& context = r.search.search_cz;
  bool zip_change_perfect = false;
  // When both changed, one charge of 20 stands in for the separate city and ZIP charges below.
  if (city_changed && zip_changed) {
    note_add(a, "K6");
    address_flag_set(r, 51);
    charge_penalty(r, 6, 20);
  } else if (!address_flag(r, 29)) {
    // The city changed and the ZIP did not: 3 when the candidate's ZIP is listed for the
    // non-postal name, 5 when it is not or when there are no such rows.
    if (address_flag(r, 30)) {
      if (context.npc_rows <= 0) {
        charge_penalty(r, 8, 5);
      } else if (zip_in_npc_list(r, a.zip_key)) {
        charge_penalty(r, 4, 3);
      } else {
        charge_penalty(r, 7, 5);
      }
    }
    if (address_flag(r, 26) && !address_flag(r, 28)) charge_penalty(r, 26, 3);
  } else if (!conflicting_state(r)) {
    if (e.mailing != 0 && context.npc_rows > 0) {
      charge_penalty(r, zip_in_npc_list(r, a.zip_key) ? 1 : 3, zip_in_npc_list(r, a.zip_key) ? 3 : 10);
    } else if (r.search.counts.unique_zip_result >= 2 && address_flag(r, 7) &&
               (c.pool == nullptr || c.pool->name_score == 100)) {
      // Remembered for step 7, which then leaves out its charge of 10 for the same ZIP change.
      zip_change_perfect = true;
      charge_penalty(r, 2, 0);
    } else {
      charge_penalty(r, 1, 3);
    }
  }
  // 6. Implied city.
  if (address_flag(r, 25)) charge_penalty(r, 15, 5);
  // 7. The candidate's own unique ZIP, or a unique ZIP of the input that
  // the candidate does not carry.
  const lastline_state& l = r.lastline;
  if (r.apz_cz.unique_zip != 0) {
    unique_zip_score(r, c);
  } else if (l.zip_is_unique != 0 && l.unique_zip_city_invalid == 0) {
    if (r.search.counts.unique_zip_mode == 1) {
      charge_penalty(r, 55, 20);
    } else if (l.zip4_addon[0] != '\0') {
      charge_penalty(r, 56, 15);
    } else if (!zip_change_perfect) {
      charge_penalty(r, 57, 10);
    }
  }
}

void moved_zip_city_score(thread_record& r, const scored_candidate& c) {
  candidate_address& a = c.a;
  if (r.words.pass_kind == 1) {
    note_add(a, ">");
    address_flag_set(r, 11);
    r.search.search_cz.city_score = 100;
    flags_set(16);
  } else {
    note_add(a, "<");
    address_flag_set(r, 40);
    r.search.search_cz.city_score = 100;
    flags_set(20);
    // Just this branch costs points; both set the city score to 100.
    charge_penalty(r, 17, 10);
  }
  if (note_has(a, "+")) {
    address_flag_set(r, 24);
    flags_set(15);
    char name[kCityNameSize] = {};
    if (non_default_name(r, kMovedCity, c.city_name_value, name)) set_city(r.apz_cz.city_name, name);
    // A "+" candidate has its name from NdlCty, so the mailing name lookup below must not replace
    // it.
    return;
  }
  if (std::strcmp(r.lastline.city_text, r.apz_cz.city_name) == 0) return;
  mailing_kind kind = mailing_kind::none;
  if (!mailing_kind_of(r, kMovedCity, a.zip_key, &kind)) return;
  // For the other two kinds the candidate's own name stays.
  if (kind == mailing_kind::mailing || kind == mailing_kind::mailing_abbreviation) take_input_city(r, kind);
}

// Replaces out with other when other suits the resolved city better; otherwise out is left alone.
// The rules are tried in order, and the first that applies decides.
void choose_city_name(const thread_record& r, char (&out)[CITY_NAME_SIZE], const char* other) {
  const char* resolved = r.lastline.city_name;
  const bool abbreviates_out = fcmn_abbrev_of(resolved, out) != 0;
  const bool abbreviates_other = fcmn_abbrev_of(resolved, other) != 0;
  // Decides when exactly one of the two names passes the abbreviation test against the resolved
  // name.
  if (abbreviates_out != abbreviates_other) {
    if (abbreviates_other) set_city(out, other);
    return;
  }
  const token_analysis& an = r.analysis;
  const int city_tokens = an.city_first >= 0 ? an.city_last - an.city_first + 1 : 0;
  fcmn_word_list words;
  if (fcmn_words(other, words) > city_tokens) {
    std::size_t token_length = 0;
    for (int t = an.city_first; t >= 0 && t <= an.city_last; ++t) token_length += std::strlen(r.tokens[t].text);
    std::size_t other_length = 0;
    // Blanks are left out because the token lengths hold none. For the tokens NEW and YORK, 7
    // letters, NEW YORK CITY counts 11 and is taken.
    for (const char* p = other; *p != '\0'; ++p) other_length += *p != ' ' ? 1 : 0;
    if (other_length >= token_length) set_city(out, other);
    return;
  }
  // The similarity must be strictly higher, so equal names leave out unchanged.
  if (std::strlen(other) >= std::strlen(resolved) && similarity(other, resolved) > similarity(out, resolved)) {
    set_city(out, other);
  }
}
