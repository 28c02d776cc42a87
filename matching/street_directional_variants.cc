// The street-name variants of directionals: grid addresses, directional
// names, directionals and suffixes run together with the name or split
// off it.
#include <cstdio>
#include <cstring>

#include "common/pub28_words.h"
#include "matching/record_text.h"
#include "matching/street_variant_steps.h"
#include "matching/street_variants.h"

namespace {

// The standard directional whose full word the name is (EAST gives E,
// NORTHWEST NW), or null; abbreviations such as NO are not full words.
const char* full_word_directional(const char* name) {
  char kind = 0;
  int length = 0;
  const char* directional = ams_xlate(name, XLATE_DIRECTIONAL, &kind, &length);
  if (directional == nullptr) return nullptr;
  const char* full = ams_directional_word(directional);
  return full != nullptr && same_text(full, name) ? directional : nullptr;
}

// The directional words that begin names run together ("EASTLAND"), with
// their standard form.
struct prefix_word {
  const char* word;
  const char* directional;
};
constexpr prefix_word kPrefixWords[] = {{"EAST", "E"}, {"WEST", "W"}, {"NORTH", "N"}, {"SOUTH", "S"}};

// 1. The pre-directional's full word joined to the name (N MAIN as
// NORTHMAIN).
int predir_into_name(thread_record& r) {
  const street_reading& s = r.parse.chosen_street;
  const char* full = ams_directional_word(s.predir);
  if (full == nullptr) return 0;
  char name[TOKEN_TEXT_SIZE];
  const int n = std::snprintf(name, sizeof name, "%s%s", full, s.name);
  if (n < 0 || static_cast<std::size_t>(n) > STREET_NAME_MAX) return 0;
  reading_edit edit(r);
  street_reading& v = edit.street();
  copy_cut(v.name, sizeof v.name, name);
  if (v.predir_token >= 0) v.name_first = v.predir_token;
  clear_predir(v);
  return edit.search(VARIANT_DIRECTIONAL_WORD, true);
}

// 2. EAST, WEST, NORTH or SOUTH at the front of a longer name as its
// pre-directional (EASTLAND as E LAND).
int directional_prefix_variant(thread_record& r) {
  const char* name = r.parse.chosen_street.name;
  for (const prefix_word& p : kPrefixWords) {
    const std::size_t n = std::strlen(p.word);
    if (std::strncmp(name, p.word, n) != 0 || name[n] == '\0') continue;
    const char* rest = name + n;
    while (*rest == ' ') ++rest;
    if (*rest == '\0') return 0;
    reading_edit edit(r);
    street_reading& v = edit.street();
    copy_cut(v.predir, sizeof v.predir, p.directional);
    std::memmove(v.name, rest, std::strlen(rest) + 1);
    return edit.search(VARIANT_PREFIX_SPLIT, true);
  }
  return 0;
}

// 2. A name that is a directional (N, NO, SE ...) as its full word: a
// one-token directional first (9), run together with the suffix's word
// when that finds nothing; then in any case (13).
int directional_as_full_word(thread_record& r) {
  const street_reading& s = r.parse.chosen_street;
  const char* full = ams_directional_word(s.name);
  if (full == nullptr) return 0;
  int kept = 0;
  if (s.name_first == s.name_last && (r.tokens[s.name_first].word_flags & WORD_DIRECTIONAL) != 0) {
    reading_edit edit(r);
    street_reading& v = edit.street();
    copy_cut(v.name, sizeof v.name, full);
    kept = edit.search(VARIANT_DIRECTIONAL_WORD, true);
    if (kept == 0 && v.suffix[0] != '\0' && v.suffix_token >= 0 && name_append_joined(v, suffix_word(v.suffix))) {
      v.name_last = v.suffix_token;
      clear_suffix(v);
      kept = edit.search(VARIANT_DIRECTIONAL_WORD, true);
    }
  }
  reading_edit edit(r);
  copy_cut(edit.street().name, sizeof edit.street().name, full);
  kept |= edit.search(VARIANT_DIRECTIONAL_NAME, true);
  return kept;
}

// The name extended over the suffix token, which it takes as the word w,
// joined or after a blank (10).
int suffix_into_name(thread_record& r, const char* w, bool joined) {
  reading_edit edit(r);
  street_reading& v = edit.street();
  if (!(joined ? name_append_joined(v, w) : name_append_word(v, w))) return 0;
  v.name_last = v.suffix_token;
  clear_suffix(v);
  return edit.search(VARIANT_SUFFIX_JOINED, false);
}

// 3. The suffix's full word joined to the name, run together and apart.
int suffix_word_variants(thread_record& r) {
  const street_reading& s = r.parse.chosen_street;
  if (s.suffix[0] == '\0' || s.suffix_token < 0) return 0;
  const input_token& tok = r.tokens[s.suffix_token];
  const char* w = tok.std_form[0] != '\0' ? suffix_word(tok.std_form) : tok.text;
  // The word is the token's: it outlives the edits, which restore the reading.
  int kept = suffix_into_name(r, w, true);
  kept |= suffix_into_name(r, w, false);
  return kept;
}

// 4. Every suffix word that ends the name ("PARKAVENUE") split off as the
// suffix (PARK AVE).
int suffix_split_variants(thread_record& r) {
  char lines[512];
  int count = 0;
  (void)suffix_list(lines, sizeof lines, r.parse.chosen_street.name, &count, SUFFIX_AT_END);
  int kept = 0;
  for (char* line = lines; count > 0 && *line != '\0'; --count) {
    char* tab = std::strchr(line, '\t');
    char* end = tab != nullptr ? std::strstr(tab, "\r\n") : nullptr;
    if (end == nullptr) break;
    *tab = *end = '\0';
    const char* variant = line;
    const char* standard = tab + 1;
    line = end + 2;
    reading_edit edit(r);
    street_reading& v = edit.street();
    if (std::strlen(variant) > std::strlen(v.name)) continue;
    std::size_t cut = std::strlen(v.name) - std::strlen(variant);
    while (cut > 0 && v.name[cut - 1] == ' ') --cut;
    if (cut == 0) continue;
    v.name[cut] = '\0';
    copy_cut(v.suffix, sizeof v.suffix, standard);
    kept |= edit.search(VARIANT_SUFFIX_SPLIT, true);
  }
  return kept;
}

}  // namespace

