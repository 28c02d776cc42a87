// The match record of duplicate detection: what it keeps of one coded-list
// line to sort the list by address and to compare names within a run.
//
// Thread-safety: a record belongs to one thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "dedupe/dup_name.h"
#include "dedupe/fuzzy_name.h"

// Marks of a record; a positive mark is the number of the run the record is
// a member of while that run is decided (its first record's offset + 1).
enum dup_mark : std::int64_t {
  DUP_UNDECIDED = 0,
  DUP_DUPLICATE = -1,
  DUP_KEPT = -2,
};

// Groups of categories: each group is sorted and searched on its own.
enum dup_group : int {
  DUP_GROUP_UNCODED = 0,     // category 0 (and negative): parsed, then dropped
  DUP_GROUP_NON_AUTO = 1,    // categories 2 and 3
  DUP_GROUP_AUTOMATION = 2,  // categories 4 and up
};

// The group of a category; category 1 records are never matched and have
// none (-1).
int dup_group_of(int category);

// Longest delivery line that is split into address pieces.
constexpr std::size_t DUP_DELIVERY_LINE_MAX = 127;

// What name comparison computes once per record, on first need.
struct dup_name_cache {
  std::unique_ptr<phonetic_codes> first_codes, middle_codes, last_codes;
  std::unique_ptr<std::string> first_nicknames, middle_nicknames;  // nickname_list's text
};

// N texts kept in one heap block, each followed by a NUL (so a text's
// data() may be passed where a C string is wanted); empty until set. One
// block and 16-bit starts instead of N strings: a list of a million match
// records is held in memory whole.
template <std::size_t N>
class dup_text_block {
 public:
  // Copies the texts; their lengths together must stay below 65535 bytes
  // (names and delivery lines are cut far below that before they get
  // here), else the block is left empty.
  void set(const std::array<std::string_view, N>& texts) {
    std::size_t size = 0;
    for (const std::string_view t : texts) size += t.size() + 1;
    if (size >= 0xffff) {
      clear();
      return;
    }
    block_ = std::make_unique<char[]>(size);
    std::size_t at = 0;
    for (std::size_t i = 0; i < N; ++i) {
      start_[i] = static_cast<std::uint16_t>(at);
      texts[i].copy(block_.get() + at, texts[i].size());
      at += texts[i].size();
      block_[at++] = '\0';
    }
    end_ = static_cast<std::uint16_t>(at);
  }
  // Text i (below N), NUL-ended; empty when nothing is set.
  std::string_view get(std::size_t i) const {
    if (!block_) return std::string_view("", 0);
    const std::size_t end = i + 1 < N ? start_[i + 1] : end_;
    return std::string_view(block_.get() + start_[i], end - start_[i] - 1);
  }
  void clear() { block_.reset(); }

 private:
  std::unique_ptr<char[]> block_;
  std::array<std::uint16_t, N> start_{};
  std::uint16_t end_ = 0;
};

struct DUP_RECORD {
  std::int64_t offset = 0;  // byte offset of the record's line in the list
  // Bytes of the record's line, its own line end (CR LF, LF or CR) included;
  // the last line of a list may have none.
  std::int64_t length = 0;
  std::int64_t mark = DUP_UNDECIDED;
  int category = 0;
  char zip5[6] = {};
  char zip4[5] = {};
  char delivery_point[3] = {};
  int rural_route = 0;       // 1 "RR" in F=, -1 "R1", else 0
  int highrise_default = 0;  // 1 when the Q=H value holds a D from its third character on
  int highrise = 0;          // 1 when the result code holds Q=H
  bool has_address = false;  // false for a delivery line too long to split
  int firm_words = 0;
  std::unique_ptr<dup_name_cache> cache;    // built by the first comparison that needs it
  DUP_RECORD* previous = nullptr;
  DUP_RECORD* next = nullptr;
  // A later record of the list with only decided records between: the way
  // a scan passes over decided records without visiting them again.
  DUP_RECORD* next_open = nullptr;

  // The delivery line up to its first double blank, and pieces 2 to 4
  // (p 0 to 2; empty when missing).
  std::string_view address_key() const { return address_.get(0); }
  std::string_view address_part(int p) const { return address_.get(static_cast<std::size_t>(p) + 1); }
  void set_address(std::string_view key, std::string_view part2, std::string_view part3, std::string_view part4) {
    address_.set({key, part2, part3, part4});
  }
  // The cleaned name text (empty when the record has none) and its parts,
  // parsed and normalised (empty when missing). Each is NUL-ended.
  std::string_view name() const { return names_.get(0); }
  std::string_view first() const { return names_.get(1); }
  std::string_view middle() const { return names_.get(2); }
  std::string_view last() const { return names_.get(3); }
  std::string_view suffix() const { return names_.get(4); }
  void set_names(std::string_view name, std::string_view first, std::string_view middle, std::string_view last,
                 std::string_view suffix) {
    names_.set({name, first, middle, last, suffix});
  }
  // Once the record's run is decided its names are no longer needed.
  void free_names() {
    names_.clear();
    cache.reset();
  }

 private:
  dup_text_block<4> address_;
  dup_text_block<5> names_;
};

// The fields of one coded-list line that a match record is made of.
struct list_record_view {
  std::string_view result_code;
  std::string_view name_1;
  std::string_view name_2;
  std::string_view delivery_line;
  std::string_view last_line;
};

// The leading decimal number of a result code (its category); -1 when it
// does not begin with a digit.
int dup_category(std::string_view result_code);

// Fills *record (offset, length and links are the caller's) from the
// fields of a line of `group` (dup_group). Returns 0, or -1 after the log
// entry "FATAL parse_record() ERROR" with the reason and the field it
// concerns: "AUTO DP NOT FOUND" (automation, no D=), "AUTO ZP6 NOT FOUND"
// (category 3, no P=), "AUTO ZIP NOT FOUND" (a last line too short for the
// ZIP and ZIP+4 of groups 1 and 2). Nothing outside the fields is read.
int parse_record(const list_record_view& fields, int group, int category, DUP_RECORD* record);

// Sort order of match records: ZIP5, address key, high-rise records before
// the others, ZIP+4 between records that are not high-rise, address pieces
// 2 to 4 (a missing piece first), ZIP+4. Returns -1, 0 or 1.
int dup_key_compare(const DUP_RECORD& a, const DUP_RECORD& b);

// dup_key_compare, with equal keys putting the new record after the one
// already sorted: -1 or 1, never 0.
int compare_dup_records(const DUP_RECORD* new_record, const DUP_RECORD* sorted_record);
