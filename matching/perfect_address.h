// Whether a street candidate repeats the input exactly: its standard lines
// are the lines the address was written with.
//
// Thread-safety: works on the calling thread's record only.
#pragma once

struct thread_record;
struct phy_candidate;

// Results of perfect_address.
constexpr int ADDRESS_NOT_PERFECT = 0;
constexpr int ADDRESS_VISIBLY_PERFECT = 1;  // the lines agree (address bit 43)
constexpr int ADDRESS_PERFECT = 2;          // and nothing was changed or taken as an alias (address bit 44)

// Compares the candidate's standard last line with the input's last line
// (over the input's length), its delivery line with the input's delivery
// text (the stored line before the last without delivery-line kinds, else
// the tokens of the street part joined by blanks) and its auxiliary lines
// with the stored lines above. Perfect: all agree and none of the address
// bits 2, 4, 5, 26 or 32-39 is set (in Puerto Rico also bit 47 with an
// urbanization name, bit 46 without). Visibly perfect: the last and
// delivery lines agree and none of the bits 32-39 is set. Sets the
// result's address bit, and the address's perfect mark unless the
// candidate's ZIP is a unique ZIP. REQUIRES: the candidate's address flags
// are those of r (scoring under way) and r.apz_cz is its ZIP's city.
int perfect_address(thread_record& r, const phy_candidate& c);
