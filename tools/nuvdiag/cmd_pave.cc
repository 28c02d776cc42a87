// nuvdiag pave LIBRARY SPEC DATABASE ENTRY ARG1 ... ARG11: loads the list
// management library LIBRARY, opens the project database DATABASE on server
// SPEC ("HOST:PORT") through its NUVPrjOpen with the account NUV_DB_USER
// and the password NUV_DB_PASSWORD (both from the environment, never from
// an argument), calls the PAVE entry ENTRY by its exported name with the
// eleven arguments (3, 4 and 5 as numbers; 6 to 8 unused numbers) and
// prints "result=N". The library's log goes to standard error. Exit 0 when
// the entry ran (whatever its result), 1 when the library, the entry or the
// project cannot be opened, 2 for bad arguments.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/nuvdiag/command.h"

namespace {

constexpr std::string_view kName = "pave";
constexpr std::size_t kEntryArgs = 11;

using pave_entry = int32_t (*)(const char*, const char*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*,
                               const char*, const char*, const char*);
using open_fn = int (*)(const char*, const char*, const char*, const char*);
using init_log_fn = int (*)(const char*, int32_t*);

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr ? v : "";
}

int failed(const std::string& why) {
  std::fprintf(stderr, "nuvdiag pave: %s\n", why.c_str());
  return 1;
}

int run_pave(const std::vector<std::string_view>& args) {
  if (args.size() != 4 + kEntryArgs) return diag_usage_error(kName, "give LIBRARY SPEC DATABASE ENTRY ARG1 ... ARG11");
  std::vector<std::string> a(args.begin(), args.end());
  int32_t numbers[6] = {};  // arguments 3 to 8
  for (int i = 0; i < 6; ++i) {
    int value = 0;
    if (!diag_parse_int(a[4 + 2 + i], INT32_MIN, INT32_MAX, value)) {
      return diag_usage_error(kName, "arguments 3 to 8 are numbers");
    }
    numbers[i] = value;
  }
  void* library = dlopen(a[0].c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return failed(dlerror());
  auto init_log = reinterpret_cast<init_log_fn>(dlsym(library, "NUVInitLog"));
  auto open = reinterpret_cast<open_fn>(dlsym(library, "NUVPrjOpen"));
  auto entry = reinterpret_cast<pave_entry>(dlsym(library, a[3].c_str()));
  if (init_log == nullptr || open == nullptr || entry == nullptr) return failed("no such export in " + a[0]);
  int32_t echo = 0;
  init_log("/dev/stderr", &echo);
  if (open(a[1].c_str(), env("NUV_DB_USER").c_str(), env("NUV_DB_PASSWORD").c_str(), a[2].c_str()) != 0) {
    return failed("the project cannot be opened");
  }
  const int32_t result = entry(a[4].c_str(), a[5].c_str(), &numbers[0], &numbers[1], &numbers[2], &numbers[3],
                               &numbers[4], &numbers[5], a[12].c_str(), a[13].c_str(), a[14].c_str());
  std::printf("result=%d\n", int(result));
  return 0;
}

}  // namespace

NUVDIAG_COMMAND("pave", "LIBRARY SPEC DATABASE ENTRY ARG1 ... ARG11",
                "a PAVE entry of the list management library on a project (account from NUV_DB_USER and "
                "NUV_DB_PASSWORD): result=N",
                &run_pave);
