// The q_rprt.txt lines of the containers: one TAB-separated line for every
// portion of a package placed in a tray or sack, ended by LF.
//
//   First-Class (12 fields): tray, container word or tray kind, word,
//     destination, two further texts, 5-digit, 3-digit, AADC or ADC,
//     mixed, running total, SCF flag
//   letters, Standard Mail (13 fields):
//     tray, kind, word, destination, second text, large route, small
//     route, 5-digit, 3-digit, AADC, mixed AADC, running total, SCF flag
//   letters, Periodicals (13 fields):
//     tray, kind, word, destination, second text, zone text, large route,
//     small route, 5-digit, 3-digit, AADC, mixed AADC, running total
//   flats, Standard Mail (14 fields):
//     sack, sack word, word, sack destination, two package texts, large
//     route, small route, 5-digit, 3-digit, ADC, mixed ADC, running total,
//     SCF flag
//   flats, Periodicals (14 fields):
//     sack, sack word, word, sack destination, two package texts, zone
//     text, large route, small route, 5-digit, 3-digit, ADC, origin mixed
//     ADC or mixed ADC, running total
// The pieces stand in the one count field of their column; the others are
// empty. Periodicals carry the package's zone text in place of the SCF flag.
//
// Thread-safety: pure functions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "presort/core/presort_levels.h"

namespace pave {

// The count columns of a line (and the statement columns of run_tallies).
enum line_column : int {
  kColumnLargeRoute = 0,
  kColumnSmallRoute = 1,
  kColumnFiveDigit = 2,
  kColumnThreeDigit = 3,
  kColumnAdc = 4,
  kColumnMixed = 5,
};

// The package word and count column of an automation group LEVEL:
//   3 "5DG", 4 "5DGS" (5-digit); 5 "3DG", 6 "3DGS" (3-digit, or AADC when
//   `small`: a 3-digit letters run below 150 pieces); 7 "AADC", 8 "ADC";
//   9 "OMX", 10 "MAAD", 11 "MADC" (mixed). nullopt for any other LEVEL.
struct level_line {
  const char* word;
  line_column column;
};
std::optional<level_line> automation_line(int level, bool small);

// One placement.
struct placement {
  int32_t number = 0;      // tray or sack number
  std::string container;   // tray kind ("1", "2", "E") or sack word
  const char* word = "";   // package word
  std::string texts[3];    // destination and further texts (Standard Mail and Periodicals letters use two)
  std::string zone;        // Periodicals
  line_column column = kColumnFiveDigit;
  int32_t pieces = 0;
  int32_t running_total = 0;
  bool scf = false;        // Standard Mail: 'S', else a blank
};

// The line of a placement of the class and shape (module comment); a
// First-Class line has no route columns.
std::string placement_text(mail_class cls, mail_shape shape, const placement& p);

}  // namespace pave
