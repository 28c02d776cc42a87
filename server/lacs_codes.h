// The texts of the LACSLink result code of an address (the LACSLink
// status, address_words::lacs_result) in the replies.
//
//   status  meaning                                  return code  burst tag
//   0       no LACSLink case, or LACSLink not asked   -            -
//   1       case not in the LACSLink index           "00"         "L=N00"
//   2       several conversions, none picked         "14"         "L=Y14"
//   3       converted                                "01"         "L=YA"
//   4       converted without the secondary          "92"         "L=S92"
//   6       false positive                           "13"         "L=F"
//   7       no LACSLink street record                -            -
//   8       the street search ended in a tie         -            -
//
// The return code is appended to the AQF code by the record and label
// replies; the burst tag ends the burst result line. Any other status (5,
// a line without new address, among them) has no texts, and the record
// reply logs it.
//
// Constant table; any thread may call these functions.
#pragma once

// The return code of a status; the empty text when it has none.
const char* lacs_return_code(int status) noexcept;

// The burst tag of a status; the empty text when it has none.
const char* lacs_burst_tag(int status) noexcept;

// True for the statuses of the table above, false for any other.
bool lacs_status_known(int status) noexcept;
