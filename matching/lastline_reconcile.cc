/*
 * Decides whether the ZIP or the state token gives the state of the last line when the two
 * disagree. reconcile_zip_state settles the plain cases itself; a contested one goes to
 * zip_wins_by_city, which probes the city in both states and, when the probes are not clear, asks
 * names_the_zip. The outcome is left in zip_cz, city_cz, the token positions and the caller's
 * flags, which the city resolution then reads.
 */
#include "matching/lastline_reconcile.h"

#include "matching/city_resolve.h"
#include "matching/record_text.h"
#include "matching/thread_record.h"
#include "matching/token_lines.h"
#include "refdata/lookup_sql.h"
#include "refdata/non_postal_lookups.h"

namespace {

// Takes over the key and the code only; the state score stays as the caller leaves it.
void take_zip_state(thread_record& r) {
  r.city_cz.state_key = r.zip_cz.state_key;
  copy_cut(r.city_cz.state_code, sizeof r.city_cz.state_code, r.zip_cz.state_code);
}

// What a probe of the city in one state found.
struct city_probe {
  int score = 0;
  int first = -1;
  int last = -1;
  char name[CITY_NAME_SIZE] = {};
};

// Clears the work name first, so a probe that finds no city cannot return the name of the probe
// before it. The name is copied out because the next probe clears it again; the postal flags go to
// locals and are discarded.
city_probe probe_city(thread_record& r, std::uint8_t* zip_found, int state_key, const char* state_code) {
  city_probe p;
  std::uint8_t postal = 0;
  std::uint8_t nonpostal = 0;
  r.work_cz.city_name[0] = '\0';
  p.score = resolve_city(r, 1, zip_found, state_key, state_code, &postal, &nonpostal, &p.first, &p.last);
  copy_cut(p.name, sizeof p.name, r.work_cz.city_name);
  return p;
}

// Whether the city named in the ZIP's state is the ZIP's own city or a
// name under which the ZIP may be mailed.
bool names_the_zip(thread_record& r, const char* name) {
  if (name[0] == '\0') return false;
  const cityzip_record& zip = r.zip_cz;
  if (load_apz_city(r, zip.state_key, zip.zip_key, zip.state_code) == 0 && same_text(name, r.apz_cz.city_name)) {
    return true;
  }
  // A failed lookup counts as "not a mailing name", but data_failure makes a later stop report
  // CALL_NUV_SUPPORT.
  mailing_name mailing;
  const int rc = ApzMailingName(name, zip.zip_key, zip.state_key, &mailing);
  if (rc < 0) {
    sql_log(rc, "reconcile_zip_state()", "ApzMailingName()");
    r.data_failure = 1;
  }
  return rc > 0;
}

bool zip_wins_by_city(thread_record& r, std::uint8_t* zip_found) {
  const city_probe by_state = probe_city(r, zip_found, r.city_cz.state_key, r.city_cz.state_code);
  const city_probe by_zip = probe_city(r, zip_found, r.zip_cz.state_key, r.zip_cz.state_code);
  // The span is one less than the number of tokens: NEW YORK at 5-6 gives 1. A probe without a
  // city keeps -1 and -1 and gives 0, like a one-word city.
  const int state_span = by_state.last - by_state.first;
  const int zip_span = by_zip.last - by_zip.first;
  // Score and span must not contradict each other. Scores 80 and 100 with spans 0 and 1 let the
  // ZIP win; scores 100 and 90 with the same spans settle nothing, and the name decides.
  if (by_state.score < by_zip.score && state_span <= zip_span) return true;
  if (by_state.score > by_zip.score && state_span >= zip_span) return false;
  return names_the_zip(r, by_zip.name);
}

}  // namespace

int reconcile_zip_state(thread_record& r, std::uint8_t* zip_found, std::uint8_t* state_found,
                        std::uint8_t* zip_dropped) {
  if (*zip_found == 0) return ZIP_STATE_AGREE;
  token_analysis& a = r.analysis;
  lastline_state& l = r.lastline;
  if (*state_found == 0) {
    take_zip_state(r);
    a.state_first = a.state_last = -1;
    return ZIP_STATE_ZIP_WINS;
  }
  if (same_text(r.zip_cz.state_code, r.city_cz.state_code)) {
    r.zip_cz.state_score = r.city_cz.state_score;
    r.city_cz.state_key = r.zip_cz.state_key;
    return ZIP_STATE_AGREE;
  }
  // A split code such as "N Y" scores 90, so it is not overruled outright even from another line.
  bool zip_wins = line_of_token(r, a.zip_token) != line_of_token(r, a.state_first) && r.city_cz.state_score < 90;
  if (!zip_wins) {
    // Set before the probes so that a unique ZIP that loses is not searched
    // as a dropped ZIP; a ZIP that wins leaves the city's validity to the
    // city resolution that follows.
    const std::uint8_t invalid_before = l.unique_zip_city_invalid;
    if (l.zip_is_unique != 0) l.unique_zip_city_invalid = 1;
    zip_wins = zip_wins_by_city(r, zip_found);
    if (zip_wins) l.unique_zip_city_invalid = invalid_before;
  }
  if (zip_wins) {
    // Saved before the range is cleared below; the report shows it as SAVED_STATE_TOKENS.
    a.saved_state_first = a.state_first;
    a.saved_state_last = a.state_last;
    r.city_cz.state_score = -1;
    a.state_first = a.state_last = -1;
    *state_found = 0;
    take_zip_state(r);
    return ZIP_STATE_ZIP_WINS;
  }
  // The order matters: once zip_token is -1 its position is lost.
  a.state_token = a.zip_token;
  a.zip_token = -1;
  // Must be read before cityzip_init clears zip_cz.
  l.dropped_zip_state = static_cast<std::uint8_t>(r.zip_cz.state_key);
  if (l.unique_zip_city_invalid == 0) *zip_dropped = 1;
  cityzip_init(r.zip_cz);
  *zip_found = 0;
  return ZIP_STATE_STATE_WINS;
}
