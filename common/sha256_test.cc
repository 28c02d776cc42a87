/*
 * Checks SHA-256 and its 20-byte prefix against known digests, with the portable compression and
 * with the processor's SHA instructions. Messages pass through digest_split_at, which feeds a
 * context in pieces and returns lowercase hex, so one expected string serves for every way of
 * cutting the input. The compression is chosen through sha256_use_hardware, apart from any
 * context, so the fixtures choose it before hashing and ask for hardware again when destroyed. The
 * last tests look into the context itself: its counters and the state after one block padded by
 * hand.
 */
#include "common/sha256.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

std::string hex(const uint8_t* bytes, size_t n) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    // High nibble first, as digests are written: 0xba gives "ba".
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 15];
  }
  return out;
}

// Hashes `message` with one update per stretch between the offsets of `cuts` (ascending offsets).
std::string digest_split_at(const std::string& message, const std::vector<size_t>& cuts) {
  SHA256_CTX ctx;
  sha256_init(&ctx);
  size_t from = 0;
  for (size_t to : cuts) {
    // Equal neighbouring cuts, or a cut at 0, give an update of length 0. Descending cuts would
    // wrap the unsigned difference into a huge length.
    sha256_update(&ctx, message.data() + from, uint32_t(to - from));
    from = to;
  }
  // The stretch after the last cut. Without cuts it is the whole message, which is how digest_of
  // makes a single update.
  sha256_update(&ctx, message.data() + from, uint32_t(message.size() - from));
  uint8_t digest[kSha256DigestSize];
  sha256_final(&ctx, digest);
  return hex(digest, sizeof digest);
}

std::string digest_of(const std::string& message) { return digest_split_at(message, {}); }

struct KnownDigest {
  const char* name;
  std::string message;
  const char* digest;
};

// The examples of FIPS 180-4 (NIST's published test vectors), and messages
// of 'a' around the padding boundary (55 bytes still fit the length in the
// last block, 56 need one more; 64 and 119/120 likewise one block later).
// Names the case in test listings.
void PrintTo(const KnownDigest& c, std::ostream* os) { *os << c.name; }

