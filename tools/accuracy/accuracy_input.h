// The inputs of accuracy: a perturbed list and its expectations, as perturb
// writes them (tools/perturb/perturbed_record.h and expectation.h), read
// side by side.
//
// Thread-safety: no shared state; any thread.
#pragma once

#include <string>
#include <vector>

struct accuracy_record {
  std::string id;
  std::vector<std::string> kinds;  // "none" for none
  std::string expect;              // "code", "nocode", "either"
  std::string zip, addon, dp, dpv;
  std::vector<std::string> lines;  // address1, address2, "city state zip": the ones not empty
  // The name part of the record as the batch program sends it (firm and
  // name, batchsvc/input_record.h: "FIRM::NAME", empty without both): the
  // engine reads the firm from the name line, never from the address lines.
  std::string name;
};

// Reads the list and the expectations into *records, in list order.
// Returns what is wrong, or an empty text: "PATH: the header is not ..."
// for a header other than the tool's, "PATH:LINE: N columns, not M",
// "PATH:LINE: expect is not code, nocode or either", "LIST:LINE: the id X
// differs from the expectation's Y", "the list has N records, the
// expectations M", "cannot read PATH". *records is left empty on failure.
std::string read_accuracy_input(const std::string& list_path, const std::string& expect_path,
                                std::vector<accuracy_record>* records);

// The address lines a reader takes from one list row: address1, address2
// and city, state and ZIP joined by blanks; empty ones left out.
std::vector<std::string> record_lines(const std::vector<std::string>& row);

// The name part of one list row (its name and firm), as above.
std::string record_name_part(const std::vector<std::string>& row);
