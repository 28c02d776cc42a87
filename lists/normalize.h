// The normalisation of a record just read: ZIP padding, L and D flags, the
// last line and delivery line composed or split, the PMB split out, and a
// CASS Error Code '*' turned into '+'.
#pragma once

// Normalises lists().record through the file description.
void normalize_address_record();

// Cuts line at "PMB "; the squeezed rest goes to pmb (of pmb_size bytes).
// False when the line holds no "PMB ".
bool split_pmb(char* line, char* pmb, int pmb_size);
