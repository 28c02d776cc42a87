/*
 * Adjusts and scores one candidate of a unique ZIP by comparing its add-on with the one the input
 * gave. forced_zip4_retention rewrites the candidate so that it carries the input's add-on;
 * unique_zip_score adds notes, flags, bonuses and penalties, and in table mode 1 copies type and
 * route from the first table entry. Both change the candidate in place through c.a, and c.pool
 * tells a pool record from the current candidate. The unique-ZIP search must have filled the table
 * and its mode before the scorer reads them.
 */
#include "matching/unique_zip_score.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "common/address_lines.h"
#include "common/cass_log.h"
#include "common/delivery_point.h"
#include "matching/score_marks.h"
#include "matching/thread_record.h"
#include "matching/unique_zip_search.h"

namespace {

constexpr int FLAG_UNIQUE_ZIP = 40;
constexpr int FLAG_UNIQUE_UNCONFIRMED = 53;
constexpr int FLAG_FORCED_RETENTION = 54;
constexpr int BIT_UNIQUE_ZIP = 9;
constexpr int BIT_TABLE_MATCH = 10;
constexpr int BIT_UNSUPPORTED = 49;
constexpr std::uint8_t DPV_CONFIRMED = 3;

char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// Sets the record type letter to `letter` in the case of the one it replaces.
void set_type(candidate_address& a, char letter) {
  // The case must be read before the letter is overwritten: with 'H', an 'f' becomes 'h' and an
  // 'F' becomes 'H'. unique_zip_score branches on this case, so losing it would change how the
  // candidate is scored.
  const bool lower = std::islower(static_cast<unsigned char>(a.record_type[0])) != 0;
  a.record_type[0] = lower ? static_cast<char>(std::tolower(static_cast<unsigned char>(letter))) : upper(letter);
}

// The input names a unit: a unit reading, or a unit designator that is the
// last-but-one token of the first token line.
bool input_has_unit(const thread_record& r) {
  if (r.parse.unit_count > 0) return true;
  const token_list& units = r.analysis.lists.unit;
  // Without this return an empty list would be indexed at -1 below.
  if (units.count == 0) return false;
  return units.tokens[units.count - 1] == r.lines.lines[0].last - 1;
}

// The steps feed each other, so their order counts. On a street line a firm goes from 'F' to 'H',
// and then to 'S' when the input has no unit; with a unit it stays 'H'.
void adjust_retained_type(const thread_record& r, candidate_address& a) {
  const char line_type = r.analysis.record_type;
  // The isalpha test keeps a line type that is not a letter from replacing the 's'.
  if (r.lastline.no_addon != 0 && a.record_type[0] == 's' && line_type != TYPE_STREET &&
      std::isalpha(static_cast<unsigned char>(line_type))) {
    a.record_type[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(line_type)));
  }
  if (upper(a.record_type[0]) == 'F') set_type(a, line_type == TYPE_POBOX || line_type == TYPE_ROUTE ? line_type : 'H');
  if (upper(a.record_type[0]) == TYPE_HIGHRISE && !input_has_unit(r)) set_type(a, TYPE_STREET);
}

// 1 equal, -1 different, 0 no comparison (no add-on on either side).
int addon_comparison(const thread_record& r, const candidate_address& a) {
  // A missing add-on gives 0 rather than -1, so it is not charged as a mismatch; "0050" against
  // "0002" gives -1.
  const char* input = r.lastline.zip4_addon;
  if (input[0] == '\0' || a.zip4[0] == '\0') return 0;
  return std::strcmp(input, a.zip4) == 0 ? 1 : -1;
}

// A pool candidate's standard delivery line differs from the input's line
// before the last.
bool delivery_line_differs(const thread_record& r, const candidate_address& a) {
  address_line_area area{};
  (void)ams_line_set(area, a.record_type, "", "", "", a.primary, a.predir, a.street, a.suffix, a.postdir, a.unit,
                     a.secondary, a.previous_secondary, "", r.apz_cz.state_code, r.words.last_line_index, 0);
  const int n = r.lines.text_count;
  // With fewer than two input lines the comparison is with empty text, so a non-empty delivery
  // line counts as different.
  const char* input = n >= 2 ? r.lines.texts[n - 2] : "";
  return std::strcmp(area.one, input) != 0;
}

