// Limb tree: inserts in random order, lookups and in-order walks.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "common/limb.h"

namespace {

// Two comparisons are used because a subtraction could overflow for keys far apart: 3 against 7
// gives 0 - 1 = -1, and equal keys give 0.
int by_int(const void* a, const void* b) {
  const int x = *static_cast<const int*>(a), y = *static_cast<const int*>(b);
  return (x > y) - (x < y);
}

// The fixed seed 1 gives repeated runs of one build the same permutation of 0 to n-1, which keeps
// their figures comparable.
std::vector<int> shuffled_keys(int n) {
  std::vector<int> keys(size_t(n), 0);
  std::iota(keys.begin(), keys.end(), 0);
  std::shuffle(keys.begin(), keys.end(), std::mt19937(1));
  return keys;
}

// limb_insert is given the addresses of the vector's elements, so callers keep `keys` alive and
// unresized while they use the tree. A failed insert ends the loop and returns the tree built so
// far.
LIMB* build(std::vector<int>& keys) {
  LIMB* root = nullptr;
  for (int& k : keys) {
    if (limb_insert(&root, &k, by_int) != 0) break;
  }
  return root;
}

void BM_LimbInsert(benchmark::State& state) {
  std::vector<int> keys = shuffled_keys(int(state.range(0)));
  for (auto _ : state) {
    LIMB* root = build(keys);
    benchmark::DoNotOptimize(root);
    // Freeing the tree is kept off the clock, so the figure covers the inserts.
    state.PauseTiming();
    freelimb(root, 0);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_LimbInsert)->Range(256, 1 << 20);

void BM_LimbFind(benchmark::State& state) {
  std::vector<int> keys = shuffled_keys(int(state.range(0)));
  LIMB* root = build(keys);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(findleaf(&keys[i], root, by_int));
    // Lookups cycle through the keys in insertion order, wrapping at the end.
    if (++i == keys.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
  freelimb(root, 0);
}
BENCHMARK(BM_LimbFind)->Range(256, 1 << 20);

void BM_LimbWalk(benchmark::State& state) {
  std::vector<int> keys = shuffled_keys(int(state.range(0)));
  LIMB* root = build(keys);
  for (auto _ : state) {
    long sum = 0;
    walklimb(
        root, [](void* item, void* user) { *static_cast<long*>(user) += *static_cast<int*>(item); },
        &sum, 0);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
  freelimb(root, 0);
}
BENCHMARK(BM_LimbWalk)->Range(256, 1 << 20);

}  // namespace
