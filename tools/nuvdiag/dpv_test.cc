// nuvdiag dpv, rdi and suitelink over data files built here by hand: keys
// worked out from the file descriptions, digests by SHA-256, bits set as
// the probe reads them.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "common/sha256.h"
#include "tests/support/test_support.h"
#include "tools/nuvdiag/diag_universe.h"
#include "tools/nuvdiag/diag_run.h"

namespace {

// The nine probe bits of a digest in a table of `size` bytes.
void set_bits(std::map<uint64_t, uint8_t>& table, uint64_t size, const uint8_t* d) {
  // Each probe takes a big-endian word starting at byte 2 * i, so neighbouring words share two
  // bytes and the ninth ends at byte 19.
  for (int i = 0; i < 9; ++i) {
    const uint32_t w =
        uint32_t{d[2 * i]} << 24 | uint32_t{d[2 * i + 1]} << 16 | uint32_t{d[2 * i + 2]} << 8 | d[2 * i + 3];
    // The low bits of the word pick the byte, which needs a size that is a power of two, and the
    // top three bits pick the bit. With size 64, w = 0xA0000005 sets 0x80 >> 5 = 0x04 in byte 5.
    table[w & (size - 1)] |= static_cast<uint8_t>(0x80 >> (w >> 29));
  }
}

// A table file of `size` bytes holding only the bytes given.
void write_table(const std::string& path, uint64_t size, const std::map<uint64_t, uint8_t>& bytes) {
  { std::ofstream create(path, std::ios::binary); }
  // Growing the empty file fills it with zero bytes, so only the bytes with bits set need writing,
  // even in the table of 1 << 25 bytes.
  std::filesystem::resize_file(path, size);
  // Opening for both input and output keeps the contents; output alone would cut the file back to
  // nothing.
  std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
  for (const auto& [at, v] : bytes) {
    f.seekp(static_cast<std::streamoff>(at));
    f.put(static_cast<char>(v));
  }
}

std::vector<uint8_t> digest(const std::string& data) {
  std::vector<uint8_t> d(kSha20Size);
  sha20(data.data(), data.size(), d.data());
  return d;
}

// The 8 bytes of a DPV key, most significant first.
std::string key_bytes(uint64_t key) {
  std::string b;
  for (int i = 7; i >= 0; --i) b.push_back(static_cast<char>(key >> (8 * i)));
  return b;
}

// Each test gets its own folder of tables, built before it runs, so a test may remove or add files
// without touching another.
class DiagDpv : public testing::Test {
 protected:
  void SetUp() override {
    // DPV keys of ZIP+4 123456789: primary 123 is N = 1234567890000123,
    // key N * 1000; primary 125 is a CMRA.
    const std::vector<uint8_t> point = digest(key_bytes(1234567890000123000u));
    // The digits are the ZIP+4, the primary number in seven places and three zeros: 123456789,
    // 0000125, 000.
    const std::vector<uint8_t> cmra = digest(key_bytes(1234567890000125000u));
    std::map<uint64_t, uint8_t> main, cmra_table;
    set_bits(main, 64, point.data());
    set_bits(main, 64, cmra.data());
    // Only the digest of 125 goes into this second table, while the main one holds both. That is
    // why the cases expect 7 for 125 and 3 for 123.
    set_bits(cmra_table, 64, cmra.data());
    // The suffix carries the ZIP prefix 12. No file is written for prefix 22, which the case with
    // 223456789 relies on.
    write_table(dir_.file("hsa.z12"), 64, main);
    write_table(dir_.file("dph.hsc"), 64, cmra_table);
    // These two tables have no bit set, so no key is found in them, and the confirmed cases expect
    // N in both of the last columns.
    write_table(dir_.file("dph.hsv"), 64, {});
    write_table(dir_.file("dph.hsx"), 64, {});
    nuvtest::write_file(dir_.file("lcd.z12"), "");
    // RDI: 12345-6789 a business whatever its point; 12345-6780-05 one.
    std::map<uint64_t, uint8_t> nine, eleven;
    set_bits(nine, 1 << 25, digest("123456789").data());
    // The key is the ZIP+4 with the two-digit point appended, 123456780 and 05. Point 06 of the
    // same ZIP+4 is in neither table and answers R.
    set_bits(eleven, 1 << 24, digest("12345678005").data());
    write_table(dir_.file("rts.hs9"), 1 << 25, nine);
    write_table(dir_.file("rts.hs11"), 1 << 24, eleven);
  }
  diag_run_result run(std::vector<std::string> args) {
    // The shared options go in right after the subcommand, so args must begin with one: {"rdi",
    // "123456789"} becomes rdi --dir DIR --version 0124 123456789.
    args.insert(args.begin() + 1, {"--dir", dir_.path(), "--version", "0124"});
    return run_nuvdiag(args);
  }
  // Must stay above root_, whose initializer reads the path of this folder.
  nuvtest::temp_dir dir_;
  nuvtest::scoped_env root_{"NUV_ROOT", dir_.path()};
};

struct DiagCase {
  // Becomes the end of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  std::vector<std::string> args;  // after the options
  int exit_code;
  const char* out;
};

class DiagDpvCases : public DiagDpv, public testing::WithParamInterface<DiagCase> {};

TEST_P(DiagDpvCases, PrintsTheResult) {
  const DiagCase& c = GetParam();
  const diag_run_result r = run(c.args);
  EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
  EXPECT_EQ(r.out, c.out);
}

// Compared with the plain confirmed answer 3, the CMRA point adds 4 and --pmb adds 8, while a
// secondary that is not in the table gives 2. Status 1 stands for data that cannot be opened and 2
// for bad arguments; neither prints anything on standard output.
INSTANTIATE_TEST_SUITE_P(
    Commands, DiagDpvCases,
    testing::Values(DiagCase{"Confirmed", {"dpv", "12345-6789", "123"}, 0, "3\tYN AABB\tN\tN\n"},
                    DiagCase{
                        "ConfirmedInFileMode", {"dpv", "--file-mode", "123456789", "123"}, 0, "3\tYN AABB\tN\tN\n"},
                    DiagCase{"Cmra", {"dpv", "123456789", "125"}, 0, "7\tYY AABBR1\tN\tN\n"},
                    DiagCase{"NotConfirmed", {"dpv", "123456789", "124"}, 0, "0\tN NAAM3\t \t \n"},
                    DiagCase{"SecondaryDropped", {"dpv", "123456789", "123", "APT 5"}, 0, "2\tSN AACC\tN\tN\n"},
                    DiagCase{"HighriseDefault", {"dpv", "--type", "HD", "123456789", "123"}, 0, "1\tDN AAN1\tN\tN\n"},
                    DiagCase{"WithPmb", {"dpv", "--pmb", "123456789", "123"}, 0, "11\tYN AABB\tN\tN\n"},
                    DiagCase{"SectionWithoutData", {"dpv", "223456789", "123"}, 1, ""},
                    DiagCase{"BadZip", {"dpv", "1234-56789", "123"}, 2, ""},
                    DiagCase{"NoPrimary", {"dpv", "123456789"}, 2, ""},
                    DiagCase{"ZipPlus4Business", {"rdi", "12345-6789", "01"}, 0, "B\n"},
                    DiagCase{"ZipPlus4WithoutPoint", {"rdi", "123456789"}, 0, "B\n"},
                    DiagCase{"PointBusiness", {"rdi", "123456780", "05"}, 0, "B\n"},
                    DiagCase{"PointResidential", {"rdi", "123456780", "06"}, 0, "R\n"},
                    DiagCase{"NeitherTable", {"rdi", "123456781"}, 0, "R\n"},
                    DiagCase{"PointOfThreeDigits", {"rdi", "123456780", "055"}, 2, ""}),
    [](const auto& i) { return std::string(i.param.name); });

// dpvlist answers each line as dpv answers the same question, with the
// data opened once, and names a line of another form.
TEST_F(DiagDpv, ListAnswersEachLineAsDpv) {
  // The second line ends in CR LF, and its answer must be the same as with LF alone. The empty
  // fourth field stands for no secondary, but its tab is still required.
  nuvtest::write_file(dir_.file("questions.tsv"),
                      "S\t12345-6789\t123\t\nS\t123456789\t125\t\r\nS\t123456789\t123\tAPT 5\n"
                      "HD\t123456789\t123\t\nS\t123456789\t124\t\n");
  const diag_run_result r = run({"dpvlist", dir_.file("questions.tsv")});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "3\tYN AABB\tN\tN\n7\tYY AABBR1\tN\tN\n2\tSN AACC\tN\tN\n1\tDN AAN1\tN\tN\n0\tN NAAM3\t \t \n");
  // The three faults are a dash in the wrong place, three fields instead of four, and an empty
  // type.
  for (const char* bad : {"S\t1234-56789\t123\t\n", "S\t123456789\t123\n", "\t123456789\t123\t\n"}) {
    nuvtest::write_file(dir_.file("bad.tsv"), std::string("S\t123456789\t123\t\n") + bad);
    const diag_run_result b = run({"dpvlist", dir_.file("bad.tsv")});
    EXPECT_EQ(b.exit_code, 2) << bad;
    EXPECT_NE(b.err.find(dir_.file("bad.tsv") + ":2: "), std::string::npos) << b.err;
    EXPECT_EQ(b.out, "");
  }
}

