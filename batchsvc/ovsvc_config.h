// The batch list service's own configuration keys, read from the shared
// configuration file after the shared keys (common/config_keys.h,
// config_use_program_keys) with echo mask 4, and never written back.
//
//   | key           | check          | field          | default      |
//   |---------------|----------------|----------------|--------------|
//   | OV_DET        | max length 15  | text           | ""           |
//   | OV_SVC        | none           | number         | 0            |
//   | OV_LOCK       | none           | number         | 0 (kept only)|
//   | OV_BROKER     | max length 255 | text           | ""           |
//   | OV_OWNER      | max length 511 | text           | ""           |
//   | OV_HOST       | max length 28  | text           | "127.0.0.1"  |
//   | OV_PORT       | max length 5   | text           | "7503"       |
//   | REMEMBER      | max length 50  | text           | "" (kept)    |
//   | PASSWORD      | max length 50  | text           | "" (kept)    |
//   | SHORT_SVCFILE | YES / NO       | flag           | NO           |
//   | OV_DEBUG      | none           | number         | 0            |
//
// Thread-safety: read before the threads start; read-only after.
#pragma once

#include <cstdint>
#include <span>

#include "common/config_keys.h"

namespace batchsvc {

struct ovsvc_config_record {
  char OV_DET[15 + 1] = "";
  int32_t OV_SVC = 0;
  int32_t OV_LOCK = 0;
  char OV_BROKER[255 + 1] = "";
  char OV_OWNER[511 + 1] = "";
  // Decision: the remote list service is looked for on this computer unless
  // configured.
  char OV_HOST[28 + 1] = "127.0.0.1";
  char OV_PORT[5 + 1] = "7503";
  char REMEMBER[50 + 1] = "";
  char PASSWORD[50 + 1] = "";
  unsigned char SHORT_SVCFILE = 0;
  int32_t OV_DEBUG = 0;
};

extern ovsvc_config_record ovsvc_config;

// The eleven rows, in the order above.
std::span<const CONFIG_KEY> ovsvc_config_keys();

// The echo mask of the program's reads: shared keys of masks 2 and 4.
inline constexpr int kOvsvcProgramMask = 6;

}  // namespace batchsvc
