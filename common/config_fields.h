// Every field of nuv_config by name, in record order, for diagnostics
// (nuvdiag config) and for comparing whole records.
//
// Thread-safety: constant data; config_field_text reads the record given.
#pragma once

#include <cstddef>
#include <string>

#include "common/config.h"

enum class config_field_kind : unsigned char {
  text,       // char[size], NUL-terminated (or filling all size bytes)
  int32,      // int32_t
  flag,       // unsigned char 0 or 1
  byte,       // unsigned char number
  character,  // char
  float32,    // float
  float64,    // double
  reserved,   // bytes no one sets; never shown
};

struct config_field {
  const char* name;  // the key, or a name for fields no key names
  config_field_kind kind;
  std::size_t offset;
  std::size_t size;
};

inline constexpr std::size_t kConfigFieldCount = 94;
extern const config_field config_fields[kConfigFieldCount];

// The field called name, or null.
const config_field* config_field_find(const char* name);

// The field's value as text: texts as they are, numbers, flags, bytes and
// characters in decimal (a character as its code), floats with "%f".
// Empty for reserved bytes.
std::string config_field_text(const config_field& field, const nuv_config_record& record);
