// The fields of a coded-list line that duplicate detection reads.
//
// A coded-list line (a_list.csv, written by the batch list service) is a
// comma-separated record, double quotes around a field that holds a quote,
// a comma or a control byte. Duplicate detection reads five of its fields,
// counted from 0:
//
//   FIELD  NAME    CONTENT
//   1      OV_COD  result code: the category digit, its letters and tags
//                  (Q=, F=, R=, D= or P=, ...)
//   2      OV_NM1  personal name
//   3      OV_NM2  company name (or the second input address line)
//   5      OV_AD2  delivery line
//   6      OV_LST  last line ("CITY ST 12345" or "CITY ST 12345-6789")
//
// lists/list_record.h defines the whole line; these names take their
// positions from it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lists/list_record.h"
enum dup_list_field : int {
  LIST_FIELD_RESULT_CODE = kOvCod,
  LIST_FIELD_NAME_1 = kOvNm1,
  LIST_FIELD_NAME_2 = kOvNm2,
  LIST_FIELD_DELIVERY_LINE = kOvAd2,
  LIST_FIELD_LAST_LINE = kOvLst,
  // A line must hold at least this many fields to be parsed.
  LIST_FIELDS_READ = kOvLst + 1,
};

// Appends one coded-list line of `fields` to *out: the fields joined by
// commas, each quoted as the batch list service writes them (a field
// holding a double quote, a comma or a byte below 32, and the routing code
// field 7 also for bytes above 127), and CR LF.
void append_list_record(std::string* out, const std::vector<std::string_view>& fields);
