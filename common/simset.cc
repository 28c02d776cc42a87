/*
 * Filters rows of names and ids by likeness to a name, keeps the accepted ones in a tree ordered
 * by score and id, and writes their ids as a comma list. simset_load checks the counted rows
 * before it changes the text or the set, then cuts, scores and stores them one by one.
 * simset_id_list walks the tree with write_id and then empties it. Tree and list position live in
 * the thread's context, so a load and its list belong on the same thread.
 */
#include "common/simset.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/log.h"
#include "common/pr_prefix.h"
#include "common/similarity.h"
#include "common/thread_context.h"
#include "common/word_compare.h"
#include "platform/fault.h"

namespace {

constexpr int kMinScore = 60;       // below: rejected
constexpr int kMinSureScore = 75;   // below: accepted only when the sounds agree

// One row of the rows text: name TAB id CR LF.
struct row_view {
  char* name;
  char* tab;
  char* cr;
  std::int32_t id;
};

// Reads the row at `at` without changing it. False when it is not a name,
// TAB, a 32-bit decimal id and CR LF before the text's end.
bool read_row(char* at, row_view* row) {
  // Stopping at CR and LF too keeps a TAB of the next row from being taken for this one's.
  char* tab = at + std::strcspn(at, "\t\r\n");
  if (*tab != '\t') return false;
  char* cr = std::strchr(tab + 1, '\r');
  if (cr == nullptr || cr[1] != '\n' || cr == tab + 1) return false;
  char* digits = tab + 1;
  if (*digits == '-') ++digits;
  if (digits == cr) return false;
  // strtoll alone would accept leading blanks and a plus sign, so the digits are checked first.
  for (const char* c = digits; c < cr; ++c) {
    if (*c < '0' || *c > '9') return false;
  }
  // strtoll sets errno on overflow but does not clear it. An id such as 2147483648 fits a long
  // long and is caught by the 32-bit bounds instead.
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(tab + 1, &end, 10);
  if (errno != 0 || end != cr || value < INT32_MIN || value > INT32_MAX) return false;
  *row = {at, tab, cr, static_cast<std::int32_t>(value)};
  return true;
}

bool rows_well_formed(char* rows, int row_count, int* bad_row) {
  char* at = rows;
  for (int i = 0; i < row_count; ++i) {
    row_view row{};
    if (!read_row(at, &row)) {
      *bad_row = i + 1;
      return false;
    }
    // Steps over CR LF. After the last row this is the closing NUL, where read_row fails, so too
    // high a count is reported as a bad row.
    at = row.cr + 2;
  }
  return true;
}

// Formats the text in the thread's message buffer and logs it.
__attribute__((format(printf, 2, 3))) void log_error(const char* location, const char* format, ...) {
  // The message stays in the thread's buffer after the call, until something overwrites it; a
  // longer text is cut to fit.
  char* text = thread_common_context().message;
  std::va_list args;
  va_start(args, format);
  std::vsnprintf(text, common_thread_context::kMessageSize, format, args);
  va_end(args);
  NUVLogErr(-1, location, text, nullptr);
}

// The text the row is scored by: its name, less the leading Puerto Rico
// prefix words of a street name of several words while matching a Puerto
// Rico address.
const char* compare_text(const char* row_name, int kind) {
  if (kind != SIMSET_STREET || thread_common_context().puerto_rico == 0) return row_name;
  // A name of one word is compared whole, so CALLE alone is not cut down to nothing.
  if (std::strchr(row_name, ' ') == nullptr) return row_name;
  const int p = pr_street_prefix_len(row_name);
  return p >= 1 ? row_name + p : row_name;
}

bool similar_enough(const char* row_name, int kind, const char* name, int* score) {
  *score = similarity(compare_text(row_name, kind), name);
  if (*score < kMinScore) return false;
  // The sound test takes the row's full name, prefix words included. Against MAPLE, both MAPEL and
  // APPLE score 60, but only MAPEL sounds alike and is accepted.
  return *score >= kMinSureScore || fcmn_meta_match(row_name, name) != 0;
}

SIMSET_ITEM* new_item(std::int32_t id, int score) {
  SIMSET_ITEM* item = nullptr;
  // A fired fault leaves item null and so follows the same path as a refused malloc.
  if (!platform::fault_fires(platform::sys_op::alloc)) {
    item = static_cast<SIMSET_ITEM*>(std::malloc(sizeof(SIMSET_ITEM)));
  }
  if (item == nullptr) {
    log_error("SIMALAR_MALLOC(leafsize)", "mem_request=%d", static_cast<int>(sizeof(SIMSET_ITEM)));
    return nullptr;
  }
  item->id = id;
  item->score = static_cast<std::uint8_t>(score);
  return item;
}

// Stores an accepted row. False when it could not be stored.
bool store(simset_state& set, std::int32_t id, int score) {
  const SIMSET_ITEM key{id, static_cast<std::uint8_t>(score)};
  // A repeat of the same id and score reports success without adding an item: MAPLE with id 5
  // twice counts 2 but lists one id.
  if (findleaf(&key, set.root, simset_compare) != nullptr) return true;
  SIMSET_ITEM* item = new_item(id, score);
  if (item == nullptr) return false;
  // The tree owns the item only once the insert succeeds; until then it must be freed here.
  if (limb_insert(&set.root, item, simset_compare) != 0) {
    std::free(item);  // newlimb has logged the failure
    return false;
  }
  return true;
}

void write_id(void* item, void* user) {
  simset_state& set = *static_cast<simset_state*>(user);
  const std::int32_t id = static_cast<const SIMSET_ITEM*>(item)->id;
  // last_id may be left from an earlier list, so it means something only after this list's first
  // id. A full list takes no more ids, even shorter ones that would fit.
  if (set.list_full || (set.ids_written > 0 && id == set.last_id)) return;
  const std::size_t room = static_cast<std::size_t>(set.list_end - set.list_position);
  const int n = std::snprintf(set.list_position, room, set.ids_written > 0 ? ",%d" : "%d", id);
  // snprintf's result leaves out the NUL, so n equal to room is already too long: in 6 bytes,
  // "12,3" leaves 2, and ",7" needs 3.
  if (n < 0 || static_cast<std::size_t>(n) >= room) {
    set.list_full = true;
    return;
  }
  set.list_position += n;
  set.last_id = id;
  ++set.ids_written;
}

}  // namespace

