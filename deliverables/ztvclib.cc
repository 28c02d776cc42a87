// The 64-bit engine library: the engine's subsystems with the 64-bit
// limits; ztvclib.exports lists the names it exports.
#include "common/config.h"

namespace {

// The configuration reader of this library allows at most 16 pool and 16
// persistent threads; chosen when the library loads, before any ReadConfig.
const bool engine64_profile_selected = (config_use_profile(config_profile::engine64), true);

}  // namespace
