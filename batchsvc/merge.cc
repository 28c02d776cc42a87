#include "batchsvc/merge.h"

#include <array>
#include <cstdio>
#include <string_view>
#include <vector>

#include "batchsvc/list_record.h"
#include "common/burst_block.h"
#include "common/log.h"

namespace batchsvc {
namespace {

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

void log_code(int code, const char* format, int a, int b, int c) {
  char text[160];
  std::snprintf(text, sizeof text, format, a, b, c);
  NUVLogErr(code, "merge()", text, nullptr);
}

}  // namespace

int merge_block(job& j, int b, const merge_options& options, ps3553_counts* counts, std::string* failed) {
  const address_block& block = j.blocks[size_t(b)];
  block_state& state = j.states[size_t(b)];
  burst_header header;
  const int header_len = parse_burst_header(block.request, &header);
  std::string body(kBurstAreaSize, '\0');
  long body_len = -1;
  if (header_len > 0 && block.request.size() >= size_t(header_len) + kBurstEndMarker.size()) {
    const std::string_view packed(block.request.data() + header_len,
                                  block.request.size() - size_t(header_len) - kBurstEndMarker.size());
    body_len = burst_unpack(packed, body.data(), body.size());
  }
  std::vector<burst_record> records(size_t(block.count));
  if (body_len < 0 ||
      split_burst_records(std::string_view(body.data(), size_t(body_len)), block.count, records) != BURST_SPLIT_OK) {
    log_code(-1, "merge.ovout block=%d count=%d%.0d", b, block.count, 0);
    return -1;
  }
  const std::vector<std::string_view> results = split_lines(state.result_lines);
  if (int(results.size()) != block.count) {
    log_code(-2, "response cnt=%d block_address_cnt=%d block=%d", int(results.size()), block.count, b);
    return -2;
  }
  const bool keyed = j.description.key.given();
  if (keyed && int(block.keys.size()) < block.count) {
    log_code(-4, "merge.key block=%d idx=%d block_address_cnt=%d", b, int(block.keys.size()), block.count);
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
    echo.clear();
    j.echo.append_echo(echo);
    result_fields result = split_result(results[size_t(i)]);
    if (options.debug && !result.field[0].starts_with('0')) {
      const std::string text = "response: " + result.field[0] + " " + result.field[1] + " " + result.field[2] + " " +
                               result.field[3];
      NUVLog(nullptr, text.c_str(), nullptr);
    }
    diag_record diag;
    const int category = decode_result_text(&result.field[0], result.field[kResultFields], &diag);
    const request_fields request = split_request(records[size_t(i)].name, records[size_t(i)].address);
    if (category < 0) {
      char text[320];
      std::snprintf(text, sizeof text, "decode_diag(%d) (%.200s)", category, result.field[0].c_str());
      NUVLogErr(category, "merge()", text, (request.company + " " + request.person).c_str());
    }
    const std::string key = keyed ? block.keys[size_t(i)] : std::to_string(block.first_record + i + 1);
    const std::string line = build_list_record(key, request, result, category, diag, echo, line_options);
    if (!j.outputs.write(line, category, failed)) return kMergeWriteFailure;
    if (category >= 0) {
      update_ps3553_counts(counts, diag, !routing_code(category, request.last, result.field[3], diag.dp).empty());
    }
    if (options.debug) NUVLog(nullptr, ("request : " + echo).c_str(), nullptr);
  }
  return 0;
}

}  // namespace batchsvc
