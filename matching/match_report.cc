/*
 * Turns a matched thread_record into text, one name and value a line, in the order of the calls in
 * match_report. Values of the chosen candidate go through one lambda that writes an empty value
 * when there is no such candidate, so the same names appear in either case. Small formatters turn
 * bit sets, the DPV byte and address fields into strings. The record is only read, so it has to
 * hold the finished match when the report is made.
 */
#include "matching/match_report.h"

#include <cstdint>
#include <cstring>

#include "common/address_lines.h"
#include "common/cass_log.h"
#include "common/dpv_footnotes.h"
#include "matching/delivery_marks.h"
#include "matching/observation.h"
#include "matching/thread_record.h"
#include "refdata/dpv_interface.h"

namespace {

// Each set bit n of bytes (bits long) as item(n), joined by sep; an item
// may be empty, and is then left out.
template <class Item>
std::string set_bits(const std::uint8_t* bytes, int bits, char sep, Item item) {
  std::string out;
  for (int n = 0; n < bits; ++n) {
    // Bits count from the lowest of each byte: n = 13 tests mask 0x20 of bytes[1]. bytes must
    // therefore hold at least bits / 8 bytes, rounded up.
    if ((bytes[n / 8] & (1u << (n % 8))) == 0) continue;
    const std::string text = item(n);
    // Skipped before the separator is added, so an unnamed bit between two named ones leaves a
    // single sep and not two.
    if (text.empty()) continue;
    if (!out.empty()) out += sep;
    out += text;
  }
  return out;
}

// "n:points" of each penalty or bonus set, joined by ",".
std::string charged(const std::uint8_t* bytes, int bits, const std::uint8_t* points) {
  // The bit number also indexes points, so points needs an entry for each of the bits. The text is
  // never empty, so a set bit of zero points still shows, as in "20:0".
  return set_bits(bytes, bits, ',', [points](int n) { return std::to_string(n) + ":" + std::to_string(points[n]); });
}

std::string flag_name(int n) {
  const char* name = cass_flag_name(n);
  // A std::string must not be built from a null pointer; the empty text makes set_bits leave the
  // number out.
  if (name == nullptr) return "";
  while (*name == '\n' || *name == '\t') ++name;
  return name;
}

std::string delivery_line(const match_candidate& c) {
  // A unique ZIP's candidate keeps the input's delivery line.
  if (c.delivery_line[0] != '\0') return c.delivery_line;
  char line[kAddressLineSize];
  return ams_line_del(line, sizeof line, c.type_notes, c.primary, c.predir, c.street, c.suffix, c.postdir, c.unit,
                      c.secondary, nullptr);
}

std::string last_line(const match_candidate& c) {
  char line[kAddressLineSize];
  return ams_line_lst(line, sizeof line, c.city, c.state, c.zip, c.zip4);
}

// The DPV footnote text of the replies (common/dpv_footnotes.h): three
// indicator characters, then the footnotes; empty when not looked up.
std::string dpv_footnote_text(const thread_record& r, const match_candidate& c) {
  if (c.dpv_result == kDpvNotComputed) return "";
  char footnotes[kDpvFootnoteSize];
  dpv_footnotes_mil(footnotes, sizeof footnotes, nullptr, nullptr, r.lastline.zip_is_unique, c.type_notes[0], c.state,
                    c.dpv_result);
  return footnotes;
}

// The byte, then the confirmation letter that the DPV footnotes of the
// replies begin with; some fixed values have a blank there and no letter.
std::string dpv_text(const thread_record& r, const match_candidate& c) {
  const std::string footnotes = dpv_footnote_text(r, c);
  if (footnotes.empty()) return "";
  std::string text = std::to_string(c.dpv_result);
  // A result of 3 whose footnotes begin with Y reads "3 Y"; with a blank there the number stands
  // alone, without a trailing blank.
  if (footnotes[0] != ' ') text += std::string(" ") + footnotes[0];
  return text;
}

// The footnotes alone, after the three indicator characters ("AABB").
constexpr std::size_t kDpvIndicators = 3;
std::string dpv_footnotes_only(const thread_record& r, const match_candidate& c) {
  const std::string footnotes = dpv_footnote_text(r, c);
  // substr throws when it starts past the end, so the size is tested first; the empty text of a
  // candidate without a lookup stays empty.
  return footnotes.size() > kDpvIndicators ? footnotes.substr(kDpvIndicators) : "";
}

const match_candidate* chosen_candidate(const thread_record& r) {
  const int chosen = r.words.chosen;
  // chosen counts from 1 and list from 0. Zero, negative codes and positions past the listed
  // entries all give null, so list is not indexed with them.
  return chosen > 0 && chosen <= r.candidates.counters.listed ? r.candidates.list[chosen - 1] : nullptr;
}

std::string candidate_line(int position, const match_candidate& c) {
  std::string zip = c.zip;
  if (c.zip4[0] != '\0') zip += std::string("-") + c.zip4;
  // An empty field keeps its TABs, so a reader can split the line by position.
  return "CANDIDATE\t" + std::to_string(position) + "\t" + std::to_string(c.rel) + "\t" + c.type_notes + "\t" + zip +
         "\t" + c.delivery_point + "\t" + c.carrier_route + "\t" + delivery_line(c) + "\n";
}

}  // namespace

