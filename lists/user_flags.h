// User flags joined in the USER Flags field as a run of "<NAME=VALUE>"
// items (at most 254 characters in all).
#pragma once

#include <string>

#include "lists/address_record.h"

// Appends "<NAME=VALUE>" to the USER Flags field of the record. 0; -1
// (logged) when the field would pass 254 characters or the value holds
// '>', which would cut it when the flags are read back.
[[nodiscard]] int join_user_flag(address_record& record, const char* name, const char* value);

// The value of flag `name` in a USER Flags text: the text after "<NAME="
// up to the next '>'. When the name is not found as written, the upper-cased
// text (made once per record in upper_flags, left empty by the caller for a
// new record) is searched for the upper-cased name. Not found: logs
// "set_user_flag() FAILED" and leaves value empty.
void set_user_flag(std::string& value, const char* flags, std::string& upper_flags, const char* name);
