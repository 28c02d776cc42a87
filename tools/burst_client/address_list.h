// Address lists for the burst client's programs (nuvdiag burst, the server
// benchmark): one record a line, "NAME<TAB>LINE1::LINE2::...", NAME being
// the name line and the address lines joined by "::". A CR before the LF is
// dropped and empty lines are skipped.
//
// Thread-safety: no shared state.
#pragma once

#include <string>
#include <vector>

struct list_record {
  int line_number = 0;  // in the file, from 1
  std::string name;
  std::vector<std::string> lines;
};

// Reads the list at `path` into *records. Returns what is wrong
// ("PATH:LINE: no TAB after the name", "cannot read PATH"), or an empty text.
std::string read_address_list(const std::string& path, std::vector<list_record>* records);

// One block's body (append_burst_record) and its record count.
struct block_body {
  std::string body;
  int count = 0;
};

// Packs the records into bodies of at most block_records records and at
// most kBurstAreaSize bytes each. Returns what is wrong ("PATH:LINE: record
// over 262144 bytes"), or an empty text.
std::string pack_blocks(const std::string& path, const std::vector<list_record>& records, int block_records,
                        std::vector<block_body>* blocks);

// The record-form request of one record: "<<MASK>>NAME\nLINE1::LINE2...".
std::string record_request(const list_record& record, int mask);