std::string match_report(const thread_record& r, bool all_candidates) {
  std::string out;
  auto line = [&out](const char* name, const std::string& value) { out += std::string(name) + "=" + value + "\n"; };
  const match_candidate* chosen = chosen_candidate(r);
  // Lines of the chosen candidate: empty when none is chosen.
  auto of_chosen = [&line, chosen](const char* name, auto value) {
    // value runs only when there is a candidate, so the callbacks may use their reference without
    // a test. The std::string conversion lets them return a char array, a literal or a string.
    line(name, chosen != nullptr ? std::string(value(*chosen)) : std::string());
  };
  const int observation = r.words.observation;
  line("OBSERVATION", observation == OBS_NONE ? "" : std::to_string(observation) + " " + observation_name(observation));
  line("CHOSEN", std::to_string(r.words.chosen));
  line("LISTED", std::to_string(r.candidates.counters.listed));
  of_chosen("TYPE", [](const match_candidate& c) { return std::string(1, c.type_notes[0]); });
  of_chosen("NOTES", [](const match_candidate& c) {
    // Both characters are tested before the step of two: for "S" the terminator is at index 1, and
    // c.type_notes + 2 would start beyond it. "S E" gives "E".
    return c.type_notes[0] != '\0' && c.type_notes[1] != '\0' ? c.type_notes + 2 : "";
  });
  of_chosen("METHOD", [](const match_candidate& c) { return c.match_method; });
  of_chosen("REL", [](const match_candidate& c) { return std::to_string(c.rel); });
  of_chosen("ZIP5", [](const match_candidate& c) { return c.zip; });
  of_chosen("ZIP4", [](const match_candidate& c) { return c.zip4; });
  of_chosen("DPC", [](const match_candidate& c) { return c.delivery_point; });
  of_chosen("CRT", [](const match_candidate& c) { return c.carrier_route; });
  of_chosen("DLINE", delivery_line);
  of_chosen("LLINE", last_line);
  of_chosen("URB", [](const match_candidate& c) { return c.urbanization; });
  of_chosen("FIRM", [](const match_candidate& c) { return c.firm; });
  of_chosen("PMB", [](const match_candidate& c) { return c.pmb; });
  of_chosen("COUNTY", [](const match_candidate& c) { return std::to_string(c.county); });
  of_chosen("DPV", [&r](const match_candidate& c) { return dpv_text(r, c); });
  of_chosen("DPV_FOOTNOTES", [&r](const match_candidate& c) { return dpv_footnotes_only(r, c); });
  line("LACS", std::to_string(r.words.lacs_result));
  const int lastline_class = r.lastline.lastline_class;
  line("LASTLINE_CLASS", lastline_class != 0 ? std::to_string(lastline_class) : "");
  of_chosen("SUITELINK", [&r](const match_candidate& c) {
    if (r.request.suitelink == 0) return "";
    // The notes follow the record type letter and a blank; 'G' is the suite
    // that SuiteLink gave.
    const bool upgraded = std::strlen(c.type_notes) > 2 && std::strchr(c.type_notes + 2, 'G') != nullptr;
    return upgraded ? "Y" : "N";
  });
  of_chosen("RDI", [&r](const match_candidate& c) {
    const char mark = rdi_mark_of(r.request, c);
    return mark != '\0' ? std::string(1, mark) : std::string();
  });
  const std::string elot = chosen != nullptr ? elot_of(r.request, *chosen) : "";
  // The code is its order letter followed by the sequence. substr(1) would throw on an empty code,
  // while substr(0, 1) below just gives an empty text.
  line("ELOT_SEQ", elot.empty() ? "" : elot.substr(1));
  line("ELOT_ORDER", elot.substr(0, 1));
  of_chosen("FLAGS", [](const match_candidate& c) {
    return set_bits(c.cass_flags.bytes, kCassFlagBits, ',', [](int n) { return std::to_string(n); });
  });
  of_chosen("FLAG_NAMES",
            [](const match_candidate& c) { return set_bits(c.cass_flags.bytes, kCassFlagBits, '|', flag_name); });
  of_chosen("PENALTIES",
            [](const match_candidate& c) { return charged(c.penalties.bytes, kCassPenaltyBits, c.penalty_points); });
  of_chosen("BONUSES",
            [](const match_candidate& c) { return charged(c.bonuses.bytes, kCassBonusBits, c.bonus_points); });
  line("DATA_ERROR", r.data_failure != 0 ? "1" : "0");
  if (all_candidates) {
    // Positions are written from 1, the same numbering as CHOSEN.
    for (int i = 0; i < r.candidates.counters.listed; ++i) out += candidate_line(i + 1, *r.candidates.list[i]);
  }
  return out;
}
