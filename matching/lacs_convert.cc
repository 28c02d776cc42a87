// The LACSLink step of the engine and the conversion it runs.
#include "matching/lacs_convert.h"

#include "common/log.h"
#include "matching/candidate_list.h"
#include "matching/thread_record.h"
#include "refdata/lacs_street.h"

namespace {

// Outcomes of one lookup of a line.
enum class lookup : int { found, not_found, failed };

lookup look_up(thread_record& r, const char* line) {
  // A line longer than a key holds (a long box or route number) is not in
  // the index.
  if (lax_set_key(r.lacs_conversion.input.key_zip, line) != 0) return lookup::not_found;
  const int rc = lax_sha_hsl();
  if (rc == kLaxKnown) return lookup::found;
  if (rc == kLaxUnknown) return lookup::not_found;
  NUVLogErr(rc, "lax_convert()", "LACSLink lookup failed, address not converted", line);
  return lookup::failed;
}

lax_line_parts parts_of(const lax_input& in) {
  return {in.primary, in.predir, in.street, in.suffix, in.postdir, in.designator, in.secondary};
}

// Kinds 1 and 4: the shaped line, and again without designator and
// secondary when the first is not found. False after a failed lookup.
bool look_up_shaped(thread_record& r) {
  lax_conversion_state& s = r.lacs_conversion;
  const lax_input& in = s.input;
  char line[LAX_LINE_BUFFER];
  lax_line_parts p = parts_of(in);
  if (lax_line(line, sizeof line, in.type, p, true) == 0) {
    const lookup found = look_up(r, line);
    if (found == lookup::failed) return false;
    if (found == lookup::found) {
      lax_find_records(r);
      return true;
    }
  }
  if (in.designator[0] == '\0' && in.secondary[0] == '\0') return true;
  p.designator = p.secondary = nullptr;
  if (lax_line(line, sizeof line, in.type, p, true) != 0) return true;
  s.retry = 1;
  const lookup found = look_up(r, line);
  if (found == lookup::failed) return false;
  if (found == lookup::found) lax_find_records(r);
  return true;
}

// Kinds 2 and 3: the box line of a route or PO box whose street record the
// ZIP has. Not found: result code `not_found`. False after a failed lookup.
bool look_up_box(thread_record& r, const char* street_name, char kind, int not_found) {
  const lax_input& in = r.lacs_conversion.input;
  if (lax_street_key(in.key_zip, nullptr, street_name, nullptr, nullptr, kind) == nullptr) {
    r.words.lacs_result = LAX_NOT_CONVERTED;
    return true;
  }
  char line[LAX_LINE_BUFFER];
  (void)lax_line(line, sizeof line, in.type == TYPE_POBOX ? 'P' : 'R', parts_of(in), false);
  const lookup found = look_up(r, line);
  if (found == lookup::failed) return false;
  if (found == lookup::found) {
    lax_find_records(r);
  } else {
    r.words.lacs_result = static_cast<std::int8_t>(not_found);
  }
  return true;
}

}  // namespace

int lax_convert(thread_record& r, const match_candidate* chosen, match_candidate& free) {
  lax_conversion_state& s = r.lacs_conversion;
  r.lacs.street_outcome = kLaxStreetNotScored;
  s.count = s.no_address = s.dropped = 0;
  s.retry = 0;
  s.kind = lax_classify(r, chosen);
  if (s.kind == LAX_KIND_NONE) return 0;
  r.words.lacs_result = LAX_NOT_FOUND;
  bool looked_up = true;
  switch (s.kind) {
    case LAX_KIND_POBOX: looked_up = look_up_box(r, nullptr, 'P', LAX_NOT_CONVERTED); break;
    case LAX_KIND_ROUTE: looked_up = look_up_box(r, s.input.street, 'R', LAX_NOT_FOUND); break;
    default: looked_up = look_up_shaped(r); break;
  }
  if (!looked_up) {
    r.words.lacs_result = LAX_NOT_FOUND;
    return 0;
  }
  int index = 0;
  if (s.count == 0) {
    if (s.no_address > 0) r.words.lacs_result = LAX_NO_NEW_ADDRESS;
    return 0;
  }
  if (s.count > 1) {
    index = lax_choose(r);
    if (index < 0) {
      r.words.lacs_result = LAX_UNDECIDED;
      return 0;
    }
  }
  r.words.lacs_result = static_cast<std::int8_t>(LAX_CONVERTED + s.retry);
  lax_result(r, free, index);
  return 1;
}

void lacslink_step(thread_record& r) {
  if (r.candidates.counters.count >= MAX_CANDIDATES) {
    NUVLogErr(CANDIDATE_REFUSED, "lacslink_step()", "LACSLink step skipped: no free candidate", nullptr);
    return;
  }
  const int chosen = r.words.chosen;
  const match_candidate* c = chosen >= 1 && chosen <= r.candidates.counters.listed ? r.candidates.list[chosen - 1] : nullptr;
  match_candidate* free = candidate_next(r);
  if (free == nullptr || lax_convert(r, c, *free) == 0) return;
  // A conversion the list cannot take (logged by candidate_add) is not
  // reported as made: the address keeps its own result.
  if (candidate_add(r, *free) != CANDIDATE_ADDED) {
    r.words.lacs_result = LAX_NOT_CONVERTED;
    return;
  }
  ++r.candidates.counters.count;
  (void)rebuild_candidates(r);
  r.words.chosen = 1;
}
