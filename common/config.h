// The configuration record and its file.
//
// Every deliverable keeps its settings in one record per process,
// nuv_config, filled from the configuration file (normally
// $NUV_ROOT/cfg/config.svc) by ReadConfig and saved by WriteConfig. The file
// is plain text:
//
//   line                      meaning
//   KEY=VALUE                 a setting; the key is exact (case and blanks
//                             count), the value is trimmed and inner white
//                             space squeezed to one blank
//   KEY                       a setting with an empty value
//   #include "NAME"           reads file NAME at this point (quotes optional)
//   #...                      comment
//   [...]  //...  (blank)     ignored (section lines such as
//                             "[PROFILE ADDRESS_SERVER]", comments)
//   ... // comment            cut at the first "/" when a second "/" follows it
//
// Lines end with LF or CR LF; a line is read into a 511-byte buffer, so only
// its first 510 characters count (the rest is skipped with a warning). The
// keys, their checks and how each is stored are in common/config_keys.h.
//
// An include of a file that is being read already (the same file, however
// its name is spelled) is skipped. Includes nest at most 16 files deep and
// one ReadConfig includes at most 256 files; an include beyond either limit
// is skipped with a warning.
//
// Thread-safety: ReadConfig, WriteConfig, config_reset_defaults and
// config_use_profile run on one thread before the threads that read
// nuv_config start; afterwards the record is only read. There is no lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "common/export.h"

