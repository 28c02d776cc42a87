// The RDI (residential delivery indicator) files.
//
// Two bit tables of the DPV folder (DPV_PATH; "%v" at its end replaced by
// the data version), found whatever their letter case. The reader (rdi.h)
// and the writer (rdi_writer.h) follow this header and nothing else.
//
// | file     | size                   | key (sha20 of the text)                  |
// |----------|------------------------|------------------------------------------|
// | rts.hs9  | exactly 33,554,432     | the 9 characters of ZIP and add-on       |
// |          | bytes (32 MiB)         |                                          |
// | rts.hs11 | exactly 16,777,216     | the 11 characters of ZIP, add-on and the |
// |          | bytes (16 MiB)         | two-digit delivery point                 |
//
// Both are bit tables probed with nine words of the key's digest D
// (dpv_hashed_table.h); with their sizes the probe reads, for i = 0, 2,
// ..., 16:
//
// | table    | byte index                                                  | bit                 |
// |----------|-------------------------------------------------------------|---------------------|
// | rts.hs9  | (D[i] AND 1) * 2^24 + D[i+1] * 2^16 + D[i+2] * 2^8 + D[i+3] | 0x80 >> (D[i] >> 5) |
// | rts.hs11 | D[i+1] * 2^16 + D[i+2] * 2^8 + D[i+3]                       | 0x80 >> (D[i] >> 5) |
//
// The tables hold the points that are not residential: a ZIP+4 in
// rts.hs9 is so whatever its delivery point; a point in neither table is
// residential.
#pragma once

#include <cstdint>

namespace rdi_format {

constexpr const char* kZip4Name = "rts.hs9";
constexpr const char* kPointName = "rts.hs11";
constexpr uint64_t kZip4TableSize = uint64_t{1} << 25;   // 32 MiB
constexpr uint64_t kPointTableSize = uint64_t{1} << 24;  // 16 MiB
constexpr int kZip4KeyLength = 9;
constexpr int kPointKeyLength = 11;

}  // namespace rdi_format
