/*
 * Packs a job's service bits and its NCOA detail code into one 32-bit mask: job_request_mask takes
 * the upper half from ncoa_detail_bits, which adds the number read by ncoa_detail_number to a base
 * chosen by letter.
 */
#include "batchsvc/request_mask.h"

namespace batchsvc {
namespace {

struct detail_base {
  char letter;
  std::uint32_t base;
};
constexpr detail_base kDetailBases[] = {{'B', 0x100}, {'C', 0x300}, {'I', 0x200},
                                        {'R', 0x600}, {'S', 0x700}, {'T', 0xF00}};
constexpr std::uint32_t kOtherDetailBase = 0x700;

bool digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::uint32_t ncoa_detail_bits(std::string_view ov_det) {
  std::uint32_t base = kOtherDetailBase;
  for (const detail_base& b : kDetailBases) {
    if (!ov_det.empty() && ov_det[0] == b.letter) base = b.base;
  }
  return base + std::uint32_t(ncoa_detail_number(ov_det));
}

int ncoa_detail_number(std::string_view ov_det) {
  int number = 0;
  if (ov_det.size() > 1 && digit(ov_det[1])) {
    number = ov_det[1] - '0';
    if (ov_det.size() > 2 && digit(ov_det[2])) number = number * 10 + (ov_det[2] - '0');
  }
  return number;
}

std::uint32_t job_request_mask(std::uint32_t ov_svc, std::string_view ov_det, bool qa_mode) {
  if (qa_mode) return kServiceBatch;
  std::uint32_t mask = ov_svc;
  // With ov_svc 0x100 and ov_det "C12" the detail value is 0x300 + 12 = 0x30C, so the mask becomes
  // 0x030C0100 here and is returned as 0x030C0101.
  if ((ov_svc & kServiceNcoa) != 0) mask += ncoa_detail_bits(ov_det) << 16;
  return mask | kServiceBatch;
}

}  // namespace batchsvc
