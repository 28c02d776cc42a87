/*
 * Holds the list service's settings and the table that ties each configuration key to its field. A
 * row names the key, its check and a store function, and that function writes the value straight
 * into the global ovsvc_config. Fields whose key is never stored keep the defaults set in the
 * record.
 */
#include "batchsvc/ovsvc_config.h"

#include "common/config_values.h"

namespace batchsvc {

ovsvc_config_record ovsvc_config;

namespace {

using R = ovsvc_config_record;
constexpr unsigned char kEchoMask = 4;

// The member pointer is a template argument, so each field gets its own plain function whose
// address fits in the constant table.
template <auto Field>
void store_text(config_setting& s) {
  auto& field = ovsvc_config.*Field;
  // The reference keeps the array type, so sizeof is the field's full size including the
  // terminator, one more than the length limit in its row.
  config_store_text(field, sizeof field, s.value);
}
template <auto Field>
void store_int(config_setting& s) {
  ovsvc_config.*Field = config_leading_int(s.value);
}
template <auto Field>
void store_flag(config_setting& s) {
  config_store_flag(s, ovsvc_config.*Field);
}

// Columns: key, check argument, check, echo mask, binding (store, no writer).
constinit const CONFIG_KEY kRows[] = {
    {"OV_DET", "15", cfg_max_len, kEchoMask, {&store_text<&R::OV_DET>, nullptr}},
    {"OV_SVC", nullptr, nullptr, kEchoMask, {&store_int<&R::OV_SVC>, nullptr}},
    {"OV_LOCK", nullptr, nullptr, kEchoMask, {&store_int<&R::OV_LOCK>, nullptr}},
    {"OV_BROKER", "255", cfg_max_len, kEchoMask, {&store_text<&R::OV_BROKER>, nullptr}},
    {"OV_OWNER", "511", cfg_max_len, kEchoMask, {&store_text<&R::OV_OWNER>, nullptr}},
    {"OV_HOST", "28", cfg_max_len, kEchoMask, {&store_text<&R::OV_HOST>, nullptr}},
    {"OV_PORT", "5", cfg_max_len, kEchoMask, {&store_text<&R::OV_PORT>, nullptr}},
    {"REMEMBER", "50", cfg_max_len, kEchoMask, {&store_text<&R::REMEMBER>, nullptr}},
    // Never echoed: a password stays out of the log.
    {"PASSWORD", "50", cfg_max_len, 0, {&store_text<&R::PASSWORD>, nullptr}},
    {"SHORT_SVCFILE", nullptr, cfg_yes_no, kEchoMask, {&store_flag<&R::SHORT_SVCFILE>, nullptr}},
    {"OV_DEBUG", nullptr, nullptr, kEchoMask, {&store_int<&R::OV_DEBUG>, nullptr}},
};

}  // namespace

std::span<const CONFIG_KEY> ovsvc_config_keys() { return kRows; }

}  // namespace batchsvc
