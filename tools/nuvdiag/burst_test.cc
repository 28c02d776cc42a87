// nuvdiag burst: its arguments and its input file, up to the connection
// (the exchange itself runs against the address server).
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/net.h"
#include "tools/nuvdiag/diag_run.h"

namespace {

// A loopback port that nothing listens on.
std::string closed_port() {
  // The zeroed port makes the system choose a free one, which is read back from the bound socket
  // and converted from network byte order. Closing the socket leaves the port without a listener,
  // so a connection to it is refused.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const int fd = platform::tcp_listen(addr, 1);
  sockaddr_in bound{};
  EXPECT_TRUE(platform::local_address(fd, &bound));
  platform::close_socket(fd);
  return std::to_string(ntohs(bound.sin_port));
}

// Covers what the reader must accept: a CR LF and an LF line end, and a blank line between
// records. A TAB parts the name from the address, and "::" parts the address lines.
constexpr const char* kGoodFile = "JOHN SMITH\t123 MAIN ST::SPRINGFIELD IL 62701\r\n\nACME\t1 OAK AVE::X IL\n";

struct BurstCase {
  const char* name;
  std::vector<std::string> args;  // after "burst"; "FILE" and "SERVER" are filled in
  std::optional<std::string> file;  // FILE's contents; none: no file written
  int exit_code;
  std::string out;
  std::string err_part;  // a part of standard error
};

// All cases but the last expect status 2 and nothing on standard output. Blocks 0 and 513 lie just
// outside the range 1 to 512. The last case has valid arguments and a good file, so it gets as far
// as the connection: status 1, and a summary line with all counts zero.
const BurstCase kCases[] = {
    {"no_arguments", {}, std::nullopt, 2, "", "expects HOST:PORT FILE"},
    {"file_missing_argument", {"SERVER"}, std::nullopt, 2, "", "expects HOST:PORT FILE"},
    {"three_positional", {"SERVER", "FILE", "more"}, kGoodFile, 2, "", "expects HOST:PORT FILE"},
    {"no_port", {"localhost", "FILE"}, kGoodFile, 2, "", "HOST:PORT is required"},
    {"empty_port", {"localhost:", "FILE"}, kGoodFile, 2, "", "HOST:PORT is required"},
    {"block_0", {"SERVER", "FILE", "--block", "0"}, kGoodFile, 2, "", "--block needs a number 1 to 512"},
    {"block_513", {"SERVER", "FILE", "--block", "513"}, kGoodFile, 2, "", "--block needs a number 1 to 512"},
    {"mask_negative", {"SERVER", "FILE", "--mask", "-1"}, kGoodFile, 2, "", "--mask needs a number"},
    {"oid_not_number", {"SERVER", "FILE", "--oid", "x"}, kGoodFile, 2, "", "--oid needs a number"},
    {"mask_without_value", {"SERVER", "FILE", "--mask"}, kGoodFile, 2, "", "--mask needs a value"},
    {"unknown_option", {"SERVER", "FILE", "--fast"}, kGoodFile, 2, "", "unknown option --fast"},
    {"file_absent", {"SERVER", "FILE"}, std::nullopt, 2, "", "cannot read"},
    {"line_without_tab", {"SERVER", "FILE"}, "A\t1 MAIN::X IL\nB 2 OAK\n", 2, "", "input:2: no TAB after the name"},
    {"record_over_area", {"SERVER", "FILE"}, "A\t" + std::string(262144, 'X') + "\n", 2, "",
     "input:1: record over 262144 bytes"},
    {"server_absent", {"SERVER", "FILE", "--block", "1", "--mask", "131", "--oid", "9"}, kGoodFile, 1,
     "blocks=0 records=0 resends=0\n", "unavailable"},
};

class DiagBurst : public testing::TestWithParam<BurstCase> {};

TEST_P(DiagBurst, RefusesBadInputBeforeAnyExchange) {
  const BurstCase& c = GetParam();
  // A new directory for each case, so that file_absent names a path where nothing exists.
  nuvtest::temp_dir dir;
  const std::string file = dir.file("input");
  if (c.file.has_value()) nuvtest::write_file(file, *c.file);
  std::vector<std::string> args = {"burst"};
  for (const std::string& a : c.args) {
    // Only an argument that is exactly FILE or SERVER is replaced; others, such as "localhost:",
    // pass unchanged. A port is obtained only when SERVER occurs.
    args.push_back(a == "FILE" ? file : a == "SERVER" ? "127.0.0.1:" + closed_port() : a);
  }
  const diag_run_result r = run_nuvdiag(args);
  EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
  EXPECT_EQ(r.out, c.out);
  // Standard output is compared in full but standard error only in part, since a message may hold
  // text that varies from run to run.
  EXPECT_NE(r.err.find(c.err_part), std::string::npos) << r.err;
}

// The case names become test names, so they must be unique and keep to letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Inputs, DiagBurst, testing::ValuesIn(kCases),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
