/*
 * Ties the text of a configuration file to the record. A row of config_keys joins a key's spelling
 * to its check, its echo mask and the functions, instantiated for one member of nuv_config_record
 * or written for one key, that store and write the value. config_key_find searches these rows
 * first and then the rows a program registered with config_use_program_keys. The smaller tables
 * translate values, such as E240 to PER_LTRS, and config_write_layout names its keys by text, so
 * the order of a saved file does not depend on the key numbers. The registered span is the only
 * state here that changes at run time.
 */
#include "common/config_keys.h"

#include <cstring>

#include "common/config_values.h"

namespace {
using R = nuv_config_record;
}  // namespace

// Columns: key, check argument, check, echo mask, binding (field and rules).
constinit const CONFIG_KEY config_keys[] = {
    {"PH_PERMIT", "5", cfg_max_len, 8, config_text<&R::PH_PERMIT>},
    {"PH_NAM", "28", cfg_max_len, 15, config_text<&R::PH_NAM>},
    {"PH_CONTACT", "28", cfg_max_len, 8, config_text<&R::PH_CONTACT>},
    {"PH_ADD", "64", cfg_max_len, 8, config_text<&R::PH_ADD>},
    {"PH_POB", "64", cfg_max_len, 8, config_text<&R::PH_POB>},
    {"PH_CTY", "28", cfg_max_len, 8, config_text<&R::PH_CTY>},
    {"PH_STC", "2", cfg_max_len, 8, config_text<&R::PH_STC>},
    {"PH_ZIP", "10", cfg_max_len, 8, config_text<&R::PH_ZIP>},
    {"PH_TEL", "28", cfg_max_len, 8, config_text<&R::PH_TEL>},
    {"MA_NAM", "28", cfg_max_len, 8, config_text<&R::MA_NAM>},
    {"MA_CONTACT", "28", cfg_max_len, 8, config_text<&R::MA_CONTACT>},
    {"MA_ADD", "64", cfg_max_len, 8, config_text<&R::MA_ADD>},
    {"MA_CTY", "28", cfg_max_len, 8, config_text<&R::MA_CTY>},
    {"MA_STC", "2", cfg_max_len, 8, config_text<&R::MA_STC>},
    {"MA_ZIP", "10", cfg_max_len, 8, config_text<&R::MA_ZIP>},
    {"MA_TEL", "28", cfg_max_len, 8, config_text<&R::MA_TEL>},
    {"CUS_NAM", "28", cfg_max_len, 8, config_text<&R::CUS_NAM>},
    {"CUS_CONTACT", "28", cfg_max_len, 8, config_text<&R::CUS_CONTACT>},
    {"CUS_ADD", "64", cfg_max_len, 8, config_text<&R::CUS_ADD>},
    {"CUS_CTY", "28", cfg_max_len, 8, config_text<&R::CUS_CTY>},
    {"CUS_STC", "2", cfg_max_len, 8, config_text<&R::CUS_STC>},
    {"CUS_ZIP", "10", cfg_max_len, 8, config_text<&R::CUS_ZIP>},
    {"PIN_FED", nullptr, cfg_yes_no, 0, config_flag<&R::PIN_FED>},
    {"CMD_OVERWRITE", nullptr, cfg_yes_no, 0, config_flag<&R::CMD_OVERWRITE>},
    {"ORIGIN", "37", cfg_max_len, 8, config_text<&R::ORIGIN>},
    {"COUNTY", "7", cfg_max_len, 8, config_county},
    {"CLASS", "FCM_LTRS,E140,FCM_FLTS,E141,STD_LTRS,E640,STD_FLTS,E641,PER_LTRS,E240,PER_FLTS,E241", cfg_in_list, 8,
     config_class},
    {"PERMIT_TYPE", "PERMIT IMPRINT,PI,POSTAGE METER,PM,PRECANCELED STAMPS,PS", cfg_in_list, 8,
     config_text<&R::PERMIT_TYPE>},
    {"MAILID", "28", cfg_max_len, 8, config_text<&R::MAILID>},
    {"PUBNAM", "28", cfg_max_len, 8, config_text<&R::PUBNAM>},
    {"PUBNUM", "28", cfg_max_len, 8, config_text<&R::PUBNUM>},
    {"PUBEDT", "28", cfg_max_len, 8, config_text<&R::PUBEDT>},
    {"GHOSTNUM", "5", cfg_max_len, 8, config_text<&R::GHOSTNUM>},
    {"PER_TRAY", nullptr, nullptr, 8, config_per_tray},
    {"WSP_LBS", nullptr, nullptr, 8, config_weight},
    {"HEIGHT", nullptr, nullptr, 8, config_measure<&R::HEIGHT>},
    {"WIDTH", nullptr, nullptr, 8, config_measure<&R::WIDTH>},
    {"THICKNESS", nullptr, nullptr, 8, config_measure<&R::THICKNESS>},
    {"SACK_MAX", nullptr, nullptr, 8, config_sack_max},
    {"CARDS", nullptr, cfg_yes_no, 8, config_flag<&R::CARDS>},
    {"CRIS_SORT", nullptr, cfg_yes_no, 8, config_flag<&R::CRIS_SORT>},
    {"NON_AUTO", nullptr, cfg_yes_no, 8, config_flag<&R::NON_AUTO>},
    {"NON_PROFIT", nullptr, cfg_yes_no, 8, config_flag<&R::NON_PROFIT>},
    {"NEWS", nullptr, cfg_yes_no, 8, config_flag<&R::NEWS>},
    {"NONMACHINABLE", nullptr, cfg_yes_no, 8, config_flag<&R::NONMACHINABLE>},
    {"DFLD_QUAL", nullptr, nullptr, 10, config_qualifier},
    {"DFLD_DELIM", nullptr, nullptr, 10, config_delimiter},
    {"SPC_DELIM", nullptr, nullptr, 10, config_spc_delim},
    {"SPC_FSPEC", "256", cfg_max_len, 10, config_text<&R::SPC_FSPEC>},
    {"EMM_TRAY", nullptr, cfg_yes_no, 8, config_flag<&R::EMM_TRAY>},
    {"SCF_DISCOUNT", nullptr, cfg_yes_no, 8, config_flag<&R::SCF_DISCOUNT>},
    {"ADC_DISCOUNT", nullptr, cfg_yes_no, 8, config_flag<&R::ADC_DISCOUNT>},
    {"MAILERID", "9", cfg_max_len, 8, config_text<&R::MAILERID>},
    {"IMB_DATA", nullptr, cfg_yes_no, 8, config_flag<&R::IMB_DATA>},
    {"OEL_1ST_ONLY", nullptr, cfg_yes_no, 8, config_flag<&R::OEL_1ST_ONLY>},
    {"EDIT_CASE", nullptr, nullptr, 8, config_byte<&R::EDIT_CASE>},
    {"XTRA_NAD_DATA", "64", cfg_max_len, 8, config_text<&R::XTRA_NAD_DATA>},
    {"PRESORT_OVERRIDE", "128", cfg_max_len, 8, config_text<&R::PRESORT_OVERRIDE>},
    {"CUSTOMIZE_STIDS", "9", cfg_max_len, 8, config_stids},
    {"MYNUV", "64", cfg_max_len, 1, config_ignored},
    {"SVC_TYPE", nullptr, nullptr, 15, config_deprecated},
    {"SVC_ENABLE", nullptr, nullptr, 3, config_services},
    {"POOL_THREADS", nullptr, nullptr, 1, config_number<&R::POOL_THREADS>},
    {"PERS_THREADS", nullptr, nullptr, 1, config_number<&R::PERS_THREADS>},
    {"PERS_TIMEOUT", nullptr, nullptr, 1, config_pers_timeout},
    {"SVC_HOST", "28", cfg_max_len, 3, config_host},
    {"SVC_PORT", "5", cfg_max_len, 3, config_text<&R::SVC_PORT>},
    {"PMB_FORMAT", "P,P3,A,H", cfg_in_list, 3, config_pmb_format},
    {"FIRM_AT", nullptr, nullptr, 3, config_firm_at},
    {"PR_BLDG", nullptr, cfg_yes_no, 3, config_flag<&R::PR_BLDG>},
    {"PR_RR_SHD", nullptr, cfg_yes_no, 3, config_flag<&R::PR_RR_SHD>},
    {"PR_PO_SHD", nullptr, cfg_yes_no, 3, config_flag<&R::PR_PO_SHD>},
    {"PHY_MARKUP", nullptr, cfg_yes_no, 1, config_flag<&R::PHY_MARKUP>},
    {"DEL_LIMIT", nullptr, nullptr, 1, config_byte<&R::DEL_LIMIT>},
    {"Z4_DPV_CACHE", nullptr, nullptr, 1, config_number<&R::Z4_DPV_CACHE>},
    {"LOAD_KEYS", nullptr, nullptr, 1, config_number<&R::LOAD_KEYS>},
    {"ZP4_PATH", "64", cfg_max_len, 1, config_text<&R::ZP4_PATH>},
    {"DPV_PATH", "64", cfg_max_len, 1, config_text<&R::DPV_PATH>},
    {"LAX_PATH", "64", cfg_max_len, 1, config_text<&R::LAX_PATH>},
    {"LOT_PATH", "64", cfg_max_len, 1, config_text<&R::LOT_PATH>},
    // Added after the original 80 rows so that their numbers stay; lets a
    // saved CMD_PDF flag read back.
    {"CMD_PDF", nullptr, cfg_yes_no, 0, config_flag<&R::CMD_PDF>},
    // The time limit of the address server's psql statements.
    {"PSQL_TIMEOUT", nullptr, nullptr, 1, config_psql_timeout},
    // The address server's bounds on slow and greedy clients.
    {"REQ_DEADLINE", nullptr, nullptr, 1, config_req_deadline},
    {"PEER_SLOTS", nullptr, nullptr, 1, config_peer_slots},
    // The bound of the reference lookup cache.
    {"AMS_CACHE_MB", nullptr, nullptr, 1, config_ams_cache_mb},
};

