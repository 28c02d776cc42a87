/*
 * Finds words of the delivery part that no search has used and books them as leftover text. Both
 * leftover_words and collect_leftovers take a run only if none of its tokens is used, and take_run
 * then marks the tokens, so a later pass won't take them again.
 */
#include "matching/leftovers.h"

#include "matching/thread_record.h"
#include "matching/token_lines.h"

namespace {

constexpr int SCORE_MATCHED = 100;

struct token_run {
  int first = -1;
  int last = -1;
};

bool any_used(const thread_record& r, const token_run& run) {
  for (int t = run.first; t <= run.last; ++t) {
    if (r.search.positions.taken[t] != 0) return true;
  }
  return false;
}

// The run's texts become the leftover text; its tokens are used.
void take_run(thread_record& r, const token_run& run) {
  record_type_search_state& s = r.search.record_type;
  (void)join_tokens(r, run.first, run.last, s.leftover_text, sizeof s.leftover_text);  // a cut text still names them
  for (int t = run.first; t <= run.last; ++t) {
    ++r.search.positions.taken[t];
    r.tokens[t].rel_score = SCORE_MATCHED;
  }
}

// Capped at the last slot of the token table, so the loops can't run past it.
int last_delivery_token(const thread_record& r) {
  return r.analysis.delivery_last < MAX_TOKENS ? r.analysis.delivery_last : MAX_TOKENS - 1;
}

}  // namespace

int leftover_flag(thread_record& r, int last) {
  const token_analysis& a = r.analysis;
  // The last delivery token alone doesn't count: with the form ending at 2, delivery_last must be
  // at least 4.
  const bool follows = last >= 0 && last + 1 < a.delivery_last && r.tokens[last].line_last == 0;
  r.search.record_type.leftover_flag = a.forms.form_bits == 0 && follows ? 1 : 0;
  return r.search.record_type.leftover_flag;
}

void leftover_words(thread_record& r, int k) {
  if (k >= 0 && k < last_delivery_token(r) && r.tokens[k].name_word == 0) {
    const int end = run_end(r, k);
    const token_run run{k, end};
    if (end >= k && !any_used(r, run)) take_run(r, run);
  }
  // Done whether or not a run was taken above; a run just taken counts as used here.
  if (r.common.puerto_rico != 0) collect_leftovers(r);
}

void collect_leftovers(thread_record& r) {
  const int last = last_delivery_token(r);
  token_run unused[2];
  int count = 0;
  for (int t = 0; t <= last;) {
    if (r.tokens[t].name_word != 0) {
      ++t;
      continue;
    }
    token_run run{t, t};
    while (run.last < last && r.tokens[run.last + 1].name_word == 0) ++run.last;
    if (!any_used(r, run)) {
      // Further runs are counted but not kept, so that three can be told from two.
      if (count < 2) unused[count] = run;
      ++count;
    }
    t = run.last + 1;
  }
  // For "STE 5 LAS B" with LAS a name word, the free runs are 0 to 1 and 3 to 3. The second ends
  // the part, so "STE 5" is taken.
  const bool second_ends_part = count == 2 && unused[1].last == last && r.tokens[last].name_word == 0;
  if (count == 1 || second_ends_part) take_run(r, unused[0]);
}
