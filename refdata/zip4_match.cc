#include "refdata/zip4_match.h"

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>

#include "common/log.h"
#include "refdata/zip4_format.h"

namespace zf = zip4_format;

namespace {

// The request record number of the last "push_z4() overflow" line.
std::atomic<int> last_overflow_record{INT_MIN};

bool is_lower(char c) { return c >= 'a' && c <= 'z'; }

// An add-on past 9999 fits no add-on field: it becomes an unnamed code.
int32_t as_addon(int64_t v) { return (v >= 0 && v <= zf::kMaxAddon) ? static_cast<int32_t>(v) : zf::kCodeOther; }

// The given add-on when the record's add-on range holds it, else add-on low.
int32_t given_or_low(const zip4_record& r, const char* given_addon) {
  if (given_addon != nullptr && given_addon[0] != '\0') {
    const int64_t given = zip4_leading_value(given_addon);
    if (given >= r.addon_low && given <= r.addon_high) return static_cast<int32_t>(given);
  }
  return r.addon_low;
}

// The integer of a digit segment.
int64_t segment_value(const char* seg, int width) { return zip4_leading_value(std::string_view(seg, width)); }

// The add-on of a text range (zip4_text_addon): one add-on for the range,
// or an add-on a number along the one segment in which low and high differ.
int32_t text_addon(const zip4_record& r, const zip4_range_forms& forms, const zip4_number_entry& e,
                   const char* given_addon) {
  // Without an add-on range the whole text range has one add-on.
  if (!r.addon_range || r.addon_low < 0) return r.addon_low;
  int differing = 0;
  int at = 0;
  int diff_at = 0;
  char diff_letter = 0;
  for (const char* p = forms.low.pattern; *p != '\0'; ++p) {
    const int width = zip4_segment_width(*p);
    if (std::memcmp(forms.low.value + at, forms.high.value + at, width) != 0) {
      ++differing;
      diff_at = at;
      diff_letter = *p;
    }
    at += width;
  }
  if (differing == 0 || std::strcmp(r.low, r.high) == 0) return given_or_low(r, given_addon);
  if (differing > 1) return zf::kCodeMlvr;
  if (!zip4_segment_is_numeric(diff_letter)) return zf::kCodeAnvr;
  const int width = zip4_segment_width(diff_letter);
  return as_addon(r.addon_low + segment_value(e.form.value + diff_at, width) -
                  segment_value(forms.low.value + diff_at, width));
}

// Characters of a digit segment written with one leading '0' (a 'Z' or
// 'z' segment's text): the '0' and the digits after the segment's leading
// zeros.
int zero_form_length(const char* seg, int width) {
  int zeros = 0;
  while (zeros < width && seg[zeros] == '0') ++zeros;
  return 1 + width - zeros;
}

// The letter in which the range writes one digit segment of the entry.
// Low and high agreeing give theirs. A range from a leading-'0' bound to a
// plain one ("7-01" to "7-99") writes both forms (decision): the '0' form
// for the numbers it fits, no longer than that bound ("7-05"), the plain
// form for the rest ("7-17", never "7-017").
char range_segment_letter(char low, char high, const char* low_seg, const char* high_seg, const char* entry_seg,
                          int width) {
  if (low == high || !zip4_segment_is_numeric(low) || !zip4_segment_is_numeric(high)) return low;
  const bool low_zero = low == 'Z' || low == 'z';
  const char* zero_seg = low_zero ? low_seg : high_seg;
  return zero_form_length(entry_seg, width) <= zero_form_length(zero_seg, width) ? (low_zero ? low : high)
                                                                                  : (low_zero ? high : low);
}

// Rewrites the entry's text in the range's form: its digit segments as the
// range writes them (with or without a leading '0') and the range's
// separators.
void rewrite_in_range_form(const zip4_range_forms& forms, zip4_number_entry* e) {
  zip4_number_form rewritten = e->form;
  std::memcpy(rewritten.pattern, forms.low.pattern, sizeof rewritten.pattern);
  int at = 0;
  for (std::size_t i = 0; forms.low.pattern[i] != '\0'; ++i) {
    const char letter = forms.low.pattern[i];
    const int width = zip4_segment_width(letter);
    if (letter == 'S') rewritten.value[at] = forms.low.value[at];
    rewritten.pattern[i] =
        range_segment_letter(letter, forms.high.pattern[i], forms.low.value + at, forms.high.value + at,
                             e->form.value + at, width);
    at += width;
  }
  if (std::strcmp(rewritten.pattern, e->form.pattern) == 0 && std::strcmp(rewritten.value, e->form.value) == 0) return;
  char text[kZip4MaxFormWidth + 1];
  zip4_number_text(rewritten, text);
  std::snprintf(e->text, sizeof e->text, "%s", text);
}

void push_z4(const zip4_query& q, const zip4_hit& hit, zip4_number_entry* e) {
  if (e->hit_count < kZip4MaxHits) {
    e->hits[e->hit_count++] = hit;
    return;
  }
  if (last_overflow_record.exchange(q.request_record, std::memory_order_relaxed) == q.request_record) return;
  char lowest[kZip4AddonSize] = {};
  if (q.unique_zip && e->lowest_addon >= 0) zip4_code_text(e->lowest_addon, lowest);
  NUVLogErr(q.request_record, nullptr, "push_z4() overflow", lowest);
}

}  // namespace

