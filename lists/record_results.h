// Result fields of the address record that both the export of stage rows
// and the certification fill the same way.
#pragma once

#include <cstdint>

#include "lists/address_record.h"

// DPV Verification, CMRA and False-Positive (the footnote text's first
// three characters), Footnotes (the rest), Vacant and NoStat from the DPV
// byte through the military-state footnote rule, with the CMRA mark, the
// address type and the state.
void fill_dpv_fields(address_record& record, bool cmra, char type, const char* state, uint8_t dpv_byte);

// LACS Indicator and LACS Footnote from the result flags text (lacs_codes
// in `mode`).
void fill_lacs_fields(address_record& record, int mode, const char* flags);

// Sets field id 1-46 of the record to text (cut to the field's store).
void set_record_field(address_record& record, int id, const char* text);
