#include "presort/core/imb_tracking.h"

#include <algorithm>
#include <cctype>

std::string class_service_type(const nuv_config_record& config, mail_class cls) {
  const char* configured = config.STID_FCM;
  const char* fallback = "700";
  if (cls == kClassStandard) {
    configured = config.STID_STD;
    fallback = "702";
  } else if (cls == kClassPeriodicals || cls == kClassPeriodicalsNews) {
    configured = config.STID_PER;
    fallback = "704";
  }
  return configured[0] != '\0' ? configured : fallback;
}

bool imb_tracking_base(std::string_view mailer_id, std::string_view service_type, std::string* base) {
  base->clear();
  if (mailer_id.empty()) return true;
  const auto digits = [](std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
  };
  // A Mailer ID that is not digits would make every barcode of the run fail
  // in the encoder; it is refused here with the wrong lengths.
  if ((mailer_id.size() != 6 && mailer_id.size() != 9) || !digits(mailer_id)) return false;
  if (service_type.size() != 3 || !digits(service_type)) return false;
  *base = "00";
  base->append(service_type);
  base->append(mailer_id);
  base->resize(20, '0');
  return true;
}
