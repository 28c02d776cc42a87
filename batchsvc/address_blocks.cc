/*
 * Packs input records into compressed burst blocks and appends them in order to a vector the
 * caller owns. Each add() formats its record first, closes the open block if the record would not
 * fit, then joins it to the body. finish() must follow the last add(), or the records still open
 * never reach the vector.
 */
#include "batchsvc/address_blocks.h"

#include <cstring>

namespace batchsvc {

block_builder::block_builder(std::uint32_t mask, std::string client, bool keyed, std::vector<address_block>* out)
    : mask_(mask), client_(std::move(client)), keyed_(keyed), out_(out) {}

bool block_builder::add(const input_record& r, int record, std::string* error) {
  record_.clear();
  if (qa_form_) {
    append_request_record(record_, r, qa_name_part(r));
  } else {
    append_request_record(record_, r);
  }
  const bool full = current_.count == kBurstRecordsMax || body_.size() + record_.size() > kBurstAreaSize;
  // A record is never split, and an empty block is never closed: record 512 closes a full block 0
  // and starts block 1 with first_record 512.
  if (current_.count > 0 && full && !close_block(error)) return false;
  if (current_.count == 0) current_.first_record = record;
  body_ += record_;
  ++current_.count;
  if (keyed_) current_.keys.push_back(r.key.empty() ? "OV-" + std::to_string(record) : r.key);
  return true;
}

bool block_builder::finish(std::string* error) { return current_.count == 0 || close_block(error); }

bool block_builder::close_block(std::string* error) {
  burst_header header;
  header.index = qa_form_ ? -1 : static_cast<int>(out_->size());
  header.count = current_.count;
  header.service = mask_;
  std::strncpy(header.client, client_.c_str(), kBurstClientTextMax);
  current_.index = static_cast<int>(out_->size());
  if (!build_burst_block(header, body_, &current_.request)) {
    *error = "import_open.compress block=" + std::to_string(header.index);
    return false;
  }
  // The builder's area is the largest block; a kept block holds only its bytes.
  current_.request.shrink_to_fit();
  out_->push_back(std::move(current_));
  // The move leaves count as it was, so without this reset the next block would keep the old count
  // and first_record.
  current_ = address_block{};
  body_.clear();
  return true;
}

bool block_builder::mark_for_dump(address_block* block) {
  if (block->request.size() < 2 || block->request[0] != '<') return false;
  block->request[1] = 'B';
  return true;
}

}  // namespace batchsvc
