/*
 * Checks the request's form, then the peer, and calls prepare_3553 only when both pass, so a
 * refused request writes no file.
 */
#include "server/ps3553_command.h"

#include "common/log.h"
#include "server/acceptor_commands.h"
#include "server/command_handler.h"
#include "server/conn_slot.h"
#include "server/ps3553_merge_file.h"
#include "server/server_state.h"

int command_3553(conn_slot& slot, std::string_view request) {
  constexpr std::string_view kCommand = "<cmd=3553";
  // The search starts behind the prefix, so text before the ">" is let through.
  if (!request.starts_with(kCommand) || request.find('>', kCommand.size()) == std::string_view::npos) {
    return reply_text(slot, kUnsupportedCommand);
  }
  // The command rewrites a file of the server's host: like stop, it is the
  // host's own.
  if (!peer_is_loopback(slot)) {
    NUVLogErr(-1, "command_3553()", "WARNING: 3553 refused: the peer is not a loopback address", slot.peer);
    return reply_text(slot, kDeniedReply);
  }
  // With false the slots' unsaved counts are included.
  const bool written = prepare_3553(the_server(), false) == 0;
  return reply_text(slot, written ? kPs3553Written : kPs3553NotWritten);
}
