// The converted addresses of a LACSLink key: the records of its run
// expanded into the numbers that give the key, and the choice among them.
#include <cstdio>
#include <cstring>

#include "common/delivery_point.h"
#include "common/log.h"
#include "common/word_shape.h"
#include "matching/lacs_convert.h"
#include "matching/observation.h"
#include "matching/record_text.h"
#include "matching/thread_record.h"
#include "refdata/dpv_interface.h"
#include "refdata/zip_state_lookups.h"
#include "refdata/zip4_ranges.h"

namespace {

bool ends_with(const char* text, const char* tail) {
  const std::size_t n = std::strlen(text);
  const std::size_t m = std::strlen(tail);
  return n >= m && std::memcmp(text + n - m, tail, m) == 0;
}

// The conversion of `number` (one number of the record's range), or false
// when its add-on and delivery point do not give the found key.
bool conversion_of(const lax_thread_state& st, const lax_record& rec, const char* number, const char* addon,
                   lax_conversion* out) {
  const bool highrise = rec.type == 'H';
  char dp[3];
  if (highrise) {
    (void)fu_dpc4sno(dp, number, 0, nullptr);
  } else {
    (void)fu_dpc4pno(dp, number, 0);
  }
  const char* key = st.found_key;  // ZIP (5), add-on (4), delivery point (2)
  if (std::strlen(addon) != 4 || std::memcmp(key + 5, addon, 4) != 0 || std::memcmp(key + 9, dp, 2) != 0) {
    return false;
  }
  lax_conversion& c = *out;
  c = lax_conversion{};
  c.record = rec;
  c.highrise = highrise ? 1 : 0;
  copy_cut(c.primary, sizeof c.primary, highrise ? rec.primary_low : number);
  copy_cut(c.secondary, sizeof c.secondary, highrise ? number : "");
  const lax_line_parts parts{c.primary, rec.predir, rec.street, rec.suffix, rec.postdir, rec.designator, c.secondary};
  (void)lax_line(c.line, sizeof c.line, rec.type, parts, false);
  std::snprintf(c.zip, sizeof c.zip, "%.5s", key);
  copy_cut(c.addon, sizeof c.addon, addon);
  copy_cut(c.delivery_point, sizeof c.delivery_point, dp);
  return true;
}

// Keeps a conversion unless an earlier one has its line; past the slots it
// is counted and the first such is logged.
void keep(lax_conversion_state& s, const lax_conversion& c) {
  for (int i = 0; i < s.count; ++i) {
    if (std::strcmp(s.slots[i].line, c.line) == 0) return;
  }
  if (s.count == LAX_CONVERSIONS) {
    if (s.dropped++ == 0) {
      NUVLogErr(-1, "lax_expand()", "LACSLink conversions past 64 left out", c.line);
    }
    return;
  }
  s.slots[s.count++] = c;
}

// Adds the conversions of the decoded record rec.
void expand_record(thread_record& r, const lax_record& rec) {
  const bool highrise = rec.type == 'H';
  const char* low = highrise ? rec.secondary_low : rec.primary_low;
  const char* high = highrise ? rec.secondary_high : rec.primary_high;
  const char parity_text = highrise ? rec.secondary_parity[0] : rec.primary_parity[0];
  // A range without an odd/even code holds every number.
  const char parity = parity_text == '\0' ? 'B' : parity_text;
  const char* addon_high = std::strcmp(rec.addon_high, rec.addon_low) != 0 ? rec.addon_high : "";
  static thread_local char list[kZip4RangeListLimit + 1];
  const int lines = zip4_range_list(low, high[0] != '\0' ? high : low, rec.addon_low, addon_high, parity, list,
                                    sizeof list);
  if (lines < 0) {
    char message[96];
    std::snprintf(message, sizeof message, "%d = zip4_range_list(%s, %s)", lines, low, high);
    NUVLogErr(lines, "lax_expand()", message, r.lacs.found_key);
    return;
  }
  // Lines "NUMBER\tADDON\t".
  char* p = list;
  for (int i = 0; i < lines; ++i) {
    char* number = p;
    char* tab = std::strchr(number, '\t');
    if (tab == nullptr) return;
    *tab = '\0';
    char* addon = tab + 1;
    tab = std::strchr(addon, '\t');
    if (tab == nullptr) return;
    *tab = '\0';
    p = tab + 1;
    lax_conversion c;
    if (conversion_of(r.lacs, rec, number, addon, &c)) keep(r.lacs_conversion, c);
  }
}

// Marks the conversions whose secondary, or else primary, number ends with
// the secondary value found.
void mark_secondary(thread_record& r) {
  const char* value = r.lacs.found_secondary;
  if (value[0] == '\0') return;
  lax_conversion_state& s = r.lacs_conversion;
  for (int i = 0; i < s.count; ++i) {
    lax_conversion& c = s.slots[i];
    if (ends_with(c.secondary, value) || ends_with(c.primary, value)) c.secondary_mark = 1;
  }
}

// The index of the only conversion that `picks`, or -1.
template <typename Pick>
int only(const lax_conversion_state& s, Pick picks) {
  int found = -1;
  for (int i = 0; i < s.count; ++i) {
    if (!picks(s.slots[i])) continue;
    if (found >= 0) return -1;
    found = i;
  }
  return found;
}

// The index of the conversion with the highest score above 0, or -1 when
// none scores or two share the highest.
template <typename Score>
int best_by(const lax_conversion_state& s, Score score) {
  int best = -1;
  int best_score = 0;
  bool tie = false;
  for (int i = 0; i < s.count; ++i) {
    const int v = score(s.slots[i]);
    if (v > best_score) {
      best = i;
      best_score = v;
      tie = false;
    } else if (v > 0 && v == best_score) {
      tie = true;
    }
  }
  return tie ? -1 : best;
}

// The DPV confirmation (the low two bits of the result) of each conversion
// decides.
int best_dpv(const thread_record& r) {
  const lax_conversion_state& s = r.lacs_conversion;
  // Every conversion has the ZIP of the found key.
  const bool unique_zip = s.count > 0 && Zip2SvcFlag(s.slots[0].zip) > 0;
  const char* observation = observation_name(r.words.observation);
  const bool pmb = r.words.pmb[0] != '\0';
  return best_by(s, [&](const lax_conversion& c) {
    const char type[2] = {c.record.type, '\0'};
    return dpv_interface(type, c.record.route, c.zip, c.addon, c.primary, c.record.designator, c.secondary,
                         observation, pmb, unique_zip) &
           kDpvConfirmed;
  });
}

}  // namespace

