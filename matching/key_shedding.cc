// Shedding of the keys whose rows would be too many.
#include "matching/key_shedding.h"

int count_and_shed_keys(key_row_source& source, int key_count, int column, int most_rows, std::int16_t* kept,
                        const key_count_marks& marks, bounded_text* diagnostic) {
  if (diagnostic != nullptr) diagnostic->appendf("key%d: ", column);
  int sum = 0;
  int largest = 0;
  for (int i = 0; i < key_count; ++i) {
    const int rows = source.rows_of(i);
    if (rows < 0) return rows;
    const bool shed = rows > most_rows;
    // A shed key adds 0 to the sum. The cast keeps a count whole only while most_rows is at most
    // 32767.
    kept[i] = static_cast<std::int16_t>(shed ? 0 : rows);
    if (diagnostic != nullptr) {
      if (marks.list_words) diagnostic->appendf("%s/", source.word_of(i));
      diagnostic->appendf("%d%s ", rows, shed ? marks.skip_mark : "");
    }
    sum += kept[i];
    if (kept[i] > kept[largest]) largest = i;
  }
  if (sum <= most_rows) return sum;
  // With most_rows 100, counts 60, 70 and 150 lose the 150 above and the 70 below, and 60 is
  // returned. Counts 80, 90 and 70 still sum to 150 without the largest, so the whole column goes.
  if (kept[largest] == sum || sum - kept[largest] > most_rows) {
    for (int i = 0; i < key_count; ++i) kept[i] = 0;
    if (diagnostic != nullptr) diagnostic->append(" -- SKIP-PRIORITY-KEY");
    return 0;
  }
  sum -= kept[largest];
  kept[largest] = 0;
  if (diagnostic != nullptr) diagnostic->appendf("(SHED) %s", source.word_of(largest));
  return sum;
}
