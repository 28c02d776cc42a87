/*
 * Computes SHA-256 digests piece by piece: sha256_update gathers bytes in the context and hands
 * full blocks to compress, and sha256_final pads the rest and writes out the chaining values.
 * compress calls through one process-wide atomic function pointer, set on first use to the version
 * that suits the processor and replaceable by sha256_use_hardware. Both versions read and write
 * the state in the same layout, so they are interchangeable between calls. sha20 and sha256_stream
 * drive the same init, update and final sequence over a whole buffer or stream.
 */
#include "common/sha256.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace {

constexpr uint32_t kRoundConstants[64] = {
#include "common/sha256_round_constants.inc"
};

// The initial hash values H(0) of FIPS 180-4.
constexpr uint32_t kInitialState[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                       0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

// Reads byte by byte, so the address need not be aligned and the host's byte order does not
// matter. The casts come before the shifts because a byte promotes to signed int, too narrow for
// 0x80 or more shifted by 24.
inline uint32_t load_be32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

inline void store_be32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}

inline void store_be64(uint8_t* p, uint64_t v) {
  store_be32(p, uint32_t(v >> 32));
  store_be32(p + 4, uint32_t(v));
}

inline uint32_t big_sigma0(uint32_t x) { return std::rotr(x, 2) ^ std::rotr(x, 13) ^ std::rotr(x, 22); }
inline uint32_t big_sigma1(uint32_t x) { return std::rotr(x, 6) ^ std::rotr(x, 11) ^ std::rotr(x, 25); }
inline uint32_t small_sigma0(uint32_t x) { return std::rotr(x, 7) ^ std::rotr(x, 18) ^ (x >> 3); }
inline uint32_t small_sigma1(uint32_t x) { return std::rotr(x, 17) ^ std::rotr(x, 19) ^ (x >> 10); }
// Takes the bits of y where x is 1 and those of z where x is 0: for a 1 bit, z ^ (y ^ z) leaves y.
inline uint32_t choose(uint32_t x, uint32_t y, uint32_t z) { return z ^ (x & (y ^ z)); }
// A bit is set when at least two of the three inputs have it; where x and y differ, z decides.
inline uint32_t majority(uint32_t x, uint32_t y, uint32_t z) { return (x & y) | (z & (x | y)); }

// One round; the caller rotates the roles of the eight working variables
// instead of moving their values.
inline void one_round(uint32_t a, uint32_t b, uint32_t c, uint32_t& d, uint32_t e, uint32_t f,
                      uint32_t g, uint32_t& h, uint32_t k_plus_w) {
  // Has to be computed before h is overwritten, since the old h is one of its terms. d and h are
  // the two variables a round changes; the other six just take new roles in the next call.
  const uint32_t t1 = h + big_sigma1(e) + choose(e, f, g) + k_plus_w;
  d += t1;
  h = t1 + big_sigma0(a) + majority(a, b, c);
}

void compress_one(uint32_t state[8], const uint8_t* block) {
  uint32_t w[64];
  for (int i = 0; i < 16; ++i) w[i] = load_be32(block + 4 * i);
  // Must run upwards, as each word needs earlier ones: w[16] is made from w[14], w[9], w[1] and
  // w[0].
  for (int i = 16; i < 64; ++i) {
    w[i] = small_sigma1(w[i - 2]) + w[i - 7] + small_sigma0(w[i - 15]) + w[i - 16];
  }
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
  // After eight rounds the roles have rotated fully, so a to h fit their names again and the next
  // pass can start with the same call.
  for (int i = 0; i < 64; i += 8) {
    one_round(a, b, c, d, e, f, g, h, kRoundConstants[i + 0] + w[i + 0]);
    one_round(h, a, b, c, d, e, f, g, kRoundConstants[i + 1] + w[i + 1]);
    one_round(g, h, a, b, c, d, e, f, kRoundConstants[i + 2] + w[i + 2]);
    one_round(f, g, h, a, b, c, d, e, kRoundConstants[i + 3] + w[i + 3]);
    one_round(e, f, g, h, a, b, c, d, kRoundConstants[i + 4] + w[i + 4]);
    one_round(d, e, f, g, h, a, b, c, kRoundConstants[i + 5] + w[i + 5]);
    one_round(c, d, e, f, g, h, a, b, kRoundConstants[i + 6] + w[i + 6]);
    one_round(b, c, d, e, f, g, h, a, kRoundConstants[i + 7] + w[i + 7]);
  }
  // The result is added to the chaining values from before the block, not stored over them; this
  // is what keeps the compression from being run backwards.
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
  state[5] += f;
  state[6] += g;
  state[7] += h;
}

void compress_portable(uint32_t state[8], const uint8_t* blocks, size_t count) {
  for (; count > 0; --count, blocks += kSha256BlockSize) compress_one(state, blocks);
}

