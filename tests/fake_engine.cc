// An engine library for the tests of the service host: its Svc does what
// the first word of the configuration file says, and it leaves marks in
// the folder that the variable FAKE_ENGINE_DIR names.
//   serve  writes "ready", waits until SvcStop, writes "stopped", returns 0
//   fail   returns -5 with the step "svc_start()" and a message
//   stuck  writes "ready" and never returns
// PanicStop writes "panic".
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

std::atomic<bool> stop_asked{false};

void mark(const char* name) {
  const char* dir = std::getenv("FAKE_ENGINE_DIR");
  if (dir != nullptr) std::ofstream(std::string(dir) + "/" + name) << name << '\n';
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int Svc(const char* config, char* step, char* message) {
  std::string word;
  std::ifstream(config) >> word;
  if (word == "fail") {
    std::strcpy(step, "svc_start()");
    std::strcpy(message, "host=localhost port=7500");
    return -5;
  }
  mark("ready");
  while (word == "stuck" || !stop_asked.load()) usleep(10000);
  mark("stopped");
  return 0;
}

extern "C" __attribute__((visibility("default"))) int SvcStop() {
  stop_asked.store(true);
  return 0;
}

extern "C" __attribute__((visibility("default"))) int PanicStop() {
  mark("panic");
  return 0;
}
