/*
 * Runs a SQL statement, judges its rows by the name in the first field and returns the accepted
 * ones as tab-separated text in a buffer of the calling thread. The overloads that take an
 * sql_statement finish it first, and only a ready one goes on to the overload that runs it.
 * eval_fetch writes rows while they stream; firm_fetch holds them until the stream has ended,
 * because a better score can still discard earlier rows. The text lasts until the same thread's
 * next fetch of that kind overwrites it.
 */
#include "refdata/scored_fetch.h"

#include "refdata/amsii_context.h"
#include "refdata/amsii_query.h"
#include "refdata/lookup_scope.h"
#include "refdata/lookup_scorers.h"
#include "refdata/lookup_sql.h"
#include "refdata/reply_text.h"

namespace {

// Longest name handed to a scorer; the data's names have at most 40.
constexpr std::size_t kNameSize = 256;

// Each array is one byte longer than the text it may hold, for the terminator.
struct firm_line {
  char name[41];
  char unit[5];
  char range[11];
  char def[11];
};

void hold(const row_stream& rows, bool with_name, firm_line* line) {
  copy_text(line->name, sizeof line->name, with_name ? rows.text(0) : std::string_view());
  copy_text(line->unit, sizeof line->unit, rows.text(1));
  copy_text(line->range, sizeof line->range, rows.text(2));
  copy_text(line->def, sizeof line->def, rows.text(3));
}

}  // namespace

char* eval_fetch(const char* location, bool pr, bool street, int limit, const char* word, int anchor, int* count) {
  amsii_thread_context& ctx = thread_amsii_context();
  reply_text text(ctx.scored_rows, sizeof ctx.scored_rows);
  *count = 0;
  name_words_scorer scorer = nullptr;
  // A negative anchor leaves scorer null, and that null selects the unscored row format in the
  // rest of the function.
  if (anchor >= 0) {
    scorer = name_words_hook(location);
    if (scorer == nullptr) {
      *count = kLookupNoScorer;
      return ctx.scored_rows;
    }
  }
  row_stream rows;
  if (const int rc = rows.run(location); rc < 0) {
    *count = rc;
    return ctx.scored_rows;
  }
  const unsigned fields = rows.fields();
  while (rows.next()) {
    name_words_result scored;
    int score = 100;
    if (scorer != nullptr) {
      char name[kNameSize];
      copy_text(name, sizeof name, rows.text(0));
      score = scorer(name, word != nullptr ? word : "", anchor, limit, street, pr, &scored);
      if (score < kKeepScore) continue;
    }
    bool fits = true;
    for (unsigned f = 0; f < fields && fits; ++f) {
      // Without a scorer the last field closes the row; with one it keeps its TAB because the
      // score columns follow.
      const bool row_end = scorer == nullptr && f + 1 == fields;
      fits = text.add(rows.text(f)) && text.add(row_end ? "\r\n" : "\t");
    }
    if (fits && scorer != nullptr) {
      fits = text.addf("%d\t%d\t%d\t%d\t%s\t%s\t%s\r\n", score, scored.first, scored.last, scored.third,
                       scored.first_word, scored.middle_words, scored.last_word);
    }
    // Part of this row may already be written, so the whole text is emptied, including the rows
    // before it.
    if (!fits) {
      sql_log(kAmsiiBadShape, location, "Buffer Overflow");
      text.cut(0);
      *count = kAmsiiBadShape;
      return ctx.scored_rows;
    }
    ++*count;
  }
  // A false next() alone does not tell the end of the rows from a failure; end() does, and a
  // failure voids the rows already written.
  if (rows.end(location) < 0) {
    text.cut(0);
    *count = kAmsiiStatementFailed;
  }
  return ctx.scored_rows;
}

char* firm_fetch(const char* firm_text, int* count) {
  amsii_thread_context& ctx = thread_amsii_context();
  reply_text text(ctx.firm_rows, sizeof ctx.firm_rows);
  *count = 0;
  const firm_name_scorer scorer = firm_name_hook("fx()");
  if (scorer == nullptr) {
    *count = kLookupNoScorer;
    return ctx.firm_rows;
  }
  const lookup_scope& scope = thread_lookup_scope();
  const bool keep_unscored = scope.has_firm_name && !scope.no_firm_mark;
  row_stream rows;
  if (const int rc = rows.run("fx()"); rc < 0) {
    *count = rc;
    return ctx.firm_rows;
  }
  firm_line kept[kFirmRowsKept];
  int held = 0;
  int best = 0;
  while (rows.next()) {
    if (rows.text(0).empty()) continue;
    char name[kNameSize];
    copy_text(name, sizeof name, rows.text(0));
    const int score = scorer(name, firm_text != nullptr ? firm_text : "");
    if (score >= kKeepScore) {
      // best starts at 0, so the first score of 60 or more resets held and drops any unscored
      // rows. Scores 80, 95, 95, 70 leave held at 1, 1, 2, 2.
      if (score > best) {
        best = score;
        held = 0;
      } else if (score < best || held == kFirmRowsKept) {
        continue;
      }
      hold(rows, true, &kept[held++]);
    } else if (best == 0 && keep_unscored && held < kFirmRowsKept) {
      hold(rows, false, &kept[held++]);
    }
  }
  if (rows.end("fx()") < 0) {
    *count = kAmsiiStatementFailed;
    return ctx.firm_rows;
  }
  // At most 100 short lines: they always fit the 64 KiB buffer.
  for (int i = 0; i < held; ++i) {
    (void)text.addf("%s\t%s\t%s\t%s\r\n", kept[i].name, kept[i].unit, kept[i].range, kept[i].def);
  }
  *count = held;
  return ctx.firm_rows;
}

char* eval_fetch(sql_statement& s, const char* location, bool pr, bool street, int limit, const char* word, int anchor,
                 int* count) {
  amsii_thread_context& ctx = thread_amsii_context();
  const int ready = s.finish(location);
  if (ready != kSqlReady) {
    // No reply_text is built on this path, so the terminator must be set here or the previous
    // fetch's text would be returned.
    ctx.scored_rows[0] = '\0';
    *count = ready == kSqlNothing ? 0 : kAmsiiStatementFailed;
    return ctx.scored_rows;
  }
  return eval_fetch(location, pr, street, limit, word, anchor, count);
}

char* firm_fetch(sql_statement& s, const char* firm_text, int* count) {
  amsii_thread_context& ctx = thread_amsii_context();
  const int ready = s.finish("fx()");
  if (ready != kSqlReady) {
    ctx.firm_rows[0] = '\0';
    *count = ready == kSqlNothing ? 0 : kAmsiiStatementFailed;
    return ctx.firm_rows;
  }
  return firm_fetch(firm_text, count);
}
