// The file-mode review: entries of a fetched a_list.csv, corrections in
// memory, and the save that writes the list again.
#include <array>
#include <cerrno>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "common/paths.h"
#include "listproduct/caller_text.h"
#include "listproduct/list_record_fields.h"
#include "listproduct/review_exports.h"
#include "listproduct/review_navigation.h"
#include "listproduct/review_result.h"
#include "listproduct/review_rotation.h"
#include "lists/csv_reader.h"
#include "platform/file.h"

namespace {

constexpr std::size_t kTextChars = kReviewTextSize - 1;
constexpr std::size_t kAddressChars = kReviewAddressSize - 1;

// Only records with a review result get their entry filled. The entries of the others stay empty,
// and their marks carry state -99, so navigation and orvxEnhance do not touch them.
struct file_entry {
  std::string address1, address2, last_line, result_code;
  std::string display;  // key, then the name lines that are not empty
  // The correction: address lines 1 and 2, last line, routing code, result code.
  std::array<std::string, 5> correction;
};

// The vectors marks and entries run in parallel, one element for each record of a_list.csv in file
// order. That shared index, from 0, is the position callers hold, and orvxEnhanceSave uses it to
// pair corrections with the records it reads again.
struct file_review {
  bool open = false;
  int32_t oid = 0;
  std::vector<review_mark> marks;
  std::vector<file_entry> entries;
  std::array<int32_t, kReviewResults> counts{};
  std::string display;  // the text returned by Next and Prev
};

file_review g_review;

std::string order_dir(int32_t oid) { return nuv_path("OV_out/" + std::to_string(oid)); }

// Replacing the whole object also drops the display text, so a pointer returned by Next or Prev
// must not be used after this.
void close_review() { g_review = file_review{}; }

// Drops the marks, entries and counts gathered so far, so the next orvxEnhanceInit starts from an
// empty review.
int32_t fail_init(int32_t code, const std::string& why, char* summary) {
  copy_bounded(summary, why, kTextChars);
  close_review();
  return code;
}

// Copies the fields out, because the store is reused for the next record. A record too short to
// have one of the guarded columns gives empty text for it.
void fill_entry(const csv_store& s, file_entry* e) {
  e->address1 = s.count > kListAddress1 ? s.field(kListAddress1) : "";
  e->address2 = s.count > kListAddress2 ? s.field(kListAddress2) : "";
  e->last_line = s.count > kListLastLine ? s.field(kListLastLine) : "";
  e->result_code = s.count > kListResult ? s.field(kListResult) : "";
  e->display = s.field(kListKey);
  for (int i : {kListName1, kListName2}) {
    if (s.count > i && !s.field(i).empty()) e->display += "\r\n" + std::string(s.field(i));
  }
}

const char* step(const int32_t* result, int32_t* position, char* address, bool forward) {
  if (address != nullptr) address[0] = '\0';
  if (result == nullptr || position == nullptr) return "";
  g_review.display.clear();
  // With no review open the search is skipped and the caller sees the same answer as at the end of
  // the list: position -1 and "".
  const int32_t found = g_review.open ? find_review_entry(g_review.marks, *result, *position, forward) : -1;
  *position = found;
  if (found < 0) return "";
  const file_entry& e = g_review.entries[found];
  // The three parts are joined even when empty, so the caller can split by place: an empty second
  // address line gives "A\r\n\r\nC".
  if (address != nullptr) copy_bounded(address, e.address1 + "\r\n" + e.address2 + "\r\n" + e.last_line, kAddressChars);
  g_review.display = e.display;
  return g_review.display.c_str();
}

// One line of the saved list for entry i, from its record as read.
std::string saved_line(const csv_store& s, int i) {
  const review_mark& m = g_review.marks[i];
  // Records that are unhandled or not for review go back with their text as read, so only
  // corrected and skipped records are qualified anew.
  if (m.state == 0 || m.state == -99) return s.raw + "\r\n";
  std::string line;
  // Adds a comma after every field, the last one included; the end of saved_line turns that last
  // comma into the carriage return.
  auto put = [&line](std::string_view field) {
    qualify_field(line, field, ',', '"', kProductCsv);
    line += ',';
  };
  const file_entry& e = g_review.entries[i];
  if (m.state == -1) {
    for (int f = 0; f < s.count && f < kCsvMaxFields; ++f) {
      if (f != kListResult) {
        put(s.field(f));
        continue;
      }
      // "7aa M=..." becomes "7aa SKIPPED M=...".
      const std::string_view code = s.field(f);
      // The blank at index 3 is used twice, closing the first piece and opening the last. The
      // start of the last piece is held to the length of the code, since substr throws
      // std::out_of_range for a start past the end.
      put(std::string(code.substr(0, 4)) + "SKIPPED" + std::string(code.substr(code.size() < 3 ? code.size() : 3)));
    }
  } else {
    // The fields are written in column order, so this sequence must agree with the kList column
    // numbers: key, result code, two name lines, two address lines, last line, routing code. The
    // result code is correction[4] but comes second in the record.
    put(s.field(kListKey));
    put(e.correction[4]);
    put(s.count > kListName1 ? s.field(kListName1) : "");
    put(s.count > kListName2 ? s.field(kListName2) : "");
    for (int c = 0; c < 4; ++c) put(e.correction[c]);
    // The loop above ended with the routing code, so the columns after it are carried over from
    // the record as read.
    for (int f = kListRouting + 1; f < s.count && f < kCsvMaxFields; ++f) put(s.field(f));
  }
  line.back() = '\r';
  return line + "\n";
}

}  // namespace

