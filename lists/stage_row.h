// How an address record is stored in a stage row of list N (stgiN, column
// order in lists/list_tables.h) and in an attribute row (atrbN), and how a
// stage row's f30 is packed and unpacked.
//
// f30, packed from the CASS DPBC Check Digit (30), LOT Asc/Desc (41), LOT
// Sequence (42) and County Code (44):
//   offset  size  field
//   0       1     check digit, a blank when there is none
//   1       1     eLOT direction 'A' or 'D'     (only when 41 is not empty)
//   2       4     eLOT sequence                 (only when 41 is not empty)
//   ..6           blanks up to 6 characters     (only when 44 is not empty)
//   6       rest  county code                   (only when 44 is not empty)
//
// Values go into statements under two content rules, and nothing else
// changes them: a CR before an LF is dropped, and every other control
// character but TAB, LF and CR becomes '~'; each change is logged with the
// record number and the field. The value is then escaped on the main
// project connection (mysql_real_escape_string).
#pragma once

#include <string>
#include <string_view>

#include "lists/address_record.h"
#include "lists/imp_def.h"

// Appends ",'VALUE'" with value under the content rules and escaped.
void sql_quote(std::string& out, std::string_view value, long record, const char* field);

// The packed f30 of a record.
std::string pack_f30(const address_record& record);
// Sets fields 30, 41, 42 and 44 of record from a packed f30 (a blank check
// digit gives an empty field 30).
void unpack_f30(std::string_view f30, address_record& record);

// A CASS 12 Digit Barcode of at least 5, 9, 11 and 12 characters gives the
// CASS Zip Code, the add-on, the delivery point and the check digit.
void split_barcode(address_record& record);

// "INSERT INTO stgiN VALUES (KEY, ...)": general lines, fields 1-31 (f30
// packed), USER Flags, CASS Error Code, empty typ and uk4, PMB and 255.
std::string stage_insert(long list, long key, const address_record& record);
// "INSERT INTO atrbN VALUES('KEY', ...)" with the record's user-defined
// fields of def.
std::string attribute_insert(long list, long key, const address_record& record, const imp_def& def);

// Checks the user-defined field names of def as column names: none empty,
// none ending in a blank, none equal (letter case aside) to another or to
// "apk". Returns true, or false after logging the first bad name.
bool udf_names_usable(const imp_def& def);
// Drops any old atrbN and creates it: apk and one column per user-defined
// field of def, named by the field. 0, or -1 (tried twice).
[[nodiscard]] int create_attribute_table(long list, const imp_def& def);
// The unique apk index and one index per user-defined field. 0 or -1.
[[nodiscard]] int create_attribute_indexes(long list, const imp_def& def);