// Works on its own root, since simset_free would go through the thread's context, which may be
// ending at this point.
simset_state::~simset_state() { freelimb(root, 1); }

int simset_compare(const void* key, const void* item) {
  const SIMSET_ITEM& a = *static_cast<const SIMSET_ITEM*>(key);
  const SIMSET_ITEM& b = *static_cast<const SIMSET_ITEM*>(item);
  // Compared rather than subtracted, because the difference of two extreme ids would overflow.
  if (a.score != b.score) return a.score > b.score ? -1 : 1;
  if (a.id != b.id) return a.id < b.id ? -1 : 1;
  return 0;
}

int simset_load(int reset, int kind, char* rows, const char* name, int row_count) {
  if (name == nullptr || row_count < 0 || (row_count > 0 && rows == nullptr)) {
    log_error("simset_load()", "no name or rows for a row count of %d", row_count);
    return -1;
  }
  int bad_row = 0;
  if (!rows_well_formed(rows, row_count, &bad_row)) {
    log_error("simset_load()", "row %d of %d is not NAME TAB ID CR LF", bad_row, row_count);
    return -1;
  }
  simset_state& set = thread_common_context().simset;
  if (reset != 0) simset_free();
  int accepted = 0;
  char* at = rows;
  for (int i = 0; i < row_count; ++i) {
    row_view row{};
    (void)read_row(at, &row);  // checked above
    *row.tab = '\0';
    *row.cr = '\0';
    // Steps past the overwritten CR and the LF, which stays in the text.
    at = row.cr + 2;
    int score = 0;
    if (!similar_enough(row.name, kind, name, &score)) continue;
    // A failed store drops only this row; the loop goes on with the next.
    if (store(set, row.id, score)) ++accepted;
  }
  return accepted;
}

int simset_id_list(char* out, std::size_t out_size) {
  simset_state& set = thread_common_context().simset;
  if (out == nullptr || out_size == 0) {
    simset_free();
    return -1;
  }
  out[0] = '\0';
  set.list_position = out;
  set.list_end = out + out_size;
  set.ids_written = 0;
  set.list_full = false;
  walklimb(set.root, write_id, &set, 0);
  const int written = set.ids_written;
  const bool full = set.list_full;
  // The buffer belongs to the caller, so no pointer into it is kept.
  set.list_position = nullptr;
  set.list_end = nullptr;
  simset_free();
  if (full) {
    // Wipes the ids that did fit, so a partial list cannot pass for a whole one.
    out[0] = '\0';
    return -1;
  }
  return written;
}

void simset_free() {
  simset_state& set = thread_common_context().simset;
  freelimb(set.root, 1);
  // The next store searches from root and the destructor frees it, so it must not go on pointing
  // at freed limbs.
  set.root = nullptr;
}
