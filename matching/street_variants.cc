// street_variants: the name variants of words the parse gave another role
// (the primary number, a directional, the post-directional, the unit words
// SIDE and FRONT, a suffix inside the name) and of misspelt names (an
// ordinal ending, "&").
#include "matching/street_variants.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/pub28_words.h"
#include "common/word_shape.h"
#include "matching/record_text.h"
#include "matching/street_variant_steps.h"

namespace {

// Longest leading digits of an ordinal name that are read as its number.
constexpr std::size_t ORDINAL_DIGITS_MAX = 26;
// A name with "&" is read with AND only while it stays within 28
// characters: " AND " is 4 characters longer than "&".
constexpr std::size_t AMPERSAND_NAME_MAX = 24;

// 1. The primary number is a word of the name and the unit's number the
// primary ("A-1 ACCESS DR # 7" as 7 A-1 ACCESS DR): a unit without
// designator or after '#', a one-token primary number that is not written
// as a number right before the name.
int number_into_name_variant(thread_record& r) {
  const street_reading& s = r.parse.chosen_street;
  const unit_reading* u = first_unit(r);
  if (u == nullptr || u->number_first[0] < 0) return 0;
  const bool sign = u->designator_text[0][0] == '#';
  if (u->designator_text[0][0] != '\0' && !sign) return 0;
  if (s.number_first < 0 || s.number_first != s.number_last || s.number_last + 1 != s.name_first) return 0;
  const std::uint8_t shape = r.tokens[s.number_first].shape;
  if (shape != FCMN_SHAPE_LETTERS && shape != FCMN_SHAPE_OTHER) return 0;
  if (std::strlen(s.number) + 1 + std::strlen(s.name) > STREET_NAME_MAX) return 0;

  // The '#' belongs to the new primary number; joined to it ("#7") it is
  // no part of the number's text.
  const int first = sign && u->designator[0] >= 0 ? std::min(u->designator[0], u->number_first[0]) : u->number_first[0];
  const int last = u->number_last[0];
  const char* number = u->number[0][0] == '#' ? u->number[0] + 1 : u->number[0];
  reading_edit edit(r);
  street_reading& v = edit.street();
  char name[2 * TOKEN_TEXT_SIZE];  // the two texts, which fit in a name
  std::snprintf(name, sizeof name, "%s %s", v.number, v.name);
  copy_cut(v.name, sizeof v.name, name);
  v.name_first = v.number_first;
  copy_cut(v.number, sizeof v.number, number);
  v.number_first = static_cast<std::int8_t>(first);
  v.number_last = static_cast<std::int8_t>(last);
  v.number_after = 1;
  edit.drop_unit();
  return edit.search(VARIANT_NUMBER_INTO_NAME, false);
}

// 2. A one-word directional name before a suffix ("100 NORTH AVE"): the
// directional before the suffix's full word (N AVENUE), then the two run
// together (NORTHAVENUE).
int directional_before_suffix(thread_record& r) {
  const street_reading& s = r.parse.chosen_street;
  if (s.predir[0] != '\0' || s.suffix[0] == '\0' || s.suffix_token < 0) return 0;
  const input_token& first = r.tokens[s.name_first];
  if ((first.word_flags & WORD_DIRECTIONAL) == 0) return 0;
  const char* word = suffix_word(s.suffix);
  int kept = 0;
  {
    reading_edit edit(r);
    street_reading& v = edit.street();
    copy_cut(v.predir, sizeof v.predir, first.std_form);
    v.predir_token = v.name_first;
    copy_cut(v.name, sizeof v.name, word);
    v.name_first = v.name_last = v.suffix_token;
    clear_suffix(v);
    kept |= edit.search(VARIANT_LEFT_SHIFT, false);
  }
  reading_edit edit(r);
  street_reading& v = edit.street();
  if (name_append_joined(v, word)) {
    v.name_last = v.suffix_token;
    clear_suffix(v);
    kept |= edit.search(VARIANT_LEFT_SHIFT, false);
  }
  return kept;
}

// 3. The post-directional right after the name as its last word.
int postdir_into_name(thread_record& r) {
  const street_reading& s = r.parse.chosen_street;
  if (s.postdir_token < 0 || s.postdir_token != s.name_last + 1) return 0;
  reading_edit edit(r);
  street_reading& v = edit.street();
  if (!name_append_word(v, v.postdir)) return 0;
  v.name_last = v.postdir_token;
  clear_postdir(v);
  return edit.search(VARIANT_PSD_SHIFT, false);
}

// The name extended over the designator token `designator` right after its
// last token, the unit dropped; joined or after a blank.
int unit_word_into_name(thread_record& r, int designator, bool joined) {
  reading_edit edit(r);
  street_reading& v = edit.street();
  const char* word = r.tokens[designator].text;
  if (!(joined ? name_append_joined(v, word) : name_append_word(v, word))) return 0;
  v.name_last = static_cast<std::int8_t>(designator);
  edit.drop_unit();
  return edit.search(VARIANT_UTY_SHIFT, false);
}

// A one-token directional name whose suffix, not written in its standard
// form, is a name word with the unit word after it ("E LAKE FRONT"): the
// directional as pre-directional before the suffix's and the unit's
// words, joined (LAKEFRONT) or apart (LAKE FRONT).
int directional_unit_word(thread_record& r, int designator, bool joined) {
  const street_reading& s = r.parse.chosen_street;
  const char* suffix = r.tokens[s.suffix_token].text;
  const char* word = r.tokens[designator].text;
  char name[TOKEN_TEXT_SIZE];
  const int n = std::snprintf(name, sizeof name, joined ? "%s%s" : "%s %s", suffix, word);
  if (n < 0 || static_cast<std::size_t>(n) > STREET_NAME_MAX) return 0;
  reading_edit edit(r);
  street_reading& v = edit.street();
  v.predir_token = v.name_first;
  copy_cut(v.predir, sizeof v.predir, r.tokens[v.name_first].std_form);
  copy_cut(v.name, sizeof v.name, name);
  v.name_first = v.suffix_token;
  v.name_last = static_cast<std::int8_t>(designator);
  clear_suffix(v);
  edit.drop_unit();
  return edit.search(VARIANT_UTY_SHIFT, false);
}

// 4. The unit words SIDE and FRONT, read as a unit without number, as
// words of the name ("12 BAY SIDE" as BAYSIDE and BAY SIDE).
int side_front_variants(thread_record& r) {
  const unit_reading* u = first_unit(r);
  if (u == nullptr || u->designator[0] < 0 || u->number_first[0] >= 0) return 0;
  if (!same_text(u->designator_text[0], "SIDE") && !same_text(u->designator_text[0], "FRNT")) return 0;
  const int designator = u->designator[0];
  const street_reading& s = r.parse.chosen_street;
  int kept = 0;
  if (designator == s.name_last + 1) {
    kept |= unit_word_into_name(r, designator, true);
    kept |= unit_word_into_name(r, designator, false);
    return kept;
  }
  // The name covers a range of tokens: the unit word must follow the suffix.
  const bool directional_name =
      s.name_first == s.name_last && (r.tokens[s.name_first].word_flags & WORD_DIRECTIONAL) != 0;
  if (!directional_name || s.suffix_token != s.name_last + 1 || designator != s.suffix_token + 1) return 0;
  const input_token& suffix = r.tokens[s.suffix_token];
  if (same_text(suffix.text, suffix.std_form)) return 0;
  // Apart, the suffix and unit words are searched as the name they make,
  // as the joined form is; the name alone with the unit word after it
  // would name the suffix token twice and the unit word never.
  kept |= directional_unit_word(r, designator, true);
  kept |= directional_unit_word(r, designator, false);
  return kept;
}

// 5. The first name word that is a suffix written as its standard form,
// as the suffix's full word ("MT VERNON" as MOUNT VERNON).
int full_suffix_in_name(thread_record& r) {
  const street_reading& s = r.parse.chosen_street;
  for (int t = s.name_first; t <= s.name_last; ++t) {
    const input_token& tok = r.tokens[t];
    if ((tok.word_flags & WORD_SUFFIX) == 0 || !same_text(tok.text, tok.std_form)) continue;
    const char* full = ams_suffix_word(tok.std_form);
    // A suffix whose full word is its standard form (PARK, WAY, LOOP) gives
    // the name as written: searched here without the directional and suffix
    // filter, the input's own street would count as a variant and never be
    // a perfect address (250 PARK AVE S); the key search finds it as written.
    if (full == nullptr || same_text(full, tok.text)) return 0;
    reading_edit edit(r);
    if (!name_with_full_suffix(r, edit.street(), t, full)) return 0;
    return edit.search(VARIANT_PSD_SHIFT, false);
  }
  return 0;
}

// The one-token name as its number with the ending that number takes
// ("21TH" gives 21ST); false when that is the name already or has another
// length ("123A" would be 123RD).
bool ordinal_name(const char* text, char (&out)[TOKEN_TEXT_SIZE]) {
  const std::size_t digits = std::min(std::strspn(text, "0123456789"), ORDINAL_DIGITS_MAX);
  if (digits == 0) return false;
  std::snprintf(out, sizeof out, "%.*s%s", static_cast<int>(digits), text,
                fcmn_ordinal_ending(text, static_cast<int>(digits)));
  return std::strlen(out) == std::strlen(text) && !same_text(out, text);
}

// The name with its "&" written AND between single blanks ("OAK & ELM"
// and "OAK&ELM" give OAK AND ELM); false without an "&" after the first
// character and a word after it, or for a name of 25 characters or more.
bool ampersand_name(const char* name, char (&out)[TOKEN_TEXT_SIZE]) {
  const std::size_t n = std::strlen(name);
  const char* amp = n > 1 ? std::strchr(name + 1, '&') : nullptr;
  if (amp == nullptr || n > AMPERSAND_NAME_MAX) return false;
  const char* after = amp + 1;
  while (*after == ' ') ++after;
  if (*after == '\0') return false;
  std::size_t before = static_cast<std::size_t>(amp - name);
  while (before > 0 && name[before - 1] == ' ') --before;
  std::snprintf(out, sizeof out, "%.*s AND %s", static_cast<int>(before), name, after);
  return true;
}

// 6. A one-token name of digits and letters with a wrong ordinal ending,
// and a name with "&".
int ordinal_and_variants(thread_record& r) {
  const street_reading& s = r.parse.chosen_street;
  char name[TOKEN_TEXT_SIZE];
  int kept = 0;
  if (s.name_first == s.name_last && r.tokens[s.name_first].kind == KIND_NUMBER_LETTERS &&
      ordinal_name(r.tokens[s.name_first].text, name)) {
    reading_edit edit(r);
    copy_cut(edit.street().name, sizeof edit.street().name, name);
    kept |= edit.search(VARIANT_SPELLING, false);
  }
  if (ampersand_name(s.name, name)) {
    reading_edit edit(r);
    copy_cut(edit.street().name, sizeof edit.street().name, name);
    kept |= edit.search(VARIANT_SPELLING, false);
  }
  return kept;
}

}  // namespace

int street_variants(thread_record& r) {
  if (!has_street_name(r)) return 0;
  int kept = number_into_name_variant(r);
  kept |= directional_before_suffix(r);
  kept |= postdir_into_name(r);
  kept |= side_front_variants(r);
  kept |= full_suffix_in_name(r);
  kept |= ordinal_and_variants(r);
  return kept;
}