namespace {
// A view of the registering program's array, not a copy of it. It starts out empty, so lookups see
// the shared table alone until config_use_program_keys runs. No lock guards it, so it has to be
// set while a single thread runs: a lookup on another thread during the assignment could pair the
// new pointer with the old length.
std::span<const CONFIG_KEY> g_program_keys;
}  // namespace

// Replaces the earlier span instead of adding to it: registering two rows and then three others
// leaves three, and an empty span drops them all. Just the pointer and the length are kept, so the
// array has to live as long as lookups are made or a returned row is used. A static constant array
// fits; an array local to a function that returns does not.
void config_use_program_keys(std::span<const CONFIG_KEY> rows) { g_program_keys = rows; }

// Walks the rows one by one and returns the first whose key equals the argument byte for byte, so
// blanks and letter case count: "SVC_HOST" gives row 65, "SVC_HOST " gives null. key must not be
// null, since strcmp reads it, and the same holds for the key of a registered row. The result
// points into the table itself. For a shared row, subtracting config_keys from it gives the key's
// number; a registered row lies in another array and has no such number.
const CONFIG_KEY* config_key_find(const char* key) {
  // The shared rows come first, so a registered row that repeats a shared key is never reached and
  // cannot change how that key is checked or stored. The cost grows with the position: PH_PERMIT
  // takes one comparison, AMS_CACHE_MB takes 85.
  for (const CONFIG_KEY& row : config_keys) {
    // strcmp gives 0 only when both texts also end at the same place, so a key does not match a
    // longer one that begins with it. row has to be a reference: with a copy, the address returned
    // would be that of a local variable and dangle.
    if (std::strcmp(row.key, key) == 0) return &row;
  }
  // Runs zero times when nothing is registered. Otherwise it starts after all shared rows have
  // failed to match, so a key unknown to both costs 85 comparisons plus one for each registered
  // row.
  for (const CONFIG_KEY& row : g_program_keys) {
    // Among registered rows the earlier one wins as well, so a duplicate further down has no
    // effect.
    if (std::strcmp(row.key, key) == 0) return &row;
  }
  // Null is the ordinary answer for an unknown key, so a caller has to test the result before
  // using the row.
  return nullptr;
}

