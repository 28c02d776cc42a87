/*
 * Splits the override value into views, checks the field count, and only then copies the fields
 * into the configuration, so a failure leaves the record as it was. The views point into
 * PRESORT_OVERRIDE itself, which must not change before the last copy. The log line is built last,
 * from the stored and cut values.
 */
#include "presort/core/presort_override.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/log.h"

namespace {

constexpr std::string_view kSeparator = "::";
constexpr size_t kLeastFields = 5;
constexpr size_t kMostFields = 6;  // a further separator would be lost text

template <size_t N>
void set_text(char (&dest)[N], std::string_view value) {
  const size_t n = std::min(value.size(), N - 1);
  std::memcpy(dest, value.data(), n);
  dest[n] = '\0';
}

// Returns at least one field; empty text or two adjacent separators give empty fields, and these
// count.
std::vector<std::string_view> split_fields(std::string_view text) {
  std::vector<std::string_view> fields;
  for (;;) {
    const size_t at = text.find(kSeparator);
    fields.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return fields;
    text.remove_prefix(at + kSeparator.size());
  }
}

}  // namespace

int parse_presort_override(nuv_config_record& config) {
  const std::string_view value = config.PRESORT_OVERRIDE;
  // The size test comes first because substr throws when its start lies past the end, as with an
  // empty value.
  if (value.size() < 1 + kSeparator.size() || value.substr(1, kSeparator.size()) != kSeparator) return 1;
  const std::vector<std::string_view> fields = split_fields(value.substr(1 + kSeparator.size()));
  if (fields.size() < kLeastFields || fields.size() > kMostFields) return 1;

  config.NON_PROFIT = value[0] == 'N';
  set_text(config.MAILERID, fields[0]);
  set_text(config.PH_PERMIT, fields[1]);
  set_text(config.CRID, fields[2]);
  set_text(config.PERMIT_TYPE, fields[3]);
  set_text(config.ORIGIN, fields[4]);
  // With five fields the earlier CRID2 stays and is logged.
  if (fields.size() == kMostFields) set_text(config.CRID2, fields[5]);

  char text[256];
  std::snprintf(text, sizeof text, "MAILERID=%s  PERMIT=%s  CRID=%s  PERMIT_TYPE=%s  CRID2=%s", config.MAILERID,
                config.PH_PERMIT, config.CRID, config.PERMIT_TYPE, config.CRID2);
  NUVLog(config.NON_PROFIT ? "Override Non-Profit" : "Override Profit", text, config.ORIGIN);
  return 0;
}
