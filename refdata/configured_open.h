// Opening all reference data with the settings of a configuration file, as
// the address server's start does: for the programs that open everything
// in one step (nuvdiag, the benchmarks).
//
// Thread-safety: as ZtOpen (refdata_open.h): on the starting thread, while
// no other thread uses the data or the configuration. The open connects
// the calling thread's AMS-II context (amsii_context.h): a thread that binds
// a context of its own (the engine's thread record does) binds it before.
#pragma once

#include <string>

// What open_configured_data did, step by step.
struct configured_open {
  // ReadConfig's message (common/config.h); not empty: the file could not be
  // read and nothing was opened.
  std::string config_message;
  // ZtOpen's result (refdata_open.h); not 0: nothing is open.
  int open_rc = 0;
  // load_slk_keys' result (amsii_status.h); a failure leaves the data open,
  // with the SuiteLink indexes not preloaded.
  int slk_keys_rc = 0;

  bool opened() const { return config_message.empty() && open_rc == 0; }
};

// Reads the configuration file `config` with ReadConfig as the server does
// (log echo on, program mask 1; an empty name reads none and keeps the
// current settings), logs each of ZP4_PATH, LAX_PATH, LOT_PATH and DPV_PATH
// that is set (titled "ZP4_path:" and so on) and gives each that is not the
// server's default "C:\NUV\ams%v", logs "Tuning enabled" when SVC_ENABLE
// has bit 2, opens with
// ZtOpen ("C:\NUV\bin", LOAD_KEYS, SVC_ENABLE, Z4_DPV_CACHE and the four
// paths) on the AMS-II database of SVC_HOST (port 7501), or of `host`
// ("HOST[:PORT]") when not empty, and preloads the SuiteLink keys when
// SuiteLink is open. The caller closes with ZtClose once opened().
configured_open open_configured_data(const std::string& config, const std::string& host);
