// The server entries of the engine library: Svc runs the address server
// until it is stopped; PanicStop and SvcStop end it from outside.
#pragma once

#include "common/export.h"

// Reads the configuration at config_path, opens the reference data (the
// AMS-II database of NUV_AMS_HOST when set, refdata/amsii_settings.h, else
// of SVC_HOST) and serves requests until a stop. Returns 0 after a normal stop, else -1 to
// -5; step (at least 14 bytes) then names the failed start step and
// message (at least 81 bytes) holds its message.
NUV_EXPORT int Svc(const char* config_path, char* step, char* message);

// Stops accepting and saves the counters (once per run) while threads may
// still serve: it frees and closes nothing they can reach, the data
// included. Returns the result of the cache report's log entry (0 before
// any Svc ran).
NUV_EXPORT int PanicStop(void);

// Asks a running Svc to stop as the stop command does, from any thread or
// from a signal handler: async-signal-safe. Returns 0.
NUV_EXPORT int SvcStop(void);
