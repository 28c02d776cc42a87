// The burst blocks of a batch list job, built once before any server is
// contacted and kept until each is merged.
//
// A block holds up to 512 records in input order, and closes early when
// its next record would take its record text past 262,144 bytes, so wide
// records never overrun it; its header counts the records it holds:
//   "<b=INDEX c=COUNT s=MASK a=CLIENT>" + compressed records + digest + "<\b>"
// (common/burst_block.h gives the block form).
//
// Keys: one per record, in record order; a record with an empty key gets
// "OV-N" with its 0-based record number. Jobs whose description has no key
// keep none (the merge numbers the records instead).
//
// Thread-safety: a builder belongs to one thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "batchsvc/input_record.h"
#include "common/burst_block.h"

namespace batchsvc {

struct address_block {
  int index = 0;
  int first_record = 0;  // 0-based record number in the input list
  int count = 0;
  std::string request;            // the whole burst block
  std::vector<std::string> keys;  // empty when the list has no key column
};

class block_builder {
 public:
  // mask: the s= value; client: the a= text; keyed: the description has a
  // key column.
  block_builder(std::uint32_t mask, std::string client, bool keyed, std::vector<address_block>* out);

  // Adds record number `record` (0-based). False with *error when a block
  // cannot be built (its compressed form over the block limit).
  [[nodiscard]] bool add(const input_record& r, int record, std::string* error);

  // Builds the blocks of a quality-assurance run from here on: headers
  // without an index ("<b c=..."), name parts of qa_name_part.
  void use_qa_form() { qa_form_ = true; }

  // Closes the last block. False with *error as add.
  [[nodiscard]] bool finish(std::string* error);

  // Marks the block's header for a dump by the server ("<B"): the block
  // failed once on a server that answers. Returns false when the request
  // holds no header.
  static bool mark_for_dump(address_block* block);

 private:
  bool close_block(std::string* error);

  std::uint32_t mask_;
  std::string client_;
  bool keyed_;
  bool qa_form_ = false;
  std::vector<address_block>* out_;
  address_block current_;
  std::string body_;
  std::string record_;
};

}  // namespace batchsvc
