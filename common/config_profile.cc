/*
 * Decides which limits apply to the address server's thread settings and corrects a record to fit
 * them. The process-wide choice made with config_use_profile picks a row of kProfiles;
 * config_profile_in_use hands that row out, and config_check_threads applies it to a record and
 * logs what it changed. The check needs the finished record, because pool threads are judged
 * against Z4_DPV_CACHE, which a file may set after the threads.
 */
#include "common/config_profile.h"

#include "common/config_values.h"

namespace {

// Columns: profile, thread check, pool maximum, persistent maximum, the three
// texts of the capped settings, host name for an empty SVC_HOST.
constexpr config_profile_traits kProfiles[] = {
    {config_profile::engine, true, 32, 256,
     "\nWARNING: PERS_THREADS Require POOL_THREADS={3-32}\nPERS_THREADS Set To 0\n",
     "\nWARNING: POOL_THREADS Maximum 32 POOL_THREADS={0,3-32}\nPOOL_THREADS Set To 32\n",
     "\nWARNING: PERS_THREADS Maximum 256 PERS_THREADS={0,1-256}\nPERS_THREADS Set To 256\n", true},
    {config_profile::engine64, true, 16, 16,
     "\nWARNING: PERS_THREADS Require POOL_THREADS={3-16}\nPERS_THREADS Set To 0\n",
     "\nWARNING: POOL_THREADS Maximum (WIN32) 16 POOL_THREADS={0,3-16}\nPOOL_THREADS Set To 16\n",
     "\nWARNING: PERS_THREADS Maximum (WIN32) 16 PERS_THREADS={0,1-16}\nPERS_THREADS Set To 16\n", true},
    {config_profile::no_thread_check, false, 0, 0, nullptr, nullptr, nullptr, true},
    {config_profile::program, false, 0, 0, nullptr, nullptr, nullptr, false},
};

constinit config_profile g_profile = config_profile::engine;

// Step 1: persistent threads need pool threads.
void drop_pers_without_pool(nuv_config_record& r, const config_profile_traits& t) {
  if (r.PERS_THREADS == 0) return;
  config_log("%s", t.pers_requires_pool);
  r.PERS_THREADS = 0;
}

}  // namespace

void config_use_profile(config_profile profile) { g_profile = profile; }

config_profile config_current_profile() { return g_profile; }

const config_profile_traits& config_profile_in_use() {
  for (const config_profile_traits& t : kProfiles) {
    if (t.profile == g_profile) return t;
  }
  // A profile without a row of its own gets the limits of engine.
  return kProfiles[0];
}

void config_check_threads(nuv_config_record& r, const config_profile_traits& t) {
  if (!t.check_threads) return;
  if (r.POOL_THREADS == 0) {
    drop_pers_without_pool(r, t);
    return;
  }
  // Reached only with a nonzero pool, so a file without pool threads gets no warning about the
  // cache.
  if (r.Z4_DPV_CACHE != 7) {
    config_log("%s", "\nWARNING: Multi-threaded Service Requires Z4_DPV_CACHE=7\nMulti-threaded service disabled\n");
    r.POOL_THREADS = 0;
    r.PERS_THREADS = 0;
    return;
  }
  // With engine, 40 becomes 32, 2 becomes 3, and -1 becomes 0, which also drops the persistent
  // threads.
  if (r.POOL_THREADS > t.pool_max) {
    config_log("%s", t.pool_above_max);
    r.POOL_THREADS = t.pool_max;
  } else if (r.POOL_THREADS < 0) {
    config_log("%s", "\nWARNING: POOL_THREADS Must Be Positive Integer\nPOOL_THREADS Set To 0\n");
    r.POOL_THREADS = 0;
    drop_pers_without_pool(r, t);
    return;
  } else if (r.POOL_THREADS < 3) {
    config_log("%s", "\nWARNING: POOL_THREADS Minimum 3\nPOOL_THREADS Set To 3\n");
    r.POOL_THREADS = 3;
  }
  // A capped value goes on to the timeout check below; zero or less returns before it and leaves
  // PERS_TIMEOUT as read.
  if (r.PERS_THREADS > t.pers_max) {
    config_log("%s", t.pers_above_max);
    r.PERS_THREADS = t.pers_max;
  } else if (r.PERS_THREADS < 0) {
    config_log("%s", "\nWARNING: PERS_THREADS Must Be Positive Integer\nPERS_THREADS Set To 0\n");
    r.PERS_THREADS = 0;
    return;
  } else if (r.PERS_THREADS == 0) {
    return;
  }
  if (r.PERS_TIMEOUT < 5) {
    config_log("%s", "\nWARNING: PERS_TIMEOUT Minimum 5 Seconds\nPERS_TIMEOUT Set To 5\n");
    r.PERS_TIMEOUT = 5;
  }
}
