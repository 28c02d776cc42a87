/*
 * Logs the step once, then asks the current extractor up to the given number of times; the
 * password goes into the job but not into the logged text.
 */
#include "installer/install_extract.h"

#include "installer/extractor.h"
#include "installer/setup_log.h"

int extract(const std::string& archive, const std::string& folder, const std::vector<std::string>& patterns,
            const std::string& password, int attempts) {
  std::string text = archive;
  if (!patterns.empty()) {
    text += " -inc=";
    // Patterns a and b are logged as -inc="a" "b".
    for (size_t i = 0; i < patterns.size(); ++i) text += (i ? " \"" : "\"") + patterns[i] + "\"";
  }
  text += " -overwrite=all -dir " + folder + "/";
  setup_log(nullptr, text);
  for (int attempt = 1; attempt <= attempts; ++attempt) {
    std::string error;
    if (installer_extractor().extract({archive, folder, patterns, password}, &error)) return 0;
    setup_log("extract()", error);
  }
  setup_log("extract()", "ERROR: cmd()");
  return -1;
}
