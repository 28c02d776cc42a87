// A decoded ZIP+4 record as one line of text, for the diagnostic command
// and the checked-in decodings of test blocks.
//
// Line: position, low, high, add-on low, add-on high (zip4_code_text),
// route, parity, city key, auxiliary number and marks, separated by TAB.
// Marks: T text, S special or non-delivery, A add-on range, N without
// number, L marked L; "-" for none.
//
// Thread-safety: callable from any thread.
#pragma once

#include <string>

#include "refdata/zip4_record.h"

std::string zip4_record_line(int position, const zip4_record& record);
