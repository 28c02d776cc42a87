// Fixed-field records of the input and output lists, through the byte
// positions of the file description.
#pragma once

#include <cstdint>
#include <string>

// Codes of read_fixed_field.
enum fixed_read_code : int {
  kFixedReadError = -1,
  kFixedWrongLength = -2,
  kFixedFlagOverflow = -3,
  kFixedFieldTooLong = -4,  // a value longer than its store after trailing blanks go
  kFixedNulByte = -5,       // a NUL byte inside the record
  kFixedEof = -9999,
};

// Reads the next line of the input list into the address record. join_flags
// also joins the user flags into USER Flags. Returns 0 or a code above;
// errors are logged and written to the message buffer with the record.
[[nodiscard]] int read_fixed_field(uint32_t record_number, bool join_flags);

// Codes of create_fixed_field: the step whose placement failed.
enum fixed_build_code : int {
  kBuildGeneral = -2,
  kBuildInputFields = -3,
  kBuildUserFields = -4,  // CASS Error Code, USER PMB Number, CASS EWS Flag
  kBuildOverlayGeneral = -5,
  kBuildOverlayFields = -6,
  kBuildPoBox = -7,
  kBuildOverlayCity = -8,
  kBuildCityParse = -11,
  kBuildCassFields = -12,
  kBuildCassFirm = -13,
  kBuildDpv = -14,
  kBuildLacs = -15,
  kBuildFlags = -16,
  kBuildUdfs = -17,
  kBuildPave = -18,
  kBuildLength = -23,
};

// Builds the output record from the address record at its result level.
// 0, or a code above with the error text in out.
[[nodiscard]] int create_fixed_field(std::string& out);

// Places value at 1-based offset in out, blank-padded to length. 0, or -1
// with the overflow text in out when the value is longer than the field.
[[nodiscard]] int set_fixed_field(std::string& out, const char* value, const char* name, int offset, int length);

// Moves the part of a too-long CASS Delivery Line after delivery_split into
// CASS Delivery Line (2).
void split_delivery_line();