// Columns: E-code, class name stored in its place.
constinit const config_class_code config_class_codes[] = {
    {"E140", "FCM_LTRS"}, {"E141", "FCM_FLTS"}, {"E640", "STD_LTRS"},
    {"E641", "STD_FLTS"}, {"E240", "PER_LTRS"}, {"E241", "PER_FLTS"},
};

// Columns: name, bit it adds, report text, logged whatever the echo.
constinit const config_service_name config_service_names[] = {
    {"EWS", 4, "EWS set", false},
    {"LOT", 16, "LOT set", false},
    {"RDI", 32, "RDI set", false},
    {"LAX", 64, "LAX set", false},
    {"PRC", 128, "PRC (ProperCase) set", false},
    // SuiteLink is always on (bit 8 is part of every value).
    {"SLK", 0, "SLK set -- Cycle-N Requires SLK", true},
};

// Index: the stored number.
constinit const char* const config_pmb_formats[] = {"P", "P3", "A", "H"};

// A saved file, in order. Columns: section line, or the key written there.
// EMM_TRAY to CUSTOMIZE_STIDS are presort settings and follow the other
// mail-preparation keys.
constinit const config_write_row config_write_layout[] = {
    {"\n[PROFILE POSTAGE_SUMMARY]\n", nullptr},
    {nullptr, "PH_PERMIT"},
    {nullptr, "PH_NAM"},
    {nullptr, "PH_CONTACT"},
    {nullptr, "PH_ADD"},
    {nullptr, "PH_POB"},
    {nullptr, "PH_CTY"},
    {nullptr, "PH_STC"},
    {nullptr, "PH_ZIP"},
    {nullptr, "PH_TEL"},
    {nullptr, "MA_NAM"},
    {nullptr, "MA_CONTACT"},
    {nullptr, "MA_ADD"},
    {nullptr, "MA_CTY"},
    {nullptr, "MA_STC"},
    {nullptr, "MA_ZIP"},
    {nullptr, "MA_TEL"},
    {nullptr, "CUS_NAM"},
    {nullptr, "CUS_CONTACT"},
    {nullptr, "CUS_ADD"},
    {nullptr, "CUS_CTY"},
    {nullptr, "CUS_STC"},
    {nullptr, "CUS_ZIP"},
    {nullptr, "GHOSTNUM"},
    {"\n[PROFILE MAIL_PREPARATION]\n", nullptr},
    {nullptr, "ORIGIN"},
    {nullptr, "COUNTY"},
    {nullptr, "CLASS"},
    {nullptr, "PERMIT_TYPE"},
    {nullptr, "MAILID"},
    {nullptr, "PER_TRAY"},
    {nullptr, "WSP_LBS"},
    {nullptr, "HEIGHT"},
    {nullptr, "WIDTH"},
    {nullptr, "THICKNESS"},
    {nullptr, "SACK_MAX"},
    {nullptr, "CARDS"},
    {nullptr, "CRIS_SORT"},
    {nullptr, "NON_AUTO"},
    {nullptr, "NON_PROFIT"},
    {nullptr, "NONMACHINABLE"},
    {nullptr, "EMM_TRAY"},
    {nullptr, "SCF_DISCOUNT"},
    {nullptr, "ADC_DISCOUNT"},
    {nullptr, "MAILERID"},
    {nullptr, "IMB_DATA"},
    {nullptr, "OEL_1ST_ONLY"},
    {nullptr, "EDIT_CASE"},
    {nullptr, "XTRA_NAD_DATA"},
    {nullptr, "PRESORT_OVERRIDE"},
    {nullptr, "CUSTOMIZE_STIDS"},
    {"\n[PROFILE PERIODICALS]\n", nullptr},
    {nullptr, "PUBNAM"},
    {nullptr, "PUBNUM"},
    {nullptr, "PUBEDT"},
    {nullptr, "NEWS"},
    {"\n[PROFILE REPORTING]\n", nullptr},
    {nullptr, "PIN_FED"},
    {nullptr, "CMD_OVERWRITE"},
    {nullptr, "CMD_PDF"},
    {"\n[PROFILE DELIMITED]\n", nullptr},
    {nullptr, "DFLD_QUAL"},
    {nullptr, "DFLD_DELIM"},
    {nullptr, "SPC_DELIM"},
    {nullptr, "SPC_FSPEC"},
    {"\n[PROFILE ADDRESS_SERVER]\n", nullptr},
    {nullptr, "SVC_ENABLE"},
    {nullptr, "POOL_THREADS"},
    {nullptr, "PERS_THREADS"},
    {nullptr, "PERS_TIMEOUT"},
    {nullptr, "SVC_HOST"},
    {nullptr, "SVC_PORT"},
    {"\n[PROFILE PUB28_OPTIONS]\n", nullptr},
    {nullptr, "PMB_FORMAT"},
    {nullptr, "FIRM_AT"},
    {nullptr, "PR_BLDG"},
    {nullptr, "PR_RR_SHD"},
    {nullptr, "PR_PO_SHD"},
    {nullptr, "PHY_MARKUP"},
    {nullptr, "DEL_LIMIT"},
    {"\n[PROFILE SERVER_TUNING]\n", nullptr},
    {nullptr, "Z4_DPV_CACHE"},
    {nullptr, "LOAD_KEYS"},
    {nullptr, "PSQL_TIMEOUT"},
    {nullptr, "REQ_DEADLINE"},
    {nullptr, "PEER_SLOTS"},
    {nullptr, "AMS_CACHE_MB"},
    // Two opening brackets: the section name the file format has always had.
    {"\n[[PROFILE WIN32_ALT_PATHS]\n", nullptr},
    {nullptr, "ZP4_PATH"},
    {nullptr, "DPV_PATH"},
    {nullptr, "LAX_PATH"},
    {nullptr, "LOT_PATH"},
};
