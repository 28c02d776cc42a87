// How each kind of setting is stored into nuv_config, echoed to the log and
// written back to a file. The rows of config_keys (common/config_keys.h)
// pick one binding each: the field templates below for plain texts,
// numbers, bytes, flags and measures, or one of the special bindings of
// the keys with rules of their own.
//
// Plain kinds:
//   kind      stored                                   written
//   text      copied, cut to the field (a cut ends     KEY=text (also empty)
//             in no blank)
//   number    decimal number at the start, else 0     KEY=%d
//   byte      the number's low 8 bits                  KEY=%d
//   flag      "YES" 1, "NO" 0, else unchanged          KEY=YES / KEY=NO
//   measure   with "." as is, else ten-thousandths     KEY=%f, or %#.9g when
//             (single precision; echo "%1.3f"); a      %f would read back
//             value that is no finite float (inf,      as another float; not
//             nan, 1.e40) fails validation and is      written when not
//             not stored                               finite
//
// Thread-safety: as ReadConfig and WriteConfig (one thread, no lock).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "common/config.h"
#include "common/config_keys.h"

// What the echo of a stored setting shows.
enum class config_echo : unsigned char {
  value,     // "KEY: VALUE": echo on, echo mask matching, value not empty
  text,      // "KEY: TEXT": as value, with echo_text in place of the value
  adjusted,  // "KEY: TEXT" of a clamped number: echo mask matching, also
             // with echo off
  flag,      // "KEY: SET" / "KEY: RESET": echo on, echo mask matching, also
             // for an empty value
  none,      // nothing
};

// One KEY=VALUE line being stored.
struct config_setting {
  nuv_config_record& record;
  const CONFIG_KEY& row;
  char* value;        // trimmed and squeezed; a store may edit it in place
  bool check_passed;  // the row's check passed, or the row has none
  bool echo;          // echo on
  int program_mask;
  // Set by the store.
  config_echo echo_as = config_echo::value;
  char echo_text[96] = {};

  bool mask_matches() const { return (row.echo_mask & program_mask) != 0; }
  // Sets echo_as and formats echo_text (cut to fit).
  void echo_with(config_echo kind, const char* format, ...) __attribute__((format(printf, 3, 4)));
};

// Logs one text line (an untitled log entry), formatted and cut to 2 KiB.
void config_log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Logs "KEY: TEXT", the form of every log line that names a key.
void config_log_key(const char* key, const char* text);
// Logs "WARNING: Key=%s Value=%s Failed Validation".
void config_log_failed(const char* key, const char* value);
// Empties config_validation_warnings (common/config.h) at the start of a
// ReadConfig.
void config_clear_validation_warnings();

// Conversions shared by the stores.
// Copies value into a field of field_size bytes, cut to field_size - 1.
void config_copy_text(char* field, std::size_t field_size, const char* value);
// Stores a setting's value into a text field of field_size bytes: as
// config_copy_text, and blanks at the end of a cut value are dropped, so the
// written field reads back the same.
void config_store_text(char* field, std::size_t field_size, const char* value);
// The decimal number at the start of value (leading blanks and a sign
// allowed), 0 when there is none, clamped to the 32-bit range.
int32_t config_leading_int(const char* value);
// A measure: with a decimal point the number itself, else a count of
// ten-thousandths; single precision. Returns false (*measure untouched) for
// a number with a point that is not finite or beyond the float range.
bool config_parse_measure(const char* value, float* measure);
// Formats a measure so that config_parse_measure gives back the same float.
// REQUIRES: out_size >= 64.
void config_format_measure(float v, char* out, std::size_t out_size);

// Plain stores and writers that the field templates wrap.
void config_store_flag(config_setting& s, unsigned char& field);
void config_store_measure(config_setting& s, float& field);
void config_write_text(std::FILE* out, const char* key, const char* text);
void config_write_int(std::FILE* out, const char* key, long number);
void config_write_flag(std::FILE* out, const char* key, unsigned char flag);
void config_write_measure(std::FILE* out, const char* key, float v);

template <auto Field>
void config_store_text_field(config_setting& s) {
  auto& field = s.record.*Field;
  config_store_text(field, sizeof field, s.value);
}
template <auto Field>
void config_write_text_field(std::FILE* out, const char* key, const nuv_config_record& r) {
  config_write_text(out, key, r.*Field);
}
template <auto Field>
void config_store_int_field(config_setting& s) {
  s.record.*Field = config_leading_int(s.value);
}
template <auto Field>
void config_store_byte_field(config_setting& s) {
  s.record.*Field = static_cast<unsigned char>(static_cast<uint32_t>(config_leading_int(s.value)) & 0xFFu);
}
template <auto Field>
void config_write_int_field(std::FILE* out, const char* key, const nuv_config_record& r) {
  config_write_int(out, key, r.*Field);
}
template <auto Field>
void config_store_flag_field(config_setting& s) {
  config_store_flag(s, s.record.*Field);
}
template <auto Field>
void config_write_flag_field(std::FILE* out, const char* key, const nuv_config_record& r) {
  config_write_flag(out, key, r.*Field);
}
template <auto Field>
void config_store_measure_field(config_setting& s) {
  config_store_measure(s, s.record.*Field);
}
template <auto Field>
void config_write_measure_field(std::FILE* out, const char* key, const nuv_config_record& r) {
  config_write_measure(out, key, r.*Field);
}

