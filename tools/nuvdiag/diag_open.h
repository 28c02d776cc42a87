// Opening the reference data in nuvdiag as the address server's start
// does, for the subcommands that need all of it.
#pragma once

#include <string>
#include <string_view>

// Opens with open_configured_data (refdata/configured_open.h): the
// configuration file `config` (an empty name reads none and keeps the
// configuration's defaults) and the AMS-II database of SVC_HOST, or of
// `host` when not empty. Returns 0; or 1 after printing on standard error
// the configuration's message or "nuvdiag NAME: ZtOpen() failure rc=N". A
// failed SuiteLink preload is reported as "nuvdiag NAME: load_slk_keys()
// failure rc=N" but is not a failure. The caller closes with ZtClose.
int diag_open_reference_data(std::string_view name, const std::string& config, const std::string& host);
