// nuvdiag zip4: the records of a ZIP+4 block, or the records that admit a
// number; nuvdiag elot: the eLOT code of a delivery point.
//
// Both read the data files of one state or ZIP section from the folder of
// --dir; else from the folder that the configuration file (--config, else
// "C:\NUV\cfg\config.svc" under NUV_ROOT, when it exists) sets in ZP4_PATH
// or LOT_PATH; else from the server's default "C:\NUV\ams%v". --version
// names the data version (MMYY) that the file names and "%v" carry. Log
// entries of the readers go to standard error.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/config.h"
#include "common/log.h"
#include "common/paths.h"
#include "common/state_table.h"
#include "refdata/elot.h"
#include "refdata/zip4_block.h"
#include "refdata/zip4_describe.h"
#include "refdata/zip4_record.h"
#include "refdata/zip4_scan.h"
#include "tools/nuvdiag/command.h"
#include "tools/nuvdiag/data_options.h"

namespace {

bool parse_int(const std::string& text, long long low, long long high, long long* v) {
  char* end = nullptr;
  errno = 0;
  const long long n = std::strtoll(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || errno != 0 || n < low || n > high) return false;
  *v = n;
  return true;
}

// Prints every record of the block. Returns false when the block cannot be
// read or is damaged.
bool print_block(int state_key, int32_t offset) {
  zip4_block_view block;
  std::vector<zip4_record> records;
  if (zip4_block(state_key, offset, &block) != 0) return false;  // logged
  if (zip4_decode_block(block, "", &records) < 0) {
    std::fprintf(stderr, "nuvdiag zip4: the block at %d is damaged\n", static_cast<int>(offset));
    return false;
  }
  for (std::size_t i = 0; i < records.size(); ++i) {
    std::printf("%s\n", zip4_record_line(static_cast<int>(i + 1), records[i]).c_str());
  }
  return true;
}

int run_zip4(const std::vector<std::string_view>& args) {
  data_options o;
  const std::string bad = parse_data_options(args, {.file_mode = true}, &o);
  if (!bad.empty()) return diag_usage_error("zip4", bad);
  long long offset;
  int state_key = -1;
  if (o.rest.size() < 2 || o.rest.size() > 5 || state_key_of(o.rest[0].c_str(), &state_key) == 0 ||
      !parse_int(o.rest[1], INT32_MIN + 1LL, INT32_MAX, &offset)) {
    return diag_usage_error("zip4", "give STATE OFFSET [NUMBER [ROUTE [ADDON]]]");
  }
  NUVLogInit("/dev/stderr", "", 0);
  std::string folder;
  if (!data_folder(o, &nuv_config_record::ZP4_PATH, &folder)) return 1;
  const zip4_state_file state{state_key, o.rest[0].c_str(), 1};
  if (zip4_open_states(folder.c_str(), o.version.c_str(), std::span(&state, 1), !o.file_mode) != 0) return 1;
  int status = 0;
  if (o.rest.size() == 2) {
    if (!print_block(state_key, static_cast<int32_t>(offset))) status = 1;
  } else {
    zip4_query q;
    q.state_key = state_key;
    q.offset = static_cast<int32_t>(offset);
    if (o.rest.size() > 3) std::snprintf(q.route, sizeof q.route, "%s", o.rest[3].c_str());
    if (o.rest.size() > 4) std::snprintf(q.given_addon, sizeof q.given_addon, "%s", o.rest[4].c_str());
    q.entries.resize(1);
    zip4_make_entry(o.rest[2], &q.entries[0]);
    bool separator;
    int hits;
    const int matches = Zip4RangeLookup(&q, &separator, &hits);
    const zip4_number_entry& e = q.entries[0];
    for (int i = 0; i < e.hit_count; ++i) {
      const zip4_hit& h = e.hits[i];
      std::printf("%s\t%s\t%d\t%d\t%d\t%04X\n", h.addon, h.route, h.position, static_cast<int>(h.city_key),
                  static_cast<int>(h.aux), h.flags);
    }
    status = matches > 0 ? 0 : 1;
  }
  if (closezp4() != 0) status = 1;
  return status;
}

int run_elot(const std::vector<std::string_view>& args) {
  data_options o;
  const std::string bad = parse_data_options(args, {}, &o);
  if (!bad.empty()) return diag_usage_error("elot", bad);
  if (o.rest.size() != 3) return diag_usage_error("elot", "give ZIP+4 DP ROUTE");
  std::string zip4 = o.rest[0];
  if (zip4.size() == 10 && zip4[5] == '-') zip4.erase(5, 1);
  const std::string& point = o.rest[1];
  long long unused;
  if (zip4.size() != 9 || !parse_int(zip4, 0, 999999999, &unused) || point.size() != 2 ||
      !parse_int(point, 0, 99, &unused)) {
    return diag_usage_error("elot", "ZIP+4 is 12345-6789 or 123456789 and DP two digits");
  }
  const std::string zip = zip4.substr(0, 5);
  const std::string addon = zip4.substr(5);
  NUVLogInit("/dev/stderr", "", 0);
  std::string folder;
  if (!data_folder(o, &nuv_config_record::LOT_PATH, &folder)) return 1;
  uint8_t served[100] = {};
  served[std::stoi(zip) / 1000] = 1;
  if (openelot(folder.c_str(), o.version.c_str(), std::span<const uint8_t, 100>(served)) != 0) return 1;
  std::printf("%s\n", elot_code(zip.c_str(), o.rest[2].c_str(), addon.c_str(), point.c_str()));
  elot_free();
  return 0;
}

NUVDIAG_COMMAND("zip4", "[--dir D|--config F] --version MMYY [--file-mode] STATE OFFSET [NUMBER [ROUTE [ADDON]]]",
                "records of a ZIP+4 block, or those that admit NUMBER (add-on, route, position, city, aux, flags)",
                &run_zip4);
NUVDIAG_COMMAND("elot", "[--dir D|--config F] --version MMYY ZIP+4 DP ROUTE", "eLOT code of a delivery point",
                &run_elot);

}  // namespace
