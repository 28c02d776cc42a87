// The request mask of a batch list job: the s= value of every block header.
//
//   | bits   | meaning                                                |
//   |--------|--------------------------------------------------------|
//   | 0      | batch (always set)                                     |
//   | 0..15  | the configured OV_SVC services; 0x100 is NCOALink      |
//   | 16..31 | NCOALink jobs only: the NCOA detail value of OV_DET    |
//
// NCOA detail value of OV_DET: a base by its first character (B 0x100,
// C 0x300, I 0x200, R 0x600, S 0x700, T 0xF00, any other 0x700) plus the
// decimal number of its second and third characters (only those two; 0
// when the second is no digit).
//
// Thread-safety: pure functions.
#pragma once

#include <cstdint>
#include <string_view>

namespace batchsvc {

inline constexpr std::uint32_t kServiceBatch = 0x1;
inline constexpr std::uint32_t kServiceNcoa = 0x100;

std::uint32_t ncoa_detail_bits(std::string_view ov_det);

// The number of OV_DET's second and third characters (0 to 99).
int ncoa_detail_number(std::string_view ov_det);

// The mask of a job: 1 in QA mode; else OV_SVC, with the NCOA detail value
// shifted left by 16 added for an NCOALink job, and the batch bit set.
std::uint32_t job_request_mask(std::uint32_t ov_svc, std::string_view ov_det, bool qa_mode);

inline bool is_ncoa_job(std::uint32_t ov_svc, bool qa_mode) { return !qa_mode && (ov_svc & kServiceNcoa) != 0; }

}  // namespace batchsvc
