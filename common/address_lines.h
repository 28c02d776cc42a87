// Address-line builders.
//
// After a match the standardised address is printed as lines: a delivery
// line built from the street components (or a PO Box, rural route or
// general delivery form), a last line of city, state and ZIP+4, and up to
// two further lines for a Puerto Rico urbanization, an alternate line, a
// firm or recipient name, or a private mailbox (PMB).
//
// Record types: the first character of a type text. 'G' general delivery,
// 'M' and 'R' route and box records, 'P' PO Box, 'F' firm, any other a
// street or highrise record. A lower-case first character leaves the type
// to the street name: 'P' when the name is "PO BOX", else 'S'. Every
// builder that takes a type text reads it this way.
//
// Texts are NUL-terminated; a null text counts as empty. Output buffers are
// the caller's; a builder writes at most out_size bytes, NUL included, and
// cuts a longer line.
//
// Line options: one value per process, set by ams_aux_ctrl (default 27):
//   bits 1-2  aux mode 0 to 3: where a PMB goes (ams_line_set step 3)
//   bit 4     a Puerto Rico extra line may be used (default off)
//   bit 8     rural-route records may take the alternate line (default on)
//   bit 16    general-delivery and PO Box records may take the alternate
//             line (default on)
//
// Thread-safety: the builders may run on any thread at once; the options
// are read and written atomically, and a change applies to the builders
// that start after it.
#pragma once

#include <cstddef>

constexpr std::size_t kAddressLineSize = 128;  // one line of a line area, NUL included
constexpr int kLineOptionsDefault = 27;
constexpr int kLineOptionAuxMode = 3;
constexpr int kLineOptionExtraLine = 4;
constexpr int kLineOptionRouteAlternate = 8;
constexpr int kLineOptionBoxAlternate = 16;

// The lines of one address: the last line, the delivery line (line one),
// line two and line three.
struct address_line_area {
  char last[kAddressLineSize];
  char one[kAddressLineSize];
  char two[kAddressLineSize];
  char three[kAddressLineSize];
};

// Stores the line options (any value; the bits above are read). Returns 0.
int ams_aux_ctrl(int options) noexcept;

// The current line options.
int ams_line_options() noexcept;

// The option bit that lets a record type take the alternate line: 16 for
// 'G' and 'P', 8 for 'R', and 1 for every other type, which is always
// allowed (1 is not an option bit here).
int pmb_type_flag(char type) noexcept;

// The last line "CITY ST ZIP-ZIP4", or "CITY ST ZIP" when the ZIP+4 is
// empty, into out. Returns out.
char* ams_line_lst(char* out, std::size_t out_size, const char* city, const char* state, const char* zip,
                   const char* zip4) noexcept;

// The same as ams_line_lst, without a result.
void addr_last_line(char* out, std::size_t out_size, const char* city, const char* state, const char* zip,
                    const char* zip4) noexcept;

// The non-empty texts among first to fourth joined by single blanks (a
// street name from its directionals, name and suffix). Returns out.
char* addr_join(char* out, std::size_t out_size, const char* first, const char* second, const char* third,
                const char* fourth) noexcept;

// The delivery line by record type into out. 'G': the street name. 'M'
// and 'R': "NAME BOX PRIMARY", or the name without a primary. 'P': "PO BOX
// PRIMARY", or the name without a primary. Others: primary, directionals,
// name and suffix joined by blanks, then the unit designator and the unit
// number ("#" standing for a missing designator), then the secondary text
// after " # " (after a blank when it begins with "#"). Returns out.
char* ams_line_del(char* out, std::size_t out_size, const char* type, const char* primary, const char* predir,
                   const char* name, const char* suffix, const char* postdir, const char* designator,
                   const char* unit, const char* secondary) noexcept;

