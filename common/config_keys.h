// The constant tables of the configuration file: its keys, the E-codes of
// CLASS, the service names of SVC_ENABLE, the PMB_FORMAT values and the
// layout of a saved file.
//
// Each row of config_keys binds one key to its check, its echo mask and the
// two functions that store a value into its field and write the field back
// (common/config_values.h). The row's position is the key's number; the
// first 80 rows keep the order the file format has always had, CMD_PDF,
// PSQL_TIMEOUT, REQ_DEADLINE, PEER_SLOTS and AMS_CACHE_MB were added after them.
//
// Thread-safety: constant data; any thread may read it.
#pragma once

#include <cstddef>
#include <cstdio>
#include <span>

#include "common/config.h"

// A check of a value: 1 when it passes, 0 when not. arg is the row's check
// argument (may be null for checks that take none).
using config_check = int (*)(const char* value, const char* arg);

// 1 when value has at most as many characters as the decimal number max_len.
int cfg_max_len(const char* value, const char* max_len);
// 1 when value equals one element of the comma list exactly (case counts);
// an empty value fails.
int cfg_in_list(const char* value, const char* list);
// 1 for exactly "YES" or "NO"; anything else, also an empty value, fails.
int cfg_yes_no(const char* value, const char* unused);

struct config_setting;

// How a row's value reaches its field and comes back out.
struct config_binding {
  // Stores the setting's value (common/config_values.h says how each kind
  // does it and what its echo shows).
  void (*store)(config_setting& setting);
  // Writes the field's "KEY=VALUE\n" line to out, or nothing when the field
  // holds a value the file need not or cannot carry. Null: never written.
  void (*write)(std::FILE* out, const char* key, const nuv_config_record& record);
};

struct CONFIG_KEY {
  const char* key;          // upper case, compared exactly
  const char* check_arg;    // decimal maximum length, comma list, or null
  config_check check;       // null: no check
  unsigned char echo_mask;  // 1 address server, 2 and 4 batch list service,
                            // 8 presort and duplicate detection; 0 never echoed
  config_binding binding;
};

inline constexpr std::size_t kConfigKeyCount = 85;
extern const CONFIG_KEY config_keys[kConfigKeyCount];

// The row of key (exact comparison, in table order, then the program's own
// rows), or null.
const CONFIG_KEY* config_key_find(const char* key);

// Keys of one program beyond the shared table (the batch list service's
// own): read, checked and echoed like the shared rows, never written back
// (their bindings have no writer). Set once, before the first ReadConfig;
// none by default.
void config_use_program_keys(std::span<const CONFIG_KEY> rows);

// A postal E-code of CLASS and the class name it stands for.
struct config_class_code {
  const char* code;
  const char* class_name;
};
inline constexpr std::size_t kConfigClassCodeCount = 6;
extern const config_class_code config_class_codes[kConfigClassCodeCount];

// A service name of the SVC_ENABLE list: the bit it adds and the text that
// reports it.
struct config_service_name {
  const char* name;
  int bit;             // 0: adds nothing
  const char* report;  // logged as "SVC_ENABLE: <report>"
  bool always_logged;  // whatever the echo and program mask
};
inline constexpr std::size_t kConfigServiceNameCount = 6;
extern const config_service_name config_service_names[kConfigServiceNameCount];

// The PMB_FORMAT values by stored number (P 0, P3 1, A 2, H 3).
inline constexpr std::size_t kConfigPmbFormatCount = 4;
extern const char* const config_pmb_formats[kConfigPmbFormatCount];

// One line of a saved file: a section line written as is, or the key whose
// row writes its own line.
struct config_write_row {
  const char* section;  // "\n[PROFILE ...]\n", or null
  const char* key;      // null for a section line
};
inline constexpr std::size_t kConfigWriteRowCount = 92;
extern const config_write_row config_write_layout[kConfigWriteRowCount];
