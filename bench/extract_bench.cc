// The data installer's throughput: unpacking a deflated ZIP archive that
// holds 1 GiB (8 members of 128 MiB of address-like text, made by Debian's
// zip at its default level), and the download digest of a 1 GiB file.
// Figures are megabytes per second of uncompressed data, and the process's
// peak resident memory. The data are made once under the build tree
// (bench_data/extract) and kept for later runs.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/sha256.h"
#include "installer/file_digest.h"
#include "installer/zip_extractor.h"
#include "platform/process.h"

namespace fs = std::filesystem;

namespace {

constexpr int kMembers = 8;
constexpr uint64_t kMemberBytes = 128ull << 20;
constexpr uint64_t kTotalBytes = kMembers * kMemberBytes;

const fs::path kData = fs::path(NUV_BINARY_DIR) / "bench_data" / "extract";

double peak_rss_mib() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// Address-like lines, so the deflate ratio is that of list and table data.
void write_member(const fs::path& path, unsigned seed) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return;
  static const char* const kStreets[] = {"MAIN ST", "OAK AVE", "ELM DR", "PARK BLVD", "RIVER RD", "HILL CT"};
  static const char* const kCities[] = {"SPRINGFIELD IL", "RIVERSIDE CA", "FRANKLIN TN", "GREENVILLE SC"};
  uint64_t written = 0, x = seed * 2654435761u + 1;
  char line[128];
  while (written < kMemberBytes) {
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    const int n = std::snprintf(line, sizeof line, "%05u\t%u %s\t%s %05u-%04u\n", unsigned(x >> 40) % 100000,
                                unsigned(x >> 20) % 9999 + 1, kStreets[(x >> 8) % 6], kCities[(x >> 16) % 4],
                                unsigned(x >> 33) % 100000, unsigned(x >> 45) % 10000);
    const uint64_t take = std::min<uint64_t>(uint64_t(n), kMemberBytes - written);
    std::fwrite(line, 1, take, f);
    written += take;
  }
  std::fclose(f);
}

// The archive and the file to digest, made when missing.
bool ensure_data(std::string* archive, std::string* digest_file) {
  *archive = (kData / "data.zip").string();
  *digest_file = (kData / "digest.bin").string();
  if (fs::exists(*archive) && fs::exists(*digest_file)) return true;
  fs::create_directories(kData / "src");
  std::vector<std::string> argv = {"zip", "-q", "-j", *archive + ".new"};
  for (int i = 0; i < kMembers; ++i) {
    const fs::path member = kData / "src" / ("part" + std::to_string(i) + ".txt");
    write_member(member, unsigned(i));
    argv.push_back(member.string());
  }
  fs::remove(*archive + ".new");
  if (platform::run_program(argv) != 0) return false;
  fs::rename(*archive + ".new", *archive);
  // The digest input: the members one after another (1 GiB).
  std::FILE* out = std::fopen(digest_file->c_str(), "wb");
  std::vector<char> buf(1 << 20);
  for (int i = 0; i < kMembers; ++i) {
    std::FILE* in = std::fopen((kData / "src" / ("part" + std::to_string(i) + ".txt")).c_str(), "rb");
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), in)) > 0) std::fwrite(buf.data(), 1, n, out);
    std::fclose(in);
  }
  std::fclose(out);
  fs::remove_all(kData / "src");
  return true;
}

void BM_ExtractDeflated1GiB(benchmark::State& state) {
  std::string archive, digest_file;
  if (!ensure_data(&archive, &digest_file)) {
    state.SkipWithError("cannot make the archive (is Debian's zip installed?)");
    return;
  }
  const fs::path target = kData / "target";
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(target);
    fs::create_directories(target);
    state.ResumeTiming();
    std::string error;
    if (!zip_extractor().extract({archive, target.string(), {}, ""}, &error)) {
      state.SkipWithError(error.c_str());
      return;
    }
  }
  fs::remove_all(target);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTotalBytes));
  state.counters["archive_MiB"] = double(fs::file_size(archive)) / (1 << 20);
  state.counters["peak_rss_MiB"] = peak_rss_mib();
  state.SetLabel("8 members x 128 MiB of address lines, deflated by zip at level 6");
}
BENCHMARK(BM_ExtractDeflated1GiB)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

void BM_FileDigest1GiB(benchmark::State& state) {
  std::string archive, digest_file;
  if (!ensure_data(&archive, &digest_file)) {
    state.SkipWithError("cannot make the data");
    return;
  }
  char digest[kDigestTextSize];
  for (auto _ : state) {
    if (file_sha(digest_file.c_str(), digest) < 0) {
      state.SkipWithError("cannot read the file");
      return;
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fs::file_size(digest_file)));
  state.counters["peak_rss_MiB"] = peak_rss_mib();
  state.counters["sha_instructions"] = sha256_hardware_active() ? 1 : 0;
  state.SetLabel("1 GiB file, streamed in 1 MiB reads");
}
BENCHMARK(BM_FileDigest1GiB)->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();

}  // namespace
