// listgen tables DIR: writes gender.txt, ddn.dat, ddf.dat, ddl.dat and
// czp.dat into DIR (made when missing).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "tools/listgen/modes.h"
#include "tools/listgen/name_description.h"

int run_tables_mode(const std::vector<std::string_view>& args) {
  if (args.size() != 1) {
    std::fputs("listgen tables: expects DIR\n", stderr);
    return 2;
  }
  const std::filesystem::path dir(args[0]);
  name_sections sections;
  std::map<std::string, std::string> files;
  std::string error;
  // Parsing must come first, since the tables are built from the sections it fills. All bytes are
  // ready in memory before DIR is touched, so a bad description leaves no files behind.
  if (!parse_name_description(name_description_text(), &sections, &error) ||
      !build_site_tables(sections, universe_description_text(), &files, &error)) {
    std::fprintf(stderr, "listgen tables: %s\n", error.c_str());
    return 1;
  }
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // Files are written in name order, and the first failure ends the run with the earlier files
  // left in place.
  for (const auto& [name, bytes] : files) {
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // Tested after close so that a failed flush counts too.
    if (!out) {
      std::fprintf(stderr, "listgen tables: cannot write %s\n", (dir / name).c_str());
      return 1;
    }
  }
  return 0;
}
