// Starting and stopping the system's services: the address server
// (ztvcd), the AMS-II database (mynuv) and the project database (radiz).
//
// Each action runs a command vector through the platform layer's process
// start (no shell): by default "systemctl start NAME" or "systemctl stop
// NAME". The environment setting NUV_SERVICE_<ACTION>_<NAME> (for example
// NUV_SERVICE_START_ZTVCD) replaces the vector; its text is split at blanks
// into the program and its arguments, and nothing in it is interpreted.
//
// Thread-safety: any thread; the settings are read at each call.
#pragma once

#include <string>
#include <vector>

enum class service_action { start, stop };

// The command vector of one action on one service name.
std::vector<std::string> service_command(service_action action, const std::string& name);

// Runs it; returns its exit status, or -1 when it could not be started (or
// did not exit normally).
int run_service_command(service_action action, const std::string& name);
