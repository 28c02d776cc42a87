// nuvdiag sha256 and sha20 against the system's sha256sum program.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

using nuvtest::run_program;
using run_result = nuvtest::program_result;

// The digest that sha256sum prints for a file, as 64 hex digits.
std::string reference_digest(const std::string& path) {
  const run_result r = run_program({"sha256sum", path});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return r.out.substr(0, 64);
}

std::string random_bytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string bytes(n, '\0');
  for (char& c : bytes) c = char(rng());
  return bytes;
}

class DiagSha256 : public testing::TestWithParam<size_t> {
 protected:
  nuvtest::temp_dir dir_;
};

TEST_P(DiagSha256, FileDigestsEqualSha256sum) {
  const std::string path = dir_.file("data");
  nuvtest::write_file(path, random_bytes(GetParam(), unsigned(GetParam())));
  const std::string expected = reference_digest(path);
  ASSERT_EQ(expected.size(), 64u);

  const run_result full = run_program({nuvtest::nuvdiag_path(), "sha256", path});
  EXPECT_EQ(full.exit_code, 0) << full.err;
  EXPECT_EQ(full.out, expected + "\n");

  const run_result key = run_program({nuvtest::nuvdiag_path(), "sha20", path});
  EXPECT_EQ(key.exit_code, 0) << key.err;
  EXPECT_EQ(key.out, expected.substr(0, 40) + "\n");

  const run_result piped = run_program({nuvtest::nuvdiag_path(), "sha256", "-"}, path);
  EXPECT_EQ(piped.exit_code, 0) << piped.err;
  EXPECT_EQ(piped.out, expected + "\n");
}

INSTANTIATE_TEST_SUITE_P(Sizes, DiagSha256, testing::Values(0, 55, 56, 63, 64, 65, 1 << 20),
                         [](const auto& info) { return "Bytes" + std::to_string(info.param); });

// A sparse file of 3 GiB: the digest is right past 32-bit sizes, and the
// reading process's memory stays bounded (measured against a tiny file).
TEST(DiagSha256Large, ThreeGibibyteSparseFileInBoundedMemory) {
  nuvtest::temp_dir dir;
  const std::string tiny = dir.file("tiny"), large = dir.file("large");
  nuvtest::write_file(tiny, "x");
  nuvtest::write_file(large, "");
  std::filesystem::resize_file(large, std::uintmax_t{3} << 30);

  const run_result baseline = run_program({nuvtest::nuvdiag_path(), "sha256", tiny});
  ASSERT_EQ(baseline.exit_code, 0) << baseline.err;
  const run_result big = run_program({nuvtest::nuvdiag_path(), "sha256", large});
  ASSERT_EQ(big.exit_code, 0) << big.err;
  EXPECT_EQ(big.out, reference_digest(large) + "\n");
  EXPECT_LT(big.max_rss_kib - baseline.max_rss_kib, 64 * 1024)
      << "peak memory " << big.max_rss_kib << " KiB against " << baseline.max_rss_kib << " KiB";
}

struct BadUse {
  const char* name;
  std::vector<std::string> args;  // after the program name; "@dir" is a folder
  int exit_code;
  const char* message;  // expected at the start of standard error
};

// Names the case in test listings.
void PrintTo(const BadUse& c, std::ostream* os) { *os << c.name; }

const BadUse kBadUses[] = {
    {"NoFile", {"sha256"}, 2, "nuvdiag sha256: expects one FILE"},
    {"TwoFiles", {"sha20", "a", "b"}, 2, "nuvdiag sha20: expects one FILE"},
    {"MissingFile",
     {"sha256", "/nonexistent/file"},
     2,
     "nuvdiag sha256: cannot open /nonexistent/file: "},
    {"Folder", {"sha20", "@dir"}, 1, "nuvdiag sha20: cannot read "},
};

class DiagSha256Refuses : public testing::TestWithParam<BadUse> {};

TEST_P(DiagSha256Refuses, ExitsWithAMessageAndNoDigest) {
  nuvtest::temp_dir dir;
  std::vector<std::string> argv = {nuvtest::nuvdiag_path()};
  for (const std::string& a : GetParam().args) argv.push_back(a == "@dir" ? dir.path() : a);
  const run_result r = run_program(argv);
  EXPECT_EQ(r.exit_code, GetParam().exit_code);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.rfind(GetParam().message, 0), 0u) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Uses, DiagSha256Refuses, testing::ValuesIn(kBadUses),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
