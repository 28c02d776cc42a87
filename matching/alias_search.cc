#include "matching/alias_search.h"

#include <string_view>

#include "common/log.h"
#include "common/words.h"
#include "matching/query_rows_reader.h"
#include "matching/record_text.h"
#include "matching/street_searches.h"
#include "matching/thread_record.h"
#include "refdata/alias_lookups.h"
#include "refdata/amsii_schema.h"
#include "refdata/street_lookups.h"
#include "refdata/zip4_ranges.h"

namespace {

constexpr const char* kWhere = "alias_search()";

// IsAlias's row: base street name, typ, sfx, sdr, als.pnm, low, high, oec,
// als.apz.
enum alias_field { kName, kType, kSuffix, kDirectionals, kStreetKey, kLow, kHigh, kOddEven, kZipKey, kAliasFields };

// The parts of the reading a stage looks at.
enum part : unsigned { kNoPart = 0, kPredir = 1, kSuffixPart = 2, kPostdir = 4 };

struct stage_rule {
  part dropped;
  unsigned as_written;     // parts whose token must hold the reading's text
  bool directional_word;   // the dropped token must be a directional word
};

// Decision: "likewise" of stages 4 and 5 reads as the same three parts as
// written, the suffix and both directionals.
constexpr stage_rule kStageRules[ALIAS_STAGES] = {
    {kNoPart, kNoPart, false},
    {kPredir, kPredir, true},
    {kSuffixPart, kSuffixPart, false},
    {kPostdir, kPostdir, false},
    {kPredir, kPredir | kSuffixPart | kPostdir, false},
    {kPostdir, kPredir | kSuffixPart | kPostdir, false},
};

bool written_as(const thread_record& r, int token, const char* text) {
  return token >= 0 && text[0] != '\0' && same_text(r.tokens[token].text, text);
}

// Whether the stage runs on the reading s: its parts as the input wrote
// them.
bool stage_applies(const thread_record& r, const stage_rule& rule, const street_reading& s) {
  if ((rule.as_written & kPredir) != 0 && !written_as(r, s.predir_token, s.predir)) return false;
  if ((rule.as_written & kSuffixPart) != 0 && !written_as(r, s.suffix_token, s.suffix)) return false;
  if ((rule.as_written & kPostdir) != 0 && !written_as(r, s.postdir_token, s.postdir)) return false;
  return !rule.directional_word || (r.tokens[s.predir_token].word_flags & WORD_DIRECTIONAL) != 0;
}

void drop_part(const stage_rule& rule, street_reading& s) {
  if (rule.dropped == kPredir) s.predir[0] = '\0';
  if (rule.dropped == kSuffixPart) s.suffix[0] = '\0';
  if (rule.dropped == kPostdir) s.postdir[0] = '\0';
}

// The rows IsAlias gives for the reading's parts; *count the row count,
// negative after a failure (logged).
const char* aliases_of(thread_record& r, const street_reading& s, int* count) {
  const char* rows = IsAlias(s.predir, s.name, s.suffix, s.postdir, count);
  if (*count < 0) {
    NUVLogErr(*count, kWhere, "IsAlias()", nullptr);
    r.data_failure = 1;
  }
  return rows;
}

// One row as an entry; false when its suffix could not be read (logged).
bool read_entry(thread_record& r, const std::string_view* f, const char* alias_name, alias_entry& e) {
  e = alias_entry{};
  int key = 0;
  e.street_key = read_field_int(f[kStreetKey], &key) ? key : -1;
  e.zip_key = read_field_int(f[kZipKey], &key) ? key : -1;
  copy_field(f[kName], e.street, sizeof e.street);
  copy_field(f[kLow], e.low, sizeof e.low);
  copy_field(f[kHigh], e.high, sizeof e.high);
  copy_field(f[kOddEven], e.odd_even, sizeof e.odd_even);
  copy_cut(e.name, sizeof e.name, alias_name);
  if (read_field_int(f[kDirectionals], &key)) {
    fcmn_dir_text(sdr_pre(static_cast<std::uint8_t>(key)), e.predir, sizeof e.predir);
    fcmn_dir_text(sdr_post(static_cast<std::uint8_t>(key)), e.postdir, sizeof e.postdir);
  }
  if (!read_field_int(f[kSuffix], &key)) return true;
  char suffix[kSuffixSize];
  if (const int rc = Apk2Sfx(key, suffix); rc != 0) {
    NUVLogErr(rc, kWhere, "Apk2Sfx()", nullptr);
    r.data_failure = 1;
    return false;
  }
  copy_cut(e.suffix, sizeof e.suffix, suffix);
  return true;
}

// Appends e to a list of ALIAS_LIST_SIZE entries; false, logged with the
// overflow text, when the list is full.
bool append(alias_entry* list, int& count, const alias_entry& e, const char* overflow, int rows) {
  if (count == ALIAS_LIST_SIZE) {
    NUVLogErr(rows, kWhere, overflow, nullptr);
    return false;
  }
  list[count++] = e;
  return true;
}

// Sorts the rows into the two lists; false when a list overflowed or a
// row could not be read.
bool fill_lists(thread_record& r, const char* rows, int row_count, const char* alias_name, int stage) {
  street_strategy_state& st = r.search.street;
  st.generic_alias_count = 0;
  st.ranged_alias_count = 0;
  const char* number = r.parse.chosen_street.number;
  query_rows_reader reader(rows);
  std::string_view f[kAliasFields];
  while (reader.next(f, kAliasFields) == kAliasFields) {
    alias_entry e;
    if (!read_entry(r, f, alias_name, e)) return false;
    if (e.low[0] == '\0') {
      if (!append(st.generic_alias, st.generic_alias_count, e, "FATAL generic_alias[] overflow", row_count)) {
        return false;
      }
      continue;
    }
    st.found = 1;
    if (st.alias_stage == 0) st.alias_stage = static_cast<std::uint8_t>(stage + 1);
    if (num_in_range(number, e.low, e.high, e.odd_even[0]) == 1 &&
        !append(st.ranged_alias, st.ranged_alias_count, e, "FATAL rngd_alias[] overflow", row_count)) {
      return false;
    }
  }
  return true;
}

bool same_group(const alias_entry& first, const alias_entry& e) {
  return same_text(first.street, e.street) && first.street_key == e.street_key && first.zip_key == e.zip_key &&
         same_text(first.suffix, e.suffix) && same_text(first.postdir, e.postdir);
}

// The base street of the group's first entry, looked up in its ZIP.
int search_group(thread_record& r, const alias_entry& first) {
  street_reading& s = r.parse.chosen_street;
  copy_cut(s.predir, sizeof s.predir, first.predir);
  copy_cut(s.name, sizeof s.name, first.street);
  copy_cut(s.suffix, sizeof s.suffix, first.suffix);
  copy_cut(s.postdir, sizeof s.postdir, first.postdir);
  street_lookup_mode mode;
  mode.one_zip = true;
  mode.zip_key = first.zip_key;
  return Pub28ExecuteSearch(r, STREET_METHOD_ALIAS_EXACT, mode, urbanization_condition{}, nullptr);
}

// Searches each group once, the ranged entries first.
int search_groups(thread_record& r) {
  const street_strategy_state& st = r.search.street;
  const alias_entry* order[2 * ALIAS_LIST_SIZE];
  int n = 0;
  for (int i = 0; i < st.ranged_alias_count; ++i) order[n++] = &st.ranged_alias[i];
  for (int i = 0; i < st.generic_alias_count; ++i) order[n++] = &st.generic_alias[i];
  int kept = 0;
  for (int i = 0; i < n;) {
    const alias_entry& first = *order[i];
    while (++i < n && same_group(first, *order[i])) {
    }
    if (search_group(r, first) == 1) kept = 1;
  }
  return kept;
}

}  // namespace

int alias_search(thread_record& r, int stage) {
  delivery_parse& p = r.parse;
  street_reading& s = p.chosen_street;
  const stage_rule& rule = kStageRules[stage];
  int kept = 0;
  if (stage_applies(r, rule, s)) {
    drop_part(rule, s);
    const street_reading* read = &s;
    int count = 0;
    const char* rows = aliases_of(r, s, &count);
    // Decision: the saved name tried when no alias is found is the
    // alternate reading's, read with its own parts less the stage's part.
    street_reading alternate = p.alt_street;
    if (count == 0 && p.alt_reason != ALT_NONE && !same_text(alternate.name, s.name)) {
      drop_part(rule, alternate);
      read = &alternate;
      rows = aliases_of(r, alternate, &count);
    }
    if (count > 0 && fill_lists(r, rows, count, read->name, stage)) kept = search_groups(r);
  }
  street_reading_copy(s, p.chosen_saved);
  return kept;
}
