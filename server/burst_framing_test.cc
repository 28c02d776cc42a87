// Where one message of a burst connection ends in the bytes received.
#include <gtest/gtest.h>

#include <zlib.h>

#include <string>

#include "common/burst_block.h"
#include "server/burst_service.h"
#include "server/burst_testing.h"

namespace {

std::string good_block() {
  burst_header header;
  header.index = 0;
  header.count = 1;
  header.service = 1;
  std::string block;
  EXPECT_TRUE(build_burst_block(header, std::string("JOHN\n1 MAIN ST\xff"), &block));
  return block;
}

// A block whose digest fails: its last digest byte flipped.
std::string bad_block() {
  std::string block = good_block();
  block[block.size() - kBurstEndMarker.size() - 1] ^= 0x01;
  return block;
}

// A good block whose body holds the end marker's bytes: stored without
// compression, the record's text is in the body as it is.
std::string block_with_marker_inside() {
  const std::string record = std::string("JOHN <\\b> DOE\n1 MAIN ST\xff");
  std::string body(compressBound(record.size()), '\0');
  uLongf length = body.size();
  EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(body.data()), &length, reinterpret_cast<const Bytef*>(record.data()),
                      record.size(), 0),
            Z_OK);
  body.resize(length);
  EXPECT_NE(body.find(kBurstEndMarker), std::string::npos);
  return burst_test::block_with_packed_body(body, 1);
}

struct FramingCase {
  const char* name;
  std::string data;
  std::string expected_ack;
  bool grace_over;
  long length;
};

std::vector<FramingCase> framing_cases() {
  const std::string block = good_block();
  const auto size = static_cast<long>(block.size());
  const std::string bad = bad_block();
  const auto bad_size = static_cast<long>(bad.size());
  const std::string inside = block_with_marker_inside();
  // A body of nothing but end markers: each is looked at, the last one ends.
  std::string markers;
  for (int i = 0; i < 4000; ++i) markers += kBurstEndMarker;
  const std::string all_markers = burst_test::block_with_packed_body(markers, 1);
  return {
      {"Nothing", "", "", false, 0},
      {"NumberAlone", "1234", "", false, 4},
      {"NumberBeforeMore", "1234<cmd=good>", "", false, 4},
      {"NumberCutShortWaits", "12", "1234", false, 0},
      {"NumberCutShortAfterTheGrace", "12", "1234", true, 2},
      {"NumberThatIsNotAPrefix", "13", "1234", false, 2},
      {"LongCommandReadToItsClose", "<cmd=brst 12-127.0.0.1>", "", false, 23},
      {"CommandBeforeABlock", "<cmd=brst 1>" + block, "", false, 12},
      {"CommandNotClosedYet", "<cmd=brst 12-12", "", false, 0},
      {"CommandOverItsBound", "<cmd=" + std::string(kBurstCommandMax, 'x'), "", false, -1},
      {"CommandPrefixCutShort", "<cm", "", false, 0},
      {"BlockWhole", block, "", false, size},
      {"BlockBeforeMore", block + "<cmd=done>", "", false, size},
      {"BlockCutShort", block.substr(0, block.size() - 1), "", false, 0},
      {"BadBlockWaitsTheGrace", bad, "", false, 0},
      {"BadBlockAfterTheGrace", bad, "", true, bad_size},
      // A marker inside a block is not its end: the block goes on to the
      // marker after which its digest checks out.
      {"MarkerInsideABlock", inside, "", false, static_cast<long>(inside.size())},
      {"MarkerInsideABlockCutShort", inside.substr(0, inside.find(kBurstEndMarker) + 4), "", false, 0},
      {"MarkerInsideABlockCutShortAfterTheGrace", inside.substr(0, inside.find(kBurstEndMarker) + 4), "", true,
       static_cast<long>(inside.find(kBurstEndMarker) + 4)},
      {"BodyOfMarkers", all_markers, "", false, static_cast<long>(all_markers.size())},
      {"BodyOfMarkersCutShort", all_markers.substr(0, all_markers.size() - 30), "", false, 0},
      {"Anything else", "hello", "", false, 5},
      {"BytesWithoutAMarker", "<b=0 " + std::string(kBurstBlockMax, 'Z'), "", false, -1},
  };
}

class BurstFraming : public testing::TestWithParam<FramingCase> {};

TEST_P(BurstFraming, FindsTheMessageEnd) {
  const FramingCase& c = GetParam();
  EXPECT_EQ(burst_message_length(c.data, c.expected_ack, c.grace_over), c.length);
}

// A block that arrives in pieces is judged on the search kept from piece
// to piece: it ends where the whole block ends, also when a marker is cut
// between two pieces.
TEST_P(BurstFraming, FindsTheSameEndWhenABlockComesInPieces) {
  const FramingCase& c = GetParam();
  if (!c.data.starts_with("<b")) GTEST_SKIP() << "not a block";
  for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{7}, std::size_t{4096}}) {
    block_end_scan scan;
    long length = 0;
    for (std::size_t have = piece; have < c.data.size() && length == 0; have += piece) {
      length = burst_message_length(std::string_view(c.data).substr(0, have), c.expected_ack, false, scan);
    }
    if (length == 0) length = burst_message_length(c.data, c.expected_ack, c.grace_over, scan);
    EXPECT_EQ(length, c.length) << "pieces of " << piece;
  }
}

INSTANTIATE_TEST_SUITE_P(Messages, BurstFraming, testing::ValuesIn(framing_cases()), [](const auto& info) {
  std::string name = info.param.name;
  std::erase(name, ' ');
  return name;
});

}  // namespace