TEST_F(DiagDpv, RdiWithoutDataFails) {
  // SetUp has written both RDI tables; the loss of one is enough to make the command fail.
  std::filesystem::remove(dir_.file("rts.hs9"));
  const diag_run_result r = run({"rdi", "123456789"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("INFO: RDI data not detected"), std::string::npos) << r.err;
}

TEST_F(DiagDpv, WantsTheVersion) {
  // These call run_nuvdiag directly because run would add the version whose absence is tested.
  EXPECT_EQ(run_nuvdiag({"dpv", "--dir", dir_.path(), "123456789", "123"}).exit_code, 2);
  EXPECT_EQ(run_nuvdiag({"rdi", "--dir", dir_.path(), "123456789"}).exit_code, 2);
}

// SuiteLink against the test universe (sl9 holds 10001-1250; THE is
// dropped, CO becomes COMPANY): the key of 10001-1250, primary 1250 (DPV
// key 1000112500001250000) and "ACME COMPANY".
class DiagSuiteLink : public testing::Test {
 protected:
  void SetUp() override {
    std::string key = key_bytes(1000112500001250000u) + "ACME COMPANY ";
    // Eight key bytes and the 13 characters of the name with its blank make 21, padded with blanks
    // to the 48 that are hashed.
    key.resize(48, ' ');
    const std::vector<uint8_t> d = digest(key);
    // A record is the first 8 bytes of the digest, 12 characters of suite text and CR LF, 22 bytes
    // in all. The blanks after 1200 fill the text to its width.
    std::string record(d.begin(), d.begin() + 8);
    record += "STE 1200    \r\n";
    nuvtest::write_file(universe_.root.file("slk.asc"), record);
  }
  diag_run_result run(const std::vector<std::string>& tail) {
    std::vector<std::string> args = {
        "suitelink", "--dir", universe_.root.path(), "--version", "0124", "--host", universe_.host_text()};
    args.insert(args.end(), tail.begin(), tail.end());
    return run_nuvdiag(args);
  }
  diag_universe universe_;
};

TEST_F(DiagSuiteLink, PrintsTheSuiteFound) {
  const diag_run_result r = run({"10001-1250", "1250", "THE ACME CO"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "STE\t1200\t1\n");
}

TEST_F(DiagSuiteLink, NoSuiteExits1) {
  // ZIP+4 and primary are those of the successful lookup, so the firm name alone decides the
  // failure.
  const diag_run_result r = run({"10001-1250", "1250", "OTHER FIRM"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("no suite found"), std::string::npos) << r.err;
}

TEST_F(DiagSuiteLink, WantsAHost) {
  EXPECT_EQ(run_nuvdiag({"suitelink", "--version", "0124", "100011250", "1250", "ACME"}).exit_code, 2);
}

}  // namespace
