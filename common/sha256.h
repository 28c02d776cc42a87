// SHA-256 (FIPS 180-4).
//
// Digests of burst blocks, keys of the hashed DPV, LACSLink, RDI and
// SuiteLink tables, and file digests. A digest is computed by init, any
// number of updates, then final, on a context that the caller owns
// (usually on its stack). A context is not used again after final without a
// new init.
//
// Digest layout (32 bytes):
//   OFFSET  SIZE  FIELD
//   0       4     chaining value 0, most significant byte first
//   4       4     chaining value 1
//   ...
//   28      4     chaining value 7
// The 20-byte key (sha20) is bytes 0 to 19 of the digest.
//
// The compression runs on the processor's SHA instructions when it has them
// (x86 SHA extensions), else on portable code; both give the same digests.
//
// Thread-safety: no shared state; any number of threads may hash at once,
// each with its own context.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

inline constexpr std::size_t kSha256BlockSize = 64;
inline constexpr std::size_t kSha256DigestSize = 32;
inline constexpr std::size_t kSha20Size = 20;

// The running state of one digest.
struct SHA256_CTX {
  uint8_t block[kSha256BlockSize];  // message bytes not yet compressed
  uint32_t fill;                    // bytes held in block: 0 to 63 between calls
  uint64_t bit_count;               // message bits already compressed
  uint32_t state[8];                // chaining values
};

// Starts a digest: fill and bit count 0, the initial hash values.
void sha256_init(SHA256_CTX* ctx);

// Appends `length` bytes of `data` (which may be null when length is 0).
// Every full block is compressed and adds 512 to the bit count.
void sha256_update(SHA256_CTX* ctx, const void* data, uint32_t length);

// Pads the message (0x80, zero bytes, the message length in bits as a 64-bit
// big-endian number, one more block when fewer than 8 bytes remain after the
// 0x80), compresses it and writes the 32-byte digest. The context is spent.
void sha256_final(SHA256_CTX* ctx, uint8_t digest[kSha256DigestSize]);

// The compression function on one 64-byte block of big-endian words: updates
// the chaining values only (not the fill, not the bit count).
void sha256_transform(SHA256_CTX* ctx, const uint8_t block[kSha256BlockSize]);

// The first 20 bytes of the SHA-256 digest of `length` bytes of `data`
// (null allowed when length is 0), written to `out`.
void sha20(const void* data, std::size_t length, uint8_t out[kSha20Size]);

// The SHA-256 digest of everything left in a stream, read in fixed chunks so
// memory stays bounded at any size. False (digest unwritten) on a read error.
bool sha256_stream(std::FILE* in, uint8_t digest[kSha256DigestSize]);

// True when the processor's SHA instructions do the compression.
bool sha256_hardware_active();

// For tests and benchmarks: selects the portable compression (false) or the
// processor's SHA instructions when it has them (true), for the whole
// process; call it while no other thread hashes. Returns
// sha256_hardware_active() as it now stands.
bool sha256_use_hardware(bool wanted);
