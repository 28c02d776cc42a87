// Running the records of a list through the matching engine, for the
// burst result line of each: in this process over the reference data that
// a configuration opens, or through an address server's burst protocol.
// Both ask for the same services, so a record gets the same line both
// ways.
//
// Thread-safety: one run at a time per process (the in-process run opens
// the reference data and starts the engine).
#pragma once

#include <string>
#include <vector>

#include "tools/accuracy/accuracy_input.h"

// The request mask of every record: LACSLink, RDI and SuiteLink, so that
// lacs lines convert and highrise firms find their suites.
extern const unsigned kAccuracyMask;

struct run_results {
  std::vector<std::string> lines;  // the result line of each record, without its LF
  // Not 0: no result line reached. One byte a record, since threads set
  // the flags of neighbouring records at once (vector<bool> shares words).
  std::vector<char> failed;
  std::string first_error;  // the first failure's reason, for the log
};

// Opens the reference data with the configuration file (as the address
// server's start does; the AMS-II database of `host` "HOST[:PORT]", or of
// the configuration's SVC_HOST when empty), starts the engine, and matches
// the records on `threads` threads, each in its own thread record with its
// own AMS-II connection, as a burst connection's thread matches. The
// engine logs to NUV_ROOT/accuracy.log. Returns what kept the run from
// starting, or an empty text; records whose thread could not get its
// record or connection are failed.
std::string run_in_process(const std::string& config, const std::string& host, int threads,
                           const std::vector<accuracy_record>& records, run_results* out);

// Sends the records in blocks of 512 over `connections` burst connections
// to HOST:PORT with the shared burst client. A block that fails is sent
// again once on a new connection; its records are failed when that fails
// too.
void run_on_server(const std::string& host, const std::string& port, int connections,
                   const std::vector<accuracy_record>& records, run_results* out);