#if defined(__x86_64__) || defined(__i386__)
// Lets the code below name compress_sha_ni and cpu_has_sha_ni only where they are compiled.
#define NUV_SHA256_HAS_SHA_NI 1

// The same compression with the processor's SHA instructions. They keep the
// working variables as the lanes {A,B,E,F} and {C,D,G,H}, and take four
// message words (plus round constants) per pair of two-round steps.
__attribute__((target("sha,sse4.1,ssse3"))) void compress_sha_ni(uint32_t state[8],
                                                                 const uint8_t* blocks, size_t count) {
  // Shuffle mask that reverses the bytes within each 32-bit lane, turning big-endian message words
  // into native ones.
  const __m128i big_endian_words = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
  const __m128i dcba = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state));
  const __m128i hgfe = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4));
  // Names list the lanes from high to low. Swapping neighbours gives CDAB and full reversal gives
  // EFGH; ABEF then joins the low half of the first to the high half of the second, and CDGH the
  // two remaining halves.
  const __m128i cdab = _mm_shuffle_epi32(dcba, 0xB1);
  const __m128i efgh = _mm_shuffle_epi32(hgfe, 0x1B);
  __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
  __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);
  for (; count > 0; --count, blocks += kSha256BlockSize) {
    const __m128i abef_in = abef, cdgh_in = cdgh;
    __m128i w[4];  // message words 4g to 4g+3 of group g in w[g % 4]
    for (int g = 0; g < 16; ++g) {
      if (g < 4) {
        const __m128i raw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks + 16 * g));
        w[g] = _mm_shuffle_epi8(raw, big_endian_words);
      } else {
        // From group 4 on, w[g & 3] still holds the group four back and is replaced. For words 16
        // to 19, msg1 combines words 0 to 3 with the small_sigma0 terms of 1 to 4, alignr supplies
        // words 9 to 12, and msg2 adds the small_sigma1 terms, which include the new words 16 and
        // 17.
        __m128i next = _mm_sha256msg1_epu32(w[g & 3], w[(g + 1) & 3]);
        next = _mm_add_epi32(next, _mm_alignr_epi8(w[(g + 3) & 3], w[(g + 2) & 3], 4));
        w[g & 3] = _mm_sha256msg2_epu32(next, w[(g + 3) & 3]);
      }
      const __m128i k = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kRoundConstants + 4 * g));
      const __m128i kw = _mm_add_epi32(w[g & 3], k);
      // Each instruction does two rounds with the low two words of kw and returns the new ABEF,
      // while the old ABEF serves as the new CDGH. The registers thus swap roles and swap back in
      // the next step; 0x0E brings the upper two words down for it.
      cdgh = _mm_sha256rnds2_epu32(cdgh, abef, kw);
      abef = _mm_sha256rnds2_epu32(abef, cdgh, _mm_shuffle_epi32(kw, 0x0E));
    }
    abef = _mm_add_epi32(abef, abef_in);
    cdgh = _mm_add_epi32(cdgh, cdgh_in);
  }
  // Undoes the lane order of the start, so the state is stored as A to H, the layout
  // compress_portable uses.
  const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
  const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_blend_epi16(feba, dchg, 0xF0));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), _mm_alignr_epi8(dchg, feba, 8));
}

// Asks CPUID itself: clang does not know "sha" as a name for
// __builtin_cpu_supports. SSSE3 and SSE4.1 are bits of ECX in leaf 1, SHA
// is bit 29 of EBX in leaf 7.
bool cpu_has_sha_ni() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return false;
  // Evaluated now because the query of leaf 7 overwrites ecx.
  const bool ssse3_sse41 = (ecx & bit_SSSE3) != 0 && (ecx & bit_SSE4_1) != 0;
  if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) == 0) return false;
  return ssse3_sse41 && (ebx & bit_SHA) != 0;
}
#endif

using compress_fn = void (*)(uint32_t state[8], const uint8_t* blocks, size_t count);

compress_fn best_compression() {
#ifdef NUV_SHA256_HAS_SHA_NI
  if (cpu_has_sha_ni()) return &compress_sha_ni;
#endif
  return &compress_portable;
}

// Chosen on first use; a function-local static so that hashing during static
// initialisation elsewhere finds it ready.
std::atomic<compress_fn>& active_compression() {
  static std::atomic<compress_fn> fn{best_compression()};
  return fn;
}

void compress(uint32_t state[8], const uint8_t* blocks, size_t count) {
  // Relaxed order is enough: the pointer publishes no other data, and either function gives the
  // same digest.
  active_compression().load(std::memory_order_relaxed)(state, blocks, count);
}

}  // namespace

void sha256_init(SHA256_CTX* ctx) {
  ctx->fill = 0;
  ctx->bit_count = 0;
  std::memcpy(ctx->state, kInitialState, sizeof kInitialState);
}

void sha256_transform(SHA256_CTX* ctx, const uint8_t block[kSha256BlockSize]) {
  compress(ctx->state, block, 1);
}

