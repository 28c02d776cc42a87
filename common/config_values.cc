#include "common/config_values.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/config_profile.h"
#include "common/log.h"
#include "platform/host.h"

namespace {

// Log lines are formatted here. Keys and values come from lines of at most
// 510 characters; only a very long file path in a warning may be cut.
constexpr std::size_t kLogLineSize = 2048;

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

void echo_flag(config_setting& s, unsigned char flag) {
  s.echo_with(config_echo::flag, "%s", flag != 0 ? "SET" : "RESET");
}

}  // namespace

void config_setting::echo_with(config_echo kind, const char* format, ...) {
  echo_as = kind;
  va_list args;
  va_start(args, format);
  std::vsnprintf(echo_text, sizeof echo_text, format, args);
  va_end(args);
}

void config_log(const char* format, ...) {
  char line[kLogLineSize];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  NUVLog(nullptr, line, nullptr);
}

void config_log_key(const char* key, const char* text) { config_log("%s: %s", key, text); }

namespace {
std::vector<std::string> g_validation_warnings;  // of the last ReadConfig
}  // namespace

void config_log_failed(const char* key, const char* value) {
  config_log("WARNING: Key=%s Value=%s Failed Validation", key, value);
  g_validation_warnings.push_back(std::string("WARNING: Key=") + key + " Value=" + value + " Failed Validation");
}

void config_clear_validation_warnings() { g_validation_warnings.clear(); }

const std::vector<std::string>& config_validation_warnings() { return g_validation_warnings; }

int cfg_max_len(const char* value, const char* max_len) {
  if (value == nullptr || max_len == nullptr) return 0;
  return std::strlen(value) <= static_cast<std::size_t>(std::max(0, std::atoi(max_len))) ? 1 : 0;
}

int cfg_in_list(const char* value, const char* list) {
  if (value == nullptr || list == nullptr || value[0] == '\0') return 0;
  const std::size_t n = std::strlen(value);
  for (const char* element = list;;) {
    const char* comma = std::strchr(element, ',');
    const std::size_t len = comma != nullptr ? static_cast<std::size_t>(comma - element) : std::strlen(element);
    if (len == n && std::strncmp(element, value, n) == 0) return 1;
    if (comma == nullptr) return 0;
    element = comma + 1;
  }
}

int cfg_yes_no(const char* value, const char* /*unused*/) {
  if (value == nullptr) return 0;
  return std::strcmp(value, "YES") == 0 || std::strcmp(value, "NO") == 0 ? 1 : 0;
}

void config_copy_text(char* field, std::size_t field_size, const char* value) {
  const std::size_t n = strnlen(value, field_size - 1);
  std::memcpy(field, value, n);
  // The rest is cleared so that a field holds no trace of a longer old value.
  std::memset(field + n, 0, field_size - n);
}

void config_store_text(char* field, std::size_t field_size, const char* value) {
  config_copy_text(field, field_size, value);
  if (std::strlen(value) < field_size) return;
  // A value is trimmed when it is read, so a cut that ends in blanks would
  // be written as a line that reads back shorter: the blanks go too.
  for (std::size_t n = std::strlen(field); n > 0 && field[n - 1] == ' '; --n) field[n - 1] = '\0';
}

