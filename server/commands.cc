/*
 * Looks a request up by linear scan, so the first matching row in table order wins.
 */
#include "server/commands.h"

const server_command* find_command(std::span<const server_command> table, std::string_view request,
                                   command_level level) {
  if (!request.starts_with(kCommandPrefix)) return nullptr;
  const std::string_view after = request.substr(kCommandPrefix.size());
  for (const server_command& row : table) {
    // One shared bit is enough for a row with several levels.
    if ((row.levels & level) != 0 && after.starts_with(row.word)) return &row;
  }
  return nullptr;
}
