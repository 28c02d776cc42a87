// The address record: the library's one current list record. Every reader
// fills it by field id and every writer reads it.
//
// Where an id lies: -k general[k-1]; 1 to 46 field[id-1]; 101 to 106
// dpv[id-101]; 201, 202 lacs[id-201]; 326 to 357 pave[id-326] (kept apart,
// not cleared); 1000 + n udf[n]; 50 + n flag_value[n].
#pragma once

#include <cstdint>

#include "lists/imp_def.h"

constexpr int kFieldValueSize = 255;  // general lines, fields 1-46, flag values
constexpr int kShortValueSize = 17;   // DPV and LACS fields
constexpr int kPaveValueSize = 67;
constexpr int kUdfValueSize = 1025;

struct address_record {
  const char* firm_source;  // stands in for USER Firm/Recipient Name on output when not empty
  uint32_t record_number;
  char general[kGeneralSlots][kFieldValueSize];
  char dpv[kDpvSlots][kShortValueSize];
  char field[kFieldSlots][kFieldValueSize];  // 39 holds the USER Flags text
  char lacs[kLacsSlots][kShortValueSize];
  char udf[kMaxUdfs][kUdfValueSize];
  char flag_value[kMaxFlags][kFieldValueSize];
  char pobox_line[33];
  uint8_t dpv_result;    // 255: none yet
  uint8_t result_digit;  // result level 0 to 4
  uint8_t delivery_split;
};

// The PAVE fields 326 to 357: kept apart from the record, so clearing it
// keeps them.
using pave_values = char[kPaveSlots][kPaveValueSize];

// Empties every value and zeroes the numbers (the PAVE values stay). Only
// the first byte of each value is cleared: values are NUL-terminated texts,
// and clearing the whole record (86 KB, most of it user-defined fields) cost
// more than reading a fixed-field record.
void clear_address_record(address_record& record);

// The value slot of a field id in the record (or in pave), with its size;
// nullptr for an id that has no slot (0, 47 to 49, 105/106 are slots too).
char* address_slot(address_record& record, pave_values& pave, int32_t id, int* size);
