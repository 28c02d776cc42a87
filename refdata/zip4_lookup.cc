#include "refdata/zip4_lookup.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/bounded_text.h"
#include "common/cass_log.h"
#include "common/thread_context.h"
#include "refdata/dpv_interface.h"
#include "refdata/zip4_entry_eval.h"
#include "refdata/zip4_flags_text.h"
#include "refdata/zip4_scan.h"
#include "refdata/zip4_variants.h"

namespace {

bool secondary_looked_up(char record_type) { return record_type == 'H' || record_type == 'F'; }

bool all_digits(std::string_view s) {
  for (const char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return !s.empty();
}

// The ZIP+4 part of the CASS log as the lookup builds it: the number, each
// further number tried, then the result.
class log_part {
 public:
  log_part(const log_part&) = delete;
  log_part& operator=(const log_part&) = delete;
  explicit log_part(std::string_view number) {
    text_.append(number);
    text_.push('/');
  }
  void note(std::string_view tried) {
    text_.append(tried);
    text_.push('/');
    if (count_ < kZip4NoNotes - 1) ++count_;
    status_ |= kZip4Variants;
  }
  void result(const zip4_candidate& c) {
    text_.appendf("%4s/%4s/%s", c.zip4, c.carrier_route, c.z4_notes);
    status_ |= kZip4Success;
  }
  void set(std::uint8_t status) { status_ |= status; }
  void write(char* out, std::size_t size) const { (void)casslog_zip4_part(status_, count_, buffer_, out, size); }

 private:
  char buffer_[kZip4LogTextSize] = {};
  bounded_text text_{buffer_, sizeof buffer_};
  std::uint8_t status_ = 0;
  std::uint8_t count_ = 0;
};

// One pass over the block: the entries tried and their results.
struct lookup_pass {
  std::vector<zip4_entry_result> results;
  int leading_zero_entry = -1;  // the entry of the number with its leading '0' written '-'
  int choice = kZip4NoEntry;
  bool separator = false;  // some range of the block holds a separator
  int hits = 0;            // counted hits (defaults left out)
};

void set_entries(zip4_query* scan, const std::vector<std::string>& numbers) {
  scan->entries.assign(numbers.size(), zip4_number_entry{});
  for (std::size_t i = 0; i < numbers.size(); ++i) zip4_make_entry(numbers[i], &scan->entries[i]);
}

// Looks the query's entries up and evaluates them. Returns 0 or a negative
// block, scan or scorer error.
int run_pass(zip4_lookup_query* q, lookup_pass* pass) {
  const int rc = Zip4RangeLookup(&q->scan, &pass->separator, &pass->hits);
  if (rc < 0) return rc;
  pass->results.assign(q->scan.entries.size(), zip4_entry_result{});
  for (std::size_t i = 0; i < q->scan.entries.size(); ++i) {
    if (const int e = zip4_eval_entry(*q, q->scan.entries[i], &pass->results[i]); e != 0) return e;
  }
  pass->choice = zip4_choose_entry(pass->results);
  return 0;
}

// The add-on and route of a result that comes from the code flags alone.
void code_result(uint16_t flags, zip4_candidate* c) {
  const char* addon = "XXXX";
  const char* route = "XXXX";
  if ((flags & kZip4CodeBldg) != 0 && (flags & kZip4CodeFirm) != 0) {
    addon = "BLDG", route = "FIRM";
  } else if ((flags & kZip4CodeAltr) != 0) {
    addon = "BLDG", route = "ALTR";
  } else if ((flags & kZip4CodeBldg) != 0) {
    addon = "BLDG", route = "BLDG";
  } else if ((flags & kZip4CodeFirm) != 0) {
    addon = "FIRM", route = "FIRM";
  }
  std::snprintf(c->zip4, sizeof c->zip4, "%s", addon);
  std::snprintf(c->carrier_route, sizeof c->carrier_route, "%s", route);
}

// Writes the chosen entry's result into the candidate (zip4_apply_result).
// Returns the lookup's result.
int apply_result(const zip4_lookup_query& q, const lookup_pass& pass, bool first_pass, zip4_candidate* c, char* number,
                 uint8_t* rule) {
  const int chosen = pass.choice;
  const zip4_entry_result& r = pass.results[chosen];
  const char* entry_text = q.scan.entries[chosen].text;
  if (chosen != pass.leading_zero_entry) *rule = 0;
  const bool is_number_itself = first_pass && chosen == 0;
  // "M" reads the rule byte as this result leaves it: the dash form of a
  // leading '0' is told by the rule byte, not by "M".
  const bool modified = !is_number_itself && *rule == 0 &&
                        zip4_numbers_differ(entry_text, number, thread_common_context().puerto_rico != 0);
  zip4_flags_text(r, modified, c->z4_notes, sizeof c->z4_notes);
  c->city_key = r.chosen ? r.hit.city_key : -1;
  c->aux = r.chosen ? r.hit.aux : 0;
  if (r.non_delivery || r.ambiguous) return std::strstr(c->z4_notes, "USX") != nullptr ? -1 : r.hit.position;
  if (r.chosen) {
    std::snprintf(c->zip4, sizeof c->zip4, "%s", r.hit.addon);
    std::snprintf(c->carrier_route, sizeof c->carrier_route, "%s", r.hit.route);
    c->dpv_result = r.dpv_result;
  } else {
    code_result(r.flags, c);
  }
  if (std::strcmp(entry_text, number) != 0) std::snprintf(number, kZip4NumberSize, "%s", entry_text);
  return r.chosen ? r.hit.position : 0;
}

}  // namespace

int Zip4Lookup(zip4_lookup_query* q) {
  zip4_candidate& c = q->candidate;
  const bool secondary = secondary_looked_up(c.record_type);
  char* number = secondary ? c.secondary : c.primary;
  uint8_t* rule = secondary ? &c.secondary_rule : &c.primary_rule;
  const int limit = secondary ? kZip4SecondaryNumberLimit : kZip4NumberLimit;
  *rule = 0;
  if (static_cast<int>(strnlen(number, kZip4NumberSize)) > limit) return -1;
  // Trimmed in the candidate itself, so that "M" compares like with like.
  for (std::size_t n = std::strlen(number); n > 0 && number[n - 1] == ' '; --n) number[n - 1] = '\0';
  c.zip4[0] = c.carrier_route[0] = c.z4_notes[0] = '\0';
  c.dpv_result = kDpvNotComputed;
  c.city_key = -1;  // a failed lookup leaves no city of an earlier one
  c.aux = 0;
  q->scan.record_type = c.record_type;
  q->scan.has_secondary = c.unit[0] != '\0' || c.secondary[0] != '\0';
  q->cass_part[0] = '\0';

  log_part log(number);
  lookup_pass pass;
  const zip4_variant_rules rules{q->variants, q->trailing_marker, limit};
  const std::vector<std::string> numbers = zip4_number_variants(number, rules, &pass.leading_zero_entry);
  *rule = pass.leading_zero_entry >= 0 ? 1 : 0;
  for (std::size_t i = 1; i < numbers.size(); ++i) log.note(numbers[i]);
  set_entries(&q->scan, numbers);

  const auto finish = [&](int rc) {
    if (q->diagnostic) log.write(q->cass_part, sizeof q->cass_part);
    return rc;
  };
  if (const int rc = run_pass(q, &pass); rc < 0) {
    log.set(kZip4Fatal);
    return finish(rc);
  }
  bool first_pass = true;
  const std::size_t length = std::strlen(number);
  const bool default_or_nothing =
      pass.choice == kZip4NoEntry || (pass.choice >= 0 && zip4_default_result(pass.results[pass.choice]));
  if (default_or_nothing && pass.hits == 0 && pass.separator && length > 0 && static_cast<int>(length) < limit) {
    // The ranges write such numbers with a separator (12-5): try it at
    // each place the block could hold it.
    const bool digits = all_digits(numbers[0]);
    // The dash form is found by its place in the list, not as "the second
    // entry": a trailing marker's "-0" may stand there.
    const bool from_dash_form = digits && *rule == 1;
    const std::string& base = from_dash_form ? numbers[pass.leading_zero_entry] : numbers[0];
    std::vector<std::string> retry;
    if (from_dash_form) retry.push_back(base);
    for (std::string& v : zip4_separator_variants(base, digits)) {
      log.note(v);
      retry.push_back(std::move(v));
    }
    if (!retry.empty()) {
      std::vector<zip4_number_entry> first_entries = std::move(q->scan.entries);
      lookup_pass again;
      again.leading_zero_entry = from_dash_form ? 0 : -1;
      set_entries(&q->scan, retry);
      if (const int rc = run_pass(q, &again); rc < 0) {
        log.set(kZip4Fatal);
        return finish(rc);
      }
      // Only a real hit replaces the first pass's default: a default hit
      // admits any number, so it would only give the number a made-up form.
      const bool real_hit = again.choice >= 0 && !zip4_default_result(again.results[again.choice]);
      if (real_hit || pass.choice < 0) {
        pass = std::move(again);
        first_pass = false;
      } else {
        q->scan.entries = std::move(first_entries);
      }
    }
  }
  if (pass.choice == kZip4AmbiguousEntry || pass.choice == kZip4NoEntry) {
    log.set(pass.choice == kZip4AmbiguousEntry ? kZip4Ambiguous : kZip4Failure);
    return finish(-1);
  }
  const int rc = apply_result(*q, pass, first_pass, &c, number, rule);
  log.result(c);
  return finish(rc);
}
