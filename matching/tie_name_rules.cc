// The rules of the tie-break that weigh how well the close candidates match:
// the REL gap between the first two (":t") and the street name against
// the input words (":n").
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "common/similarity.h"
#include "matching/thread_record.h"
#include "matching/tie_break.h"
#include "matching/tie_rules.h"

namespace {

constexpr int NAME_SCORE_MIN = 60;  // below it a best street name decides nothing
constexpr int SUBSTRING_WEIGHT = 20;

// The non-default city kept unchanged of f loses to a confirmed non-postal
// city of s three points behind, unless the last scoring changed the city
// name.
bool second_wins(const thread_record& r, const considered_candidate& f, const considered_candidate& s) {
  return f.rel - s.rel == 3 && s.dpv_low != 0 && f.dpv_low == 0 && flag(f, BIT_NON_DEFAULT_CITY) &&
         flag(f, BIT_NON_DEFAULT_NAME_KEPT) && flag(s, BIT_NON_POSTAL_CITY) &&
         !flag(r.address_flags, BIT_CITY_NAME_CHANGE);
}

int required_gap(const considered_candidate& f, const considered_candidate& s) {
  if (f.record_type != s.record_type) return 2 + type_rank(f.record_type) - type_rank(s.record_type);
  if (f.name_score == s.name_score) return 2;
  return 2 + (s.name_score - f.name_score + 5) / 10;  // truncated toward zero
}

// The input words of a candidate's name span, joined by single blanks.
std::string span_text(const thread_record& r, const phy_candidate& p) {
  std::string text;
  for (int t = p.first_name_token; t >= 0 && t <= p.last_name_token && t < r.analysis.token_count; ++t) {
    if (!text.empty()) text += ' ';
    text += r.tokens[t].text;
  }
  return text;
}

// 5 without a suffix change; without a directional change 4 more when
// nothing of the directionals and suffix is missing or unused, else 3 more
// with a directional shift.
int name_preference(const considered_candidate& k) {
  int preference = flag(k, BIT_SUFFIX_CHANGE) ? 0 : 5;
  if (!flag(k, BIT_DIR_CHANGE)) {
    if (!flag(k, BIT_DIR_SUFFIX_MISSING)) {
      preference += 4;
    } else if (flag(k, BIT_DIR_SHIFT)) {
      preference += 3;
    }
  }
  return preference;
}

// The best of the measured candidates: the highest score, on an equal
// score the higher preference; an equal preference ties.
struct name_pick {
  int index = -1;
  int score = 0;
  int preference = 0;
  bool tied = false;

  void consider(int i, int s, int p) {
    if (index < 0 || s > score || (s == score && p > preference)) {
      *this = name_pick{i, s, p, false};
    } else if (s == score && p == preference) {
      tied = true;
    }
  }
};

struct measured {
  int index;
  int score;
  int preference;
  std::string span;
};

bool word_texts_empty(const phy_candidate& p) {
  for (const auto& text : p.word_texts) {
    if (text[0] != '\0') return false;
  }
  return true;
}

// Every considered candidate stands for a pool record without unmatched
// name words, and all share their delivery-line changes.
bool names_comparable(thread_record& r) {
  const resolution_record& rr = r.candidates.resolution;
  for (int i = 0; i < rr.considered; ++i) {
    const match_candidate& c = listed(r, i);
    if (c.pool_index < 0 || !word_texts_empty(r.pool[c.pool_index])) return false;
    if (delivery_changes(rr.candidates[i]) != delivery_changes(rr.candidates[0])) return false;
  }
  return true;
}

// Of candidates tied on the name score, the one whose street name shares
// the longest runs with its input words; only when the tie is not of one
// street name.
int break_name_tie(thread_record& r, const std::vector<measured>& all, const name_pick& best) {
  const char* street = listed(r, best.index).street;
  bool other_name = false;
  for (const measured& m : all) {
    if (m.score == best.score && std::strcmp(listed(r, m.index).street, street) != 0) other_name = true;
  }
  if (!other_name) return -1;
  name_pick again;
  for (const measured& m : all) {
    if (m.score != best.score) continue;
    const char* name = listed(r, m.index).street;
    const char* span = m.span.c_str();
    again.consider(m.index, substring_score(name, span) + substring_score(span, name), m.preference);
  }
  return again.tied ? -1 : again.index;
}

}  // namespace

int type_rank(char record_type) {
  switch (record_type) {
    case 'P': return 1;
    case 'H': return 2;
    case 'S': return 3;
    case 'R': return 4;
    case 'G': return 5;
    default: return 0;
  }
}

int substring_score(const char* a, const char* b) {
  const std::size_t la = std::strlen(a);
  const std::size_t lb = std::strlen(b);
  if (la == 0 || lb == 0) return 0;
  if (std::strcmp(a, b) == 0) return 100;
  long long sum = 0;
  for (std::size_t i = 0; i < la; ++i) {
    for (std::size_t j = 0; j < lb; ++j) {
      long long run = 0;
      while (i + run < la && j + run < lb && a[i + run] == b[j + run]) ++run;
      sum += run * run;
    }
  }
  const long long score = sum * SUBSTRING_WEIGHT / static_cast<long long>(la * lb);
  return score > 100 ? 100 : static_cast<int>(score);
}

int tie_gap(thread_record& r) {
  const resolution_record& rr = r.candidates.resolution;
  int f = -1;
  int s = -1;
  for (int i = 0; i < rr.considered && s < 0; ++i) {
    if (!exact_clean(rr.candidates[i])) continue;
    if (f < 0) {
      f = i;
    } else {
      s = i;
    }
  }
  if (f < 0) return 0;
  if (s < 0) return tie_promote(r, f, ":t");
  const considered_candidate& first = rr.candidates[f];
  const considered_candidate& second = rr.candidates[s];
  if (second_wins(r, first, second)) return tie_promote(r, s, ":t");
  return first.rel - second.rel >= required_gap(first, second) ? tie_promote(r, f, ":t") : 0;
}

int tie_name(thread_record& r) {
  if (!names_comparable(r)) return 0;
  const resolution_record& rr = r.candidates.resolution;
  std::vector<measured> all;
  name_pick best;
  for (int i = 0; i < rr.considered; ++i) {
    const considered_candidate& k = rr.candidates[i];
    if (!exact_clean(k)) continue;
    const match_candidate& c = listed(r, i);
    std::string span = span_text(r, r.pool[c.pool_index]);
    const int score = similarity(c.street, span.c_str());
    all.push_back(measured{i, score, name_preference(k), std::move(span)});
    best.consider(i, score, all.back().preference);
  }
  if (best.index < 0 || best.score < NAME_SCORE_MIN) return 0;
  const int winner = best.tied ? break_name_tie(r, all, best) : best.index;
  return winner < 0 ? 0 : tie_promote(r, winner, ":n");
}
