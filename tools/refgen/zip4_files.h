// The ZIP+4 files of a universe (refdata/zip4_format.h, encoded by
// refdata/zip4_writer.h): "<ST><MMYY>.ZP4" for every state of the
// universe, also a state without ranges, since the server opens the file of
// every state that has ZIPs.
//
// Blocks of a state's file, in file order, and the AMS-II rows that point
// at them (the kinds are those of zip4_format.h):
//
// | block                                     | kind | column             |
// |-------------------------------------------|------|--------------------|
// | the head block                            | 0    | none               |
// | each ZIP's `po_boxes`                     | 1    | zp5_N.rng          |
// | each street's `ranges`                    | 0    | str_N.rng          |
// | each highrise's `ranges`, then its        | 3    | hgr_N.rng          |
// | `default_ranges`                          | 3    | hgr_N.def          |
// | each firm's `ranges`                      | 3    | hgr_N.rng          |
// | each route's `ranges`                     | 2    | rhc_N.rng          |
//
// The head block, one non-delivery record that no row points at, keeps
// offset 0 free: a default-secondaries block (`def`) is looked up with its
// offset negated, and -0 is 0; and the engine takes a street block of 0
// for none. An empty list makes no block and leaves its column NULL.
//
// A description range becomes one record:
//
// | description           | record                                          |
// |-----------------------|-------------------------------------------------|
// | "range" [low, high]   | a numeric range when both are decimal numbers    |
// |                       | without leading zeros (low below 2^31, high      |
// |                       | below 2^32) and "text" is not set; else a text   |
// |                       | range                                            |
// | "default": true       | a record without number ("-DR-")                 |
// | "name"                | a special record's name (a text record)          |
// | "parity"              | the parity; without it the low's ('B' for names) |
// | "addon" low or        | the add-on; a high makes an add-on range (kinds  |
// | [low, high]           | 1 and 3)                                         |
// | "code" NDEL           | a non-delivery record                            |
// | "code" ALTR/FIRM/BLDG | a special record (kind 0), route "BLDG"/"FIRM"   |
// | "route"               | the route; absent in kind 2: the caller's route  |
// | "city"                | city key: the apn of that non-postal name        |
// | "aux", "mark_l"       | the auxiliary number, the L mark                 |
//
// Thread-safety: pure; any thread.
#pragma once

#include <string>
#include <vector>

#include "tools/refgen/amsii_rows.h"
#include "tools/refgen/data_files.h"
#include "tools/refgen/universe.h"

// Appends the file of one state (`where` names it in errors, "states[3]")
// and writes its block offsets into the state's tables in rows.
bool add_zip4_state_file(const u_state& st, const std::string& where, const std::string& version, amsii_rows& rows,
                         std::vector<data_file>& files, std::string& error);

// Appends the state files to files and writes the block offsets into rows.
// Returns false with error naming the description entry at fault.
bool add_zip4_files(const universe& u, const std::string& version, amsii_rows& rows, std::vector<data_file>& files,
                    std::string& error);