int grid_variant(thread_record& r) {
  if (!has_street_name(r)) return 0;
  const street_reading& s = r.parse.chosen_street;
  if (s.number_first < 0 || s.number_first != s.number_last || s.name_first != s.name_last) return 0;
  if (s.predir_token >= 0 || s.postdir_token >= 0) return 0;
  char number[TOKEN_TEXT_SIZE];
  char predir[DIRECTIONAL_SIZE];
  char name[TOKEN_TEXT_SIZE];
  char postdir[DIRECTIONAL_SIZE];
  if (!split_trailing_direction(r.tokens[s.number_first].text, number, predir) ||
      !split_trailing_direction(r.tokens[s.name_first].text, name, postdir)) {
    return 0;
  }
  reading_edit edit(r);
  street_reading& v = edit.street();
  // The primary number without its direction is the candidates' (token usage reads it).
  copy_cut(v.number, sizeof v.number, number);
  copy_cut(v.predir, sizeof v.predir, predir);
  copy_cut(v.name, sizeof v.name, name);
  copy_cut(v.postdir, sizeof v.postdir, postdir);
  return edit.search(VARIANT_GRID, true);
}

int directional_name_variant(thread_record& r) {
  if (!has_street_name(r)) return 0;
  const street_reading& s = r.parse.chosen_street;
  if (s.suffix[0] == '\0' || s.suffix_token < 0) return 0;
  const char* directional = full_word_directional(s.name);
  if (directional == nullptr) return 0;
  reading_edit edit(r);
  street_reading& v = edit.street();
  copy_cut(v.predir, sizeof v.predir, directional);
  v.predir_token = v.name_first;
  copy_cut(v.name, sizeof v.name, suffix_word(v.suffix));
  v.name_first = v.name_last = v.suffix_token;
  clear_suffix(v);
  int kept = edit.search(VARIANT_SPELLING, true);
  if (const char* other = plural_variant(v.name)) {
    copy_cut(v.name, sizeof v.name, other);
    kept |= edit.search(VARIANT_SPELLING, true);
  }
  return kept;
}

int directional_word_variants(thread_record& r) {
  if (!has_street_name(r)) return 0;
  int kept = 0;
  if (r.parse.chosen_street.predir[0] != '\0') {
    kept |= predir_into_name(r);
  } else {
    kept |= directional_prefix_variant(r);
    kept |= directional_as_full_word(r);
  }
  kept |= suffix_word_variants(r);
  kept |= suffix_split_variants(r);
  return kept;
}
