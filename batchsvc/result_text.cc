#include "batchsvc/result_text.h"

#include "common/log.h"
#include "presort/shell/switches.h"

namespace batchsvc {
namespace {

struct class_letter {
  char letter;
  int address_class;
};
constexpr class_letter kClassLetters[] = {{'C', 6}, {'F', 8}, {'G', 9}, {'N', 5}, {'U', 10}};

struct tag_value {
  std::string_view value;
  int flag;
};
constexpr tag_value kSuiteValues[] = {{"A", 1}, {"00", -1}};
constexpr tag_value kLacsValues[] = {{"YA", 1}, {"N00", -1}, {"Y14", -2}, {"S92", 2}};

// The value after `tag` (found at or after *from) up to the next blank; the
// position after the value goes to *from. npos when the tag is missing.
size_t find_tag(std::string_view text, std::string_view tag, size_t* from, std::string_view* value) {
  const size_t at = text.find(tag, *from);
  if (at == std::string_view::npos) return at;
  const size_t start = at + tag.size();
  const size_t end = std::min(text.find(' ', start), text.size());
  *value = text.substr(start, end - start);
  *from = end;
  return start;
}

bool flag_of(std::string_view value, const tag_value* table, size_t n, int* flag) {
  for (size_t i = 0; i < n; ++i) {
    if (table[i].value == value) {
      *flag = table[i].flag;
      return true;
    }
  }
  return false;
}

// NCOALink return code by its counting number: "A" 21, 91 and 92 less 69,
// 66 as 24. Every other code (21 to 90 but 66, above 92, negative or not a
// number) is beyond the counter tables: logged, and -1 (counted nowhere).
int ncoa_number(std::string_view code) {
  if (code == "A") return 21;
  const bool number = !code.empty() && code.find_first_not_of("0123456789") == std::string_view::npos;
  const int n = number ? shell::switch_integer(code) : -1;
  if (n == 91 || n == 92) return n - 69;
  if (n == 66) return 24;
  if (n < 0 || n >= 21) {
    NUVLogErr(-1, "decode_diag()", "BAD NCOA_RC", std::string(code).c_str());
    return -1;
  }
  return n;
}

int move_class_of(int number) {
  switch (number) {
    case 1: case 2: case 3: return 2;
    case 5: case 14: case 19: return 3;
    case 21: case 22: case 23: return 1;
    default: return 0;
  }
}

int decode_ncoa(std::string_view code, std::string_view detail, diag_record* d) {
  d->ncoa_rc = ncoa_number(code);
  d->move_class = move_class_of(d->ncoa_rc);
  if (d->move_class == 0) return 0;
  if (!detail.starts_with("TYP=") || detail.size() < 5) {
    NUVLogErr(-9, "decode_diag()", "BAD NCOA TYPE", std::string(detail).c_str());
    return -9;
  }
  d->ncoa_type = detail[4];
  const size_t age = detail.find("AGE=");
  if (age == std::string_view::npos || age + 4 >= detail.size() || detail[age + 4] < '0' || detail[age + 4] > '9') {
    NUVLogErr(-10, "decode_diag()", "BAD NCOA AGE", std::string(detail).c_str());
    return -10;
  }
  d->ncoa_age = shell::switch_integer(detail.substr(age + 4));
  return 0;
}

}  // namespace

int decode_result_text(std::string* text_ptr, std::string_view ncoa_detail, diag_record* d) {
  std::string& text = *text_ptr;
  if (text.empty() || text[0] < '0' || text[0] > '8') return -1;
  const int category = text[0] - '0';
  if (category <= 1) {
    d->no_primary = 1;
    if (category == 1 && text.size() >= 19 && text.compare(8, 11, "_NO_PRIMARY") == 0) {
      d->no_primary = text.compare(5, 3, "PHY") == 0 ? 2 : 3;
    }
    return category;
  }
  size_t from = 0;
  std::string_view aqf, foot, route, dp;
  if (find_tag(text, " Q=", &from, &aqf) == std::string_view::npos) return -2;
  d->aqf = std::string(aqf);
  if (category == 2) {
    d->level = 1;
    d->address_class = 1;
    return category;
  }
  size_t foot_at = find_tag(text, " F=", &from, &foot);
  if (foot_at == std::string_view::npos) return -3;
  // The address server writes the whole DPV footnote text: three flag
  // characters (the third, and for some records the second, a blank) before
  // "AA" and the footnotes. The classes are read from the footnotes, as in
  // the form that holds the footnotes alone.
  if (text.size() >= foot_at + 5 && text.compare(foot_at + 3, 2, "AA") == 0) {
    foot_at += 3;
    from = foot_at;
    find_tag(text, "", &from, &foot);
  }
  if (category == 3) {
    d->level = 2;
    const std::string_view cls = foot.size() >= 4 ? foot.substr(2, 2) : std::string_view();
    d->address_class = cls == "M3" ? 3 : cls == "P3" ? 4 : cls == "P1" ? 2 : 0;
    return category;
  }
  d->level = 3;
  const char letter = foot.size() >= 3 ? foot[2] : '\0';
  if (letter == 'B') {
    d->address_class = 7;
    if (d->aqf.starts_with('M') || d->aqf.starts_with('G')) {
      const bool military = d->aqf.starts_with('M');
      d->address_class = military ? 8 : 9;
      if (foot.size() >= 4) text.replace(foot_at + 2, 2, military ? "F1" : "G1");
      foot = std::string_view(text).substr(foot_at, foot.size());
    }
  } else {
    d->address_class = 0;
    for (const class_letter& c : kClassLetters) {
      if (c.letter == letter) d->address_class = c.address_class;
    }
    if (d->address_class == 0) return -5;
  }
  if (foot.size() >= 5 && foot[4] == 'R') {
    const char kind = foot.size() >= 6 ? foot[5] : '\0';
    if (kind != 'R' && kind != '1') return -6;
    d->rural_highrise = kind == 'R' ? 1 : 2;
  }
  if (find_tag(text, " R=", &from, &route) == std::string_view::npos) return -4;
  if (find_tag(text, " D=", &from, &dp) == std::string_view::npos) return -4;
  d->dp = std::string(dp.substr(0, 3));
  // The optional tags, each a word of its own after D=.
  std::string_view rest = std::string_view(text).substr(from);
  while (!rest.empty()) {
    const size_t start = rest.find_first_not_of(' ');
    if (start == std::string_view::npos) break;
    rest.remove_prefix(start);
    const size_t end = std::min(rest.find(' '), rest.size());
    const std::string_view word = rest.substr(0, end);
    rest.remove_prefix(end);
    if (word == "RDI") {
      d->rdi = 1;
    } else if (word.starts_with("S=")) {
      if (!flag_of(word.substr(2), kSuiteValues, std::size(kSuiteValues), &d->suitelink)) return -7;
    } else if (word.starts_with("L=")) {
      if (!flag_of(word.substr(2), kLacsValues, std::size(kLacsValues), &d->lacslink)) return -8;
    } else if (word.starts_with("E=")) {
      d->elot = std::string(word.substr(2, 5));
    } else if (word.starts_with("N=")) {
      const int rc = decode_ncoa(word.substr(2), ncoa_detail, d);
      if (rc < 0) return rc;
    }
  }
  return category;
}

}  // namespace batchsvc
