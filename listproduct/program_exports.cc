/*
 * Turns the front end's calls into argument vectors, run directly or through the service command,
 * and returns their status. The service name is read from the environment at each call.
 */
#include "listproduct/program_exports.h"

#include "common/paths.h"
#include "listproduct/caller_text.h"
#include "platform/process.h"
#include "server/service_control.h"

namespace {

std::string product_service() { return env_or("NUV_PRODUCT_SERVICE", "mytarn"); }

}  // namespace

int32_t ORVXSystem(const char* path) {
  const std::string program = caller_text(path);
  if (program.empty()) return -1;
  return platform::run_program({program});
}

int32_t orvxSVCStart(void) { return run_service_command(service_action::start, product_service()); }

int32_t orvxSVCStop(void) { return run_service_command(service_action::stop, product_service()); }
