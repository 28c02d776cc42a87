// PS Form 3553 counts of a batch list job and the file "ps3553.dat".
//
// Counting by the coding level of a record's decoded result text:
//   every record      CNT
//   level 1 or 2      CRT, ZP5
//   level 0           ZP5 when the record has a routing code
//   level 3           ZP4, CRT, ZP5, DPV; AQF H or R: HDF/RDF with a D in
//                     the AQF code from its third character, else HEX/REX;
//                     LACSLink set: LAX; eLOT not empty nor "D0000": LOT;
//                     SuiteLink set: SLK
// EWS is never counted.
//
// ps3553.dat: one line of 29 TAB-separated fields ending CR CR LF (the line
// end the file has always had: CR LF written through a text-mode stream):
//   | n     | content                                                    |
//   |-------|------------------------------------------------------------|
//   | 1-4   | CNT, ZP4, CRT, ZP5                                         |
//   | 5     | data date: revision month "/15/" two-digit revision year   |
//   | 6-9   | today, today + 90, + 180, + 365 days, MM/DD/YY             |
//   | 10-14 | HEX, HDF, REX, RDF, LAX                                    |
//   | 15    | list type description                                      |
//   | 16    | "1"                                                        |
//   | 17-20 | "NUV", the program's version, "Zen*TRAVO", "NUV systems"   |
//   | 21-24 | PH_NAM, PH_POB, PH_ADD, "PH_CTY PH_STC PH_ZIP"             |
//   | 25    | PH_NAM                                                     |
//   | 26-29 | LOT, DPV, EWS, SLK                                         |
//
// Thread-safety: the supervisor alone counts and writes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "batchsvc/result_text.h"

namespace batchsvc {

struct ps3553_counts {
  std::uint32_t CNT = 0, ZP4 = 0, CRT = 0, ZP5 = 0, HEX = 0, HDF = 0, REX = 0, RDF = 0, LAX = 0, LOT = 0, DPV = 0,
                EWS = 0, SLK = 0;
};

void update_ps3553_counts(ps3553_counts* c, const diag_record& d, bool has_routing_code);

// The program's version text in ps3553.dat.
inline constexpr const char* kOvsvcVersion = "1.0";

// The whole line of ps3553.dat for the counts, the data revision (MMYY;
// another text gives month and year 0) and today's day number.
std::string ps3553_line(const ps3553_counts& c, std::string_view revision, int today_daynum,
                        std::string_view list_type_description);

// The list type description of OV_DET's fifth character.
std::string_view list_type_description(char letter);

}  // namespace batchsvc
