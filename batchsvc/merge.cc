/*
 * Joins a finished block's result lines with the request records they answer. Both entry points
 * start with unpack_block, which unpacks the request again and cuts the result text into lines,
 * and they go on only when both sides match the block's count. merge_block then writes a list
 * record per address and raises the report counters, while merge_qa adds to a tally and writes
 * nothing. The job's echo reader moves on one input record per merged address, so blocks have to
 * be merged in list order.
 */
#include "batchsvc/merge.h"

#include <array>
#include <cstdio>
#include <string_view>
#include <vector>

#include "batchsvc/list_record.h"
#include "common/burst_block.h"
#include "common/limb.h"
#include "common/log.h"

namespace batchsvc {
namespace {

// The views point into the caller's text, which must outlive them. A final line feed adds no empty
// line, but an empty line in the middle is kept: "a\n\nb\n" gives "a", "" and "b", and empty text
// gives no lines.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t lf = text.find('\n');
    lines.push_back(text.substr(0, lf));
    if (lf == std::string_view::npos) break;
    text.remove_prefix(lf + 1);
  }
  return lines;
}

// Formats that use two numbers still get three arguments; snprintf ignores the surplus one. Text
// beyond 159 characters is cut.
void log_code(int code, const char* where, const char* format, int a, int b, int c) {
  char text[160];
  std::snprintf(text, sizeof text, format, a, b, c);
  NUVLogErr(code, where, text, nullptr);
}

// The block's request records (views into *body) and its result lines,
// one each per record. Returns 0, or -1 (the request does not unpack) or
// -2 (result lines differ from the count), logged under `where` with
// `prefix` before the text.
int unpack_block(const job& j, int b, std::string* body, std::vector<burst_record>* records,
                 std::vector<std::string_view>* results, const char* where, const char* prefix) {
  const address_block& block = j.blocks[size_t(b)];
  burst_header header;
  const int header_len = parse_burst_header(block.request, &header);
  body->assign(kBurstAreaSize, '\0');
  // Stays -1 when the header does not parse or the request is too short, so those cases end in the
  // same error branch as a failed unpacking.
  long body_len = -1;
  // The size is tested before the subtraction below, which is unsigned and would wrap to a huge
  // length for a short request.
  if (header_len > 0 && block.request.size() >= size_t(header_len) + kBurstEndMarker.size()) {
    const std::string_view packed(block.request.data() + header_len,
                                  block.request.size() - size_t(header_len) - kBurstEndMarker.size());
    body_len = burst_unpack(packed, body->data(), body->size());
  }
  records->assign(size_t(block.count), burst_record{});
  // The sign test has to come first: a body_len of -1 cast to size_t would describe a view far
  // beyond the buffer.
  if (body_len < 0 ||
      split_burst_records(std::string_view(body->data(), size_t(body_len)), block.count, *records) != BURST_SPLIT_OK) {
    log_code(-1, where, (std::string(prefix) + "merge.ovout block=%d count=%d").c_str(), b, block.count, 0);
    return -1;
  }
  *results = split_lines(j.states[size_t(b)].result_lines);
  if (int(results->size()) != block.count) {
    log_code(-2, where, (std::string(prefix) + "response cnt=%d block_address_cnt=%d block=%d").c_str(),
             int(results->size()), block.count, b);
    return -2;
  }
  return 0;
}

}  // namespace

