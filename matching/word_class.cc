/*
 * Looks a delivery token up in the word tables and records on it what it can be: flags, a standard
 * form, a Puerto Rico value and alternate spellings. classify_word runs the Publication 28 lookup
 * first and, for a Puerto Rico address, the Puerto Rico lookup after it, then joins the two class
 * results. Both passes store spellings through token_add_form, which drops repeats and counts what
 * does not fit. Flags are OR-ed in and forms appended, so a token must arrive cleared.
 */
#include "matching/word_class.h"

#include <cstring>

#include "common/pr_prefix.h"
#include "common/pub28_words.h"
#include "common/word_key.h"
#include "matching/record_text.h"
#include "matching/thread_record.h"

namespace {

// A standard form without its trailing '*' (designators that take no
// secondary number); *no_number says whether it had one.
void strip_star(const char* standard, char (&out)[XLATE_WORD_SIZE], bool* no_number) {
  copy_cut(out, sizeof out, standard);
  const std::size_t n = std::strlen(out);
  *no_number = n > 0 && out[n - 1] == '*';
  if (*no_number) out[n - 1] = '\0';
}

// One lookup gives both the standard spelling and a kind letter that picks the branch. An ordinal
// only gains a form and no class: 3RD stores THIRD and returns 0.
int classify_pub28(thread_record& r, input_token& tok, int t) {
  char kind = 0;
  int length = 0;
  const char* standard = ams_xlate(tok.text, XLATE_ALL, &kind, &length);
  if (standard == nullptr) return 0;
  switch (kind) {
    case 'C':
      token_add_form(r, t, standard, FORM_KIND_ORDINAL);
      return 0;
    case 'D': {
      copy_cut(tok.std_form, sizeof tok.std_form, standard);
      if (!same_text(standard, tok.text)) {
        tok.word_flags |= WORD_DIRECTIONAL;
        token_add_form(r, t, standard, FORM_KIND_DIRECTIONAL);
      }
      tok.word_flags |= WORD_DIRECTIONAL | WORD_PUB28_DIRECTIONAL;
      // NO stores N above and NORTH here; for NORTH itself token_add_form drops the full word as
      // equal to the text.
      if (const char* full = ams_directional_word(tok.text)) token_add_form(r, t, full, FORM_KIND_FULL_WORD);
      return CLASS_STREET;
    }
    case 'X': {
      char designator[XLATE_WORD_SIZE];
      bool no_number = false;
      strip_star(standard, designator, &no_number);
      if (no_number) tok.word_flags |= WORD_UNIT_NO_NUMBER;
      copy_cut(tok.std_form, sizeof tok.std_form, designator);
      // Compared after the star is gone, so PH counts as a standard designator even though it
      // takes no number.
      if (same_text(designator, tok.text)) {
        tok.word_flags |= WORD_UNIT | WORD_UNIT_STD;
      } else {
        tok.word_flags |= WORD_UNIT;
        token_add_form(r, t, designator, FORM_KIND_UNIT);
      }
      const char* full = unit_word(designator);
      if (full != nullptr && !same_text(full, tok.text)) token_add_form(r, t, full, FORM_KIND_FULL_WORD);
      return CLASS_UNIT;
    }
    case 'S': {
      copy_cut(tok.std_form, sizeof tok.std_form, standard);
      if (same_text(standard, tok.text)) {
        tok.word_flags |= WORD_SUFFIX | WORD_SUFFIX_STD;
      } else {
        tok.word_flags |= WORD_SUFFIX;
        token_add_form(r, t, standard, FORM_KIND_SUFFIX);
      }
      const char* full = ams_suffix_word(standard);
      if (full != nullptr && !same_text(full, tok.text)) {
        token_add_form(r, t, full, FORM_KIND_FULL_WORD);
      } else {
        // Reached when the text is already the full word, as with AVENUE, or when the suffix has
        // no full word; AVE gets the form AVENUE instead.
        tok.mark_flags |= MARK_SUFFIX_FULL;
      }
      return CLASS_STREET;
    }
    default:
      return 0;
  }
}

// BAJO and ALTO (and their forms) name the lower and upper unit.
const char* spanish_level_unit(const char* text) {
  if (same_text(text, "BAJO") || same_text(text, "BAJOS") || same_text(text, "BAJ")) return "LOWR";
  if (same_text(text, "ALTO") || same_text(text, "ALTOS") || same_text(text, "ALT")) return "UPPR";
  return nullptr;
}

// Runs after classify_pub28 and may overwrite its std_form, for directionals and units. Street and
// urbanization prefixes go to pr_value instead, so AVE can be both a suffix and a prefix.
int classify_puerto_rico(thread_record& r, input_token& tok, int t) {
  char kind = 0;
  char standard[XLATE_WORD_SIZE] = {};
  const char* variants = nullptr;
  // C is read as CALLE only when another token follows on its line; at the end of a line it goes
  // through the table like other words.
  if (same_text(tok.text, "C") && tok.line_last == 0) {
    kind = 'P';
    copy_cut(standard, sizeof standard, "CALLE");
  } else {
    variants = pr_word_value(tok.text, PR_WORDS | PR_SPANISH_WORDS, &kind, standard);
  }
  int result = 0;
  switch (kind) {
    case 'P':
      tok.pr_flags |= same_text(tok.text, standard) ? PR_STREET_PREFIX_VALUE : PR_STREET_PREFIX;
      copy_cut(tok.pr_value, sizeof tok.pr_value, standard);
      result = CLASS_STREET;
      break;
    case 'U':
      tok.pr_flags |= same_text(tok.text, standard) ? PR_URB_PREFIX_VALUE : PR_URB_PREFIX;
      copy_cut(tok.pr_value, sizeof tok.pr_value, standard);
      result = CLASS_STREET;
      break;
    case 'D':
      copy_cut(tok.std_form, sizeof tok.std_form, standard);
      tok.word_flags |= WORD_DIRECTIONAL;
      tok.pr_flags |= PR_DIRECTIONAL;
      result = CLASS_STREET;
      break;
    case 'X': {
      char designator[XLATE_WORD_SIZE];
      bool no_number = false;
      strip_star(standard, designator, &no_number);
      if (no_number) tok.word_flags |= WORD_UNIT_NO_NUMBER;
      copy_cut(tok.std_form, sizeof tok.std_form, designator);
      tok.word_flags |= WORD_UNIT;
      tok.pr_flags |= PR_UNIT;
      // The form stored after the switch must not carry the star either.
      copy_cut(standard, sizeof standard, designator);
      result = CLASS_UNIT;
      break;
    }
    case 0:
      // The table has no row for the word. A level word returns here with its class but without a
      // form: BAJOS only gets std_form LOWR.
      if (const char* level = spanish_level_unit(tok.text)) {
        copy_cut(tok.std_form, sizeof tok.std_form, level);
        tok.word_flags |= WORD_UNIT | WORD_UNIT_NO_NUMBER;
        return CLASS_UNIT;
      }
      return 0;
    default:  // an article: no class
      break;
  }
  if (standard[0] != '\0') token_add_form(r, t, standard, kind);
  // The other forms of the word: its row's comma list.
  for (const char* p = variants; p != nullptr && *p != '\0';) {
    const char* comma = std::strchr(p, ',');
    const std::size_t n = comma != nullptr ? static_cast<std::size_t>(comma - p) : std::strlen(p);
    char variant[XLATE_WORD_SIZE];
    // The size counts the terminator: for JARD in "JARD,JARDIN" n is 4 and 5 bytes are allowed. A
    // longer variant is cut to the buffer.
    copy_cut(variant, n + 1 < sizeof variant ? n + 1 : sizeof variant, p);
    if (kind == 'X') {
      bool no_number = false;
      strip_star(variant, variant, &no_number);
    }
    if (variant[0] != '\0') token_add_form(r, t, variant, kind);
    p = comma != nullptr ? comma + 1 : p + n;
  }
  return result;
}

}  // namespace

