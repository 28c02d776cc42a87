/*
 * Answers the word questions of firm-name comparison. The lookups in both directions narrow the
 * constant table to the group of the word's first character and scan it in order, so the first
 * matching row wins. firm_word_known folds the same two lookups into one set, which has to stay in
 * step with them. The legal-form and ordinal tests compare against short lists of their own
 * instead of the table.
 */
#include "common/firm_words.h"

#include <cstring>
#include <unordered_set>

#include "common/pub28_words.h"
#include "common/thread_context.h"
#include "common/words.h"

namespace {

// The rows of the group of word's first character; empty for no group.
struct group_rows {
  const firm_word_row* begin = nullptr;
  const firm_word_row* end = nullptr;
};

// The index has one entry more than there are groups, so the last group has an end too. "ACCTG" is
// in group 10 and gets the rows from firm_word_index[10] up to firm_word_index[11].
group_rows rows_of(const char* word) {
  const int g = firm_word_group(word[0]);
  if (g < 0) return {};
  return {firm_word_table + firm_word_index[g], firm_word_table + firm_word_index[g + 1]};
}

// Legal-form and joining words, by the first letter they are tested under:
// 'L' and 'C' words only for those letters, the rest for any other letter.
struct legal_form_words {
  char first;  // '\0': every first character but 'L' and 'C'
  const char* words[3];
};
constexpr legal_form_words kLegalForms[] = {
    {'L', {"LIMITED", "LLC", "LTD"}},
    {'C', {"COMPANY", "CO", "CORP"}},
    {'\0', {"&", "AND", "INC"}},
};

constexpr const char* kOrdinals[][3] = {
    {"1", "1ST", "I"}, {"2", "2ND", "II"}, {"3", "3RD", "III"}, {"4", "4TH", "IV"}, {"5", "5TH", "V"},
};

int ordinal_of(const char* word) {
  for (int o = 0; o < static_cast<int>(std::size(kOrdinals)); ++o) {
    for (const char* form : kOrdinals[o]) {
      if (std::strcmp(word, form) == 0) return o;
    }
  }
  return -1;
}

}  // namespace

const char* firm_word_lookup(const char* word, int* kind) {
  const group_rows rows = rows_of(word);
  // Null bounds mean no group, and *kind stays unwritten. A group without rows has equal bounds
  // that are not null, so "3RD" falls through to kind -1.
  if (rows.begin == nullptr) return "";
  for (const firm_word_row* row = rows.begin; row != rows.end; ++row) {
    if (std::strcmp(row->word, word) == 0) {
      *kind = row->kind;
      return row->abbreviations;
    }
  }
  *kind = -1;
  return "";
}

const firm_word_row* firm_abbreviation_lookup(const char* word) {
  const group_rows rows = rows_of(word);
  for (const firm_word_row* row = rows.begin; row != rows.end; ++row) {
    if (fcmn_in_list(word, row->abbreviations, ',')) return row;
  }
  return nullptr;
}

bool firm_word_known(std::string_view word) {
  // The set holds views into the table's constant strings, not copies. Threads that arrive during
  // the first build wait for it to finish.
  static const std::unordered_set<std::string_view> known = [] {
    std::unordered_set<std::string_view> words;
    for (const firm_word_row& row : firm_word_table) {
      words.insert(row.word);
      const int group = firm_word_group(row.word[0]);
      std::string_view list = row.abbreviations;
      while (!list.empty()) {
        const std::size_t comma = list.find(',');
        const std::string_view abbreviation = list.substr(0, comma);
        // firm_abbreviation_lookup looks in the rows of the word's own group.
        if (!abbreviation.empty() && firm_word_group(abbreviation[0]) == group) words.insert(abbreviation);
        // The last abbreviation has no comma after it. Without this exit npos + 1 would wrap to 0,
        // nothing would be removed and the loop would not end.
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
      }
    }
    return words;
  }();
  return known.count(word) != 0;
}

int firm_word_normalize(const char* word) {
  if (city_prefix_word(word, thread_common_context().puerto_rico)) return 80;
  return firm_legal_form_word(word);
}

int firm_legal_form_word(const char* word) {
  const char first = word[0];
  for (const legal_form_words& forms : kLegalForms) {
    // A word is tested against one entry only, so a form beginning with L or C would never match
    // in the last entry.
    const bool applies = forms.first != '\0' ? first == forms.first : first != 'L' && first != 'C';
    if (!applies) continue;
    for (const char* form : forms.words) {
      if (std::strcmp(word, form) == 0) return 80;
    }
  }
  return 0;
}

int ordinal_equal(const char* word1, const char* word2) {
  const int o = ordinal_of(word1);
  // The sign test keeps two words that are no ordinals, both -1, from counting as equal.
  return o >= 0 && o == ordinal_of(word2) ? 1 : 0;
}
