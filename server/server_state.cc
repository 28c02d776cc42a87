#include "server/server_state.h"

server_state& the_server() {
  static server_state state;
  return state;
}
