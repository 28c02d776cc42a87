// The differences between the deliverables' configuration readers, as one
// profile per process (config_use_profile in common/config.h), and the
// check of the address server's thread settings that some profiles make.
//
// Thread-safety: as ReadConfig (one thread, before worker threads start).
#pragma once

#include "common/config.h"

struct config_profile_traits {
  config_profile profile;
  bool check_threads;              // check POOL_THREADS, PERS_THREADS, PERS_TIMEOUT
  int pool_max;                    // most pool threads
  int pers_max;                    // most persistent-connection threads
  const char* pers_requires_pool;  // logged when PERS_THREADS is set without pool threads
  const char* pool_above_max;      // logged when POOL_THREADS is capped
  const char* pers_above_max;      // logged when PERS_THREADS is capped
  bool host_name_for_empty_host;   // an empty SVC_HOST becomes the computer's name
};

// The traits of the profile in use.
const config_profile_traits& config_profile_in_use();

// Corrects the thread settings of record as traits say, in this order, and
// logs each correction as a text line:
//   1. POOL_THREADS 0: PERS_THREADS set to 0 when not 0. Done.
//   2. Z4_DPV_CACHE not 7: pool and persistent threads off. Done.
//   3. POOL_THREADS above the maximum: capped; below 0: 0, then as 1, done;
//      1 or 2: 3.
//   4. PERS_THREADS above the maximum: capped; below 0: 0, done; 0: done.
//   5. PERS_TIMEOUT below 5: 5.
// Does nothing when traits.check_threads is false.
void config_check_threads(nuv_config_record& record, const config_profile_traits& traits);
