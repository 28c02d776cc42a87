// Browse query builders: turn the arguments of a browse command into one
// statement, after counting where the result could be too large.
//
// Each builder leaves its statement in the calling thread's statement
// buffer (result 0) for the browse service to run, or writes a message for
// the front end into the reply and answers:
//
// | code | meaning                          | reply                       |
// |------|----------------------------------|-----------------------------|
// |  0   | the statement is ready           | unchanged                   |
// |  1   | not enough arguments to search   | the message                 |
// |  6   | nothing matches                  | the message                 |
// |  7   | more rows than the maximum       | the message                 |
// | -1   | a statement failed (logged)      | unchanged                   |
//
// Area arguments: a ZIP key, or -1 for the ZIPs of a city group, whose
// sign chooses: negative the ZIPs of the city key given beside it,
// positive (or 0) the ZIPs of the group. A name with '%' or '_' is a LIKE
// pattern, else it is compared for equality; a name found neither way is
// looked for by sound (phonetic columns and the similar-name set). Clue
// words ask the engine's key search (lookup_scorers.h) for the name keys.
// A street key list must be decimal keys joined by ','.
//
// Thread-safety: the calling thread's connection, buffers and similar-name
// set only.
#pragma once

class reply_text;

constexpr int kMostBuildings = 500;
constexpr int kMostStreets = 500;
constexpr int kMostAliases = 800;

// Result codes of the builders.
enum browse_query_code : int {
  kBrowseReady = 0,
  kBrowseNoClue = 1,
  kBrowseNoMatch = 6,
  kBrowseTooMany = 7,
  kBrowseFailed = -1,
};

// Buildings (hgr_N rows with a secondary number, or the one given; firm
// rows included): by street keys (in the group), or in the area, of the
// unit designator when given, named `name` (by clue words when clue is
// set). The statement selects the distinct aps, hgr.apz, sno, hgr.rng,
// uty.uty, pnm.nam, hgr.svc, zp5, hgr.fnm, def and fnm.nam.
[[nodiscard]] int pbld_query(reply_text& reply, bool pr, const char* street_keys, const char* name, const char* unit,
                             const char* secondary, bool clue, int state_key, int group, int zip_key, int city_key);

// Streets: by street keys, or in the area (restricted in Puerto Rico mode
// to an urbanization key, or to the urbanizations whose name ends with the
// urbanization name when it ends in '.', else holds it), of the
// directionals and suffix when given, named `name` (at most 63 characters;
// a final '.' is dropped). The statement selects the distinct aps,
// str.apz, str.rng, sfx.sfx, sdr, apu, nam, the svc bits 2, 4 and 8 as 'X'
// or a blank, and zp5.
[[nodiscard]] int pstr_query(reply_text& reply, bool pr, const char* street_keys, const char* name, const char* predir,
                             const char* postdir, const char* suffix, const char* urbanization, bool clue,
                             int state_key, int group, int zip_key, int city_key, int urbanization_key);

// Street aliases other than kind 'E' in the ZIPs of the city key (ZIP key
// -1) or in the ZIP of zip_text, of the alias name, suffix and directionals
// when given (the rows whose adr has all the bits of the directional
// byte). The statement selects zp5.zp5, the alias name, the alias suffix,
// adr, low, high, oec, the base name, the base suffix, sdr, als.pnm and
// als.typ.
[[nodiscard]] int pals_query(reply_text& reply, int state_key, int city_key, int zip_key, const char* zip_text,
                             const char* predir, const char* alias_name, const char* suffix, const char* postdir);

// Urbanizations of an urbanization key, else of the area; a name other
// than "", "%" and "." keeps those whose name ends with it (when it ends in
// '.', the point dropped) or holds it. The statement selects apu,
// urb.apz, unm.nam, svc bit 1 as 'X' or a blank, zp5 and the city name.
// Returns 0, or 6 (no statement) for a name of more than 32 characters.
[[nodiscard]] int purb_query(const char* urbanization, int state_key, int city_key, int group, int zip_key,
                             int urbanization_key);
