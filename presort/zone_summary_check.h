// The presort check's rule for the zone summary of a Periodicals report
// (q_rprt.txt), which prices every piece by the zone of its destination:
//
//   rule                                       violation text begins
//   a Periodicals report ("PER LTRS" or        "q_rprt.txt has no zone summary"
//   "PER FLTS" head) has the zone summary
//   rows HD CR 5B 3B AB MB, "Non-Auto",        "q_rprt.txt zone summary row"
//   5B 3B AB MB, each eleven counts
//   each row adds up to its rate column's      "q_rprt.txt zone summary row N"
//   Rate Summary row (same order, 1 to 10)
//   the last row holds each class summed       "q_rprt.txt zone summary class"
//   over the rows
//   its sum equals the Rate Summary total      "q_rprt.txt zone summary total"
//   and the pieces presorted
//
// Reports of the other classes have no zone summary and pass.
//
// Thread-safety: pure function.
#pragma once

#include <cstdint>
#include <string>

// The first violation of the report text `report` of a run that presorted
// `presorted` pieces, or "" when it keeps the rules.
std::string zone_summary_violation(const std::string& report, int64_t presorted);