// The settings of one process. Texts hold the stated number of characters
// plus NUL and are never longer; flags are bytes holding 0 or 1. Each field
// carries its default (the value before any file is read).
struct nuv_config_record {
  // Postage summary: permit holder, mailing agent, customer.
  char PH_PERMIT[5 + 1] = "";     // permit holder's permit number
  char PH_NAM[28 + 1] = "";       // permit holder's name
  char PH_CONTACT[28 + 1] = "";   // permit holder's contact
  char PH_ADD[64 + 1] = "";       // permit holder's street address
  char PH_POB[64 + 1] = "";       // permit holder's PO box
  char PH_CTY[28 + 1] = "";       // permit holder's city
  char PH_STC[2 + 1] = "";        // permit holder's state code
  char PH_ZIP[10 + 1] = "";       // permit holder's ZIP
  char PH_TEL[28 + 1] = "";       // permit holder's telephone
  char MA_NAM[28 + 1] = "";       // mailing agent's name
  char MA_CONTACT[28 + 1] = "";   // mailing agent's contact
  char MA_ADD[64 + 1] = "";       // mailing agent's address
  char MA_CTY[28 + 1] = "";       // mailing agent's city
  char MA_STC[2 + 1] = "";        // mailing agent's state code
  char MA_ZIP[10 + 1] = "";       // mailing agent's ZIP
  char MA_TEL[28 + 1] = "";       // mailing agent's telephone
  char CUS_NAM[28 + 1] = "";      // customer's name
  char CUS_CONTACT[28 + 1] = "";  // customer's contact
  char CUS_ADD[64 + 1] = "";      // customer's address
  char CUS_CTY[28 + 1] = "";      // customer's city
  char CUS_STC[2 + 1] = "";       // customer's state code
  char CUS_ZIP[10 + 1] = "";      // customer's ZIP
  // Reporting.
  unsigned char PIN_FED = 0;        // flag
  unsigned char CMD_OVERWRITE = 0;  // flag
  unsigned char CMD_PDF = 0;        // flag
  // Mail preparation.
  char ORIGIN[37 + 1] = "";                     // city, state and ZIP of the mailing's origin
  char reserved[26] = {};                       // no key sets it
  char PRESORT_TEXT[16] = {};                   // the presort program's own 16 characters; no key sets it
  char COUNTY[6 + 1] = "";                      // state code, blank, county number ("+" of the option taken off)
  char COUNTY_STATE[2 + 1] = "";                // from COUNTY: its state code
  int32_t COUNTY_NUMBER = 0;                    // from COUNTY: its county number
  unsigned char COUNTY_NAME_OPTION = 0;         // from COUNTY: set by a "+"; replies show county names
  char CLASS[8 + 1] = "FCM_LTRS";               // mail class (E-codes stored as class names)
  char PERMIT_TYPE[18 + 1] = "Permit Imprint";  // permit imprint, postage meter or stamps
  char MAILID[28 + 1] = "";                     // mailing's identification
  // Periodicals.
  char PUBNAM[28 + 1] = "";   // periodical's name
  char PUBNUM[28 + 1] = "";   // periodical's number
  char PUBEDT[28 + 1] = "";   // periodical's edition
  char GHOSTNUM[5 + 1] = "";  // ghost number
  // Mail piece.
  int32_t PER_TRAY = 0;             // pieces per 2-foot letter tray, 28 to 3000; 0 not set
  double WSP_LBS = 0.0625;          // weight of one piece in pounds (single precision value)
  int32_t WSP_10000THS = 625;       // the same weight in ten-thousandths of a pound, 1 to 50000
  float HEIGHT = 0;                 // inches
  float WIDTH = 0;                  // inches
  float THICKNESS = 0;              // inches
  int32_t SACK_MAX = 70;            // pounds per sack, 40 to 70
  unsigned char CARDS = 0;          // flag
  unsigned char CRIS_SORT = 0;      // flag
  unsigned char NON_AUTO = 0;       // flag
  unsigned char NON_PROFIT = 0;     // flag
  unsigned char NEWS = 0;           // flag
  unsigned char NONMACHINABLE = 0;  // flag
  // Delimited lists.
  char DFLD_QUAL = '"';          // text qualifier; 0 none
  char DFLD_DELIM = ',';         // field delimiter
  int32_t SPC_DELIM = 8192;      // longest delimited record in characters
  char SPC_FSPEC[256 + 1] = "";  // file specification of the header translation file
  // Presort.
  unsigned char EMM_TRAY = 0;           // flag
  unsigned char SCF_DISCOUNT = 0;       // flag
  unsigned char ADC_DISCOUNT = 0;       // flag
  char MAILERID[9 + 1] = "";            // Mailer ID, 6 or 9 digits
  unsigned char IMB_DATA = 0;           // flag
  unsigned char OEL_1ST_ONLY = 0;       // flag
  unsigned char EDIT_CASE = 0;          // 0, 1 or 2
  char XTRA_NAD_DATA[64 + 1] = "";      // extra name and address data
  char PRESORT_OVERRIDE[128 + 1] = "";  // the presort's override string
  char CRID[32] = "";                   // the presort's override text; no key sets it
  char CRID2[16] = "";                  // the presort's second override text; no key sets it
  char CUSTOMIZE_STIDS[9 + 1] = "";     // three service type identifiers of 3 characters
  char STID_FCM[3 + 1] = "";            // from CUSTOMIZE_STIDS: First-Class
  char STID_STD[3 + 1] = "";            // from CUSTOMIZE_STIDS: Standard Mail
  char STID_PER[3 + 1] = "";            // from CUSTOMIZE_STIDS: Periodicals
  // Address server.
  int32_t SVC_ENABLE = 8;               // services: 4 EWS, 8 SuiteLink, 16 eLOT, 32 RDI, 64 LACSLink, 128 proper case
  int32_t POOL_THREADS = 0;             // pool threads, 0 or 3 to 32
  int32_t PERS_THREADS = 0;             // persistent-connection threads, 0 to 256
  int32_t PERS_TIMEOUT = 600;           // idle seconds of a persistent connection, at least 5
  char SVC_HOST[28 + 1] = "localhost";  // host of the address server
  char SVC_PORT[5 + 1] = "7500";        // port of the address server
  // Publication 28 options.
  unsigned char PMB_FORMAT = 3;  // P 0, P3 1, A 2, H 3
  unsigned char FIRM_AT = 1;     // flag
  unsigned char PR_BLDG = 0;     // flag
  unsigned char PR_RR_SHD = 1;   // flag
  unsigned char PR_PO_SHD = 1;   // flag
  unsigned char PHY_MARKUP = 0;  // flag
  unsigned char DEL_LIMIT = 0;   // 0 to 255
  // Server tuning.
  int32_t Z4_DPV_CACHE = 0;    // held in memory: 1 ZIP+4, 2 DPV, 4 LACSLink files
  int32_t LOAD_KEYS = 0;       // key loading mode of the reference data
  char ZP4_PATH[64 + 1] = "";  // folder of the ZIP+4 files
  char DPV_PATH[64 + 1] = "";  // folder of the DPV files
  char LAX_PATH[64 + 1] = "";  // folder of the LACSLink files
  char LOT_PATH[64 + 1] = "";  // folder of the eLOT files
  // Added after the fields a front end knows, so that their offsets stay.
  int32_t PSQL_TIMEOUT = 10;  // seconds a psql statement may run, 1 to 3600
  int32_t REQ_DEADLINE = 30;  // seconds a request or burst block may take from its first byte, 1 to 3600
  int32_t PEER_SLOTS = 0;     // persistent and burst slots one peer may hold; 0: half of PERS_THREADS, at least 1
  int32_t AMS_CACHE_MB = 256;  // megabytes of the reference lookup cache, 0 (off) to 65536
};
static_assert(std::is_standard_layout_v<nuv_config_record> && std::is_trivially_copyable_v<nuv_config_record>,
              "nuv_config is shared by address with a front end: it keeps a C layout");

