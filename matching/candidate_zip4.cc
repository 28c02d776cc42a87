#include "matching/candidate_zip4.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "matching/phy_pool.h"
#include "matching/query_rows_reader.h"
#include "matching/street_searches.h"
#include "matching/suitelink_upgrade.h"
#include "matching/thread_record.h"
#include "refdata/zip4_lookup.h"

namespace {

// Copies text into a fixed field, cut to fit.
template <std::size_t N>
void set_field(char (&out)[N], const char* text) {
  copy_field(text, out, N);
}

void fill_query(const thread_record& r, const phy_candidate& c, zip4_lookup_query& q) {
  const char type = c.a.record_type[0];
  zip4_query_of(r, c.a, type == 'S' ? c.street_block : c.record_block, c.zip, q);
  q.trailing_marker = r.search.positions.trailing_marker != 0;
  zip4_candidate& z = q.candidate;
  set_field(z.unit, c.a.unit);
  set_field(z.secondary, c.a.secondary);
  z.primary_rule = c.a.primary_rule;
  z.secondary_rule = c.a.secondary_rule;
}

void take_result(const zip4_lookup_query& q, phy_candidate& c) {
  const zip4_candidate& z = q.candidate;
  candidate_address& a = c.a;
  set_field(a.unit, z.unit);  // a SuiteLink suite brings its designator
  set_field(a.primary, z.primary);
  set_field(a.secondary, z.secondary);
  a.primary_rule = z.primary_rule;
  a.secondary_rule = z.secondary_rule;
  set_field(a.zip4, z.zip4);
  set_field(a.carrier_route, z.carrier_route);
  set_field(a.z4_notes, z.z4_notes);
  a.dpv_result = z.dpv_result;
  a.score_value1 = static_cast<std::int16_t>(z.city_key);
  // The record's auxiliary number (z.aux) has no reader in the engine yet.
  if (q.diagnostic && a.note != nullptr && a.note_size > 0) {
    std::snprintf(a.note, a.note_size, "%s", q.cass_part);
  }
}

}  // namespace

void zip4_query_of(const thread_record& r, const candidate_address& a, int block, const char* zip,
                   zip4_lookup_query& q) {
  q.scan.state_key = r.apz_cz.state_key;
  q.scan.offset = block;
  q.scan.unique_zip = r.apz_cz.unique_zip != 0;
  q.scan.request_record = r.slot->record_number;
  set_field(q.scan.given_addon, r.lastline.zip4_addon);
  q.variants = true;  // every strategy's ZIP+4 step tries the number variants
  set_field(q.zip, zip);
  q.pmb = r.words.pmb[0] != '\0';
  q.diagnostic = r.request.diagnostic != 0;
  q.candidate.record_type = a.record_type[0];
  set_field(q.candidate.primary, a.primary);
}

namespace {

int lookup_with_suitelink(thread_record& r, phy_candidate& c, bool default_records) {
  if (r.request.suitelink != 0) {
    r.search.street.suitelink_street_key = c.a.street_key;
    r.search.street.suitelink_zip_key = c.a.zip_key;
  }
  zip4_lookup_query q;
  fill_query(r, c, q);
  // A negative block offset lets the block's records without a number
  // admit any number, as default hits.
  if (default_records) q.scan.offset = -q.scan.offset;
  const int rc = suitelink_upgrade(r, q, c, Zip4Lookup(&q));
  take_result(q, c);
  return rc;
}

}  // namespace

int candidate_zip4_lookup(thread_record& r, phy_candidate& c) { return lookup_with_suitelink(r, c, false); }

int candidate_zip4_default_lookup(thread_record& r, phy_candidate& c) {
  if (c.record_block <= 0) return -1;
  return lookup_with_suitelink(r, c, true);
}

int candidate_zip4_probe(thread_record& r, phy_candidate& c) {
  zip4_lookup_query q;
  fill_query(r, c, q);
  const int rc = Zip4Lookup(&q);
  take_result(q, c);
  return rc;
}

bool unique_zip_fallback(const thread_record& r, candidate_address& a) {
  if (std::strstr(a.z4_notes, "USX") == nullptr) return false;
  if (r.lastline.zip4_addon[0] == '\0' || r.apz_cz.unique_zip == 0) return false;
  set_field(a.zip4, "0000");
  set_field(a.carrier_route, "C000");
  a.z4_notes[0] = '\0';
  return true;
}

void mark_zip4_failure(candidate_address& a) {
  if (std::strstr(a.z4_notes, "USX") != nullptr) {
    set_field(a.z4_notes, "<USX>");
    a.flags |= PHYC_FLAG_USX;
    return;
  }
  constexpr std::string_view kNsn = "<NSN>";
  char notes[sizeof a.z4_notes];
  kNsn.copy(notes, kNsn.size());
  copy_field(a.z4_notes, notes + kNsn.size(), sizeof notes - kNsn.size());
  set_field(a.z4_notes, notes);
  a.flags |= PHYC_FLAG_NSN;
}

void mark_not_input_street(const thread_record& r, phy_candidate& c) {
  // Only the base street of an alias record, or a candidate carrying a name
  // its search gave instead of the row's, stands for another street name of
  // the input; its scoring leaves out the name, directionals and suffix.
  // Every other search (the key search, the name variants without a
  // directional or suffix filter) found a street whose directionals and
  // suffix must be scored against what the input wrote: marked as another
  // street, a wrong directional or suffix would cost nothing and code.
  if (c.match_method != STREET_METHOD_ALIAS_EXACT && c.replaced_names == 0) return;
  if (phyc_is_input_street(r) == 1) return;
  append_z4_note(c.a, "&");
  if (r.search.street.stage != 0) append_z4_note(c.a, "&");
}

void append_z4_note(candidate_address& a, const char* text) {
  const std::size_t used = std::strlen(a.z4_notes);
  std::snprintf(a.z4_notes + used, sizeof a.z4_notes - used, "%s", text);
}
