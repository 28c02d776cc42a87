// Delimited records of the input and output lists, through the columns of
// the file description.
#pragma once

#include <cstdint>
#include <string>

// Mode bits of set_delimited_field and read_delimited.
enum delimited_mode : int {
  kJoinFlags = 1,   // several user flags are also joined into USER Flags as "<NAME=VALUE>"
  kPaveFields = 4,  // PAVE fields are stored (else ignored)
};

// Stores one value (trailing white space dropped) into the address record
// under a field id. 0; -1 when the value is longer than the field's store
// (254, 16, 66 or 1,024 characters), when joined user flags would pass 254
// characters, or when a joined flag value holds '>' (it would come back cut
// on export); each is logged with the record, the field and the length.
[[nodiscard]] int set_delimited_field(int32_t id, const char* value, int mode);

// Reads the next record of the input list (lists().imp_fp). Record number 0
// prepares the store; every record clears the address record first. Header
// mode keeps the raw record as the delimited header and returns
// load_header's result. Returns 0; -1 syntax error; -2 record too long;
// -3 a field did not fit; -4 no memory for the header; -9999 end of file.
[[nodiscard]] int read_delimited(uint32_t record_number, int mode, bool header_mode, const char* copy_path);

// Builds the output record of the address record through the file
// description's columns. Returns its length, or -1 with the error text in
// out (a joined input city that does not end in a blank and the state).
[[nodiscard]] int create_delimited(std::string& out);

// The CASS City Name written at result level 0 from the input city and
// state: "CITY ST", or the input city less " ST" when the output keeps city
// and state apart and the input did not. False when that input city does
// not end in a blank and the state.
bool overlay_city(std::string& city);
