// The DPV result byte (dpv_result) of an address.
//
// dpv_result after a confirmed lookup (bits 1-0 not 0):
//   bits 1-0  3 confirmed (Y), 2 primary confirmed, secondary not (S),
//             1 secondary missing on a highrise or firm default (D)
//   4         CMRA
//   8         the input carries a private mailbox (PMB)
//   32        no-stat
//   64        vacant
// Without a confirmed lookup it is one of the fixed values below, each with
// the PMB bit added when the caller says so. 255 means not computed.
//
// Thread-safety: any thread, between dpv_open and dpv_tables_close.
#pragma once

#include <cstdint>
#include <string_view>

constexpr uint8_t kDpvNotComputed = 255;

// Bits of a confirmed result.
constexpr uint8_t kDpvConfirmed = 3;              // Y
constexpr uint8_t kDpvSecondaryNotConfirmed = 2;  // S
constexpr uint8_t kDpvSecondaryMissing = 1;       // D
constexpr uint8_t kDpvCmra = 4;
constexpr uint8_t kDpvPmb = 8;
constexpr uint8_t kDpvNoStat = 32;
constexpr uint8_t kDpvVacant = 64;

// Fixed values.
constexpr uint8_t kDpvNotConfirmed = 0;          // looked up, not found (or the lookup failed)
constexpr uint8_t kDpvNotApplicable = 3;         // military, general delivery, unique ZIP, '$'
constexpr uint8_t kDpvNoPrimary = 16;            // no primary number, not a box record
constexpr uint8_t kDpvNoPrimaryBox = 32;         // no primary number on a box record ('P', 'R')
constexpr uint8_t kDpvNoPrimaryPhysical = 20;    // "<PHY..._NO_PRIMARY>"
constexpr uint8_t kDpvNoPrimaryRouteOrBox = 36;  // "<RHC..." or "<POB..._NO_PRIMARY>"
constexpr uint8_t kDpvNoPrimaryMilitary = 52;    // "<MIL..._NO_PRIMARY>"
constexpr uint8_t kDpvNoAddon = 4;               // no numeric add-on
constexpr uint8_t kDpvNoAddonWithRoute = 64;     // no numeric add-on, but a carrier route

// The DPV result byte of an address. record_type: the candidate's record
// type letter followed by its flag letters; zip: 5 characters; addon: 4
// digits (or '.') for a lookup; observation: the name of the match
// observation (such as "<PHY_NO_PRIMARY>"). Every text may come from a
// client and may be of any length. With a numeric add-on: 3 for a unique
// ZIP, record type 'M' or 'G' or a '$' flag; 32 or 16 without primary;
// else the lookup's result: a primary over 10 characters is looked up
// empty, a secondary over 8 characters too, a leading '0' of either as
// '-'; a designator or secondary that keeps the point from being found is
// dropped and the point looked up again. A lookup that fails (a bad
// argument, no table for the ZIP's section, a read failure) gives 0, not
// confirmed, and is logged under "dpv_interface()".
uint8_t dpv_interface(std::string_view record_type, std::string_view carrier_route, std::string_view zip,
                      std::string_view addon, std::string_view primary, std::string_view designator,
                      std::string_view secondary, std::string_view observation, bool pmb, bool unique_zip);