int32_t orvxEnhanceInit(const int32_t* oid, const int32_t* record_count, char* summary) {
  if (summary == nullptr || oid == nullptr || record_count == nullptr) return -1;
  summary[0] = '\0';
  char text[160];
  // Returns directly instead of through fail_init, which would close the review that is already
  // open and lose its corrections.
  if (g_review.open) {
    std::snprintf(text, sizeof text, "FAILURE: List (%d) already open", g_review.oid);
    copy_bounded(summary, text, kTextChars);
    return -1;
  }
  const int32_t count = *record_count;
  try {
    // A negative count joins the out-of-memory path here. Passed to resize it would become a huge
    // unsigned size and raise std::length_error, which the handler below does not catch.
    if (count < 0) throw std::bad_alloc();
    g_review.marks.resize(count);
    g_review.entries.resize(count);
  } catch (const std::bad_alloc&) {
    std::snprintf(text, sizeof text, "FAILURE: malloc(%lld)",
                  static_cast<long long>(count) * static_cast<long long>(sizeof(file_entry)));
    return fail_init(-2, text, summary);
  }
  g_review.oid = *oid;
  const std::string path = order_dir(*oid) + "/a_list.csv";
  std::FILE* in = platform::open_file(path.c_str(), "rb");
  if (in == nullptr) {
    return fail_init(-3, "FAILURE: address list (" + path + ") open failure errno = " + std::to_string(errno),
                     summary);
  }
  csv_store s;
  int32_t i = 0;
  int rc = 0;
  try {
    while ((rc = fscan_csv(in, s, ',', '"', kLongestListRecord)) != kCsvEof) {
      if (rc < 0) {
        std::fclose(in);
        return fail_init(-4, "FAILURE: read_delimited(" + std::to_string(rc) + ")", summary);
      }
      // Tested before marks and entries are indexed. With the check after the loop it demands
      // exactly record_count records: for a count of 3, a fourth record gives -5 and a file of two
      // gives -11.
      if (i >= count) {
        std::fclose(in);
        return fail_init(-5, "FAILURE: address list (" + path + ") too many records", summary);
      }
      const std::string_view code = s.count > kListResult ? s.field(kListResult) : "";
      const int category = list_category(code.data(), code.size());
      const int result = category >= 0 && category <= 3 ? review_result(code) : kNotForReview;
      if (result == kNotForReview) {
        // A record that is not for review still takes its index, which keeps positions equal to
        // places in the file.
        g_review.marks[i] = {kNotForReview, -99};
      } else {
        g_review.marks[i] = {result, 0};
        ++g_review.counts[result];
        fill_entry(s, &g_review.entries[i]);
      }
      ++i;
    }
  } catch (const std::bad_alloc&) {
    std::fclose(in);
    return fail_init(-6, "FAILURE: malloc(" + std::to_string(s.raw.size()) + ")", summary);
  }
  std::fclose(in);
  if (i < count) return fail_init(-11, "FAILURE: address list (" + path + ") too few records", summary);
  // Set only after the whole list has been read and counted, so a failed call never leaves a
  // half-filled review open.
  g_review.open = true;
  copy_bounded(summary, review_summary(g_review.counts), kTextChars);
  return 0;
}