// Padding adds a 0x80 byte and an 8-byte length: 55 + 9 = 64 just fills one block, 56 + 9 = 65
// spills into a second, and 119 + 9 = 128 just fills two.
const KnownDigest kKnownDigests[] = {
    {"Empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"Abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"Fips56Bytes", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {"Fips112Bytes",
     "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmn"
     "opqrst"
     "nopqrstu",
     "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
    {"MillionA", std::string(1000000, 'a'),
     "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    {"A55", std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
    {"A56", std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
    {"A63", std::string(63, 'a'), "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34"},
    {"A64", std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
    {"A65", std::string(65, 'a'), "635361c48bb9eab14198e76ea8ab7f1a41685d6ad62aa9146d301d4f17eb0ae0"},
    {"A119", std::string(119, 'a'), "31eba51c313a5c08226adf18d4a359cfdfd8d2e816b13f4af952f7ea6584dcfb"},
    {"A120", std::string(120, 'a'), "2f3d335432c70b580af0e8e1b3674a7c020d683aa5f73aaaedfdc55af904c21c"},
};

// Runs a test with the portable compression or with the processor's SHA
// instructions (skipped when it has none), and leaves the best one active.
class CompressionChoice {
 protected:
  // Compares the mode reported with the mode asked for, so choose(true) is false on a processor
  // without the instructions and the caller can skip.
  bool choose(bool hardware) { return sha256_use_hardware(hardware) == hardware; }
  // As a destructor this also runs after a skip or a fatal assertion, so a portable test does not
  // leave later tests on the portable code.
  ~CompressionChoice() { sha256_use_hardware(true); }
};

std::string compression_name(bool hardware) { return hardware ? "Hardware" : "Portable"; }

class Sha256Known : public testing::TestWithParam<std::tuple<KnownDigest, bool>>,
                    protected CompressionChoice {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, so a Hardware case does not pass on the
    // portable code.
    if (!choose(std::get<1>(GetParam()))) GTEST_SKIP() << "no SHA instructions on this processor";
  }
  const std::string& message() const { return std::get<0>(GetParam()).message; }
  const char* digest() const { return std::get<0>(GetParam()).digest; }
};

TEST_P(Sha256Known, OneUpdate) { EXPECT_EQ(digest_of(message()), digest()); }

TEST_P(Sha256Known, ByteByByte) {
  const std::string& m = message();
  std::vector<size_t> cuts;
  // Cuts at 1 to size - 1 leave one byte per update: "abc" gets cuts 1 and 2, hence three updates.
  // A message of no bytes gets no cuts and a single empty update.
  for (size_t i = 1; i < m.size(); ++i) cuts.push_back(i);
  EXPECT_EQ(digest_split_at(m, cuts), digest());
}

TEST_P(Sha256Known, RandomSplitPoints) {
  const std::string& m = message();
  // The fixed seed repeats the same cuts on each run, so the trial number in a failure is enough
  // to find them again.
  std::mt19937 rng(20240601);
  for (int trial = 0; trial < 20; ++trial) {
    std::uniform_int_distribution<size_t> at(0, m.size());
    // One to seven cuts: trial 0 takes one, trial 6 seven, trial 7 one again. Both bounds of the
    // distribution are inclusive and cuts may coincide, so empty updates can turn up anywhere.
    std::vector<size_t> cuts(1 + trial % 7);
    for (size_t& c : cuts) c = at(rng);
    // digest_split_at relies on ascending offsets.
    std::sort(cuts.begin(), cuts.end());
    SCOPED_TRACE("trial " + std::to_string(trial));
    EXPECT_EQ(digest_split_at(m, cuts), digest());
  }
}

TEST_P(Sha256Known, Sha20IsTheDigestsFirst20Bytes) {
  const std::string& m = message();
  uint8_t key[kSha20Size + 1];
  key[kSha20Size] = 0xEE;  // a guard byte that sha20 must not write
  sha20(m.data(), m.size(), key);
  // Twenty bytes are 40 hex digits.
  EXPECT_EQ(hex(key, kSha20Size), std::string(digest(), 40));
  EXPECT_EQ(key[kSha20Size], 0xEE);
}

INSTANTIATE_TEST_SUITE_P(Messages, Sha256Known,
                         testing::Combine(testing::ValuesIn(kKnownDigests), testing::Bool()),
                         [](const auto& info) {
                           // Joins both parameters, as in AbcPortable and AbcHardware, because
                           // gtest wants a distinct name for each case.
                           return std::string(std::get<0>(info.param).name) +
                                  compression_name(std::get<1>(info.param));
                         });

class Sha256Compressions : public testing::Test, protected CompressionChoice {};

TEST_F(Sha256Compressions, AgreeOnRandomMessages) {
  if (!choose(true)) GTEST_SKIP() << "no SHA instructions on this processor";
  std::mt19937 rng(7);
  // Up to 1000 bytes, which with padding is 1009 and so as many as 16 blocks.
  std::uniform_int_distribution<int> length(0, 1000), byte(0, 255);
  for (int i = 0; i < 300; ++i) {
    std::string m(length(rng), '\0');
    for (char& c : m) c = char(byte(rng));
    // The mode is switched twice per message because digest_of uses whichever is active. A failed
    // switch ends the test, since the comparison would then set one compression against itself.
    ASSERT_TRUE(choose(true));
    const std::string hardware = digest_of(m);
    ASSERT_TRUE(choose(false));
    EXPECT_EQ(digest_of(m), hardware) << "message " << i << " of " << m.size() << " bytes";
  }
}

TEST(Sha256, ContextCountsCompressedBitsAndHeldBytes) {
  SHA256_CTX ctx;
  sha256_init(&ctx);
  const std::string m(100, 'x');
  sha256_update(&ctx, m.data(), 30);
  EXPECT_EQ(ctx.fill, 30u);
  EXPECT_EQ(ctx.bit_count, 0u);
  sha256_update(&ctx, m.data(), 70);  // completes one block, keeps 36 bytes
  EXPECT_EQ(ctx.fill, 36u);
  // Only compressed blocks count here: 64 * 8 = 512. With the held bytes that makes the true
  // length, 512 + 36 * 8 = 800 bits.
  EXPECT_EQ(ctx.bit_count, 512u);
  // An empty update may pass null and leaves the held bytes as they are.
  sha256_update(&ctx, nullptr, 0);
  EXPECT_EQ(ctx.fill, 36u);
}

TEST(Sha256, TransformCompressesOnePaddedBlock) {
  // "abc" padded by hand: 0x80, zeros, then the length 24 bits.
  uint8_t block[kSha256BlockSize] = {'a', 'b', 'c', 0x80};
  // The length is a big-endian 64-bit number in bytes 56 to 63, so 3 * 8 = 24 needs only the last
  // one.
  block[63] = 24;
  SHA256_CTX ctx;
  sha256_init(&ctx);
  sha256_transform(&ctx, block);
  // The state words are the digest read as big-endian numbers: these are the first and last eight
  // digits of the Abc case.
  EXPECT_EQ(ctx.state[0], 0xba7816bfu);
  EXPECT_EQ(ctx.state[7], 0xf20015adu);
  // The bare transform leaves both counters alone, so keeping them is up to its caller.
  EXPECT_EQ(ctx.fill, 0u);
  EXPECT_EQ(ctx.bit_count, 0u);
}

TEST(Sha256, Sha20OfNoDataAcceptsNull) {
  uint8_t key[kSha20Size];
  sha20(nullptr, 0, key);
  // The first 40 digits of the Empty case.
  EXPECT_EQ(hex(key, kSha20Size), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4");
}

}  // namespace