void lax_find_records(thread_record& r) {
  const lacs_rv9_record* first = nullptr;
  const int n = lax_find_run(&first);
  r.lacs_conversion.no_address += lax_expand(r, first, n);
}

int lax_expand(thread_record& r, const lacs_rv9_record* first, int count) {
  int without = 0;
  for (int i = 0; i < count; ++i) {
    // A damaged record (logged by the decoder) gives no address either.
    if (lax_decode(first[i]) != 1) {
      ++without;
      continue;
    }
    const lax_record rec = r.lacs.record;
    expand_record(r, rec);
  }
  if (r.lacs_conversion.count > 0) mark_secondary(r);
  return without;
}

int lax_choose(thread_record& r) {
  const lax_conversion_state& s = r.lacs_conversion;
  const int cls = r.lacs.secondary_class;
  if (cls == 1 || cls == 4) {
    const int i = only(s, [](const lax_conversion& c) { return fcmn_is_numeric(c.primary) != 0; });
    if (i >= 0) return i;
  }
  if (s.input.type == TYPE_POBOX) {
    const int i = best_by(s, [](const lax_conversion& c) { return static_cast<int>(std::strlen(c.primary)); });
    if (i >= 0) return i;
  }
  if (r.lacs.found_secondary[0] != '\0') {
    const int i = only(s, [](const lax_conversion& c) { return c.secondary_mark != 0; });
    if (i >= 0) return i;
  }
  return best_dpv(r);
}