const char* orvxEnhanceNext(const int32_t* result, int32_t* position, char* address) {
  return step(result, position, address, true);
}

const char* orvxEnhancePrev(const int32_t* result, int32_t* position, char* address) {
  return step(result, position, address, false);
}

int32_t orvxEnhance(const int32_t* position, const char* address1, const char* address2, const char* last_line,
                    const char* routing, const char* result_code) {
  // Records already corrected or skipped are accepted again, and the later call decides what is
  // saved.
  if (!g_review.open || position == nullptr || *position < 0 ||
      *position >= static_cast<int32_t>(g_review.marks.size()) || g_review.marks[*position].state == -99) {
    return -1;
  }
  review_mark& m = g_review.marks[*position];
  file_entry& e = g_review.entries[*position];
  // An earlier correction may stay in the entry; it is not written while the state is -1, because
  // saved_line then uses the record's own fields.
  if (caller_text(routing).empty()) {
    m.state = -1;
    return 0;
  }
  try {
    e.correction = {caller_text(address1), caller_text(address2), caller_text(last_line), caller_text(routing),
                    caller_text(result_code)};
  } catch (const std::bad_alloc&) {
    return -1;
  }
  // The state changes only after all five texts are stored, so running out of memory leaves the
  // record as it was.
  m.state = 1;
  return 0;
}

int32_t orvxEnhanceSave(char* text) {
  if (text != nullptr) text[0] = '\0';
  if (!g_review.open) return 101;
  bool changed = false;
  for (const review_mark& m : g_review.marks) changed = changed || m.state == 1 || m.state == -1;
  // Skipped records count as changes too. With none of either kind the review is closed without
  // opening a file.
  if (!changed) {
    close_review();
    return 102;
  }
  auto say = [text](const std::string& why) {
    if (text != nullptr) copy_bounded(text, why, kTextChars);
  };
  const std::string dir = order_dir(g_review.oid);
  const std::string list = dir + "/a_list.csv";
  // The new list is built beside the old one, so rotate_review_save can put it in place by a
  // rename within one directory.
  const std::string tmp = dir + "/a_list.tmp";
  std::FILE* in = platform::open_file(list.c_str(), "rb");
  if (in == nullptr) {
    say("FAILURE: CLOSE all programs accessing " + list + ".");
    return -1;
  }
  std::FILE* out = platform::open_file(tmp.c_str(), "wb");
  if (out == nullptr) {
    std::fclose(in);
    say("FAILURE: CLOSE all programs accessing " + tmp + ".");
    return -2;
  }
  csv_store s;
  bool whole = true;
  // Record i of the file is paired with mark i, so a_list.csv must still hold the same records in
  // the same order as when the review was opened. A short write ends the loop.
  for (size_t i = 0; i < g_review.marks.size() && whole; ++i) {
    if (fscan_csv(in, s, ',', '"', kLongestListRecord) < 0) {
      std::fclose(in);
      std::fclose(out);
      std::remove(tmp.c_str());
      say("FAILURE: read_delimited()");
      // Unlike the open, write and rotation failures, a failed read closes the review, and the
      // corrections in memory are gone.
      close_review();
      return 1;
    }
    const std::string line = saved_line(s, static_cast<int>(i));
    whole = std::fwrite(line.data(), 1, line.size(), out) == line.size();
  }
  std::fclose(in);
  // Closing can fail while flushing buffered data, so its result counts as part of the write. It
  // stands first in the condition so that the file is closed even when whole is already false.
  if (std::fclose(out) != 0 || !whole) {
    // A list that could not be written whole never replaces the list.
    std::remove(tmp.c_str());
    say("FAILURE: CLOSE all programs accessing " + tmp + ".");
    return -2;
  }
  std::string why;
  const int rc = rotate_review_save(dir, &why);
  // The review stays open with its corrections, so the caller can free the named file and save
  // again.
  if (rc != kRotationOk) {
    say(why);
    return rc;
  }
  close_review();
  return 0;
}

int32_t orvxEnhanceReset(void) {
  close_review();
  return 0;
}
