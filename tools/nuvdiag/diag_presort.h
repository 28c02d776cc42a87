// The set-up that nuvdiag's presort subcommands share.
#pragma once

#include <string_view>

// Sends log entries to standard error and reads the configuration file at
// path as the presort program does (program mask 8, no echo). False, after
// printing the reader's message on standard error, when it cannot be read.
bool diag_read_presort_config(std::string_view path);
