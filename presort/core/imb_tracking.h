// The tracking base record of a run's Intelligent Mail barcodes.
//
//   positions  content
//   1-2        "00": the barcode identifier, replaced per container
//   3-5        service type identifier of the mail class
//   6-         the Mailer ID (6 or 9 digits)
//   rest       '0' up to 20 characters (the serial stays 0: no serial
//              range reaches a presort run)
//
// Service type identifiers: the configured CUSTOMIZE_STIDS value of the
// class (STID_FCM, STID_STD, STID_PER), else "700" First-Class, "702"
// Standard Mail, "704" Periodicals.
//
// Thread-safety: pure functions.
#pragma once

#include <string>
#include <string_view>

#include "common/config.h"
#include "presort/core/presort_levels.h"

inline constexpr const char* kImbBaseTitle = "IMb tracking base record";

// The class's service type identifier: the configured one, else the
// default above.
std::string class_service_type(const nuv_config_record& config, mail_class cls);

// Builds the base record of mailer_id. An empty Mailer ID gives an empty
// record (the run prints no barcodes); 6 or 9 digits give the 20
// characters above. False for any other Mailer ID (a length other than 0,
// 6 or 9, or a character other than a digit), *base left empty.
[[nodiscard]] bool imb_tracking_base(std::string_view mailer_id, std::string_view service_type, std::string* base);
