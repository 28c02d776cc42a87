// listgen coded N SEED OUTDIR [--dup-rate R] [--odd]: writes OUTDIR/a_list.csv
// and OUTDIR/truth.txt ("duplicates=N", "records=N", "uncoded=N").
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/listgen/coded_list.h"
#include "tools/listgen/modes.h"

namespace {

// The stream is closed before its state is tested, because buffered bytes may fail to reach the
// disk only then. A file that could not be opened also gives false.
bool write(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

// The whole text must be a number: "12x" stops strtod at the x and is refused, while "1e6" passes.
// Empty text needs its own test, as strtod would end on the terminator there.
bool number(std::string_view text, double* value) {
  const std::string s(text);
  char* end = nullptr;
  *value = std::strtod(s.c_str(), &end);
  return !s.empty() && *end == '\0';
}

}  // namespace

int run_coded_mode(const std::vector<std::string_view>& args) {
  coded_options options;
  double records = 0;
  double seed = 0;
  bool ok = args.size() >= 3 && number(args[0], &records) && number(args[1], &seed) && records >= 0;
  for (std::size_t i = 3; ok && i < args.size(); ++i) {
    if (args[i] == "--odd") {
      options.odd = true;
    } else if (args[i] == "--dup-rate" && i + 1 < args.size()) {
      // The ++i consumes the value. When --dup-rate is the last word, the condition above fails
      // and the argument is refused as unknown.
      ok = number(args[++i], &options.dup_rate) && options.dup_rate >= 0 && options.dup_rate <= 1;
    } else {
      ok = false;
    }
  }
  if (!ok) {
    std::fputs("listgen coded: expects N SEED OUTDIR [--dup-rate R] [--odd]\n", stderr);
    return 2;
  }
  // The cast drops any fraction, so an N of 2.5 makes 2 records.
  options.records = static_cast<std::int64_t>(records);
  options.seed = static_cast<std::uint64_t>(seed);
  name_sections sections;
  coded_list list;
  std::string error;
  if (!parse_name_description(name_description_text(), &sections, &error) ||
      !generate_coded_list(options, sections, universe_description_text(), &list, &error)) {
    std::fprintf(stderr, "listgen coded: %s\n", error.c_str());
    return 1;
  }
  const std::filesystem::path dir(args[2]);
  std::error_code ec;
  // An error here is not reported by itself; the writes below then fail and give the message.
  std::filesystem::create_directories(dir, ec);
  std::int64_t uncoded = 0;
  // Each comparison adds 0 or 1, so categories 0, 1, 0 count as 2.
  for (int category : list.categories) uncoded += category == 0;
  const std::string truth = "duplicates=" + std::to_string(list.duplicates) +
                            "\nrecords=" + std::to_string(list.lines.size()) + "\nuncoded=" + std::to_string(uncoded) +
                            "\n";
  if (!write(dir / "a_list.csv", list.text) || !write(dir / "truth.txt", truth)) {
    std::fprintf(stderr, "listgen coded: cannot write into %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
