// nuvsvcd: runs the address server of an engine library as a service.
//
//   nuvsvcd [--engine LIB] [--stop-seconds N] CONFIG
//
// LIB defaults to libnuvcass.so beside the program, else in ../lib, else
// where the loader finds it; N (default 10) bounds a stop after SIGTERM or
// SIGINT. The exit status is Svc's (0 after a normal stop); 2 for a usage
// or loading error.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/service_host.h"

namespace {

constexpr int EXIT_USAGE = 2;
constexpr int DEFAULT_STOP_SECONDS = 10;
constexpr const char* kEngine = "libnuvcass.so";

int usage() {
  std::fputs("usage: nuvsvcd [--engine LIB] [--stop-seconds N] CONFIG\n", stderr);
  return EXIT_USAGE;
}

// The engine library beside the program, else in ../lib, else its bare
// name for the loader's search.
std::string default_engine() {
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return kEngine;
  self[n] = '\0';
  std::string dir(self);
  dir.erase(dir.rfind('/') + 1);
  for (const std::string& candidate : {dir + kEngine, dir + "../lib/" + kEngine}) {
    if (access(candidate.c_str(), R_OK) == 0) return candidate;
  }
  return kEngine;
}

}  // namespace

int main(int argc, char** argv) {
  std::string engine;
  int stop_seconds = DEFAULT_STOP_SECONDS;
  int i = 1;
  for (; i + 1 < argc && argv[i][0] == '-'; i += 2) {
    const std::string option = argv[i];
    if (option == "--engine") {
      engine = argv[i + 1];
    } else if (option == "--stop-seconds") {
      char* end = nullptr;
      const long value = std::strtol(argv[i + 1], &end, 10);
      if (*end != '\0' || value < 1 || value > 3600) return usage();
      stop_seconds = static_cast<int>(value);
    } else {
      return usage();
    }
  }
  if (i + 1 != argc) return usage();
  if (engine.empty()) engine = default_engine();
  platform::engine_entries entries;
  std::string error;
  if (!platform::load_engine(engine, &entries, &error)) {
    std::fprintf(stderr, "nuvsvcd: %s\n", error.c_str());
    return EXIT_USAGE;
  }
  return platform::run_service(entries, argv[i], stop_seconds);
}
