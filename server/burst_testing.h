// Test helpers of burst connections: the universe's addresses as burst
// records and blocks, and a client that runs the exchange step by step
// with bytes it writes itself.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/burst_block.h"
#include "common/sha256.h"
#include "matching/match_cases_testing.h"
#include "server/svc_testing.h"

namespace burst_test {

constexpr char kBurstCommand[] = "<cmd=brst 12-127.0.0.1>";

struct address_record {
  std::string name;
  std::vector<std::string> lines;
};

inline std::vector<std::string> split_lines(const std::string& joined) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = joined.find("::", start);
    lines.push_back(joined.substr(start, at - start));
    if (at == std::string::npos) return lines;
    start = at + 2;
  }
}

// The addresses of the universe's match cases.
inline std::vector<address_record> universe_records() {
  std::vector<address_record> records;
  for (const match_cases::match_case& c : match_cases::load()) records.push_back({c.name, split_lines(c.address)});
  return records;
}

inline std::string body_of(const std::vector<address_record>& records) {
  std::string body;
  for (const address_record& r : records) {
    std::vector<std::string_view> lines(r.lines.begin(), r.lines.end());
    append_burst_record(body, r.name, "", lines);
  }
  return body;
}

inline std::string block_of(std::string_view body, int count, int index = 0, bool dump = false) {
  burst_header header;
  header.index = index;
  header.count = count;
  header.service = 1;
  header.dump = dump;
  std::snprintf(header.client, sizeof header.client, "127.0.0.1");
  std::string block;
  EXPECT_TRUE(build_burst_block(header, body, &block));
  return block;
}

// The first 20 bytes of the SHA-256 digest of `bytes`.
inline std::string sha20_of(std::string_view bytes) {
  uint8_t digest[kSha256DigestSize];
  SHA256_CTX ctx;
  sha256_init(&ctx);
  sha256_update(&ctx, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  sha256_final(&ctx, digest);
  return std::string(reinterpret_cast<const char*>(digest), kBurstDigestSize);
}

// A block whose body is the given compressed bytes, with a digest that checks.
inline std::string block_with_packed_body(std::string_view compressed, int count) {
  return "<b=0 c=" + std::to_string(count) + " s=1 a=x>" + std::string(compressed) + sha20_of(compressed) +
         std::string(kBurstEndMarker);
}

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t lf = text.find('\n', start);
    lines.push_back(text.substr(start, lf - start));
    start = lf + 1;
  }
  return lines;
}

// The client's side, written out step by step.
class burst_client {
 public:
  explicit burst_client(int port) : connection_(port) {}

  svc_test::kept_connection& connection() { return connection_; }
  std::string open() { return connection_.exchange(kBurstCommand); }
  // Starts a block: "<cmd=brst ...>", then the block; the acknowledgement.
  std::string send_block(const std::string& block) {
    const std::string burst = connection_.exchange(kBurstCommand);
    if (burst != "<burst>") return "<no burst: " + burst + ">";
    return connection_.exchange(block);
  }
  // "<cmd=good>" after an accepted block: the result block as received.
  std::string accept() { return connection_.exchange("<cmd=good>"); }
  // The count of the result, and the server's decision.
  std::string confirm(const std::string& result) { return connection_.exchange(std::to_string(result.size())); }
  // A whole block's exchange; its result lines, or a text naming the step
  // that failed.
  std::string run(const std::string& block) {
    const std::string ack = send_block(block);
    if (ack != std::to_string(block.size())) return "<ack " + ack + ">";
    const std::string result = accept();
    if (result == "<no reply in time>") return result;
    if (!burst_digest_ok(result)) return "<bad digest>";
    if (confirm(result) != "<cmd=good>") return "<not confirmed>";
    return unpacked(result);
  }
  static std::string unpacked(const std::string& result) {
    std::string text(kBurstAreaSize * 2, '\0');
    const long length = burst_unpack(result, text.data(), text.size());
    if (length < 0) return "<not zlib>";
    text.resize(static_cast<std::size_t>(length));
    return text;
  }

 private:
  svc_test::kept_connection connection_;
};

}  // namespace burst_test
