#include "lists/address_record.h"

#include <cstring>

#include "lists/field_ids.h"

void clear_address_record(address_record& record) { std::memset(&record, 0, sizeof record); }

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
