// The ZIP+4 browse commands: the range text of a block (pz4r) and the
// lookup of one number in a block (pz4l).
#include <cstdio>
#include <memory>

#include "common/state_table.h"
#include "refdata/lookup_sql.h"
#include "refdata/zip4_block.h"
#include "refdata/zip4_lookup.h"
#include "refdata/zip4_scan.h"
#include "server/command_args.h"
#include "server/command_handler.h"
#include "server/command_handlers.h"
#include "server/painter_reply.h"

namespace {

constexpr number_range kStateKeyRange{0, STATE_COUNT - 1};
// Room for the range text: it must be shorter than the data area.
constexpr std::size_t kRangeRoom = kPainterArea;
// The largest range text measured for the "Too much data" reply; a block
// whose text is longer still is reported at this size.
constexpr std::size_t kMostMeasuredText = std::size_t{16} << 20;

// The length of the whole range text of a block that did not fit the
// reply, scanned again into larger buffers.
std::size_t whole_range_length(int state_key, int32_t offset, const char* route) {
  zip4_block_view block;
  if (zip4_block(state_key, offset, &block) != 0) return kRangeRoom;
  for (std::size_t size = 4 * kRangeRoom;; size *= 4) {
    if (size > kMostMeasuredText) return kMostMeasuredText;
    const std::unique_ptr<char[]> text(new char[size]);
    zip4_scan_out out;
    out.text = text.get();
    out.size = size;
    if (scan_zp4_buf(nullptr, 'R', block, route, "", &out) != kZip4ScanOverflow) return out.used;
  }
}

}  // namespace

int handle_pz4r(conn_slot& slot, std::string_view request) {
  // Field 2 is not used.
  const command_args a(request, 4);
  int state, offset;
  if (!a.ok() || !a.number(0, kStateKeyRange, &state) || !a.number(2, kAnyInt, &offset)) {
    return reply_text(slot, kUnsupportedCommand);
  }
  zip4_scan_out out;
  out.text = painter_data(slot);
  out.size = kRangeRoom;
  const int count = Zip4Range(state, offset, 'R', a.text(3), "", &out);
  // A block that cannot be read gives its error (which may also be -1)
  // with no text; an overflow keeps the lines that fit.
  if (count == kZip4ScanOverflow && out.used > 0) {
    return painter_too_much(slot, whole_range_length(state, offset, a.text(3)));
  }
  return painter_reply(slot, count, static_cast<int>(out.used));
}

// Fields: the block's offset, the state key, the record type as its
// character code (0 reads as 'S'), the ZIP, the secondary number and the
// primary number (the address text). Data: "<%s\t%d\t%s\t%s\t%d\t%d\t%d\t%d\t%s>"
// with the primary number as the lookup left it, the DPV result, the
// add-on, the carrier route, the city key, the auxiliary number, the
// primary's rule byte, the lookup's result and the ZIP+4 flags text.
int handle_pz4l(conn_slot& slot, std::string_view request) {
  const command_args a(request, 6);
  int offset, state, record_type;
  if (!a.ok() || !a.number(0, kAnyInt, &offset) || !a.number(1, kStateKeyRange, &state) ||
      !a.number(2, kByteRange, &record_type)) {
    return reply_text(slot, kUnsupportedCommand);
  }
  zip4_lookup_query q;
  q.scan.state_key = state;
  q.scan.offset = offset;
  q.candidate.record_type = record_type == 0 ? 'S' : static_cast<char>(record_type);
  q.scan.record_type = q.candidate.record_type;
  copy_text(q.zip, sizeof q.zip, a.text(3));
  copy_text(q.candidate.secondary, sizeof q.candidate.secondary, a.text(4));
  q.scan.has_secondary = q.candidate.secondary[0] != '\0';
  copy_text(q.candidate.primary, sizeof q.candidate.primary, a.text(5));
  const int result = Zip4Lookup(&q);
  const zip4_candidate& c = q.candidate;
  const int length = std::snprintf(painter_data(slot), kPainterArea + 1, "<%s\t%d\t%s\t%s\t%d\t%d\t%d\t%d\t%s>",
                                   c.primary, c.dpv_result, c.zip4, c.carrier_route, static_cast<int>(c.city_key),
                                   static_cast<int>(c.aux), c.primary_rule, result, c.z4_notes);
  return painter_reply(slot, result, length);
}
