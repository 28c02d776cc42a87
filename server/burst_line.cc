// The burst result line (reply_forms.h): four TAB-separated texts ended by
// LF, "RESULT\tEXTRA\tDELIVERY\tLAST\n".
//
// RESULT begins with the result category:
//   category  when
//   0nz       no chosen candidate, and no usable ZIP on the input last line
//   1ps       no chosen candidate; the input last line ends in a ZIP
//   2pn       coding level 1: carrier route only
//   3ps       coding level 2: ZIP+4 not confirmed by DPV
//   4av       DPV footnotes mark the point vacant
//   6an       DPV footnotes mark the point no-stat
//   7aa       any other coded address
// then, with a chosen candidate, " M=rel Q=aqf F=footnotes", with a delivery
// point " R=route D=point" and the RDI, SuiteLink and LACSLink tags, without
// one " R=route P=base36" (not for 2pn); last the county tag under eLOT.
#include <cstdio>
#include <cstring>

#include "common/address_lines.h"
#include "common/bounded_text.h"
#include "common/config.h"
#include "common/dpv_footnotes.h"
#include "matching/delivery_marks.h"
#include "matching/record_text.h"
#include "matching/thread_record.h"
#include "refdata/zip_state_lookups.h"
#include "server/candidate_completion.h"
#include "server/lacs_codes.h"
#include "server/reply_forms.h"
#include "server/reply_values.h"
#include "server/zip_line.h"

