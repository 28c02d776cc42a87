// Generated benchmark data: files under the build tree's bench/ folder,
// written once and reused by later runs.
#pragma once

#include <cstdio>
#include <string>

// The path of a data file of the benchmarks.
inline std::string bench_data_path(const char* name) { return std::string(NUV_BINARY_DIR) + "/bench/" + name; }

// The size of the data file at path, or -1 when it is not there yet.
inline long bench_data_size(const std::string& path) {
  std::FILE* existing = std::fopen(path.c_str(), "rb");
  if (existing == nullptr) return -1;
  std::fseek(existing, 0, SEEK_END);
  const long size = std::ftell(existing);
  std::fclose(existing);
  return size;
}