void sha256_update(SHA256_CTX* ctx, const void* data, uint32_t length) {
  if (length == 0) return;  // data may then be null, which memcpy must not see
  const uint8_t* in = static_cast<const uint8_t*>(data);
  // Tops up a partly filled block first, to keep the message in order. With fill 60 and length 10,
  // 4 bytes complete the block, which is compressed, and the other 6 end up at the start of the
  // emptied block.
  if (ctx->fill > 0) {
    const uint32_t take = std::min<uint32_t>(length, kSha256BlockSize - ctx->fill);
    std::memcpy(ctx->block + ctx->fill, in, take);
    ctx->fill += take;
    in += take;
    length -= take;
    if (ctx->fill < kSha256BlockSize) return;
    compress(ctx->state, ctx->block, 1);
    ctx->bit_count += 512;
    ctx->fill = 0;
  }
  // Whole blocks are compressed straight from the caller's data.
  const uint32_t whole = length / kSha256BlockSize;
  if (whole > 0) {
    compress(ctx->state, in, whole);
    ctx->bit_count += uint64_t(whole) * 512;
    in += size_t(whole) * kSha256BlockSize;
    length -= whole * uint32_t(kSha256BlockSize);
  }
  // fill is 0 here and fewer than 64 bytes remain, so they go to the start of the block and fill
  // stays within 0 to 63.
  if (length > 0) {
    std::memcpy(ctx->block, in, length);
    ctx->fill = length;
  }
}

void sha256_final(SHA256_CTX* ctx, uint8_t digest[kSha256DigestSize]) {
  // Taken before the padding changes fill, so the padding is not counted as message.
  const uint64_t message_bits = ctx->bit_count + uint64_t(ctx->fill) * 8;
  constexpr uint32_t kLengthOffset = kSha256BlockSize - 8;
  // fill is at most 63 between calls, so there is room for this byte.
  ctx->block[ctx->fill++] = 0x80;
  // With 55 bytes held, fill is now 56 and the length fits in bytes 56 to 63; with 56 held it is
  // 57, so this block is zeroed out and compressed, and the length goes into another.
  if (ctx->fill > kLengthOffset) {
    std::memset(ctx->block + ctx->fill, 0, kSha256BlockSize - ctx->fill);
    compress(ctx->state, ctx->block, 1);
    ctx->fill = 0;
  }
  std::memset(ctx->block + ctx->fill, 0, kLengthOffset - ctx->fill);
  store_be64(ctx->block + kLengthOffset, message_bits);
  compress(ctx->state, ctx->block, 1);
  for (int i = 0; i < 8; ++i) store_be32(digest + 4 * i, ctx->state[i]);
}

void sha20(const void* data, std::size_t length, uint8_t out[kSha20Size]) {
  SHA256_CTX ctx;
  sha256_init(&ctx);
  const uint8_t* in = static_cast<const uint8_t*>(data);
  // sha256_update takes 32-bit lengths; feed longer data in whole blocks.
  constexpr std::size_t kLargestUpdate = std::size_t{1} << 30;
  // 2^30 is a multiple of 64, so fill stays 0 between pieces and nothing is copied through the
  // context's block. The loop leaves at most 2^30 bytes, which fits the 32-bit length of the last
  // call.
  for (; length > kLargestUpdate; in += kLargestUpdate, length -= kLargestUpdate) {
    sha256_update(&ctx, in, uint32_t(kLargestUpdate));
  }
  sha256_update(&ctx, in, uint32_t(length));
  uint8_t digest[kSha256DigestSize];
  sha256_final(&ctx, digest);
  std::memcpy(out, digest, kSha20Size);
}

bool sha256_hardware_active() {
#ifdef NUV_SHA256_HAS_SHA_NI
  return active_compression().load(std::memory_order_relaxed) == &compress_sha_ni;
#else
  return false;
#endif
}

bool sha256_use_hardware(bool wanted) {
  const compress_fn fn = wanted ? best_compression() : &compress_portable;
  active_compression().store(fn, std::memory_order_relaxed);
  return fn != &compress_portable;
}

bool sha256_stream(std::FILE* in, uint8_t digest[kSha256DigestSize]) {
  // 65536 is a multiple of the block size, so full reads are compressed straight from the chunk.
  constexpr std::size_t kChunkSize = 1 << 16;
  SHA256_CTX ctx;
  sha256_init(&ctx);
  std::vector<uint8_t> chunk(kChunkSize);
  std::size_t got = 0;
  while ((got = std::fread(chunk.data(), 1, chunk.size(), in)) > 0) sha256_update(&ctx, chunk.data(), uint32_t(got));
  // fread returns 0 both at the end of the stream and on an error; ferror tells them apart, so a
  // partly read stream yields no digest.
  if (std::ferror(in)) return false;
  sha256_final(&ctx, digest);
  return true;
}
