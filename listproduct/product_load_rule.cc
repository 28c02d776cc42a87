/*
 * Keeps the path that may be sent in g_admitted: an admitted_load_file sets it and clears it when
 * destroyed, and admits accepts only an exact match.
 */
#include "listproduct/product_load_rule.h"


namespace {

std::string g_admitted;  // empty: no load in progress, nothing is sent

bool admits(const char* filename) {
  return filename != nullptr && !g_admitted.empty() && g_admitted == filename;
}

const local_infile_rule kRule = {&admits, "only the list file being loaded may be sent"};

}  // namespace

const local_infile_rule* product_load_rule() { return &kRule; }

admitted_load_file::admitted_load_file(const std::string& path) { g_admitted = path; }
admitted_load_file::~admitted_load_file() { g_admitted.clear(); }
