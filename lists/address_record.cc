/*
 * Empties the shared list record and finds the buffer behind a numeric field id. Both work on
 * storage owned by the caller; a lookup returns a pointer into it together with its size, so that
 * text can be written in place without overrunning the slot.
 */
#include "lists/address_record.h"

#include <cstring>

#include "lists/field_ids.h"

namespace {

template <std::size_t N, std::size_t M>
void empty_values(char (&values)[N][M]) {
  for (char* value : values) value[0] = '\0';
}

}  // namespace

void clear_address_record(address_record& record) {
  record.firm_source = nullptr;
  record.record_number = 0;
  empty_values(record.general);
  empty_values(record.dpv);
  empty_values(record.field);
  empty_values(record.lacs);
  empty_values(record.udf);
  empty_values(record.flag_value);
  record.pobox_line[0] = '\0';
  record.dpv_result = 0;
  record.result_digit = 0;
  record.delivery_split = 0;
}

// The size pointer must be valid, as it is written even when no slot is found. Each range is
// checked before its array is indexed: id -2 gives general[1], id 202 gives lacs[1].
char* address_slot(address_record& record, pave_values& pave, int32_t id, int* size) {
  auto give = [size](char* slot, int n) {
    *size = n;
    return slot;
  };
  if (id >= -4 && id <= -1) return give(record.general[-id - 1], kFieldValueSize);
  if (id >= 1 && id <= 46) return give(record.field[id - 1], kFieldValueSize);
  if (id >= kIdFirstFlag && id < kIdFirstFlag + kMaxFlags)
    return give(record.flag_value[id - kIdFirstFlag], kFieldValueSize);
  if (id >= 101 && id <= 106) return give(record.dpv[id - 101], kShortValueSize);
  if (id == 201 || id == 202) return give(record.lacs[id - 201], kShortValueSize);
  if (id >= kIdFirstPave && id <= kIdLastPave) return give(pave[id - kIdFirstPave], kPaveValueSize);
  if (id >= kIdUdf && id < kIdUdf + kMaxUdfs) return give(record.udf[id - kIdUdf], kUdfValueSize);
  *size = 0;
  return nullptr;
}