// The delivery line of a burst result line. As ams_line_del, with a street
// name of "PO BOX" taken as type 'P', and its own secondary part: the
// designator after one blank (two with double_space) and the unit number
// after it; a unit number without designator after " # " ("  # " with
// double_space, "# " on an empty line); the secondary text after one blank
// (two with double_space) when it begins with "#", else as the unit number.
// Nothing stands before the first part of an empty line.
// Returns the length of the line before the designator or unit number, or
// 0 when there is neither.
int addr_box_line(char* out, std::size_t out_size, const char* type, const char* primary, const char* predir,
                  const char* name, const char* suffix, const char* postdir, const char* designator,
                  const char* unit, const char* secondary, int double_space) noexcept;

// Codes of the auxiliary line that ams_line_set chose.
inline constexpr const char* kAuxChoseNothing = "0";  // also the urbanization
inline constexpr const char* kAuxChoseAlternate = "255";
inline constexpr const char* kAuxChoseFirmRecord = "32768";
inline constexpr const char* kAuxChoseFirmLine = "16711680";

// Builds lines one, two and three of `area` (the last line is left alone):
// 1. A primary or unit number beginning with "-" has it printed as "0".
// 2. The auxiliary line: the firm line for a type 'F' record with one;
//    otherwise, in "PR" only, the urbanization, else the alternate line
//    when the type may take it (pmb_type_flag), else, when the type text
//    holds no "Y", the firm line if option bit 4 is set.
// 3. A PMB goes on the delivery line or on a line of its own by the aux
//    mode: 0 own line; 1 the delivery line when step 2 chose a line; 2 the
//    delivery line; 3 the delivery line when input_lines is below 2 (below
//    3 for "PR" with an urbanization or alternate line).
// 4. Line one: the delivery line (as ams_line_del; with `spacing`, every
//    separator is two blanks and an empty directional, name or suffix keeps
//    its place), then " PMB n" when the PMB is on it.
// 5. Line two: the auxiliary line.
// 6. The next free line: with "Y" in the type text and a firm line, the
//    firm line (plus " PMB n" when the PMB has its own line); else "PMB n"
//    when the PMB has its own line.
// A lower-case type keeps `spacing` only for a "PO BOX" name.
// Returns one of the kAuxChose codes: kAuxChoseNothing for the
// urbanization or no choice, kAuxChoseAlternate, kAuxChoseFirmRecord for
// the firm line of a type 'F' record with no "G" after the type letter,
// kAuxChoseFirmLine for any other firm line.
const char* ams_line_set(address_line_area& area, const char* type, const char* urbanization,
                         const char* alternate, const char* firm, const char* primary, const char* predir,
                         const char* name, const char* suffix, const char* postdir, const char* designator,
                         const char* unit, const char* secondary, const char* pmb, const char* state,
                         int input_lines, int spacing) noexcept;

// The front end's auxiliary line: empty outside "PR"; in "PR" the
// urbanization, else the alternate line when the type may take it, else
// the extra line when option bit 4 is set, else empty. Returns one of the
// given texts, or a static empty text.
const char* ams_line_aux(const char* type, const char* urbanization, const char* alternate, const char* extra,
                         const char* name, const char* state) noexcept;

// Where a PMB goes for the front end: 0 without a PMB. Aux mode 3: 1 when
// lines is at most 1 (at most 2 for "PR" with an urbanization or alternate
// line), else 0. Aux mode 1: in "PR", 1 when there is an urbanization, an
// alternate line the type may take, or an extra line with option bit 4;
// else 0. Aux modes 0 and 2: the aux mode itself.
int ams_pmb_alternate(const char* type, const char* urbanization, const char* alternate, const char* extra,
                      const char* name, const char* pmb, const char* state, int lines) noexcept;

// Fits names, two further lines r and s, and a delivery line d into at most
// max_lines lines, written to out[0..3] (each out_size bytes; out[3] holds
// the delivery line). A PMB line ("PMB ..." in s, else in r) joins the
// delivery line when there are too many lines; the names take the lowest
// free line above the delivery line ("RECIPIENT" without a name), two names
// two lines when they fit, else one line "NAME SECOND".
// Returns -1 when the result fits in max_lines lines, else 0.
int ams_reduce_lines(int max_lines, const char* name, const char* second_name, const char* r, const char* s,
                     const char* d, char* const out[4], std::size_t out_size) noexcept;
