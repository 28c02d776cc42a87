/*
 * Routes the log to standard error before reading the configuration, and takes an empty message as
 * success.
 */
#include "tools/nuvdiag/diag_presort.h"

#include <cstdio>
#include <string>

#include "common/config.h"
#include "common/log.h"

namespace {

constexpr int kPresortProgramMask = 8;

}  // namespace

bool diag_read_presort_config(std::string_view path) {
  NUVLogInit("/dev/stderr", "", 0);
  char message[kConfigMessageSize];
  // The copy supplies the terminating null that a string_view does not promise.
  ReadConfig(std::string(path).c_str(), 0, message, kPresortProgramMask);
  if (message[0] == '\0') return true;
  std::fputs(message, stderr);
  return false;
}
