// The server's command table: the acceptor rows and the dispatcher rows.
#include "server/acceptor_commands.h"
#include "server/commands.h"
#include "server/command_handlers.h"
#include "server/ps3553_command.h"

namespace {

// The dispatcher's words are matched on their four letters. "<cmd=ncoa>"
// has no row: without NCOALink data it is an unsupported command.
constexpr std::array<server_command, 22> kDispatcherCommands = {{
    {"3553", AT_DISPATCHER, &command_3553},
    {"amsv", AT_DISPATCHER, &handle_amsv},
    {"dpvc", AT_DISPATCHER, &handle_dpvc},
    {"dpvd", AT_DISPATCHER, &handle_dpvd},
    {"pals", AT_DISPATCHER, &handle_pals},
    {"palt", AT_DISPATCHER, &handle_palt},
    {"pbld", AT_DISPATCHER, &handle_pbld},
    {"pctd", AT_DISPATCHER, &handle_pctd},
    {"pcty", AT_DISPATCHER, &handle_pcty},
    {"prhc", AT_DISPATCHER, &handle_prhc},
    {"psql", AT_DISPATCHER, &handle_psql},
    {"pstr", AT_DISPATCHER, &handle_pstr},
    {"purb", AT_DISPATCHER, &handle_purb},
    {"pz2s", AT_DISPATCHER, &handle_pz2s},
    {"pz4l", AT_DISPATCHER, &handle_pz4l},
    {"pz4r", AT_DISPATCHER, &handle_pz4r},
    {"pzp5", AT_DISPATCHER, &handle_pzp5},
    {"pzpd", AT_DISPATCHER, &handle_pzpd},
    {"scfg", AT_DISPATCHER, &handle_scfg},
    {"smap", AT_DISPATCHER, &handle_smap},
    {"vmem", AT_DISPATCHER, &handle_vmem},
    {"z9cd", AT_DISPATCHER, &handle_z9cd},
}};

constexpr auto kServerCommands = join_commands(kAcceptorCommands, kDispatcherCommands);

}  // namespace

std::span<const server_command> server_commands() { return kServerCommands; }
