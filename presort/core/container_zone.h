// The zone class of a Periodicals container, and the mixed-container zone
// report m_rprt.txt.
//
// Each piece of the container falls in one class, tried in this order:
//   class  index  text   rule
//   ICD    0      "ICD"  in county, its ZIP5 is the entry ZIP
//   IC     1      "IC"   in county, another ZIP5
//   SCF    2      "SCF"  SCF_DISCOUNT set and its SCF code is the entry's
//   ADC    3      "ADC"  ADC_DISCOUNT set and its ADC code text is the entry's
//   1/2    4      "2"    zone 1 or 2 of the zone chart
//   3 - 8  5 - 10 digit  zone 3 to 8 (index zone + 2)
// A piece whose prefix has no zone (not in use, or not in the chart) falls
// in no class: it is counted as unzoned and named nowhere else.
//
// The container's text: the one class that has pieces; "M" when several
// have, the container then listed in m_rprt.txt; "" when no piece has a
// class.
//
// m_rprt.txt (created on first use; lines end with CR LF):
//   "*** Container %d -- place %d ***"   container number, pieces placed
//   "\tICD - %d", "\tIC  - %d", "\tSCF - %d", "\tADC - %d", "\t1/2 - %d",
//   "\t%s   - %d" (zone digit)           one per class with pieces
//
// The SCF and ADC codes of a piece come from the labeling lists through a
// caller's function, so this module does not read them itself.
//
// Thread-safety: one thread per container_zone_setup and report.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "presort/core/presort_records.h"
#include "presort/core/zone_chart.h"

inline constexpr int kZoneClasses = 11;
using zone_class_counts = std::array<int32_t, kZoneClasses>;

// The labeling-list codes of a destination.
struct destination_codes {
  std::string scf_code;  // the SCF code of its 3-digit prefix
  std::string adc_code;  // the ADC code text of its 3-digit prefix
};

// The codes of a piece's destination; called only while a discount needs them.
using piece_codes_fn = std::function<destination_codes(const PIECE& piece)>;

// m_rprt.txt of the run.
class mixed_zone_report {
 public:
  explicit mixed_zone_report(std::string path) : path_(std::move(path)) {}
  ~mixed_zone_report();
  mixed_zone_report(const mixed_zone_report&) = delete;
  mixed_zone_report& operator=(const mixed_zone_report&) = delete;

  // Lists one mixed container; creates the file on the first call. False
  // when it cannot be created ("OPEN ERROR: PATH" logged under
  // "container_zone()", once) or a write fails.
  bool add(int32_t container, int32_t pieces, const zone_class_counts& counts);
  // Closes the file; false when its last bytes could not be written.
  bool close();

 private:
  std::string path_;
  std::FILE* file_ = nullptr;
  bool failed_ = false;
};

// What container_zone needs of the run.
struct container_zone_setup {
  const zone_table* zones = nullptr;  // the loaded zone chart
  std::string entry_zip;              // the entry ZIP5
  destination_codes entry;            // the entry's SCF code and ADC code text
  bool scf_discount = false;          // SCF_DISCOUNT
  bool adc_discount = false;          // ADC_DISCOUNT
  piece_codes_fn piece_codes;         // required when a discount is set
  mixed_zone_report* mixed = nullptr; // m_rprt.txt; null lists nothing
};

struct container_zone_result {
  std::string zone;           // "ICD", "IC", "SCF", "ADC", "2" to "8", "M", or ""
  zone_class_counts counts{}; // pieces by class index
  int32_t unzoned = 0;        // pieces without a class
};

// Classes `count` pieces from `first` on (along the next links; a list that
// ends sooner ends the count) of container number `container`. A failure to
// write m_rprt.txt leaves the result as it is; the report's add() and
// close() tell it.
container_zone_result container_zone(const container_zone_setup& setup, const PIECE* first, int32_t count,
                                     int32_t container);
