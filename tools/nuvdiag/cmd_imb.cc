// nuvdiag imb [--steps] TRACKING [ROUTING]: the Intelligent Mail barcode of
// a tracking code and a routing code, as its 65 bar letters (F, A, D, T).
// With --steps one line shows every step:
//   binary=<26 hex> fcs=<3 hex> codewords=<10, after adjustment> bars=<65>
// (hex in upper case). An input the encoder refuses prints "error <code>"
// and exits 1.
#include <cstdio>
#include <string>
#include <vector>

#include "presort/core/imb_code.h"
#include "tools/nuvdiag/command.h"

namespace {

constexpr std::string_view kName = "imb";

void print_steps(const imb_steps& steps) {
  std::printf("binary=");
  for (uint8_t byte : steps.binary) std::printf("%02X", byte);
  std::printf(" fcs=%03X codewords=", unsigned(steps.fcs));
  for (int i = 0; i < kImbCodewords; ++i) std::printf(i ? ",%u" : "%u", unsigned(steps.codewords[i]));
  std::printf(" bars=%s\n", steps.bars);
}

int run_imb(const std::vector<std::string_view>& args) {
  bool show_steps = false;
  std::vector<std::string_view> codes;
  for (std::string_view a : args) {
    if (a == "--steps") {
      show_steps = true;
    } else if (a.starts_with("--")) {
      return diag_usage_error(kName, "unknown option " + std::string(a));
    } else {
      codes.push_back(a);
    }
  }
  if (codes.empty() || codes.size() > 2) return diag_usage_error(kName, "give [--steps] TRACKING [ROUTING]");
  imb_steps steps;
  const int result = ImbEncode(codes[0], codes.size() == 2 ? codes[1] : std::string_view(), &steps);
  if (result != kImbOk) {
    std::printf("error %d\n", result);
    return 1;
  }
  if (show_steps) {
    print_steps(steps);
  } else {
    std::printf("%s\n", steps.bars);
  }
  return 0;
}

}  // namespace

NUVDIAG_COMMAND("imb", "[--steps] TRACKING [ROUTING]",
                "Intelligent Mail barcode: 65 bar letters (--steps: binary, fcs, codewords, bars)", &run_imb);
