// SHA-256 throughput: long messages (file digests, burst blocks) with each
// compression, and the short keys of the hashed data tables.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "common/sha256.h"

namespace {

// Args: message bytes, 1 for the processor's SHA instructions or 0 portable.
void BM_Sha256Digest(benchmark::State& state) {
  const bool hardware = state.range(1) != 0;
  if (sha256_use_hardware(hardware) != hardware) {
    state.SkipWithError("no SHA instructions on this processor");
    return;
  }
  const std::vector<uint8_t> message(size_t(state.range(0)), 0x5a);
  uint8_t digest[kSha256DigestSize];
  for (auto _ : state) {
    SHA256_CTX ctx;
    sha256_init(&ctx);
    sha256_update(&ctx, message.data(), uint32_t(message.size()));
    sha256_final(&ctx, digest);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
  sha256_use_hardware(true);
}
BENCHMARK(BM_Sha256Digest)->ArgsProduct({{64, 1024, 64 << 10, 1 << 20}, {0, 1}});

// A ZIP+4 and delivery point key, as the DPV and LACSLink lookups hash it.
void BM_Sha20Key(benchmark::State& state) {
  const std::string key = "9021012340120";
  uint8_t out[kSha20Size];
  for (auto _ : state) {
    sha20(key.data(), key.size(), out);
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Sha20Key);

}  // namespace