template <auto Field>
inline constexpr config_binding config_text{&config_store_text_field<Field>, &config_write_text_field<Field>};
template <auto Field>
inline constexpr config_binding config_number{&config_store_int_field<Field>, &config_write_int_field<Field>};
template <auto Field>
inline constexpr config_binding config_byte{&config_store_byte_field<Field>, &config_write_int_field<Field>};
template <auto Field>
inline constexpr config_binding config_flag{&config_store_flag_field<Field>, &config_write_flag_field<Field>};
template <auto Field>
inline constexpr config_binding config_measure{&config_store_measure_field<Field>, &config_write_measure_field<Field>};

// Keys with rules of their own (common/config_values.cc holds the rules).
// Bindings are constant expressions so that config_keys is filled before
// any code runs.
void config_store_county(config_setting& s);
void config_write_county(std::FILE* out, const char* key, const nuv_config_record& r);
void config_store_class(config_setting& s);
void config_store_per_tray(config_setting& s);
void config_write_per_tray(std::FILE* out, const char* key, const nuv_config_record& r);
void config_store_weight(config_setting& s);
void config_write_weight(std::FILE* out, const char* key, const nuv_config_record& r);
void config_store_sack_max(config_setting& s);
void config_store_qualifier(config_setting& s);
void config_write_qualifier(std::FILE* out, const char* key, const nuv_config_record& r);
void config_store_delimiter(config_setting& s);
void config_write_delimiter(std::FILE* out, const char* key, const nuv_config_record& r);
void config_store_spc_delim(config_setting& s);
void config_store_stids(config_setting& s);
void config_write_stids(std::FILE* out, const char* key, const nuv_config_record& r);
void config_store_ignored(config_setting& s);
void config_store_deprecated(config_setting& s);
void config_store_services(config_setting& s);
void config_store_pers_timeout(config_setting& s);
// A number raised to `low` or lowered to `high` (echoed as adjusted); an
// empty value keeps the field.
void config_store_bounded_int(config_setting& s, int32_t* field, int32_t low, int32_t high);
template <int32_t nuv_config_record::*Field, int32_t Low, int32_t High>
void config_store_bounded(config_setting& s) {
  config_store_bounded_int(s, &(s.record.*Field), Low, High);
}
// PSQL_TIMEOUT and REQ_DEADLINE: seconds; PEER_SLOTS: slots (0: the
// server's own share).
constexpr int32_t kPsqlTimeoutMin = 1;
constexpr int32_t kPsqlTimeoutMax = 3600;
// AMS_CACHE_MB: megabytes of the lookup cache, 0 (off) to kAmsCacheMbMax.
constexpr int32_t kAmsCacheMbMax = 65536;
void config_store_host(config_setting& s);
void config_store_pmb_format(config_setting& s);
void config_write_pmb_format(std::FILE* out, const char* key, const nuv_config_record& r);
void config_store_firm_at(config_setting& s);
void config_write_firm_at(std::FILE* out, const char* key, const nuv_config_record& r);

inline constexpr config_binding config_county{&config_store_county, &config_write_county};
inline constexpr config_binding config_class{&config_store_class, &config_write_text_field<&nuv_config_record::CLASS>};
inline constexpr config_binding config_per_tray{&config_store_per_tray, &config_write_per_tray};
inline constexpr config_binding config_weight{&config_store_weight, &config_write_weight};
inline constexpr config_binding config_sack_max{&config_store_sack_max,
                                                &config_write_int_field<&nuv_config_record::SACK_MAX>};
inline constexpr config_binding config_qualifier{&config_store_qualifier, &config_write_qualifier};
inline constexpr config_binding config_delimiter{&config_store_delimiter, &config_write_delimiter};
inline constexpr config_binding config_spc_delim{&config_store_spc_delim,
                                                 &config_write_int_field<&nuv_config_record::SPC_DELIM>};
inline constexpr config_binding config_stids{&config_store_stids, &config_write_stids};
inline constexpr config_binding config_ignored{&config_store_ignored, nullptr};
inline constexpr config_binding config_deprecated{&config_store_deprecated, nullptr};
inline constexpr config_binding config_services{&config_store_services,
                                                &config_write_int_field<&nuv_config_record::SVC_ENABLE>};
inline constexpr config_binding config_pers_timeout{&config_store_pers_timeout,
                                                    &config_write_int_field<&nuv_config_record::PERS_TIMEOUT>};
inline constexpr config_binding config_psql_timeout{
    &config_store_bounded<&nuv_config_record::PSQL_TIMEOUT, kPsqlTimeoutMin, kPsqlTimeoutMax>,
    &config_write_int_field<&nuv_config_record::PSQL_TIMEOUT>};
inline constexpr config_binding config_req_deadline{&config_store_bounded<&nuv_config_record::REQ_DEADLINE, 1, 3600>,
                                                    &config_write_int_field<&nuv_config_record::REQ_DEADLINE>};
inline constexpr config_binding config_peer_slots{&config_store_bounded<&nuv_config_record::PEER_SLOTS, 0, 256>,
                                                  &config_write_int_field<&nuv_config_record::PEER_SLOTS>};
inline constexpr config_binding config_ams_cache_mb{
    &config_store_bounded<&nuv_config_record::AMS_CACHE_MB, 0, kAmsCacheMbMax>,
    &config_write_int_field<&nuv_config_record::AMS_CACHE_MB>};
inline constexpr config_binding config_host{&config_store_host, &config_write_text_field<&nuv_config_record::SVC_HOST>};
inline constexpr config_binding config_pmb_format{&config_store_pmb_format, &config_write_pmb_format};
inline constexpr config_binding config_firm_at{&config_store_firm_at, &config_write_firm_at};