// The process's settings, exported as data.
NUV_EXPORT nuv_config_record nuv_config;

// Size of the caller's message buffer of ReadConfig: results (which hold a
// path) are cut to fit it.
inline constexpr std::size_t kConfigMessageSize = 512;

// Reads the configuration file at path (a path of the form "C:\NUV\..." maps
// onto NUV_ROOT) into nuv_config, overwriting only the fields of the keys it
// meets. echo 1 (any non-zero value) echoes the settings whose echo mask
// shares a bit with program_mask to the program log (1 address server,
// 8 presort and duplicate detection, 2 and 4 batch list service).
// message: a buffer of at least kConfigMessageSize bytes that receives the
// result; nullptr uses a buffer of the library's own.
// Returns the message buffer, holding
//   ""                                          success
//   "\nERROR: No config file specified\n"       path null or empty
//   "\nERROR %d: Opening config file: %s\n"     errno, path; nothing read
//   "\nERROR %d: Reading config file: %s\n"     errno, path: reading failed (a
//                                               folder, say); lines before the
//                                               failure have taken effect
// Bad values, failed includes and over-long lines are logged warnings, not
// failures.
NUV_EXPORT char* ReadConfig(const char* path, int echo, char* message, int program_mask);

// The validation warnings ("WARNING: Key=%s Value=%s Failed Validation")
// logged by the last ReadConfig, its included files' too, in the order
// logged, so that a program can also show them to its user.
const std::vector<std::string>& config_validation_warnings();

// Saves nuv_config to path, replacing the file only once it is written
// whole; every setting that a key can set is written so that ReadConfig of
// the file into a default record gives the same record. Does not change the
// record. Returns 1 when written; 0 when path is null or empty (no message),
// or when the file cannot be created or written ("\nERROR %d: Opening config
// file: %s\n" or "\nERROR %d: Writing config file: %s\n" on standard error).
NUV_EXPORT int WriteConfig(const char* path);

// Sets every field of nuv_config back to its default.
void config_reset_defaults();

// How this deliverable's reader differs from the others; chosen once per
// process, before the first ReadConfig.
enum class config_profile : unsigned char {
  engine,           // address server library: thread settings checked (at most
                    // 32 pool, 256 persistent threads); empty SVC_HOST -> host name
  engine64,         // 64-bit engine library: as engine, at most 16 and 16
  no_thread_check,  // list management library: no thread-settings check
  program,          // presort and duplicate detection: no thread-settings check,
                    // an empty SVC_HOST stays empty
};

// Selects the profile (default: engine).
void config_use_profile(config_profile profile);
config_profile config_current_profile();
