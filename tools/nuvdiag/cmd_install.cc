// The data installer's exports from the command line:
//   nuvdiag install extract NAME [LOG]      rc=R version=V
//   nuvdiag install move NAME               rc=R
//   nuvdiag install wizard SELECTION VERSION SOURCE DBDIR DPVDIR ZP4DIR LOTDIR LACSDIR [LOG]
//                                           rc=R ("" for a folder: no such step)
//   nuvdiag hdr build                       rc=R
//   nuvdiag hdr check FLAGS                 rc=R
//   nuvdiag getsha FILE                     rc=R sha=HEX
// Extractions and digests print "progress DONE/TOTAL bytes NAME" lines on
// standard error. The archive passwords come from the environment
// (NUV_DATA_PASSWORD, NUV_LACS_PASSWORD), never from the command line.
#include <cstdio>
#include <string>

#include "installer/download_header.h"
#include "installer/file_digest.h"
#include "installer/installer_exports.h"
#include "installer/progress.h"
#include "tools/nuvdiag/command.h"

namespace {

void print_progress(uint64_t done, uint64_t total, const char* name, void*) {
  std::fprintf(stderr, "progress %llu/%llu bytes %s\n", static_cast<unsigned long long>(done),
               static_cast<unsigned long long>(total), name);
}

// Prints "rc=R" and gives the exit status: 0 for rc 0, else 1.
int print_rc(long long rc, const std::string& rest = "") {
  std::printf("rc=%lld%s\n", rc, rest.c_str());
  return rc == 0 ? 0 : 1;
}

std::string arg(const std::vector<std::string_view>& args, size_t i) {
  return i < args.size() ? std::string(args[i]) : std::string();
}

const char* optional_log(const std::string& log) { return log.empty() ? nullptr : log.c_str(); }

int run_install(const std::vector<std::string_view>& args) {
  installer_set_progress(&print_progress, nullptr);
  const std::string sub = arg(args, 0);
  if (sub == "extract" && (args.size() == 2 || args.size() == 3)) {
    char version[5] = "";
    const std::string name = arg(args, 1), log = arg(args, 2);
    const int rc = AMSExtractDownload(name.c_str(), version, optional_log(log));
    return print_rc(rc, std::string(" version=") + version);
  }
  if (sub == "move" && args.size() == 2) return print_rc(AMSInstallDownload(arg(args, 1).c_str(), nullptr));
  if (sub == "wizard" && (args.size() == 9 || args.size() == 10)) {
    std::string a[9];
    for (size_t i = 0; i < 9; ++i) a[i] = arg(args, i + 1);
    return print_rc(AMSInstallWizard(a[0].c_str(), a[1].c_str(), a[2].c_str(), a[3].c_str(), a[4].c_str(),
                                     a[5].c_str(), a[6].c_str(), a[7].c_str(), optional_log(a[8])));
  }
  return diag_usage_error("install", "expects extract NAME [LOG], move NAME, or wizard SELECTION VERSION SOURCE "
                                     "DBDIR DPVDIR ZP4DIR LOTDIR LACSDIR [LOG]");
}

int run_hdr(const std::vector<std::string_view>& args) {
  installer_set_progress(&print_progress, nullptr);
  if (args.size() == 1 && args[0] == "build") return print_rc(AMSBldHdr());
  int flags = 0;
  if (args.size() == 2 && args[0] == "check" && diag_parse_int(args[1], 0, 3, flags)) {
    const int32_t f = flags;
    return print_rc(AMSHdrChk(&f));
  }
  return diag_usage_error("hdr", "expects build, or check FLAGS (0 to 3: 1 LACS, 2 eLOT)");
}

int run_getsha(const std::vector<std::string_view>& args) {
  if (args.size() != 1) return diag_usage_error("getsha", "expects one FILE");
  installer_set_progress(&print_progress, nullptr);
  char digest[kDigestTextSize] = "";
  const long long length = AMSGetSha(std::string(args[0]).c_str(), digest);
  std::printf("rc=%lld sha=%s\n", length, digest);
  return length < 0 ? 1 : 0;
}

}  // namespace

NUVDIAG_COMMAND("install", "extract NAME [LOG] | move NAME | wizard SEL VER SRC DB DPV ZP4 LOT LACS [LOG]",
                "data download install: rc=R [version=V]; progress lines on standard error", &run_install);
NUVDIAG_COMMAND("hdr", "build | check FLAGS", "writes or checks $NUV_MEDIA/hdr.dat: rc=R", &run_hdr);
NUVDIAG_COMMAND("getsha", "FILE", "file length and download digest: rc=LENGTH sha=HEX", &run_getsha);
