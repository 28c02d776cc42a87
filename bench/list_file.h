// The address lists of the benchmarks: a perturb list (its header
// "id<TAB>name<TAB>firm<TAB>address1<TAB>address2<TAB>city<TAB>state<TAB>zip"),
// each row read as the batch program sends it (the name part "FIRM::NAME",
// address1, address2 and "CITY STATE ZIP"), or "NAME<TAB>LINE1::LINE2"
// lines (tools/burst_client/address_list.h).
//
// Thread-safety: no shared state.
#pragma once

#include <string>
#include <vector>

#include "tools/burst_client/address_list.h"

// Reads the list at `path` into *records, in list order. Returns what is
// wrong ("cannot read PATH", "PATH:LINE: N columns, not 8", "PATH: no
// addresses", or what read_address_list says), or an empty text.
std::string read_bench_list(const std::string& path, std::vector<list_record>* records);
