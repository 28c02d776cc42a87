// One record of a perturbed list: the address parts as the perturbations
// left them, and how the record is written into the list's columns.
//
// The list is a TSV file with the header
//   id  name  firm  address1  address2  city  state  zip
// as real lists come. The lines of a record, in the order a reader takes
// them, are firm, address1, address2 and the last line "city state zip".
// In the plain form address1 holds the delivery line, or the urbanization
// with the delivery line in address2; address2 otherwise holds a unit
// written on its own line. The other line orders (line_order) put a firm,
// unit or PO box line above the delivery line (in address1) or below it.
//
// Thread-safety: pure functions; any thread.
#pragma once

#include <string>
#include <vector>

#include "tools/refgen/scale_universe.h"

inline constexpr const char* kListColumns = "id\tname\tfirm\taddress1\taddress2\tcity\tstate\tzip";

enum class unit_form { as_is, hash, unit_word, own_line };
enum class letter_case { upper, lower, mixed };
enum class punctuation { none, periods, commas, doubled_blanks };
enum class box_form { as_is, dotted, short_word, long_words };
enum class line_order {
  plain,
  swapped,             // the urbanization below the delivery line
  firm_below_street,   // the firm as a line below the delivery line
  firm_above_street,   // the firm as a line above the delivery line
  unit_above_street,   // the unit on its own line above the delivery line
  box_below_street,    // a PO box line of the ZIP below the delivery line
  box_above_street,    // a PO box line of the ZIP above the delivery line
};

struct perturbed_record {
  int64_t id = 0;
  truth_line truth;                // the truth line drawn
  truth_line t;                    // the parts as written: the truth's, changed by the perturbations
  std::vector<std::string> kinds;  // the perturbations, in the kinds table's order; empty: none
  // How the parts are written.
  unit_form unit = unit_form::as_is;
  letter_case letters = letter_case::upper;
  punctuation marks = punctuation::none;
  box_form box = box_form::as_is;
  line_order order = line_order::plain;
  bool long_words = false;         // directionals and suffix as full words (NORTH, STREET)
  std::string odd_suffix;          // not empty: the suffix written so (STR, AV)
  bool one_field_last_line = false;  // city holds "CITY ST ZIP"
  truth_line dual_box;             // the PO box of a dual address (box_below_street, box_above_street)
};

// The list columns of a record, id first.
struct list_row {
  std::string id, name, firm, address1, address2, city, state, zip;
};

list_row write_list_row(const perturbed_record& r);

// The row as one TSV line, without the line end.
std::string list_row_text(const list_row& row);

// The delivery line of a truth line in its plain form ("123 N MAIN ST APT
// 5", "PO BOX 49", "RR 1 BOX 3"); a lacs line gives its old line.
std::string plain_delivery_line(const truth_line& t);
