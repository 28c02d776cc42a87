/*
 * Builds and runs the command that starts or stops one system service. Each exported function
 * passes an action and a fixed service name to run_service_command, which gets the vector from
 * service_command and returns what the platform layer reports.
 */
#include "server/service_control.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>

#include "common/export.h"
#include "server/client_api.h"
#include "platform/process.h"

namespace {

// Stop with "mynuv" gives NUV_SERVICE_STOP_MYNUV. The cast to unsigned char is needed because
// toupper is undefined for negative char values.
std::string setting_name(service_action action, const std::string& name) {
  std::string key = action == service_action::start ? "NUV_SERVICE_START_" : "NUV_SERVICE_STOP_";
  for (char c : name) key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return key;
}

std::vector<std::string> split_at_blanks(const char* text) {
  std::vector<std::string> words;
  std::string word;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == ' ' || *p == '\t') {
      // A run of blanks ends just one word, so the vector gets no empty arguments.
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += *p;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

}  // namespace

std::vector<std::string> service_command(service_action action, const std::string& name) {
  // A setting that is present but blank still replaces the default: the vector is then empty and
  // the run gives -1.
  if (const char* setting = std::getenv(setting_name(action, name).c_str()); setting != nullptr) {
    return split_at_blanks(setting);
  }
  return {"systemctl", action == service_action::start ? "start" : "stop", name};
}

int run_service_command(service_action action, const std::string& name) {
  return platform::run_program(service_command(action, name));
}

NUV_EXPORT std::int32_t SVCStart() { return run_service_command(service_action::start, "ztvcd"); }
NUV_EXPORT std::int32_t SVCStop() { return run_service_command(service_action::stop, "ztvcd"); }
NUV_EXPORT std::int32_t NUVStart() { return run_service_command(service_action::start, "mynuv"); }
NUV_EXPORT std::int32_t NUVStop() { return run_service_command(service_action::stop, "mynuv"); }
NUV_EXPORT std::int32_t PRJStart() { return run_service_command(service_action::start, "radiz"); }
NUV_EXPORT std::int32_t PRJStop() { return run_service_command(service_action::stop, "radiz"); }
