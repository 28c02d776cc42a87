/*
 * Sorts the pieces of one container into zone classes, counts them by class and reduces the counts
 * to one text. container_zone() walks the piece list and asks zone_class() for an index per piece;
 * that index is the shared key into the counts and both label tables, so their order must agree.
 * Containers with several classes go to the setup's mixed_zone_report, which opens its file late
 * and remembers a failure.
 */
#include "presort/core/container_zone.h"

#include <string_view>

#include "common/log.h"
#include "platform/file.h"

namespace {

constexpr int kInCountyDdu = 0;
constexpr int kInCounty = 1;
constexpr int kScf = 2;
constexpr int kAdc = 3;
constexpr int kZonesOneTwo = 4;
constexpr int kZoneIndexOffset = 2;  // zones 3 to 8 at 5 to 10

// The text of each class in the container's result and in m_rprt.txt.
constexpr std::array<std::string_view, kZoneClasses> kClassTexts = {"ICD", "IC", "SCF", "ADC", "2", "3",
                                                                    "4",   "5",  "6",   "7",   "8"};
// Padded to three characters so the counts line up; index 4 reads 1/2 here but 2 in kClassTexts.
constexpr std::array<std::string_view, kZoneClasses> kReportLabels = {
    "ICD", "IC ", "SCF", "ADC", "1/2", "3  ", "4  ", "5  ", "6  ", "7  ", "8  "};

bool same_zip5(const PIECE& piece, std::string_view entry_zip) {
  return std::string_view(piece.zip5).substr(0, kZip5Size) == entry_zip.substr(0, kZip5Size);
}

// The class index of one piece, or -1 when it has none.
int zone_class(const container_zone_setup& setup, const PIECE& piece) {
  // In-county is settled before any code or chart lookup, so these pieces need neither.
  if (piece.in_county == 1) return same_zip5(piece, setup.entry_zip) ? kInCountyDdu : kInCounty;
  if ((setup.scf_discount || setup.adc_discount) && setup.piece_codes) {
    const destination_codes codes = setup.piece_codes(piece);
    if (setup.scf_discount && codes.scf_code == setup.entry.scf_code) return kScf;
    if (setup.adc_discount && codes.adc_code == setup.entry.adc_code) return kAdc;
  }
  if (setup.zones == nullptr) return -1;
  const std::optional<int> zone = zone_of_zip(*setup.zones, piece.zip5);
  if (!zone) return -1;
  // Zones 1 and 2 share index 4; zone 3 gives 3 + 2 = 5 and zone 8 gives 10.
  return *zone <= 2 ? kZonesOneTwo : *zone + kZoneIndexOffset;
}

}  // namespace

mixed_zone_report::~mixed_zone_report() { (void)close(); }

bool mixed_zone_report::add(int32_t container, int32_t pieces, const zone_class_counts& counts) {
  // A failure is sticky: later calls neither retry the open nor write.
  if (failed_) return false;
  if (file_ == nullptr) {
    file_ = platform::open_file(path_.c_str(), "wb");
    if (file_ == nullptr) {
      failed_ = true;
      NUVLogErr(-1, "container_zone()", ("OPEN ERROR: " + path_).c_str(), nullptr);
      return false;
    }
  }
  std::string text = "*** Container " + std::to_string(container) + " -- place " + std::to_string(pieces) +
                     " ***\r\n";
  for (int i = 0; i < kZoneClasses; ++i) {
    if (counts[i] != 0) text += "\t" + std::string(kReportLabels[i]) + " - " + std::to_string(counts[i]) + "\r\n";
  }
  if (!platform::write_stream(file_, text.data(), text.size())) failed_ = true;
  return !failed_;
}

bool mixed_zone_report::close() {
  if (file_ == nullptr) return !failed_;
  if (!platform::close_stream(file_)) failed_ = true;
  // Cleared even after a failed close, so the destructor does not close the stream again.
  file_ = nullptr;
  return !failed_;
}

container_zone_result container_zone(const container_zone_setup& setup, const PIECE* first, int32_t count,
                                     int32_t container) {
  container_zone_result result;
  int32_t pieces = 0;
  // pieces counts the pieces really visited, and the report prints it instead of count.
  for (const PIECE* p = first; p != nullptr && pieces < count; p = p->next, ++pieces) {
    const int index = zone_class(setup, *p);
    if (index < 0) {
      ++result.unzoned;
    } else {
      ++result.counts[index];
    }
  }
  int classes = 0;
  for (int i = 0; i < kZoneClasses; ++i) {
    if (result.counts[i] == 0) continue;
    ++classes;
    // Holds the last class found, which is the answer only when it is the sole one; otherwise M
    // replaces it below.
    result.zone = kClassTexts[i];
  }
  if (classes > 1) {
    result.zone = "M";
    if (setup.mixed != nullptr) (void)setup.mixed->add(container, pieces, result.counts);
  }
  return result;
}
