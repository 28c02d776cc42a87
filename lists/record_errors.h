// The field length error shared by the fixed-field and delimited record layers.
#pragma once

#include <cstdint>

#include "lists/address_record.h"

// Logs "ERROR: KIND-Field %d length %d exceeds maximum %d rec=%u" (KIND
// "Delimited" or "Fixed") under routine, with the value.
void field_length_error(const char* kind, const char* routine, uint32_t record_number, int32_t id, int length,
                        int maximum, const char* value);
