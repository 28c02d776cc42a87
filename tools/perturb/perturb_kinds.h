// The perturbations of perturb: one row per kind with its default rate,
// the kinds it excludes, when it applies to a truth line and what it does
// to a list record. Their effect on the expectation is decided apart, from
// the address as written (expectation.h); README.md lists both.
//
// Thread-safety: the table is constant; apply functions change only the
// record given.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/perturb/perturbed_record.h"
#include "tools/perturb/street_index.h"

// The random choices a kind makes; the draw's generator, or a script in
// the tests.
class chooser {
 public:
  virtual ~chooser() = default;
  // A number from 0 to n - 1 (n > 0).
  virtual uint64_t pick(uint64_t n) = 0;
};

// The non-postal names of each city ("CITY|ST" -> names).
using city_alias_map = std::map<std::string, std::vector<std::string>>;

struct kind_context {
  const street_index& index;
  const city_alias_map& aliases;
};

// Conflict bits: two kinds that share one are never drawn together.
enum kind_conflict : unsigned {
  CONFLICT_ZIP = 1,      // changes the ZIP
  CONFLICT_CITY = 2,     // changes the city
  CONFLICT_LAST = 4,     // changes how the last line is written
  CONFLICT_SUFFIX = 8,   // changes the suffix
  CONFLICT_DIR = 16,     // changes a directional
  CONFLICT_UNIT = 32,    // changes the unit
  CONFLICT_FORMS = 64,   // writes words in other forms
  CONFLICT_LINES = 128,  // changes which address line holds what
};

struct perturb_kind {
  std::string_view name;
  double rate;  // default share of records (none: what the others leave)
  unsigned conflicts;
  std::string_view does;  // one line, for the README and the help
  bool (*applies)(const truth_line& t, const kind_context& c);
  void (*apply)(perturbed_record& r, const kind_context& c, chooser& choose);
};

// Every kind, "none" first; the table's order is the order of the report
// rows and of a record's kinds.
std::span<const perturb_kind> perturb_kinds();

// The kind of that name, or nullptr.
const perturb_kind* find_kind(std::string_view name);

// The suffix forms that odd_abbreviations writes for a standard suffix
// (empty when it writes none).
std::span<const std::string_view> odd_suffix_forms(std::string_view suffix);

// One edit of `word` at a letter of a word of at least 5 letters: edit
// (0..4) a neighbouring key, a transposition, a deletion, an insertion, a
// doubled letter; `at` the letter's place in the text. Returns the text
// unchanged when it has no such word.
std::string typo(const std::string& text, int edit, uint64_t at, uint64_t key);
// True when `text` holds a word of at least 5 letters.
bool can_typo(const std::string& text);
