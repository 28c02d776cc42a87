// The command handlers that the dispatcher calls by word (command_handler.h
// gives their form). Each answers "<unsupported command>" for a request
// without its fields or its closing ">", or with a number out of range.
//
// | word | fields                  | reply                                   |
// |------|-------------------------|-----------------------------------------|
// | amsv | none                    | "<%s>" the AMS-II data version          |
// | dpvc | 10 (DPV check)          | "<%d>" the DPV result byte              |
// | dpvd | 10 (DPV check)          | "<%d\t%s\t%c\t%c>" byte, footnote text, |
// |      |                         | vacant and no-stat characters           |
// | scfg | none                    | "// NUV copy\r\n" and the configuration |
// |      |                         | file, credentials blanked; loopback     |
// |      |                         | peers only; else "ERROR: See log."      |
// | smap | none                    | "<%lld>" the loaded state keys          |
// | vmem | none                    | logs the cache report,                  |
// |      |                         | "<mem-usage-logged>"                    |
// | z9cd | ZIP+4 as 9 digits       | "<%s>" congressional district, "<-1>"   |
// |      |                         | none, "<-2>" failed, "<-3>" no result   |
// | p... | see below               | painter replies (painter_reply.h)       |
//
// Browse commands: fields n number, t text, c first character.
//
// | word | fields                    | service                             |
// |------|---------------------------|-------------------------------------|
// | pals | n n n t t t t t           | pals_service (state key first)      |
// | palt | n n n                     | palt_service (state key first)      |
// | pbld | n t t t t n n n n n       | pbld_service (flag, 4 texts, flag,  |
// |      |                           | state key, 3 keys)                  |
// | pctd | t c n n                   | pctd_service (state key third)      |
// | pcty | t n n                     | pcty_service (state key second)     |
// | prhc | t n n n                   | prhc_service (state key second)     |
// | pstr | n t t t t t t n n n n n n | pstr_service (flag, 6 texts, flag,  |
// |      |                           | state key, 4 keys)                  |
// | purb | t n n n n n               | purb_service (state key second)     |
// | pzp5 | t n n n n                 | pzp5_service (state key second)     |
// | pzpd | n n                       | pzpd_service (state key first)      |
// | pz2s | t (first 5 characters)    | pz2s_service: "%s\t%d" state, city  |
// | pz4r | n t n t                   | Zip4Range mode 'R' (zip4_commands)  |
// | pz4l | n n n t t t               | Zip4Lookup (zip4_commands)          |
// | psql | the body                  | one SELECT (psql_statement.h);      |
// |      |                           | loopback peers only                 |
//
// State keys must be 0 to STATE_COUNT - 1 and flags 0 or 1; other numbers
// any 32-bit value.
//
// Thread-safety: as command_handler.h (the serving thread's record and
// connection).
#pragma once

#include <string_view>

struct conn_slot;

int handle_amsv(conn_slot& slot, std::string_view request);
int handle_dpvc(conn_slot& slot, std::string_view request);
int handle_dpvd(conn_slot& slot, std::string_view request);
int handle_scfg(conn_slot& slot, std::string_view request);
int handle_smap(conn_slot& slot, std::string_view request);
int handle_vmem(conn_slot& slot, std::string_view request);
int handle_z9cd(conn_slot& slot, std::string_view request);

int handle_pals(conn_slot& slot, std::string_view request);
int handle_palt(conn_slot& slot, std::string_view request);
int handle_pbld(conn_slot& slot, std::string_view request);
int handle_pctd(conn_slot& slot, std::string_view request);
int handle_pcty(conn_slot& slot, std::string_view request);
int handle_prhc(conn_slot& slot, std::string_view request);
int handle_psql(conn_slot& slot, std::string_view request);
int handle_pstr(conn_slot& slot, std::string_view request);
int handle_purb(conn_slot& slot, std::string_view request);
int handle_pz2s(conn_slot& slot, std::string_view request);
int handle_pz4l(conn_slot& slot, std::string_view request);
int handle_pz4r(conn_slot& slot, std::string_view request);
int handle_pzp5(conn_slot& slot, std::string_view request);
int handle_pzpd(conn_slot& slot, std::string_view request);
