// Opening the reference data in nuvdiag as the address server's start
// does, for the subcommands that need all of it.
#pragma once

#include <string>
#include <string_view>

// Reads the configuration file `config` with ReadConfig as the server does
// (log echo on, program mask 1; an empty name reads none and keeps the
// configuration's defaults), gives each of ZP4_PATH, LAX_PATH,
// LOT_PATH and DPV_PATH that is not set the server's default
// "C:\NUV\ams%v", opens with ZtOpen ("C:\NUV\bin", LOAD_KEYS, SVC_ENABLE,
// Z4_DPV_CACHE and the four paths) on the AMS-II database of SVC_HOST (port
// 7501), or of `host` when not empty, and loads the SuiteLink keys when
// SuiteLink is open. Returns 0; or 1 after printing on standard error the
// configuration's message or "nuvdiag NAME: ZtOpen() failure rc=N". A
// failed SuiteLink preload is reported the same way but is not a failure.
// The caller closes with ZtClose.
int diag_open_reference_data(std::string_view name, const std::string& config, const std::string& host);
