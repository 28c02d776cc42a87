/*
 * Opens the reference data and turns the outcome into an exit status. The configuration's message
 * is tested first, then the open's code; the preload's code comes last and leaves the status at 0.
 */
#include "tools/nuvdiag/diag_open.h"

#include <cstdio>

#include "refdata/configured_open.h"

int diag_open_reference_data(std::string_view name, const std::string& config, const std::string& host) {
  // The precision of %.*s must be an int, and it bounds the read because a string_view need not
  // end in a null.
  const int name_length = static_cast<int>(name.size());
  const configured_open outcome = open_configured_data(config, host);
  if (!outcome.config_message.empty()) {
    std::fputs(outcome.config_message.c_str(), stderr);
    return 1;
  }
  if (outcome.open_rc != 0) {
    std::fprintf(stderr, "nuvdiag %.*s: ZtOpen() failure rc=%d\n", name_length, name.data(), outcome.open_rc);
    return 1;
  }
  // A failed preload only leaves the database cache cold: reported, not fatal.
  if (outcome.slk_keys_rc != 0) {
    std::fprintf(stderr, "nuvdiag %.*s: load_slk_keys() failure rc=%d\n", name_length, name.data(),
                 outcome.slk_keys_rc);
  }
  return 0;
}
