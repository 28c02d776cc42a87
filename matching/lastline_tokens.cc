#include "matching/lastline_tokens.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/bounded_text.h"
#include "common/state_names.h"
#include "common/state_table.h"
#include "common/word_shape.h"
#include "matching/pub28_forms.h"
#include "matching/record_text.h"
#include "matching/thread_record.h"
#include "matching/token_lines.h"

namespace {

bool is_letter(char c) { return c >= 'A' && c <= 'Z'; }

// The ZIP forms of the last token: 12345-6789, 123456789, 12345, and 3 or
// 4 digits with their leading zeros lost (the token is rewritten).
bool read_zip(thread_record& r) {
  const int t = r.analysis.token_count - 1;
  if (t < 0) return false;
  char* word = r.tokens[t].text;
  const std::size_t n = std::strlen(word);
  char zip[ZIP_SIZE] = {};
  char addon[ZIP4_SIZE] = {};
  const auto numeric = [](const char* p, std::size_t len) { return std::strspn(p, "0123456789.") >= len; };
  if (n == 10 && word[5] == '-' && numeric(word, 5) && numeric(word + 6, 4)) {
    std::memcpy(zip, word, 5);
    std::memcpy(addon, word + 6, 4);
  } else if (n == 9 && numeric(word, 9)) {
    std::memcpy(zip, word, 5);
    std::memcpy(addon, word + 5, 4);
  } else if (n == 5 && numeric(word, 5)) {
    std::memcpy(zip, word, 5);
  } else if ((n == 3 || n == 4) && numeric(word, n)) {
    std::snprintf(zip, sizeof zip, "%05d", static_cast<int>(std::strtol(word, nullptr, 10)));
    copy_cut(word, TOKEN_TEXT_SIZE, zip);
  } else {
    return false;
  }
  copy_cut(r.zip_cz.zip_code, sizeof r.zip_cz.zip_code, zip);
  copy_cut(r.words.zip5, sizeof r.words.zip5, zip);
  if (addon[0] != '\0' && fcmn_is_numeric(addon) > 0 && std::strcmp(addon, "0000") != 0 &&
      std::strcmp(addon, "9999") != 0) {
    copy_cut(r.lastline.zip4_addon, sizeof r.lastline.zip4_addon, addon);
    copy_cut(r.words.zip4, sizeof r.words.zip4, addon);
  }
  r.analysis.zip_token = static_cast<std::int8_t>(t);
  return true;
}

void set_state(thread_record& r, const char* code, int key, int first, int last, int score) {
  copy_cut(r.city_cz.state_code, sizeof r.city_cz.state_code, code);
  r.city_cz.state_key = key;
  r.city_cz.state_score = score;
  r.zip_cz.state_score = score;
  r.analysis.state_first = static_cast<std::int8_t>(first);
  r.analysis.state_last = static_cast<std::int8_t>(last);
}

// A 2-letter state code before the ZIP (or at the end), possibly split
// over two one-letter tokens.
bool state_by_code(thread_record& r) {
  const token_analysis& a = r.analysis;
  int c = -1;
  if (a.zip_token >= 0) {
    c = a.zip_token - 1;
    // A ZIP alone on its line takes a state code from the lines after the first.
    if (r.tokens[a.zip_token].line_first != 0 && c <= r.lines.lines[0].last) return false;
  } else {
    c = a.token_count - 1;
  }
  if (c < 0) return false;
  const char* word = r.tokens[c].text;
  char code[3] = {};
  int first = c;
  int score = 100;
  if (std::strlen(word) == 2) {
    copy_cut(code, sizeof code, word);
  } else if (std::strlen(word) == 1 && r.tokens[c].line_first == 0 && std::strlen(r.tokens[c - 1].text) == 1) {
    code[0] = r.tokens[c - 1].text[0];
    code[1] = word[0];
    first = c - 1;
    score = 90;
  } else {
    return false;
  }
  if (!is_letter(code[0]) || !is_letter(code[1])) return false;
  int key = -1;
  if (state_key_of(code, &key) == 0) return false;
  set_state(r, code, key, first, c, score);
  return true;
}

// A state name that ends the text before the ZIP (or at the end).
bool state_by_name(thread_record& r) {
  const token_analysis& a = r.analysis;
  int end = -1;
  if (a.zip_token >= 0) {
    end = a.zip_token - 1;
    if (end < 0 || r.tokens[end].line_last != 0) return false;
  } else {
    end = a.token_count - 1;
  }
  if (end < 0) return false;
  char text[TOKEN_TEXT_SIZE * 2] = {};
  const char* best_code = nullptr;
  int best_score = 0;
  int best_first = -1;
  const int begins = line_start(r, end);
  for (int t = end; t >= begins; --t) {
    char grown[sizeof text];
    bounded_text writer(grown, sizeof grown);
    writer.append(r.tokens[t].text);
    if (text[0] != '\0') writer.push(' ');
    writer.append(text);
    std::memcpy(text, grown, sizeof text);
    int score = 0;
    int continuation = 0;
    const char* code = state_code_of(text, &score, &continuation);
    if (score == 0) break;
    if (score >= best_score) {
      best_code = code;
      best_score = score;
      best_first = t;
    }
    if (continuation == 0) break;
  }
  int key = -1;
  if (best_score == 0 || best_code == nullptr || state_key_of(best_code, &key) == 0) return false;
  set_state(r, best_code, key, best_first, end, best_score > 100 ? 100 : best_score);
  return true;
}

int stop(thread_record& r, std::uint8_t observation) {
  r.words.observation = observation;
  r.words.chosen = CHOSEN_STOPPED;
  return 0;
}

}  // namespace

int lastline_from_tokens(thread_record& r) {
  token_analysis& a = r.analysis;
  if (a.token_count == 0) return stop(r, OBS_STATE);
  lastline_state& l = r.lastline;
  l.zip_found = read_zip(r) ? 1 : 0;
  if (a.zip_token != 0) l.state_found = (state_by_code(r) || state_by_name(r)) ? 1 : 0;
  if (l.zip_found == 0 && l.state_found == 0) return stop(r, OBS_STATE);

  r.common.puerto_rico = std::strcmp(r.city_cz.state_code, "PR") == 0 ? 1 : 0;
  pub28_analysis(r, r.city_cz.state_code);

  // No city can be looked up: without a ZIP the address stops; with one, the
  // city is the words before the state (or ZIP) on the last line.
  if (l.zip_found == 0) return stop(r, OBS_CITY);
  const int ends = a.state_first >= 0 ? a.state_first : a.zip_token;
  const bool own_line = r.tokens[a.zip_token].line_first != 0 || r.tokens[ends].line_first != 0;
  if (r.lines.line_count > 1 && !own_line) {
    const int city_last = ends - 1;
    if (city_last < 1) {
      a.city_first = a.city_last = -1;
      return stop(r, OBS_CITY_NOISE);
    }
    const int city_first = line_start(r, city_last);
    bounded_text city(l.city_name, sizeof l.city_name);
    for (int t = city_first; t <= city_last; ++t) {
      if (t > city_first) city.push(' ');
      city.append(r.tokens[t].text);
    }
    copy_cut(l.city_text, sizeof l.city_text, l.city_name);
    a.city_first = static_cast<std::int8_t>(city_first);
    a.city_last = static_cast<std::int8_t>(city_last);
    l.city_from_tokens = 1;
    a.delivery_last = static_cast<std::int8_t>(city_first - 1);
    r.zip_cz.city_score = 100;
  }
  l.lastline_class = 20;  // a ZIP without a city of the reference data
  trim_token_lists(a.lists, a.delivery_last);
  return 1;
}
