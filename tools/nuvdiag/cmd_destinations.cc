// nuvdiag destinations ZIP5 CLASS [--root DIR] [--origin ZIP5]: the
// destinations of a ZIP at every presort level from the labeling tables of
// DIR/bin (DIR defaults to NUV_ROOT), one "name=value" line per lookup.
// CLASS is the mail class code 0 to 3 or a CLASS value (FCM_LTRS, STD_FLTS,
// ...). The origin (entry ZIP) of the SCF flag and the origin mixed ADC
// lookups defaults to the ZIP itself.
// Exit 0 done; 1 when the tables are refused (the reason on standard
// error); 2 bad arguments. Log entries go to standard error.
#include <cstdio>
#include <string>
#include <vector>

#include "common/log.h"
#include "common/paths.h"
#include "presort/core/l201a.h"
#include "presort/core/labeling_lookup.h"
#include "presort/core/labeling_tables.h"
#include "tools/nuvdiag/command.h"

namespace {

constexpr std::string_view kName = "destinations";

// The mail class code of a CLASS argument, or -1.
int class_code_of(std::string_view text) {
  constexpr struct {
    std::string_view prefix;
    int code;
  } kClasses[] = {{"FCM_", 0}, {"STD_", 1}, {"PER_", 2}};
  int code = -1;
  if (diag_parse_int(text, 0, 3, code)) return code;
  for (const auto& c : kClasses) {
    if (text == std::string(c.prefix) + "LTRS" || text == std::string(c.prefix) + "FLTS") return c.code;
  }
  return -1;
}

bool is_zip5(std::string_view zip) { return zip.size() == 5 && zip_prefix(zip) >= 0; }

void print(const char* name, const std::string& value) { std::printf("%s=%s\n", name, value.c_str()); }
void print(const char* name, long value) { std::printf("%s=%ld\n", name, value); }

int run_destinations(const std::vector<std::string_view>& args) {
  std::vector<std::string_view> positional;
  std::string root = nuv_root();
  std::string origin_zip;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--root" || args[i] == "--origin") {
      if (i + 1 >= args.size()) return diag_usage_error(kName, std::string(args[i]) + " needs a value");
      std::string& value = args[i] == "--root" ? root : origin_zip;
      value = std::string(args[++i]);
    } else {
      positional.push_back(args[i]);
    }
  }
  if (positional.size() != 2) return diag_usage_error(kName, "give ZIP5 CLASS");
  const std::string zip(positional[0]);
  const int class_code = class_code_of(positional[1]);
  if (!is_zip5(zip)) return diag_usage_error(kName, "ZIP5 must be 5 digits");
  if (class_code < 0) return diag_usage_error(kName, "CLASS must be 0 to 3 or a CLASS value such as FCM_LTRS");
  if (origin_zip.empty()) origin_zip = zip;
  if (!is_zip5(origin_zip)) return diag_usage_error(kName, "--origin must be 5 digits");

  NUVLogInit("/dev/stderr", "", 0);
  labeling_tables t;
  std::string error;
  if (load_labeling_tables(root + "/bin", t, &error) != 0) {
    std::fprintf(stderr, "nuvdiag destinations: %s\n", error.c_str());
    return 1;
  }
  const labeling_columns c = labeling_columns_for_class(class_code);
  print("zip", zip);
  print("class", class_code);
  print("prefix", zip_prefix(zip));
  print("zip3_text", zip3_text(t, zip));
  print("scheme3_code", scheme3_code_text(t, c, zip));
  print("scheme3_marked", scheme3_marked(t, zip) ? 1 : 0);
  const scheme_tray_label label = scheme3_tray_label(t, c, zip);
  print("scheme3_label_marker", label.marker ? std::string(1, label.marker) : "");
  print("scheme3_label", label.text);
  print("scf_code", scf_code(t, zip));
  print("scf_text", scf_text(t, zip));
  entry_scf entry;
  print("entry_scf_result", resolve_entry_scf(t, origin_zip, entry));
  print("entry_scf", entry.number);
  print("scf_flag", scf_flag(t, zip, entry.code));
  print("flats_scf_code", flats_scf_code_text(t, zip));
  print("flats_scf_number", flats_scf_number(t, zip));
  print("flats_scf_text", flats_scf_text(t, zip));
  constexpr struct {
    const char* name;
    destination_level level;
  } kLevels[] = {{"adc", destination_level::adc},
                 {"aadc", destination_level::aadc},
                 {"mixed_flats", destination_level::mixed_flats},
                 {"mixed_letters", destination_level::mixed_letters}};
  for (const auto& l : kLevels) {
    const level_destination d = destination_of(t, c, l.level, zip);
    print((std::string(l.name) + "_code").c_str(), d.code_text);
    print((std::string(l.name) + "_text").c_str(), d.text);
    print((std::string(l.name) + "_key").c_str(), d.key);
  }
  print("letters_scheme5", letters_scheme5_text(t, zip));
  print("flats_scheme5", flats_scheme5_text(t, zip));
  print("line1_5dg", Line1_LTRS_5DG_L00(t, zip));
  print("line1_letters_scheme", Line1_LTRS_5DGS_L012(t, zip));
  print("line1_flats_scheme", Line1_FLTS_5DGS_L012(t, zip));
  l201a_origin origin;
  print("origin", origin_zip);
  print("omx_result", set_l201a(t, origin, zip_prefix(origin_zip)));
  print("omx_code", origin.code);
  print("omx_line", origin.destination);
  print("omx_marked", omx_marked(origin, zip));
  print("fcm_mixed_result", Set_FCM_L201(t, origin, origin_zip));
  print("fcm_mixed_line", origin.destination);
  return 0;
}

}  // namespace

NUVDIAG_COMMAND("destinations", "ZIP5 CLASS [--root DIR] [--origin ZIP5]",
                "the destinations of a ZIP at every presort level from the labeling tables, name=value lines",
                &run_destinations);
