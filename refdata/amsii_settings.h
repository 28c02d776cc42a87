// Settings of the AMS-II database connection and of the EWS load.
//
// The account, its password and the database name are settings, read from
// the environment on every call so that tests and installations can point
// the system elsewhere; each falls back to the value the data release is
// installed with. The password is never written to a log.
//
//   variable            default                    meaning
//   NUV_AMS_USER        "qezub"                    account of the AMS-II database
//   NUV_AMS_PASSWORD    "qezub"                    its password
//   NUV_AMS_DATABASE    "usa"                      the database that holds the data
//   NUV_AMS_HOST        (none)                     HOST[:PORT] of the database server that
//                                                  the address server opens; none: SVC_HOST
//                                                  at the default port
//   NUV_AMS_RECONNECT_MS 250                       longest time one reconnection of a lost
//                                                  connection tries (1..60000)
//   NUV_AMS_TIMEOUT     30                         seconds a connection waits at most to
//                                                  connect, read or write (1..3600)
//   NUV_EWS_FILE        $NUV_ROOT/USPS.EWS         the USPS early-warning file
//   NUV_EWS_LOAD_FILE   $NUV_ROOT/LOAD.EWS         the intermediate file of the EWS load
//
// Thread-safety: every function may be called from any thread, as long as
// no thread changes the environment at the same time.
#pragma once

#include <string>
#include <string_view>

struct amsii_account {
  std::string user;
  std::string password;
  std::string database;
};

// The account settings. An unset or empty variable gives its default.
amsii_account amsii_account_settings();

// NUV_AMS_HOST: the "HOST[:PORT]" text of the AMS-II database server for
// the open at server start; empty when not set.
std::string amsii_host_setting();

// NUV_AMS_RECONNECT_MS and NUV_AMS_TIMEOUT; a value that is not a number
// in range gives the default.
int amsii_reconnect_ms();
int amsii_timeout_seconds();

// The configured host of the address server (the configuration's SVC_HOST),
// which is also the AMS-II database host when no other is given.
std::string amsii_configured_host();

// Paths of the EWS load.
std::string ews_file_path();
std::string ews_load_file_path();

// True when `name` may be used as a database, table or column name: 1 to 64
// characters, a letter or '_' first, then letters, digits and '_'.
bool amsii_valid_identifier(std::string_view name);
