// The label reply (reply_forms.h).
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/address_lines.h"
#include "common/bounded_text.h"
#include "common/config.h"
#include "matching/match_slot.h"
#include "matching/thread_record.h"
#include "refdata/city_lookups.h"
#include "server/candidate_completion.h"
#include "server/reply_forms.h"
#include "server/reply_values.h"

namespace {

// "N/A-MILITARY" and "COUNTY_ERROR" fit as well as every county name.
constexpr std::size_t kCountyTextSize = kCountyNameSize;

// The match is exact, upper case only. These states skip the county lookup in county_text.
bool military_state(const char* state) {
  return std::strcmp(state, "AA") == 0 || std::strcmp(state, "AE") == 0 || std::strcmp(state, "AP") == 0;
}

// The county as the label shows it: its name under the county-name option
// of the COUNTY setting, else its number.
void county_text(const match_candidate& c, char (&out)[kCountyTextSize]) {
  if (nuv_config.COUNTY_NAME_OPTION == 0) {
    std::snprintf(out, sizeof out, "%d", c.county);
  } else if (military_state(c.state)) {
    std::snprintf(out, sizeof out, "N/A-MILITARY");
  } else if (Cnty2County(c.state, c.county, out) < 0) {  // logged there
    // The header needs a CNTY value even when the lookup fails, so a fixed text replaces whatever
    // the failed lookup left in out.
    std::snprintf(out, sizeof out, "COUNTY_ERROR");
  }
}

// Lines A and B above the delivery line, and the delivery line.
struct label_lines {
  // a, b and delivery can point into area. A copy of the struct would still point at the buffers
  // of the first one, so build_lines fills an instance that its caller owns.
  address_line_area area{};
  const char* a = "";
  const char* b = "";
  const char* delivery = "";
};

void build_lines(const thread_record& r, const match_candidate& c, label_lines& lines) {
  // A delivery line already present in the candidate is used as it stands, and a and b stay empty.
  // delivery then refers to the candidate's own text.
  if (c.delivery_line[0] != '\0') {
    lines.delivery = c.delivery_line;
    return;
  }
  (void)ams_line_set(lines.area, c.type_notes, c.urbanization, c.shadow, c.firm, c.primary, c.predir, c.street,
                     c.suffix, c.postdir, c.unit, c.secondary, c.previous_secondary, c.pmb, c.state,
                     std::max<int>(r.words.last_line_index, 0), nuv_config.PHY_MARKUP);
  // Line A is the auxiliary line (urbanization, alternate or firm line), B the PMB or firm line after it.
  lines.a = lines.area.two;
  lines.b = lines.area.three;
  lines.delivery = lines.area.one;
}

// Appends one candidate: a header, three address lines and a ZIP line between slashes. done is the
// result of complete_candidate for the same candidate, so that call has to come first.
void append_block(const thread_record& r, const match_candidate& c, const completion_result& done, int key,
                  bounded_text& reply) {
  char county[kCountyTextSize];
  county_text(c, county);
  label_lines lines;
  build_lines(r, c, lines);
  char last[kAddressLineSize];
  ams_line_lst(last, sizeof last, c.city, c.state, c.zip, c.zip4);
  const bool with_b = lines.b[0] != '\0';
  // With a delivery point the header leaves out kept_addon. Only this branch can show ELOT, and
  // only when the request has it switched on.
  if (c.delivery_point[0] != '\0') {
    if (r.request.elot != 0) {
      reply.appendf("//KEY=%d REL=%d AQF=%s CRT=%s DPV=%d ELOT=%s CNTY=%s", key, c.rel, c.type_notes,
                    c.carrier_route, c.dpv_result, r.server.elot_code, county);
    } else {
      reply.appendf("//KEY=%d REL=%d AQF=%s CRT=%s DPV=%d CNTY=%s", key, c.rel, c.type_notes, c.carrier_route,
                    c.dpv_result, county);
    }
  } else {
    reply.appendf("//KEY=%d REL=%d AQF=%s%s CRT=%s DPV=%d CNTY=%s", key, c.rel, c.type_notes, done.kept_addon,
                  c.carrier_route, c.dpv_result, county);
  }
  // With line B the order is B, then A and the delivery line on one line, then the last line.
  // Without it A gets a line of its own, even an empty one, so the block has three address lines
  // either way.
  if (with_b) {
    reply.appendf("\r\n%s\r\n%s %s\r\n%s\r\n", lines.b, lines.a, lines.delivery, last);
  } else {
    reply.appendf("\r\n%s\r\n%s\r\n%s\r\n", lines.a, lines.delivery, last);
  }
  if (c.delivery_point[0] != '\0') {
    reply.appendf("/%s%s%s/\r\n", c.zip, c.zip4, c.delivery_point);
  } else {
    // Without a delivery point the ZIP+4 digits are left out here too, although the last line was
    // still built with them.
    reply.appendf("/%s/       \r\n", c.zip);
  }
}

int write_label_reply(thread_record& r, char* out) {
  // Comes before the candidate choice and the listed count, which read the same record.
  settle_reply_values(r);
  match_candidate* chosen = chosen_candidate(r);
  // Keeps the loop inside the candidate list: a negative count becomes 0, and a count above
  // MAX_CANDIDATES is cut to it.
  const int listed = std::clamp(r.candidates.counters.listed, 0, MAX_CANDIDATES);
  bounded_text reply(out, REPLY_BUFFER_SIZE + 1);
  if (chosen == nullptr && listed == 0) {
    reply.append(observation_name(r.words.observation));
    return static_cast<int>(reply.size());
  }
  // A chosen candidate is treated as a list of one, so one loop serves both cases and the chosen
  // candidate gets KEY=1.
  match_candidate* const* shown_list = chosen != nullptr ? &chosen : r.candidates.list;
  const int shown = chosen != nullptr ? 1 : listed;
  for (int i = 0; i < shown; ++i) {
    match_candidate& c = *shown_list[i];
    const completion_result done = complete_candidate(r, c, completion_form::label);
    append_block(r, c, done, i + 1, reply);
    // The size is tested after each block. Past the limit the message overwrites out from its
    // start, so blocks already written are dropped too. The number in it is the count of
    // candidates to show, not the one reached.
    if (reply.size() > kLabelReplyLimit) {
      return std::snprintf(out, REPLY_BUFFER_SIZE + 1, "<OVERFLOW> %d candidates", shown);
    }
  }
  return static_cast<int>(reply.size());
}

}  // namespace

// Writes into the calling thread's slot and returns the reply length, or returns 0 and writes
// nothing when the thread has no record.
int format_label_reply() {
  thread_record* r = current_record();
  if (r == nullptr) return 0;
  return write_label_reply(*r, r->slot->reply);
}
