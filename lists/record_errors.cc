/*
 * Logs a field that is too long for its store.
 */
#include "lists/record_errors.h"

#include <cstdio>
#include <cstring>

#include "common/log.h"

// record_number counts from 0, so record 0 is logged as rec=1.
void field_length_error(const char* kind, const char* routine, uint32_t record_number, int32_t id, int length,
                        int maximum, const char* value) {
  char text[160];
  std::snprintf(text, sizeof text, "ERROR: %s-Field %d length %d exceeds maximum %d rec=%u", kind, int(id), length,
                maximum, record_number + 1);
  NUVLogErr(int(record_number) + 1, routine, text, value);
}