int32_t config_leading_int(const char* value) {
  // Out-of-range numbers are clamped to the 32-bit range.
  const long long n = std::strtoll(value, nullptr, 10);
  if (n > INT32_MAX) return INT32_MAX;
  if (n < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(n);
}

bool config_parse_measure(const char* value, float* measure) {
  if (std::strchr(value, '.') == nullptr) {
    *measure = static_cast<float>(config_leading_int(value) / 10000.0);
    return true;
  }
  // strtod takes "inf", "nan" and numbers beyond any float; converting those
  // to a float is undefined, and a file could not carry them back.
  const double v = std::strtod(value, nullptr);
  if (!std::isfinite(v) || std::fabs(v) > static_cast<double>(FLT_MAX)) return false;
  *measure = static_cast<float>(v);
  return true;
}

void config_format_measure(float v, char* out, std::size_t out_size) {
  std::snprintf(out, out_size, "%f", static_cast<double>(v));
  float back = 0;
  if (config_parse_measure(out, &back) && std::memcmp(&back, &v, sizeof v) == 0) return;
  // Nine significant digits give any float back; '#' keeps the decimal point
  // without which the number would count ten-thousandths.
  std::snprintf(out, out_size, "%#.9g", static_cast<double>(v));
}

void config_store_flag(config_setting& s, unsigned char& field) {
  if (std::strcmp(s.value, "YES") == 0) field = 1;
  if (std::strcmp(s.value, "NO") == 0) field = 0;
  echo_flag(s, field);
}

void config_store_measure(config_setting& s, float& field) {
  float measure = 0;
  if (!config_parse_measure(s.value, &measure)) {
    config_log_failed(s.row.key, s.value);
    s.echo_as = config_echo::none;
    return;
  }
  field = measure;
  s.echo_with(config_echo::text, "%1.3f", static_cast<double>(field));
}

void config_write_text(std::FILE* out, const char* key, const char* text) { std::fprintf(out, "%s=%s\n", key, text); }

void config_write_int(std::FILE* out, const char* key, long number) { std::fprintf(out, "%s=%ld\n", key, number); }

void config_write_flag(std::FILE* out, const char* key, unsigned char flag) {
  std::fprintf(out, "%s=%s\n", key, flag != 0 ? "YES" : "NO");
}

// A measure that is no finite number (set by a front end) has no form the
// reader takes, so it is not written.
void config_write_measure(std::FILE* out, const char* key, float v) {
  if (!std::isfinite(v)) return;
  char text[64];
  config_format_measure(v, text, sizeof text);
  config_write_text(out, key, text);
}

// COUNTY: a "+" as seventh or first character sets the county-name option
// and is taken off; the rest is "SS NNN", state code and county number.
void config_store_county(config_setting& s) {
  nuv_config_record& r = s.record;
  char* v = s.value;
  if (std::strlen(v) >= 7 && v[6] == '+') {
    v[6] = '\0';
    r.COUNTY_NAME_OPTION = 1;
  } else if (v[0] == '+') {
    v[0] = '\0';
    r.COUNTY_NAME_OPTION = 1;
  } else {
    r.COUNTY_NAME_OPTION = 0;
  }
  config_store_text(r.COUNTY, sizeof r.COUNTY, v);
  // The state code and number come from the stored (cut) text, so the three
  // fields always agree.
  const char* c = r.COUNTY;
  if (is_letter(c[0]) && is_letter(c[1]) && c[2] == ' ') {
    config_copy_text(r.COUNTY_STATE, sizeof r.COUNTY_STATE, c);
    for (const char* p = c + 3; *p != '\0'; ++p) {
      if (!is_digit(*p)) config_log("WARNING: Illegal County Code");
    }
    r.COUNTY_NUMBER = config_leading_int(c + 3);
  } else {
    config_log("WARNING: Illegal County Designator");
  }
  if (r.COUNTY_NAME_OPTION != 0 && s.program_mask == 1) config_log_key(s.row.key, "COUNTY-NAME OPTION");
}

void config_write_county(std::FILE* out, const char* key, const nuv_config_record& r) {
  if (r.COUNTY[0] == '\0' && r.COUNTY_NAME_OPTION == 0) return;
  std::fprintf(out, "%s=%s%s\n", key, r.COUNTY, r.COUNTY_NAME_OPTION != 0 ? "+" : "");
}

void config_store_class(config_setting& s) {
  config_store_text(s.record.CLASS, sizeof s.record.CLASS, s.value);
  if (s.value[0] != 'E') return;
  for (const config_class_code& code : config_class_codes) {
    if (std::strcmp(s.value, code.code) == 0) {
      config_copy_text(s.record.CLASS, sizeof s.record.CLASS, code.class_name);
      return;
    }
  }
}

void config_store_per_tray(config_setting& s) {
  int32_t n = config_leading_int(s.value);
  if (n > 3000) {
    n = 3000;
    s.echo_with(config_echo::adjusted, "%d (adjusted to NUV max)", n);
  } else if (n < 28) {
    n = 28;
    s.echo_with(config_echo::adjusted, "%d (adjusted to NUV min)", n);
  }
  s.record.PER_TRAY = n;
}

// 0 means "not set" (the presort then works the number out); the reader
// would raise a written 0 to 28, so it is not written.
void config_write_per_tray(std::FILE* out, const char* key, const nuv_config_record& r) {
  if (r.PER_TRAY != 0) config_write_int(out, key, r.PER_TRAY);
}

// WSP_LBS: pounds, or ounces with a trailing Z; kept as ten-thousandths of a
// pound (1 to 50000) and as the single-precision pound value.
void config_store_weight(config_setting& s) {
  const char* v = s.value;
  const std::size_t len = std::strlen(v);
  const bool ounces = len > 0 && (v[len - 1] == 'Z' || v[len - 1] == 'z');
  const bool point = std::strchr(v, '.') != nullptr;
  double raw;
  if (ounces) {
    raw = (point ? std::strtod(v, nullptr) * 625.0 : config_leading_int(v) * 6.25) + 0.5;
  } else {
    raw = point ? std::strtod(v, nullptr) * 10000.0 + 0.5 : config_leading_int(v);
  }
  // Compared as a double first: a huge number must not overflow the int.
  const double whole = std::trunc(raw);
  nuv_config_record& r = s.record;
  if (!(whole <= 50000.0)) {
    r.WSP_10000THS = 50000;
    r.WSP_LBS = 5.0;
    s.echo_with(config_echo::adjusted, "lbs=%f ozs=%f 10000ths=%d (adjusted to NUV max)", 5.0, 80.0, 50000);
    return;
  }
  if (whole < 1.0) {
    const float least = 0.0001f;
    r.WSP_10000THS = 1;
    r.WSP_LBS = least;
    s.echo_with(config_echo::adjusted, "lbs=%f ozs=%f 10000ths=%d (adjusted to NUV min)", static_cast<double>(least),
                static_cast<double>(least * 16), 1);
    return;
  }
  r.WSP_10000THS = static_cast<int32_t>(whole);
  const float pounds = static_cast<float>(r.WSP_10000THS / 10000.0);
  r.WSP_LBS = pounds;
  s.echo_with(config_echo::text, "lbs=%f ozs=%f 10000ths=%d", static_cast<double>(pounds),
              static_cast<double>(pounds * 16), r.WSP_10000THS);
}

void config_write_weight(std::FILE* out, const char* key, const nuv_config_record& r) {
  std::fprintf(out, "%s=%f\n", key, r.WSP_LBS);
}

void config_store_sack_max(config_setting& s) {
  int32_t n = config_leading_int(s.value);
  if (n > 70) {
    n = 70;
    s.echo_with(config_echo::adjusted, "%d (adjusted to USPS max)", n);
  } else if (n < 40) {
    n = 40;
    s.echo_with(config_echo::adjusted, "%d (adjusted to NUV min)", n);
  }
  s.record.SACK_MAX = n;
}

void config_store_qualifier(config_setting& s) {
  if (std::strcmp(s.value, "none") == 0 || std::strcmp(s.value, "NONE") == 0) {
    s.record.DFLD_QUAL = '\0';
  } else if (std::strlen(s.value) == 1) {
    s.record.DFLD_QUAL = s.value[0];
  } else {
    config_log_failed(s.row.key, s.value);
    s.echo_as = config_echo::none;
  }
}

void config_write_qualifier(std::FILE* out, const char* key, const nuv_config_record& r) {
  if (r.DFLD_QUAL == '\0') {
    config_write_text(out, key, "none");
  } else {
    std::fprintf(out, "%s=%c\n", key, r.DFLD_QUAL);
  }
}

void config_store_delimiter(config_setting& s) {
  if (std::strcmp(s.value, "tab") == 0 || std::strcmp(s.value, "<TAB>") == 0) {
    s.record.DFLD_DELIM = '\t';
  } else if (std::strlen(s.value) == 1) {
    s.record.DFLD_DELIM = s.value[0];
  } else {
    config_log_failed(s.row.key, s.value);
    s.echo_as = config_echo::none;
  }
}

// No key form gives a NUL delimiter, so none is written.
void config_write_delimiter(std::FILE* out, const char* key, const nuv_config_record& r) {
  if (r.DFLD_DELIM == '\0') return;
  if (r.DFLD_DELIM == '\t') {
    config_write_text(out, key, "<TAB>");
  } else {
    std::fprintf(out, "%s=%c\n", key, r.DFLD_DELIM);
  }
}

void config_store_spc_delim(config_setting& s) {
  const int32_t n = config_leading_int(s.value);
  if (n > 8191) {
    s.record.SPC_DELIM = n;
    return;
  }
  config_log_failed(s.row.key, s.value);
  s.echo_as = config_echo::none;
}

// CUSTOMIZE_STIDS: exactly nine characters, three service type identifiers.
void config_store_stids(config_setting& s) {
  nuv_config_record& r = s.record;
  if (std::strlen(s.value) != 9) {
    if (s.check_passed) config_log_failed(s.row.key, s.value);  // else the check logged it
    s.echo_as = config_echo::none;
    return;
  }
  config_copy_text(r.CUSTOMIZE_STIDS, sizeof r.CUSTOMIZE_STIDS, s.value);
  config_copy_text(r.STID_FCM, sizeof r.STID_FCM, s.value);
  config_copy_text(r.STID_STD, sizeof r.STID_STD, s.value + 3);
  config_copy_text(r.STID_PER, sizeof r.STID_PER, s.value + 6);
  NUVLog("FCM - STID", r.STID_FCM, nullptr);
  NUVLog("STD - STID", r.STID_STD, nullptr);
  NUVLog("PER - STID", r.STID_PER, nullptr);
}

// Written only when set: the reader takes no empty value for it.
void config_write_stids(std::FILE* out, const char* key, const nuv_config_record& r) {
  if (r.CUSTOMIZE_STIDS[0] != '\0') config_write_text(out, key, r.CUSTOMIZE_STIDS);
}

void config_store_ignored(config_setting&) {}

void config_store_deprecated(config_setting& s) { s.echo_with(config_echo::text, "%s", "DEPRECATED"); }

// SVC_ENABLE: a number, or a comma list of service names whose bits are
// added to the value already held. SuiteLink (bit 8) is always on.
void config_store_services(config_setting& s) {
  const char* v = s.value;
  nuv_config_record& r = s.record;
  if (std::strspn(v, "0123456789.") == std::strlen(v)) {
    int32_t n = config_leading_int(v);
    if ((n & 8) == 0) {
      n |= 8;
      config_log_key(s.row.key, "SLK set -- Cycle-N Requires SLK");
    }
    r.SVC_ENABLE = n;
    return;
  }
  const bool echoed = s.echo && s.mask_matches();
  for (const char* element = v;;) {
    const char* comma = std::strchr(element, ',');
    const std::size_t len = comma != nullptr ? static_cast<std::size_t>(comma - element) : std::strlen(element);
    for (const config_service_name& service : config_service_names) {
      if (std::strlen(service.name) != len || std::strncmp(service.name, element, len) != 0) continue;
      r.SVC_ENABLE |= service.bit;
      if (service.always_logged || echoed) config_log_key(s.row.key, service.report);
    }
    if (comma == nullptr) break;
    element = comma + 1;
  }
  s.echo_with(config_echo::text, "%d", r.SVC_ENABLE);
}

void config_store_pers_timeout(config_setting& s) {
  if (s.value[0] == '\0') return;
  s.record.PERS_TIMEOUT = config_leading_int(s.value);
}

void config_store_bounded_int(config_setting& s, int32_t* field, int32_t low, int32_t high) {
  if (s.value[0] == '\0') return;
  int32_t n = config_leading_int(s.value);
  if (n < low) {
    n = low;
    s.echo_with(config_echo::adjusted, "%d (adjusted to minimum)", n);
  } else if (n > high) {
    n = high;
    s.echo_with(config_echo::adjusted, "%d (adjusted to maximum)", n);
  }
  *field = n;
}

void config_store_host(config_setting& s) {
  nuv_config_record& r = s.record;
  if (s.value[0] != '\0' || !config_profile_in_use().host_name_for_empty_host) {
    config_store_text(r.SVC_HOST, sizeof r.SVC_HOST, s.value);
    return;
  }
  platform::host_name(r.SVC_HOST, sizeof r.SVC_HOST);
  config_log("%s: Using gethostname(%s)", s.row.key, r.SVC_HOST);
}

void config_store_pmb_format(config_setting& s) {
  for (std::size_t i = 0; i < kConfigPmbFormatCount; ++i) {
    if (std::strcmp(s.value, config_pmb_formats[i]) == 0) s.record.PMB_FORMAT = static_cast<unsigned char>(i);
  }
}

// A number outside the four forms has no key form and is not written.
void config_write_pmb_format(std::FILE* out, const char* key, const nuv_config_record& r) {
  if (r.PMB_FORMAT < kConfigPmbFormatCount) config_write_text(out, key, config_pmb_formats[r.PMB_FORMAT]);
}

// FIRM_AT: empty or "ATTN" sets the flag, "NO" clears it, anything else
// leaves it.
void config_store_firm_at(config_setting& s) {
  if (s.value[0] == '\0' || std::strcmp(s.value, "ATTN") == 0) s.record.FIRM_AT = 1;
  if (std::strcmp(s.value, "NO") == 0) s.record.FIRM_AT = 0;
  echo_flag(s, s.record.FIRM_AT);
}

void config_write_firm_at(std::FILE* out, const char* key, const nuv_config_record& r) {
  config_write_text(out, key, r.FIRM_AT != 0 ? "ATTN" : "NO");
}