int merge_block(job& j, int b, const merge_options& options, report_counts* counts, std::string* failed) {
  const address_block& block = j.blocks[size_t(b)];
  std::string body;
  std::vector<burst_record> records;
  std::vector<std::string_view> results;
  // Leaves before the echo reader has moved or a line is written, which is what lets the block be
  // merged again later. The key check below keeps to the same order.
  if (const int rc = unpack_block(j, b, &body, &records, &results, "merge()", ""); rc < 0) return rc;
  const bool keyed = j.description.key.given();
  if (keyed && int(block.keys.size()) < block.count) {
    log_code(-4, "merge()", "merge.key block=%d idx=%d block_address_cnt=%d", b, int(block.keys.size()), block.count);
    return -4;
  }
  const list_record_options line_options{options.ncoa_job, options.short_svcfile};
  std::string echo;
  for (int i = 0; i < block.count; ++i) {
    input_record ignored;
    const int read = j.echo.next(&ignored);
    if (read == kListEnd || read == -1) {
      *failed = "ECHO_INPUT()";
      return kMergeEchoFailure;
    }
    // append_echo adds to the string, so without the clear a line would also carry the echoes of
    // the records before it.
    echo.clear();
    j.echo.append_echo(echo);
    result_fields result = split_result(results[size_t(i)]);
    if (options.debug && !result.field[0].starts_with('0')) {
      const std::string text = "response: " + result.field[0] + " " + result.field[1] + " " + result.field[2] + " " +
                               result.field[3];
      NUVLog(nullptr, text.c_str(), nullptr);
    }
    diag_record diag;
    // The decoder may rewrite the flags inside field 0, so this runs before the list record is
    // built from that field. The debug text above shows the field as it arrived.
    const int category = decode_result_text(&result.field[0], result.field[kResultFields], &diag);
    const request_fields request = split_request(records[size_t(i)].name, records[size_t(i)].address);
    // An undecodable result is logged and its record still written, which keeps the list complete;
    // the counters below leave it out.
    if (category < 0) {
      char text[320];
      std::snprintf(text, sizeof text, "decode_diag(%d) (%.200s)", category, result.field[0].c_str());
      NUVLogErr(category, "merge()", text, (request.company + " " + request.person).c_str());
    }
    // Without a key field the record's number in the list serves as key, counted from 1: with
    // first_record 500, the block's first record gets "501".
    const std::string key = keyed ? block.keys[size_t(i)] : std::to_string(block.first_record + i + 1);
    const std::string line = build_list_record(key, request, result, category, diag, echo, line_options);
    // Earlier records of the block may already be written here, unlike at the returns before the
    // loop.
    if (!j.outputs.write(line, category, failed)) return kMergeWriteFailure;
    if (category >= 0) {
      update_ps3553_counts(&counts->ps3553, diag,
                           !routing_code(category, request.last, result.field[3], diag.dp).empty());
      if (options.ncoa_job) update_ncoa_stats(&counts->ncoa, category, result.field[2], diag);
    }
    if (options.debug) NUVLog(nullptr, ("request : " + echo).c_str(), nullptr);
  }
  return 0;
}

// The body runs before the members are destroyed, so the tree is released while the items it
// points to still exist.
qa_tally::~qa_tally() { freelimb(root_, 0); }

// Orders items by the first of the four texts that differs; 0 means that all four are equal.
int qa_tally::compare(const void* key, const void* item) {
  const auto& a = *static_cast<const std::array<std::string, 4>*>(key);
  const auto& b = *static_cast<const std::array<std::string, 4>*>(item);
  for (size_t i = 0; i < a.size(); ++i) {
    if (const int c = a[i].compare(b[i]); c != 0) return c;
  }
  return 0;
}

// The counts rise before the search for a duplicate, so a repeated item still adds to records, crt
// and zp4 but not to the distinct items.
void qa_tally::add(std::array<std::string, 4> item, int category) {
  ++records_;
  if (category >= 2) ++crt_;
  if (category >= 4) ++zp4_;
  if (findleaf(&item, root_, &compare) != nullptr) return;
  // The tree keeps the address of the stored item, so the item goes into the deque first. Adding
  // or removing at the end of a deque leaves the other elements where they are; a vector could
  // move them.
  items_.push_back(std::move(item));
  if (limb_insert(&root_, &items_.back(), &compare) == 0) {
    ++unique_;
  } else {
    // Takes the item back when the tree did not accept it, so the deque holds just what the tree
    // points to.
    items_.pop_back();
  }
}

std::string qa_tally::message(int named) const {
  char text[160];
  std::snprintf(text, sizeof text, "QA cnt=%d unq=%d nam=%d crt=%d zp4=%d", records_, unique_, named, crt_, zp4_);
  return text;
}

int merge_qa(job& j, int b, qa_tally* tally) {
  std::string body;
  std::vector<burst_record> records;
  std::vector<std::string_view> results;
  if (const int rc = unpack_block(j, b, &body, &records, &results, "merge_qa()", "merge_qa() "); rc < 0) return rc;
  for (size_t i = 0; i < records.size(); ++i) {
    const result_fields result = split_result(results[i]);
    // The category is the digit the result text begins with: a tag the
    // decoder does not know does not take a coded record out of the counts.
    const std::string& text = result.field[0];
    // "4av" gives 4, while an empty text or "xyz" gives -1, which the tally counts as a record but
    // in neither category count.
    const int category = !text.empty() && text[0] >= '0' && text[0] <= '9' ? text[0] - '0' : -1;
    const request_fields request = split_request(records[i].name, records[i].address);
    const coded_lines lines = coded_address_lines(request, result, category);
    tally->add({std::string(records[i].name), lines.extra, lines.delivery, lines.last}, category);
  }
  return 0;
}

}  // namespace batchsvc
