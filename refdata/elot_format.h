// The eLOT section file: layout, constants and the meaning of every field.
//
// eLOT (enhanced line of travel) gives each delivery point its place in the
// carrier's route. The data come as up to 100 section files, one per
// two-digit ZIP prefix nn (ZIP / 1000), named "ML<MMYY>.Z<nn>" ("%02d") in
// the eLOT folder. The reader (elot.h) and the writer (elot_writer.h) both
// follow this header and nothing else.
//
// Byte order: every number is little-endian (least significant byte first).
// The general rule for USPS data files is most significant byte first; the
// eLOT file's own description says little-endian, and the reader's format
// holds where the two disagree.
//
// File:
//
// | OFFSET      | SIZE        | FIELD                                        |
// |-------------|-------------|----------------------------------------------|
// | 0           | 4           | count: number of index entries               |
// | 4           | 10 * count  | index, keys strictly ascending               |
// | 4 + 10*count| rest        | the route words of every route               |
//
// Index entry:
//
// | OFFSET | SIZE | FIELD                                                     |
// |--------|------|-----------------------------------------------------------|
// | 0      | 4    | key = ZIP * 10,000 + route base + route number (0 to 999) |
// | 4      | 4    | offset of the route's words from the start of the file    |
// | 8      | 2    | length of the route's words in bytes                      |
//
// Route bases: 'B' (PO box) 0, 'C' (city) 1,000, 'H' (highway contract)
// 2,000, 'R' (rural route) 3,000.
//
// Route words: 16-bit words, bits 15-14 the kind, bits 13-0 the value,
// decoded in order into entries {add-on low, add-on high, delivery point
// low, delivery point high, sequence, direction}:
//
// | kind | layout                                   | entries                 |
// |------|------------------------------------------|-------------------------|
// | 0    | value = add-on; a sequence word          | one: add-on low = high =|
// |      |                                          | value, delivery points  |
// |      |                                          | 0 to 99                 |
// | 1    | value = add-on; a byte m; m pairs {word  | m: add-on low = high =  |
// |      | t, sequence word}                        | value, delivery points  |
// |      |                                          | t / 100 to t % 100      |
// | 2    | value = add-on low; a sequence word      | one: delivery points 0  |
// |      |                                          | to 99; add-on high =    |
// |      |                                          | the value of the next   |
// |      |                                          | word minus 1 when that  |
// |      |                                          | word is of kind 2 or 3, |
// |      |                                          | else 0                  |
// | 3    | value = add-on low; a word whose bits    | one: delivery points 0  |
// |      | 13-0 are the add-on high; a sequence word| to 99                   |
//
// Sequence word: bit 14 the direction ('D' set, 'A' clear), the other bits
// (15 and 13-0) the sequence number. A sequence above 9999 does not fit the
// eLOT code and gives no code.
//
// A file whose index passes its end, whose keys are not strictly
// ascending, or whose index names words outside the words part is damaged
// and refused at open. Route words that end inside an entry decode to no
// entries.
#pragma once

#include <cstdint>

namespace elot_format {

constexpr int kSections = 100;
constexpr int kCountSize = 4;
constexpr int kIndexEntrySize = 10;

constexpr int kRouteBaseBox = 0;
constexpr int kRouteBaseCity = 1000;
constexpr int kRouteBaseHighway = 2000;
constexpr int kRouteBaseRural = 3000;

// The number base of a route type letter (B, C, H, R); -1 for any other.
constexpr int route_base(char type) {
  switch (type) {
    case 'B':
      return kRouteBaseBox;
    case 'C':
      return kRouteBaseCity;
    case 'H':
      return kRouteBaseHighway;
    case 'R':
      return kRouteBaseRural;
    default:
      return -1;
  }
}
constexpr int kMaxRouteNumber = 999;

constexpr int kWordKindShift = 14;
constexpr uint16_t kWordValueMask = 0x3FFF;
constexpr int kKindAddon = 0;
constexpr int kKindAddonPoints = 1;
constexpr int kKindOpenRange = 2;
constexpr int kKindRange = 3;

constexpr uint16_t kDirectionDescending = 0x4000;
constexpr uint16_t kSequenceMask = 0xBFFF;
constexpr int kMaxCodeSequence = 9999;

constexpr int kMaxPoint = 99;

}  // namespace elot_format
