#include "server/candidate_completion.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "common/cass_log.h"
#include "common/log.h"
#include "matching/delivery_marks.h"
#include "matching/observation.h"
#include "matching/record_text.h"
#include "matching/thread_record.h"
#include "refdata/dpv_interface.h"
#include "refdata/zip_state_lookups.h"
#include "server/lacs_codes.h"

namespace {

constexpr int kFlagResidential = 49;
constexpr std::size_t kLevelAt = 1;  // after the record type letter
constexpr std::size_t kMarkAt = 2;   // after the letter and the level

using aqf_text = char[sizeof match_candidate::type_notes];

// Inserts text into the AQF code at `at` (at most its end); what would
// pass the field's end is cut, the inserted text last.
void aqf_insert(aqf_text& aqf, std::size_t at, std::string_view text) {
  constexpr std::size_t room = sizeof aqf - 1;
  const std::size_t length = strnlen(aqf, room);
  at = std::min(at, length);
  const std::size_t put = std::min(text.size(), room - at);
  const std::size_t moved = std::min(length - at, room - at - put);
  std::memmove(aqf + at + put, aqf + at, moved);
  std::memcpy(aqf + at, text.data(), put);
  aqf[at + put + moved] = '\0';
}

void aqf_append(aqf_text& aqf, std::string_view text) { aqf_insert(aqf, sizeof aqf, text); }

// The second character becomes the level; a code shorter than two
// characters is filled out with a blank type letter.
void set_level(aqf_text& aqf, char level) {
  if (aqf[0] == '\0') aqf[0] = ' ';
  if (aqf[kLevelAt] == '\0') aqf[kLevelAt + 1] = '\0';
  aqf[kLevelAt] = level;
}

// The number of the leading digits of text, at most `digits` of them.
int leading_number(const char* text, int digits) {
  int n = 0;
  for (int i = 0; i < digits && text[i] >= '0' && text[i] <= '9'; ++i) n = n * 10 + (text[i] - '0');
  return n;
}

bool numeric_addon(const char* zip4) { return std::strlen(zip4) == 4 && zip4[0] >= '0' && zip4[0] <= '9'; }

// Step 2: the level, and an add-on that DPV did not confirm taken off.
char coding_level(match_candidate& c, completion_result& out) {
  if (!numeric_addon(c.zip4)) return std::strlen(c.carrier_route) == 4 ? '1' : '0';
  switch (c.dpv_result & kDpvConfirmed) {
    case kDpvConfirmed:
      return '4';
    case kDpvSecondaryNotConfirmed:
    case kDpvSecondaryMissing:
      return '3';
    default:
      break;
  }
  const int addon = leading_number(c.zip4, 4);
  const int point = leading_number(c.delivery_point, 2);
  std::snprintf(out.kept_addon, sizeof out.kept_addon, "0x%X", static_cast<unsigned>(addon));
  base36(static_cast<std::int64_t>(addon) * 100 + point, out.kept_point);
  c.zip4[0] = '\0';
  c.delivery_point[0] = '\0';
  return '2';
}

const char* dpv_mark(std::uint8_t dpv) {
  const bool vacant = (dpv & kDpvVacant) != 0;
  const bool no_stat = (dpv & kDpvNoStat) != 0;
  if (vacant && no_stat) return "-nosvac-";
  if (vacant) return "-vacant-";
  if (no_stat) return "-nostat-";
  return nullptr;
}

void mark_residential(match_candidate& c) {
  aqf_append(c.type_notes, "H");
  flags_set(kFlagResidential);
  c.cass_flags.bytes[kFlagResidential / 8] |= static_cast<std::uint8_t>(1u << (kFlagResidential % 8));
}

void append_lacs_code(const thread_record& r, match_candidate& c, completion_form form) {
  if (form == completion_form::burst) return;
  if (form == completion_form::record && std::strchr(c.type_notes, '.') != nullptr) return;
  const int status = r.words.lacs_result;
  aqf_append(c.type_notes, lacs_return_code(status));
  if (form == completion_form::record && !lacs_status_known(status)) {
    char title[48];
    std::snprintf(title, sizeof title, "WHAT %d apk=%d", status, static_cast<int>(r.slot->record_number));
    NUVLog(title, c.type_notes, nullptr);
  }
}

}  // namespace

completion_result complete_candidate(thread_record& r, match_candidate& c, completion_form form) {
  completion_result out;
  if (c.dpv_result == kDpvNotComputed) {
    const bool unique_zip = Zip2SvcFlag(c.zip) > 0;  // a failed lookup is logged there and taken as no
    c.dpv_result = dpv_interface(c.type_notes, c.carrier_route, c.zip, c.zip4, c.primary, c.unit, c.secondary,
                                 observation_name(r.words.observation), c.pmb[0] != '\0', unique_zip);
  }
  out.level = coding_level(c, out);
  set_level(c.type_notes, out.level);
  if (c.delivery_point[0] != '\0' && (c.dpv_result & kDpvConfirmed) != 0) {
    const char* mark = dpv_mark(c.dpv_result);
    if (mark != nullptr) aqf_insert(c.type_notes, kMarkAt, mark);
  }
  if (rdi_mark_of(r.request, c) == 'R') mark_residential(c);
  append_lacs_code(r, c, form);
  copy_cut(r.server.elot_code, sizeof r.server.elot_code, elot_of(r.request, c));
  return out;
}
