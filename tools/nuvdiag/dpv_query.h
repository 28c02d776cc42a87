// One DPV question as nuvdiag dpv and dpvlist take it, and its answer line:
// the subcommands share the parsing, the open and the printed form.
//
// Thread-safety: as the DPV tables (refdata/dpv_tables.h): open on the
// starting thread, then any thread may ask.
#pragma once

#include <string>
#include <vector>

#include "tools/nuvdiag/data_options.h"

struct dpv_question {
  std::string zip4;  // 9 digits
  std::string primary, designator, secondary;
  std::string type = "S";  // record type letter and flags
  bool pmb = false;
};

// Reads ZIP+4 ("12345-6789" or "123456789"), PRIMARY and SECONDARY ("APT 5"
// is designator and number; one word is the number; may be empty) into
// *q. Returns what is wrong, or an empty text.
std::string parse_dpv_question(const std::string& zip4, const std::string& primary, const std::string& secondary,
                               dpv_question* q);

// Opens the DPV data of the folder that the options name for the ZIP
// sections of the questions (the full table with --full). Returns false,
// the failure logged, when it cannot. The caller closes with
// dpv_tables_close.
bool open_dpv_for(const data_options& o, const std::vector<dpv_question>& questions);

// "BYTE\tFOOTNOTES\tVACANT\tNOSTAT" of one question, without a line end.
std::string dpv_answer(const dpv_question& q);
