// The record reply of the address server to a record-form address request,
// taken apart: its header, and the fields of the chosen candidate's line.
//
// Header (1-based character positions):
//   pos    size  field
//   1      5     reply length (not read)
//   6      4     candidate count
//   10     4     observation code
//   14     32    PMB number (trailing blanks removed)
//   46     4     chosen candidate number (0 or less: none)
//   50     4     match-state number 1
//   54     4     match-state number 2
//   58     1     mode flag ('1' set)
//   59     1     last-line marks ('1', '2', '3'; '0' none)
//   60     1     address type character
//   61     32    key word (trailing blanks removed)
//   93     1     index of the last address line
//   94     1     LACSLink status
// The candidate lines follow, each 25 TAB-separated fields ended by CR LF;
// candidate n is the n-th line.
#pragma once

#include <array>
#include <string>
#include <string_view>

constexpr size_t kRecordReplyHeader = 94;
constexpr int kCandidateFields = 25;

struct record_reply {
  int candidates = 0;
  int observation = 0;
  std::string pmb;
  int chosen = 0;
  bool mode = false;
  char lastline_mark = '0';
  char address_type = ' ';
  std::string key_word;
  int lacs_status = 0;
  // The chosen candidate's fields 1 to 25 at [n - 1] (empty without one).
  std::array<std::string, kCandidateFields> field;
  int rel = 0;
  int dpv_byte = 0;
  std::string elot;  // the eLOT code of field 23 ("D0012"), empty without one
  int county = 0;
};

// Results of parse_record_reply.
enum record_reply_rc : int {
  kReplyOk = 0,
  kReplyNoCrLf = -1,  // the chosen candidate has no line ended by CR LF
  // -2 to -25: field n is the first one missing from the chosen line
  kReplyShort = -26,  // the reply is shorter than its header
};

// Takes reply apart into out. Returns a record_reply_rc (or -n for a
// missing field n).
[[nodiscard]] int parse_record_reply(std::string_view reply, record_reply& out);