void zip4_make_entry(std::string_view number, zip4_number_entry* e) {
  *e = zip4_number_entry{};
  if (number.size() >= sizeof e->text) number = number.substr(0, sizeof e->text - 1);
  std::memcpy(e->text, number.data(), number.size());
  e->number_class = zip4_number_class(number);
  e->parity = zip4_number_parity(number);
  e->value = zip4_leading_value(number);
  e->has_form = e->number_class != 1 && zip4_number_norm(number, &e->form);
}

void zip4_clear_results(zip4_number_entry* e) {
  e->hit_count = 0;
  e->lowest_addon = -1;
  e->addon[0] = '\0';
}

void zip4_classify_range(const zip4_record& r, zip4_range_forms* forms) {
  forms->low_class = zip4_number_class(r.low);
  forms->low_value = zip4_leading_value(r.low);
  forms->high_value = zip4_leading_value(r.high);
  forms->has_forms = false;
  if (forms->low_class == 1) return;
  forms->has_forms = zip4_number_norm(r.low, &forms->low) && zip4_number_norm(r.high, &forms->high) &&
                     zip4_patterns_agree(forms->low.pattern, forms->high.pattern);
}

int32_t zip4_numeric_addon(const zip4_record& r, int64_t number_value, int64_t low_value, const char* given_addon) {
  if (!r.addon_range || r.addon_low < 0) return r.addon_low;
  if (given_addon != nullptr && given_addon[0] != '\0' && std::strcmp(r.low, r.high) == 0) {
    return given_or_low(r, given_addon);
  }
  return as_addon(r.addon_low + number_value - low_value);
}

void zip4_addon_code(int32_t addon, const char* route, zip4_hit* hit) {
  std::snprintf(hit->route, sizeof hit->route, "%s", route);
  if (addon >= 0 && addon <= zf::kMaxAddon) {
    zip4_code_text(addon, hit->addon);
    if (is_lower(hit->route[0])) {
      hit->route[0] = static_cast<char>(hit->route[0] - 'a' + 'A');
      hit->flags |= kZip4CodeAltr;
    }
    return;
  }
  if (addon > zf::kMaxAddon) addon = zf::kCodeOther;
  zip4_code_text(addon, hit->addon);
  switch (addon) {
    case zf::kCodeBldg:
      hit->flags |= kZip4CodeBldg;
      break;
    case zf::kCodeFirm:
      hit->flags |= kZip4CodeFirm;
      break;
    case zf::kCodeAltr:
      hit->flags |= kZip4CodeAltr;
      if (std::strcmp(route, "BLDG") == 0) hit->flags |= kZip4CodeBldg;
      break;
    default:
      hit->flags |= kZip4CodeNdel;
      break;
  }
}

int zip4_record_match(const zip4_query& q, const zip4_record& r, const zip4_range_forms& forms, int position,
                      const char* given_addon, zip4_number_entry* e) {
  if (r.parity != 'B' && r.parity != e->parity) return kZip4NoMatch;
  zip4_hit hit;
  hit.flags = r.flags;
  int32_t addon;
  bool counts = true;
  if (r.no_number) {
    if (!q.default_records && e->text[0] != '\0') return kZip4NoMatch;
    addon = zip4_numeric_addon(r, e->value, forms.low_value, given_addon);
    if (e->text[0] != '\0') hit.flags |= kZip4NumberGiven;
    if (q.default_records || (q.record_type == 'H' && !q.has_secondary)) {
      hit.flags |= kZip4DefaultHit;
      counts = false;
    }
  } else if (forms.low_class == 1) {
    const bool admitted_class = e->number_class == 1 || (e->number_class == 2 && e->value != forms.high_value);
    if (!admitted_class || e->value < forms.low_value || e->value > forms.high_value) return kZip4NoMatch;
    addon = zip4_numeric_addon(r, e->value, forms.low_value, given_addon);
    if (e->number_class == 2) hit.flags |= kZip4NotAllDigits;
  } else {
    if (e->number_class == 1 || !e->has_form || !forms.has_forms) return kZip4NoMatch;
    if (!zip4_patterns_agree(e->form.pattern, forms.low.pattern)) return kZip4NoMatch;
    if (!zip4_segments_between(e->form, forms.low, forms.high)) return kZip4NoMatch;
    rewrite_in_range_form(forms, e);
    addon = text_addon(r, forms, *e, given_addon);
  }
  if (std::strcmp(r.low, r.high) == 0) hit.flags |= kZip4Exact;
  zip4_addon_code(addon, r.route, &hit);
  hit.city_key = r.city_key;
  hit.aux = r.aux;
  hit.position = position;
  if (addon >= 0 && addon <= zf::kMaxAddon && (e->lowest_addon < 0 || addon < e->lowest_addon)) {
    e->lowest_addon = addon;
  }
  push_z4(q, hit, e);
  return counts ? kZip4CountedMatch : kZip4DefaultMatch;
}
