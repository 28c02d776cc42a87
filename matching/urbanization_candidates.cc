#include "matching/urbanization_candidates.h"

#include <cstring>

#include "common/log.h"
#include "matching/delivery_parse.h"
#include "matching/record_text.h"
#include "matching/thread_record.h"
#include "matching/token_lines.h"
#include "matching/usage_notes.h"
#include "matching/urbanization_search.h"
#include "matching/usage_steps.h"
#include "refdata/street_lookups.h"

namespace {

constexpr const char* kWhere = "trailing_urbanization()";
// Runs of words find_urbanization tries at most.
constexpr int FIND_URBANIZATION_RUNS = 5;
// A trailing text without an urbanization prefix word must be this long
// ('%' included) to be taken as an urbanization the data do not know.
constexpr std::size_t UNKNOWN_URB_TEXT_MIN = 6;
// Scores of a trlurb entry: one urbanization of the name, several.
constexpr std::uint8_t TRAILING_URB_ONE = 100;
constexpr std::uint8_t TRAILING_URB_SEVERAL = 90;

bool same_range(const urb_match& u, int first, int last) { return u.first == first && u.last == last; }

// Takes first..last for the candidate: the urbanization identified last,
// its tokens taken once more and its name the candidate's.
void accept_range(thread_record& r, phy_candidate& c, int first, int last, const char* name) {
  r.urb.counts.identified_first = static_cast<std::int8_t>(first);
  r.urb.counts.identified_last = static_cast<std::int8_t>(last);
  take_tokens(r, first, last);
  copy_cut(c.a.urbanization, sizeof c.a.urbanization, name);
}

int trlurb_count(const thread_record& r, int first, int last) {
  int n = 0;
  for (int i = 0; i < r.urb.counts.trlurb && i < URB_LIST_SIZE; ++i) {
    if (same_range(r.urb.trlurb[i], first, last)) ++n;
  }
  return n;
}

void append_trlurb(thread_record& r, int first, int last, int service, const char* name, int found) {
  std::int16_t& count = r.urb.counts.trlurb;
  if (count < URB_LIST_SIZE) {
    urb_match& m = r.urb.trlurb[count++];
    m = urb_match{};
    m.key_token = 0;
    m.first = first;
    m.last = last;
    m.service = service;
    m.urb_key = 0;
    copy_cut(m.name, sizeof m.name, name);
    m.score = found == 1 ? TRAILING_URB_ONE : TRAILING_URB_SEVERAL;
  }
  if (count >= URB_LIST_SIZE) NUVLogErr(count, kWhere, "FATAL trlurb[] overflow", nullptr);
}

// The words as a name of the candidate's ZIP: the count of urbanizations
// of `service` that bear it (or end in it when `ends_with`), -1 when the
// lookup failed (logged).
int urbanizations_named(thread_record& r, const phy_candidate& c, const char* name, bool ends_with, int service) {
  int count = 0;
  const int rc = service == 1 ? UrbCount1(name, ends_with, c.a.zip_key, &count)
                              : UrbCount0(name, ends_with, c.a.zip_key, &count);
  if (rc != 0) {
    NUVLogErr(rc, kWhere, service == 1 ? "UrbCount1()" : "UrbCount0()", nullptr);
    r.data_failure = 1;
    return -1;
  }
  return count;
}

// The trailing words looked up as an urbanization name of the candidate's
// ZIP; when the data do not know them, still an urbanization when they
// begin with an urbanization word or are long enough.
int trailing_urbanization(thread_record& r, phy_candidate& c, int first, int last) {
  char name[URB_NAME_SIZE];
  if (!join_tokens(r, first, last, name, sizeof name)) return 0;
  const std::uint8_t prefix = r.tokens[first].pr_flags;
  // Without a prefix word the words may end a longer name ("%LAS FLORES").
  const bool ends_with = prefix == 0;
  const std::size_t pattern_length = std::strlen(name) + (ends_with ? 1 : 0);
  if (pattern_length > TRAILING_URB_TEXT_MAX) return 0;
  for (const int service : {1, 0}) {
    const int found = urbanizations_named(r, c, name, ends_with, service);
    if (found < 0) return 0;
    if (found == 0) continue;
    accept_range(r, c, first, last, name);
    append_trlurb(r, first, last, service, name, found);
    ++c.counters[3];
    if (found == 1) {
      usage_heading(c.a, " IDENTIFIED TRAILING URBANIZATION");
      usage_span_item(c.a, service == 1 ? " AMS-II URB FOUND (%s)" : " AMS-II URB (%s)", name, first, last);
    } else {
      usage_heading(c.a, " IDENTIFIED TRAILING URBANIZATIONS - %d", found);
      usage_span_item(c.a, " AMS-II URB (%s)", name, first, last);
    }
    return 1;
  }
  const bool urb_prefix = prefix == PR_URB_PREFIX || prefix == PR_URB_PREFIX_VALUE;
  if (!urb_prefix && pattern_length < UNKNOWN_URB_TEXT_MIN) return 0;
  accept_range(r, c, first, last, name);
  usage_heading(c.a, " IDENTIFIED TRAILING URBANIZATION");
  usage_span_item(c.a, " AMS-II URB FOUND (%s)", name, first, last);
  return 1;
}

// The run from t to its run_end, within the delivery part and untaken;
// -1 when there is none.
int untaken_run_end(const thread_record& r, int t) {
  const int end = run_end(r, t);
  if (end < 0 || end > r.analysis.delivery_last) return -1;
  for (int i = t; i <= end; ++i) {
    if (!token_unused(r, i)) return -1;
  }
  return end;
}

}  // namespace