bool token_add_form(thread_record& r, int t, const char* text, char kind) {
  input_token& tok = r.tokens[t];
  // True here means that nothing was lost, not that a form was added.
  if (kind != FORM_KIND_ORDINAL && same_text(text, tok.text)) return true;
  for (int i = 0; i < tok.form_count; ++i) {
    if (tok.form_kind[i] == kind && same_text(tok.form_text[i], text)) return true;
  }
  // Tested after the search for repeats, so a form already held by a full token is not counted as
  // a cut. An overlong form is left out whole, never shortened.
  if (tok.form_count >= MAX_FORMS || std::strlen(text) >= FORM_TEXT_SIZE) {
    ++r.analysis.cuts.forms;
    return false;
  }
  const int i = tok.form_count++;
  tok.form_kind[i] = kind;
  copy_cut(tok.form_text[i], FORM_TEXT_SIZE, text);
  // Only ordinals and equivalents carry a word key; the other kinds hold 0.
  tok.form_key[i] =
      (kind == FORM_KIND_ORDINAL || kind == FORM_KIND_EQUIVALENT) ? fcmn_word_key(text, FCMN_KEY_BY_SHAPE) : 0;
  return true;
}

int classify_word(thread_record& r, int t) {
  input_token& tok = r.tokens[t];
  int result = classify_pub28(r, tok, t);
  if (r.common.puerto_rico != 0) result |= classify_puerto_rico(r, tok, t);
  return result;
}

int word_equivalent(const char* text, bool puerto_rico, char* out, std::size_t out_size) {
  // The first row of the right area wins, and out is left untouched when none matches. Rows work
  // one way: CHAS gives CHARLES, but CHARLES gives nothing without a row of its own.
  for (const word_equivalent_row& row : word_equivalents) {
    if (row.puerto_rico == puerto_rico && same_text(row.word, text)) {
      copy_cut(out, out_size, row.equivalent);
      return 1;
    }
  }
  return 0;
}
