// The list management library is made of the subsystem libraries linked
// into it; nuvlist.exports lists the names it exports.
#include "common/config.h"

namespace {

// This library's configuration reader makes no thread-settings check;
// chosen when the library loads, before any ReadConfig.
const bool list_profile_selected = (config_use_profile(config_profile::no_thread_check), true);

}  // namespace