// Table mode 1: the candidate takes the type, route and add-on of the
// ZIP's table entry.
void take_table_entry(thread_record& r, const scored_candidate& c) {
  if (r.search.counts.unique_zip_count <= 0) return;
  const unique_zip_entry& e = r.search.unique_zip[0];
  candidate_address& a = c.a;
  const char type = e.record_type[0];
  const char was = upper(a.record_type[0]);
  if (c.pool == nullptr) {
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(type)));
    // For the current candidate 'P' is the one letter written in upper case.
    a.record_type[0] = upper(type) == TYPE_POBOX ? TYPE_POBOX : lower;
  } else {
    grant_bonus(r, 12, 10);
    a.record_type[0] = type;
    // A pool highrise that becomes another type gets its delivery point from the primary number
    // again and loses the first 'D' of its notes. strlen(d) counts the 'D' itself, so the move
    // carries the rest of the text and its terminator.
    if (was == TYPE_HIGHRISE && upper(type) != TYPE_HIGHRISE) {
      fu_dpc4pno(a.delivery_point, a.primary, a.primary_rule);
      if (char* d = std::strchr(a.z4_notes, 'D'); d != nullptr) std::memmove(d, d + 1, std::strlen(d));
    }
    if (was == 'F') a.firm[0] = '\0';
  }
  std::snprintf(a.carrier_route, sizeof a.carrier_route, "%s", e.carrier_route);
  std::snprintf(a.zip4, sizeof a.zip4, "%s", r.lastline.zip4_addon);
}

}  // namespace

void forced_zip4_retention(thread_record& r, const scored_candidate& c) {
  candidate_address& a = c.a;
  const char* input = r.lastline.zip4_addon;
  if (r.apz_cz.unique_zip == 0 || input[0] == '\0' || std::strcmp(r.lastline.unique_zip, r.apz_cz.zip_code) != 0 ||
      a.zip4[0] == '\0' || std::strcmp(a.zip4, input) == 0) {
    return;
  }
  a.dpv_result = DPV_CONFIRMED;
  std::snprintf(a.z4_notes, sizeof a.z4_notes, "}");
  flags_set(FLAG_FORCED_RETENTION);
  std::snprintf(a.zip4, sizeof a.zip4, "%s", input);
  std::snprintf(a.carrier_route, sizeof a.carrier_route, "C000");
  if (c.pool != nullptr) {
    fu_dpc4pno(a.delivery_point, a.primary, a.primary_rule);
  } else {
    const char* number = a.primary[0] != '\0' ? a.primary : r.parse.street_readings[0].number;
    fu_dpc4pno(a.delivery_point, number, 0);
  }
  adjust_retained_type(r, a);
}

void unique_zip_score(thread_record& r, const scored_candidate& c) {
  candidate_address& a = c.a;
  const int mode = r.search.counts.unique_zip_mode;
  flags_set(FLAG_UNIQUE_ZIP);
  address_flag_set(r, BIT_UNIQUE_ZIP);
  note_add(a, mode == UNIQUE_ZIP_NO_ROW ? "$$$" : mode == UNIQUE_ZIP_OWN_ROW ? "$$" : "$");
  const int addon = addon_comparison(r, a);
  const char type = a.record_type[0];
  // A lower-case type is scored on the add-on alone and skips the checks below. Equal add-ons earn
  // bonus 15, different ones cost penalty 61, and a missing one does neither.
  if (std::islower(static_cast<unsigned char>(type))) {
    if (addon == 1) {
      address_flag_set(r, BIT_TABLE_MATCH);
      grant_bonus(r, 15, 10);
    } else if (addon == -1) {
      charge_penalty(r, 61, 5);
    }
    return;
  }
  // A firm skips this check. For other types a ZIP mismatch ends the scoring here, so neither the
  // table entry nor bonus 11 applies.
  if (std::strcmp(r.lastline.unique_zip, r.apz_cz.zip_code) != 0 && type != 'F') {
    // The delivery line is built and compared just for a pool candidate, and not when
    // words.perfect has already decided.
    if (r.words.perfect != 0 || (c.pool != nullptr && delivery_line_differs(r, a))) {
      note_add(a, "K2");
      address_flag_set(r, BIT_UNSUPPORTED);
      charge_penalty(r, 62, 15);
    } else {
      note_add(a, "{");
      flags_set(FLAG_UNIQUE_UNCONFIRMED);
    }
    return;
  }
  if (mode == UNIQUE_ZIP_ADDON) {
    take_table_entry(r, c);
  } else if (std::isdigit(static_cast<unsigned char>(a.zip4[0])) && addon != -1) {
    // The digit test rejects an empty add-on. An input without add-on compares as 0, so it still
    // earns bonus 11.
    grant_bonus(r, 11, 5);
  }
}
