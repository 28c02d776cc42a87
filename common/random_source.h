// The generators' own random numbers: splitmix64, small, fast and the same
// on every platform and standard library (std:: distributions are not), so
// one seed gives the same output everywhere.
//
// Thread-safety: a source belongs to one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class random_source {
 public:
  explicit random_source(uint64_t seed) : state_(seed) {}
  uint64_t next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0 to n - 1 (0 when n is 1 or less).
  int below(int n) { return n <= 1 ? 0 : static_cast<int>(next() % static_cast<uint64_t>(n)); }
  // low to high, both included.
  int between(int low, int high) { return low + below(high - low + 1); }
  // 0 (included) to 1 (excluded), in steps of 2^-53.
  double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
  // True with probability p.
  bool chance(double p) { return unit() < p; }
  // REQUIRES: v is not empty.
  template <typename T>
  const T& pick(const std::vector<T>& v) {
    return v[static_cast<std::size_t>(below(static_cast<int>(v.size())))];
  }

 private:
  uint64_t state_;
};
