// The DPV check commands: the DPV result byte of an address given as ten
// fields, alone (dpvc) or with its footnotes (dpvd).
#include <cstdint>
#include <cstdio>

#include "common/dpv_footnotes.h"
#include "refdata/dpv_interface.h"
#include "server/command_args.h"
#include "server/command_handler.h"
#include "server/command_handlers.h"

namespace {

// The ten fields: texts 1 and 2, number 3, texts 4 to 9, number 10.
struct dpv_check {
  std::uint8_t result = kDpvNotComputed;
  char footnote_type = 0;  // 'U' for a unique ZIP, else the record type letter
};

// Reads the fields and runs the check; false for a malformed request.
bool run_dpv_check(std::string_view request, dpv_check* check) {
  const command_args a(request, 10);
  int unique_zip, pmb;
  if (!a.ok() || !a.number(2, kAnyInt, &unique_zip) || !a.number(9, kAnyInt, &pmb)) return false;
  // Record type and flags, carrier route, ZIP, add-on, primary, designator,
  // secondary, observation name.
  check->result = dpv_interface(a.text(0), a.text(1), a.text(3), a.text(4), a.text(5), a.text(6), a.text(7),
                                a.text(8), pmb != 0, unique_zip != 0);
  check->footnote_type = unique_zip != 0 ? 'U' : a.text(0)[0];
  return true;
}

}  // namespace

int handle_dpvc(conn_slot& slot, std::string_view request) {
  dpv_check check;
  if (!run_dpv_check(request, &check)) return reply_text(slot, kUnsupportedCommand);
  char text[16];
  const int length = std::snprintf(text, sizeof text, "<%u>", static_cast<unsigned>(check.result));
  return reply_text(slot, {text, static_cast<std::size_t>(length)});
}

int handle_dpvd(conn_slot& slot, std::string_view request) {
  dpv_check check;
  if (!run_dpv_check(request, &check)) return reply_text(slot, kUnsupportedCommand);
  char footnote[kDpvFootnoteSize];
  char vacant = ' ';
  char no_stat = ' ';
  dpv_footnotes(footnote, sizeof footnote, check.result, check.footnote_type, &vacant, &no_stat);
  char text[64];
  const int length = std::snprintf(text, sizeof text, "<%u\t%s\t%c\t%c>", static_cast<unsigned>(check.result),
                                   footnote, vacant, no_stat);
  return reply_text(slot, {text, static_cast<std::size_t>(length)});
}
