/*
 * Writes the presort's result into the stage table, one UPDATE of f7 for each placed piece.
 * imb_base_record must run first, since UpdList copies its tracking base from run.imb_base.
 * UpdList then takes one portion of a group at a time and follows the linked pieces from
 * group.current, which it moves on for the next portion. upd_list_state carries the package number
 * and the group's OEL and tracking texts between calls, so calls must come in placing order.
 */
#include "pave/pave_upd_list.h"

#include <cstdio>
#include <cstring>

#include "common/config.h"
#include "common/log.h"
#include "lists/project_db.h"
#include "pave/pave_pieces.h"
#include "presort/core/imb_piece.h"
#include "presort/core/imb_tracking.h"
#include "presort/core/level_oel.h"

namespace pave {
namespace {

constexpr const char* kLocation = "UpdList()";

// The code texts of the destination levels' OELs.
std::string oel_code_text(void* context, LEVEL level, const PIECE& first) {
  // The context is the run that UpdList puts into its oel_code_lookup; the cast relies on that
  // type.
  const pave_run& run = *static_cast<const pave_run*>(context);
  switch (level) {
    case LEVEL_AUTO_AADC:
    case LEVEL_PRS_AADC:
      return destination_of(run.tables, run.columns, destination_level::aadc, first.zip5).code_text;
    case LEVEL_AUTO_ADC:
    case LEVEL_PRS_ADC:
      return destination_of(run.tables, run.columns, destination_level::adc, first.zip5).code_text;
    case LEVEL_AUTO_OMX:
    case LEVEL_PRS_OMX:
      return run.entry.l201a.code;
    default:
      return run.entry.mixed_code;  // the mixed levels
  }
}

void log_neighbours(const char* title, const PIECE* piece) {
  char text[64];
  std::snprintf(text, sizeof text, "(%s)(%s)", piece != nullptr ? piece->zip5 : "",
                piece != nullptr ? piece->route : "");
  NUVLog(kLocation, (std::string(title) + " " + text).c_str(), nullptr);
}

// The group ended before its count: how far its ZIP5 and route went.
void log_premature_end(const SORT_GROUP& group, const PIECE* last, const std::string& sequence, int32_t count) {
  const PIECE* first = group.first;
  int32_t same = 0;
  const PIECE* leaving = first;
  // The walk does not stop at group.last, so the logged count can exceed the group's total when
  // the pieces after it share its ZIP5 and route.
  while (leaving != nullptr && std::strcmp(leaving->zip5, first->zip5) == 0 &&
         std::strcmp(leaving->route, first->route) == 0) {
    ++same;
    leaving = leaving->next;
  }
  char text[600];
  std::snprintf(text, sizeof text, "Count (%s)(%s)", first->zip5, first->route);
  NUVLog("count_pieces()", text, nullptr);
  std::snprintf(text, sizeof text, "Leaving (%s)(%s)", leaving != nullptr ? leaving->zip5 : "",
                leaving != nullptr ? leaving->route : "");
  NUVLog("count_pieces()", text, nullptr);
  std::snprintf(text, sizeof text, "Counted (%d) vs. (%d)", int(same), int(group.total));
  NUVLog("count_pieces()", text, nullptr);
  std::snprintf(text, sizeof text, "Premature End (%.400s)lvl(%d)tot(%d)place(%d)", sequence.c_str(), int(group.level),
                int(group.total), int(count));
  NUVLogErr(-1, kLocation, text, nullptr);
  log_neighbours("Previous", last->previous);
  log_neighbours("This", last);
}

}  // namespace

int imb_base_record(pave_run& run) {
  const std::string_view mailer_id = nuv_config.MAILERID;
  // Decision: the service type is the presort program's (a configured
  // CUSTOMIZE_STIDS value, else 700, 702, 704), so both print the same codes.
  if (mailer_id.empty() || !imb_tracking_base(mailer_id, class_service_type(nuv_config, run.cls), &run.imb_base)) {
    // With an empty base UpdList leaves out the level digit and hands an empty tracking record to
    // the encoder.
    run.imb_base.clear();
    return -1;
  }
  NUVLog(kImbBaseTitle, run.imb_base.c_str(), nullptr);
  return 0;
}

int UpdList(pave_run& run, upd_list_state& state, SORT_GROUP& group, int32_t count, int32_t total_placed,
            int32_t container) {
  // Equal counts mean that nothing was placed before this call, so the container and group
  // remembered from an earlier run must not match by chance.
  if (count == total_placed) {
    state.last_container = -1;
    state.last_group = nullptr;
  }
  // Only the previous container is remembered: containers 1, 1, 2, 1 give packages 1, 2, 1, 1, so
  // the portions of a container must follow each other.
  if (container == state.last_container) {
    ++state.package;
  } else {
    state.last_container = container;
    state.package = 1;
  }
  if (&group != state.last_group) {
    const oel_code_lookup lookup{oel_code_text, &run};
    const level_endorsement e = level_oel(group.level, *group.first, run.cls, run.cr_small_route, lookup);
    state.oel = e.text;
    // Copying the base again drops the level digit of the group before.
    state.tracking = run.imb_base;
    if (!state.tracking.empty() && e.digit != '0') state.tracking[0] = e.digit;
    // The caller must already have taken count off remaining. With total 500, a first portion of
    // 200 leaves 300 and the sum is 500, so the walk starts at the first piece; a later portion of
    // 300 leaves 0 and resumes at current.
    if (count + group.remaining == group.total || group.current == nullptr) group.current = group.first;
    state.last_group = &group;
  }
  PIECE* piece = group.current;
  int32_t written = 0;
  const std::string table = "stgi" + std::to_string(run.entry.list);
  while (written < count && piece != nullptr) {
    const std::string routing(routing_of(*piece), std::strlen(routing_of(*piece)));
    const std::string key = std::to_string(piece->offset);
    const std::string bars = piece_imb_bars(state.tracking, routing, kLocation, key, &state.imb_errors);
    // Decision: the sequence counts from the run's placed total before this
    // call, so a run numbers its pieces 1..N without gaps.
    char sequence[300];
    // With total_placed 500 and count 200 the sequence runs from 301 to 500. A text beyond 299
    // characters loses its end, where the OEL text stands.
    std::snprintf(sequence, sizeof sequence, "%07d %05d-%03d-%04d (%05d-%03d-%02d) %s %s%s OEL=%s",
                  int(total_placed - count + written + 1), int(container), int(state.package), int(written + 1),
                  int(group.group_number), int(group.sequence), int(group.level), bars.c_str(),
                  state.tracking.c_str(), routing.c_str(), state.oel.c_str());
    std::string update = "UPDATE " + table + " SET f7='";
    append_escaped(update, sequence);
    update += "' WHERE apk=" + key;
    if (ExecuteProject(update.c_str(), false) != 0) return -1;
    ++written;
    // The group ends at its last piece even when the chain goes on behind it.
    PIECE* next = piece == group.last ? nullptr : piece->next;
    if (next == nullptr && written < count) {
      log_premature_end(group, piece, sequence, count);
      piece = nullptr;
      break;
    }
    piece = next;
  }
  if (written < count) {
    char text[64];
    std::snprintf(text, sizeof text, "Expected (%d) Found (%d)", int(count), int(written));
    NUVLogErr(-1, kLocation, text, nullptr);
  }
  group.current = piece;
  return 0;
}

}  // namespace pave