int urb_for_candidate(thread_record& r, phy_candidate& c) {
  const int name_first = c.first_name_token;
  const int name_last = c.last_name_token;
  for (int i = 0; i < r.urb.counts.expurb && i < URB_LIST_SIZE; ++i) {
    const urb_match& u = r.urb.expurb[i];
    if (u.urb_key != c.a.urb_key || u.score < URB_CANDIDATE_SCORE) continue;
    if (name_first >= 0 && u.first <= name_last && u.last >= name_first) continue;
    copy_cut(c.a.urbanization, sizeof c.a.urbanization, u.name);
    c.urb_entry = static_cast<std::int16_t>(i);
    ++c.counters[0];
    return 1;
  }
  return 0;
}

int urb_list_keys(const thread_record& r, int a, int b, int* keys, int most) {
  int n = 0;
  for (int i = 0; i < r.urb.counts.expurb && i < URB_LIST_SIZE && n < most; ++i) {
    const urb_match& u = r.urb.expurb[i];
    const auto covers = [&u](int t) { return t >= u.first && t <= u.last; };
    if (u.score < URB_CANDIDATE_SCORE || covers(a) || covers(b)) continue;
    keys[n++] = u.urb_key;
  }
  return n;
}

int expurb_match(thread_record& r, phy_candidate& c, int first, int last) {
  char name[URB_NAME_SIZE];
  if (!join_tokens(r, first, last, name, sizeof name)) return 0;
  const int listed = urb_in_list(r, first, last, -1);
  if (listed > 0) {
    usage_heading(c.a, " IDENTIFIED CLUELESS URBANIZATIONS - %d", listed);
    ++c.counters[3];
  } else if (r.urb.counts.isourb > 0 && same_range(r.urb.isourb, first, last)) {
    usage_heading(c.a, " IDENTIFIED IRRATIONAL URBANIZATIONS - %d", 1);
  } else {
    return 0;
  }
  usage_span_item(c.a, " AMS-II URB (%s)", c.a.urbanization, first, last);
  accept_range(r, c, first, last, name);
  return 1;
}

int trlurb_match(thread_record& r, phy_candidate& c, int first, int last) {
  const int listed = trlurb_count(r, first, last);
  if (listed == 0) return trailing_urbanization(r, c, first, last);
  char name[URB_NAME_SIZE];
  if (!join_tokens(r, first, last, name, sizeof name)) return 0;
  accept_range(r, c, first, last, name);
  ++c.counters[3];
  if (listed == 1) {
    usage_heading(c.a, " IDENTIFIED TRAILING URBANIZATION");
  } else {
    usage_heading(c.a, " IDENTIFIED TRAILING URBANIZATIONS - %d", listed);
  }
  usage_span_item(c.a, " AMS-II URB (%s)", name, first, last);
  return 1;
}

int find_urbanization(thread_record& r, phy_candidate& c) {
  int tried = 0;
  for (int t = 0; t <= r.analysis.delivery_last && tried < FIND_URBANIZATION_RUNS; ++t) {
    const int end = untaken_run_end(r, t);
    if (end < 0 || pr_urbanization_words(r, t, end) == 0) continue;
    ++tried;
    if (expurb_match(r, c, t, end) == 1) return 1;
  }
  return 0;
}

int find_trailing_urbanization(thread_record& r, phy_candidate& c, int start) {
  const int name_last = c.last_name_token;
  if (name_last >= 0 && r.tokens[name_last].line_last != 0) return 0;
  int t = start;
  for (; t >= 0 && t <= r.analysis.delivery_last && !token_unused(r, t); ++t) {
    if (t == r.analysis.delivery_last || r.tokens[t].line_last != 0) return 0;
  }
  if (t < 0 || t > r.analysis.delivery_last) return 0;
  const int end = untaken_run_end(r, t);
  if (end < 0 || pr_urbanization_words(r, t, end) == 0) return 0;
  if (expurb_match(r, c, t, end) == 1) return 1;
  return trlurb_match(r, c, t, end);
}