namespace {

constexpr std::size_t kResultSize = 256;
constexpr std::size_t kPmbTextSize = 40;

// The texts of one line.
struct burst_texts {
  char result[kResultSize] = {};
  char extra[kAddressLineSize] = {};
  char delivery[kAddressLineSize + kPmbTextSize] = {};
  char last[kAddressLineSize] = {};
};

bool has_text(const char* text) { return text != nullptr && text[0] != '\0'; }

// The input's last line: address line 3 of the slot, else 2, else 1.
const char* input_last_line(const match_slot& slot) {
  for (int i = 2; i > 0; --i) {
    if (has_text(slot.address_lines[i])) return slot.address_lines[i];
  }
  return has_text(slot.address_lines[0]) ? slot.address_lines[0] : "";
}

void unmatched_texts(const thread_record& r, burst_texts& t) {
  const char* input = input_last_line(*r.slot);
  const char* name = observation_name(r.words.observation);
  char city_state[kAddressLineSize];
  char zip[kZipLineZipSize];
  const bool splits = split_zip_line(input, city_state, zip) != 0;
  std::snprintf(t.result, sizeof t.result, "0nz %s", name);
  if ((r.server.lastline_marks & (kMarkZipUnknown | kMarkZipDropped)) != 0) {
    // The ZIP the address gave is wrong: the line goes back without it.
    copy_cut(t.last, sizeof t.last, splits ? city_state : input);
    return;
  }
  if (!splits) {
    copy_cut(t.last, sizeof t.last, input);
  } else if (zip[0] != '\0') {
    bounded_text(t.last, sizeof t.last).appendf("%s %s", city_state, zip);
    bounded_text result(t.result, sizeof t.result);
    result.appendf("1ps %s", name);
    if (r.request.elot != 0) {
      const char zip5[6] = {zip[0], zip[1], zip[2], zip[3], zip[4], '\0'};
      char state[STATE_CODE_SIZE];
      const int county = Zip2CntySt(zip5, state);
      if (county > 0) result.appendf(" C=%s%d", state, county);
    }
  } else {
    copy_cut(t.last, sizeof t.last, city_state);
  }
  // Only a last line that differs from the input's goes back.
  if (std::strcmp(t.last, input) == 0) t.last[0] = '\0';
}

const char* category_of(char level, bool vacant, bool no_stat) {
  if (level == '1') return "2pn";
  if (level == '2') return "3ps";
  if (vacant) return "4av";
  if (no_stat) return "6an";
  return "7aa";
}

bool alternate_line_allowed(char type) {
  if (type == 'G' || type == 'P') return nuv_config.PR_PO_SHD != 0;
  if (type == 'R') return nuv_config.PR_RR_SHD != 0;
  return true;
}

void extra_and_delivery(const thread_record& r, const match_candidate& c, burst_texts& t) {
  if (has_text(c.delivery_line)) {
    copy_cut(t.delivery, sizeof t.delivery, c.delivery_line);
    return;
  }
  (void)addr_box_line(t.delivery, sizeof t.delivery, c.type_notes, c.primary, c.predir, c.street, c.suffix,
                      c.postdir, c.unit, c.secondary, c.previous_secondary, 0);
  const char* extra = "";
  if (r.server.mode != 0) {
    if (has_text(c.urbanization)) {
      extra = c.urbanization;
    } else if (alternate_line_allowed(c.type_notes[0])) {
      extra = c.shadow;
    }
    if (has_text(c.firm) && nuv_config.PR_BLDG != 0) extra = c.firm;
  }
  if (!has_text(extra) && std::strchr(c.type_notes, 'Y') != nullptr) extra = c.firm;
  copy_cut(t.extra, sizeof t.extra, extra);
  if (!has_text(c.pmb)) return;
  char pmb[kPmbTextSize];
  std::snprintf(pmb, sizeof pmb, "PMB %s", c.pmb);
  if (t.extra[0] != '\0') {
    const std::size_t used = std::strlen(t.delivery);
    std::snprintf(t.delivery + used, sizeof t.delivery - used, "  %s", pmb);
  } else {
    copy_cut(t.extra, sizeof t.extra, pmb);
  }
}

// The LACSLink tag; a converted address takes the county of its ZIP.
const char* lacs_tag(const thread_record& r, match_candidate& c) {
  if (r.request.lacslink == 0) return "";
  const int status = r.words.lacs_result;
  if (status == 3 || status == 4) {
    const int county = Zip2Cnty(c.zip);  // a failed lookup is logged there; the county stays
    if (county >= 0) c.county = county;
  }
  return lacs_burst_tag(status);
}

const char* suitelink_tag(const thread_record& r, const match_candidate& c) {
  if (r.request.suitelink == 0 || c.type_notes[0] != 'H') return "";
  const char* flags = c.type_notes + 1;
  if (std::strchr(flags, 'G') != nullptr) return "S=A";
  if (std::strchr(flags, 'D') != nullptr) return "S=00";
  return "";
}

void matched_texts(thread_record& r, match_candidate& c, burst_texts& t) {
  const completion_result done = complete_candidate(r, c, completion_form::burst);
  char footnotes[kDpvFootnoteSize];
  char vacant = ' ';
  char no_stat = ' ';
  // The candidate's own record type stands for the address type, which the engine sets only when none is chosen.
  (void)dpv_footnotes_mil(footnotes, sizeof footnotes, &vacant, &no_stat, std::strchr(c.type_notes, '$') != nullptr,
                          c.type_notes[0], c.state, c.dpv_result);
  const char* category = category_of(done.level, vacant == 'Y', no_stat == 'Y');
  const bool coarse = done.level == '1' || done.level == '2';
  const char* lacs = lacs_tag(r, c);
  bounded_text result(t.result, sizeof t.result);
  result.appendf("%s M=%d Q=%s F=%s", category, c.rel, c.type_notes, footnotes);
  if (c.delivery_point[0] != '\0') {
    result.appendf(" R=%s D=%s", c.carrier_route, c.delivery_point);
    if (rdi_mark_of(r.request, c) == 'R') result.append(" RDI");
    for (const char* tag : {suitelink_tag(r, c), lacs}) {
      if (tag[0] != '\0') result.appendf(" %s", tag);
    }
  } else if (done.level != '1') {
    result.appendf(" R=%s P=%s", c.carrier_route, done.kept_point);
  }
  if (r.request.elot != 0) {
    if (coarse) {
      result.appendf(" C=%s%d", c.state, c.county);
    } else {
      result.appendf(" E=%s C=%d", r.server.elot_code, c.county);
    }
  }
  extra_and_delivery(r, c, t);
  addr_last_line(t.last, sizeof t.last, c.city, c.state, c.zip, c.zip4);
}

// The four texts' NULs make room for the line's three TABs and its LF.
static_assert(sizeof(burst_texts) <= kBurstLineMax);

int write_burst_line(thread_record& r, char* out, std::size_t capacity) {
  settle_reply_values(r);
  burst_texts t;
  match_candidate* chosen = chosen_candidate(r);
  if (chosen != nullptr) {
    matched_texts(r, *chosen, t);
  } else {
    unmatched_texts(r, t);
  }
  bounded_text line(out, capacity);
  line.appendf("%s\t%s\t%s\t%s\n", t.result, t.extra, t.delivery, t.last);
  if (!line.truncated()) return static_cast<int>(line.size());
  if (capacity > 0) out[0] = '\0';
  return -1;
}

}  // namespace

int format_burst_line(char* out, std::size_t capacity) {
  thread_record* r = current_record();
  if (r == nullptr || out == nullptr) return -1;
  return write_burst_line(*r, out, capacity);
}
