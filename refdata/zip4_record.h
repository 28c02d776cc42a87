// Decoding of ZIP+4 blocks: the block header and the records, one at a
// time, as zip4_format.h lays them out.
//
// Thread-safety: pure decoding over the caller's bytes; callable from any
// thread.
#pragma once

#include <cstdint>
#include <span>

#include "refdata/zip4_cursor.h"

// Bits of the flag word of a record and of a hit (zip4_match.h). The
// decoder sets only kZip4MarkedL; the others come from matching.
constexpr uint16_t kZip4CodeNdel = 0x0001;  // NDEL or another unnamed code
constexpr uint16_t kZip4CodeBldg = 0x0002;
constexpr uint16_t kZip4CodeFirm = 0x0004;
constexpr uint16_t kZip4CodeAltr = 0x0008;  // ALTR, or a lower-case route
constexpr uint16_t kZip4MarkedL = 0x0010;
constexpr uint16_t kZip4DefaultHit = 0x0020;
constexpr uint16_t kZip4Exact = 0x0040;         // low equals high
constexpr uint16_t kZip4NumberGiven = 0x0080;   // a number met a record without number
constexpr uint16_t kZip4NotAllDigits = 0x0100;  // a numeric range met a number with letters

constexpr int kZip4TextSize = 256;  // range texts and names: 255 characters and NUL
constexpr int kZip4RouteSize = 8;   // "%c%03d" of a 16-bit number, or "BLDG"

// One decoded record.
struct zip4_record {
  bool text = false;         // low and high were stored as texts (a text range or a name)
  bool special = false;      // a special record (BLDG, FIRM, ALTR) or a non-delivery record
  bool addon_range = false;  // the record carries an add-on high of its own
  bool no_number = false;    // a record without number (its low is 0, "-DR-")
  int32_t city_key = -1;     // the record's non-default city `apn`; -1 none
  int32_t addon_low = 0;     // 0 to 9999, or an add-on code (zip4_format.h kCode*)
  int32_t addon_high = 0;    // equals addon_low without an add-on range
  int32_t aux = 0;           // auxiliary number, 0 to 0x3FFF
  char low[kZip4TextSize] = {};
  char high[kZip4TextSize] = {};
  char route[kZip4RouteSize] = {};
  char parity = 'B';   // 'O', 'E' or 'B'
  uint16_t flags = 0;  // kZip4MarkedL or 0
};

struct zip4_block_header {
  int kind = 0;         // 0 to 3
  int header_size = 0;  // 3 to 7
  uint64_t length = 0;  // record bytes after the header, 1 to 2^32
  uint32_t count = 0;   // records, 1 to 65536
};

// Decodes the header at the start of bytes. Returns false when bytes end
// before the header does.
[[nodiscard]] bool zip4_decode_header(std::span<const uint8_t> bytes, zip4_block_header* header);

// Decodes the records of one block in order.
class zip4_record_decoder {
 public:
  // records: the block's record bytes (after the header). caller_route:
  // the route text that kind-2 records without a route take (may be null).
  zip4_record_decoder(std::span<const uint8_t> records, int kind, const char* caller_route);

  // Decodes the next record into *record. Returns false when the record
  // runs past the record bytes (the block is damaged); *record then holds
  // no meaningful value.
  [[nodiscard]] bool next(zip4_record* record);

  // Record bytes not yet decoded.
  std::size_t remaining() const { return cursor_.remaining(); }

 private:
  [[nodiscard]] bool read_special(uint8_t f, zip4_record* r);
  [[nodiscard]] bool read_route(uint8_t f, bool keep_previous, zip4_record* r);
  [[nodiscard]] bool read_range(uint8_t f, zip4_record* r, int64_t* low, int64_t* high);
  [[nodiscard]] bool read_extension(zip4_record* r);

  zip4_cursor cursor_;
  int kind_;
  const char* caller_route_;
  char previous_route_[kZip4RouteSize] = {};
};
