// Certification of a list against the stand-in server (tools/standin, mode
// "line"), run as a process of its own on loopback.
#include "lists/certify.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "common/config.h"
#include "lists/certify_results.h"
#include "lists/description_exports.h"
#include "lists/field_ids.h"
#include "lists/list_files.h"
#include "lists/lists_test_support.h"
#include "lists/record_reply.h"
#include "tests/support/test_support.h"

namespace {

// ---- replies ----

struct candidate {
  // The defaults describe a level 4 match, so a test changes only the members it is about.
  std::string rel = "100", aqf = "S4", city = "AUSTIN", state = "TX", zip = "78701", add_on = "1234", dp = "563",
              route = "C001", urb, firm, alternate, pmb, primary = "123", predir, name = "MAIN", suffix = "ST", postdir,
              designator, unit, secondary, number = "1", code = "01", county = "453", dpv = "3", log;
  std::string line() const {
    // The position in this array is the index in record_reply::field: aqf is field 1, primary
    // field 12, code field 21. A change of order would shift the meaning of each later field.
    const std::string f[] = {rel,  aqf,       city,   state,   zip,    add_on, dp,     route,   urb,
                             firm, alternate, pmb,    primary, predir, name,   suffix, postdir, designator,
                             unit, secondary, number, code,    county, dpv,    log};
    std::string out;
    // A tab is added only once out holds text, so rel must not be empty or the first separator
    // would be lost.
    for (const std::string& v : f) out += (out.empty() ? "" : "\t") + v;
    return out + "\r\n";
  }
};

// The defaults announce one candidate and choose it. chosen counts from 1, and 0 means none.
struct header {
  int candidates = 1, observation = 29, chosen = 1;
  std::string pmb;
  char mark = '0', type = 'S';
  std::string key_word;
  int lacs = 0;
  // The reply after its 5-digit length.
  std::string text() const {
    char h[128];
    // Fixed widths add up to 89 characters: 4 + 4 + 32 + 4 + 4 + 4, three single characters, 32
    // and two digits. The minus sign pads the texts on the right, which keeps later columns in
    // place when they are empty.
    std::snprintf(h, sizeof h, "% 4d% 4d%-32s% 4d% 4d% 4d%c%c%c%-32s%1d%1d", candidates, observation, pmb.c_str(),
                  chosen, 0, 0, '0', mark, type, key_word.c_str(), 0, lacs);
    return h;
  }
};

// The reply table has one entry per line with a tab after the key, so tabs, CR and LF inside a
// reply must be escaped. The backslash is doubled so that an escape can be told from a literal
// one.
std::string escaped(const std::string& reply) {
  std::string out;
  for (const char c : reply) {
    if (c == '\t')
      out += "\\t";
    else if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\\')
      out += "\\\\";
    else
      out += c;
  }
  return out;
}

// ---- taking replies apart, no server needed ----

TEST(RecordReply, ReadsTheHeaderAndTheChosenLine) {
  header h;
  h.pmb = "12";
  h.chosen = 2;
  h.candidates = 2;
  candidate one, two;
  // Only the second line differs from the defaults, so reading the first line by mistake would
  // show as "AUSTIN".
  two.city = "ROUND ROCK";
  // The county field may carry an eLOT in front: "D0012453" splits into "D0012" and 453.
  two.county = "D0012453";
  const std::string reply = "00000" + h.text() + one.line() + two.line();
  record_reply r;
  ASSERT_EQ(parse_record_reply(reply, r), kReplyOk);
  EXPECT_EQ(r.pmb, "12");
  EXPECT_EQ(r.chosen, 2);
  EXPECT_EQ(r.field[2], "ROUND ROCK");
  EXPECT_EQ(r.elot, "D0012");
  EXPECT_EQ(r.county, 453);
  EXPECT_EQ(r.dpv_byte, 3);
}

struct BadReplyCase {
  const char* name;
  std::string reply;
  int rc;
};
// The last two codes are the negated number of the first field not found: a lone "100" is field 1,
// and field 2 is absent, hence -2.
const BadReplyCase kBadReplies[] = {
    {"shorter_than_header", "00040   1  29", kReplyShort},
    {"chosen_line_missing", "00000" + header{}.text(), kReplyNoCrLf},
    {"line_without_tabs", "00000" + header{}.text() + "100\r\n", -2},
    {"line_missing_field_24", "00000" + header{}.text() + "100\tS4\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\r\n", -24},
};
class BadReply : public testing::TestWithParam<BadReplyCase> {};
TEST_P(BadReply, IsRefusedWithItsCode) {
  record_reply r;
  EXPECT_EQ(parse_record_reply(GetParam().reply, r), GetParam().rc);
}
// The name member becomes part of the test name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Replies, BadReply, testing::ValuesIn(kBadReplies),
                         [](const auto& i) { return std::string(i.param.name); });

struct DpvByteCase {
  const char* observation;
  bool pmb;
  int byte;
};
// Covers each prefix, the precedence of "_NO_PRIMARY>" over "<POB", the 8 added for a PMB, and a
// name without a known prefix.
constexpr DpvByteCase kDpvBytes[] = {
    {"<POB_NO_PRIMARY>", false, 4}, {"<POB_MLC>", false, '$'}, {"<POB_NSN>", true, '$' + 8}, {"<MIL_MLC>", false, '4'},
    {"<RHC_NSN>", false, 36},       {"<PHY_MLC>", true, 28},   {"CITY", false, 4},
};
TEST(UncodedDpvByte, FollowsTheObservationName) {
  for (const DpvByteCase& c : kDpvBytes) EXPECT_EQ(uncoded_dpv_byte(c.observation, c.pmb), c.byte) << c.observation;
}

// ---- runs against the stand-in ----

// Input and output: fixed-field records with the input address and the
// result fields the cases look at.
constexpr const char* kDesc =
    "1 1 5 KEY\r\n9 6 30 DL\r\n10 36 20 CITY\r\n11 56 2 ST\r\n12 58 5 ZIP\r\n33 63 20 ERR\r\n37 83 1 TYPE\r\n"
    "40 84 30 FLAGS\r\n25 114 5 CZIP\r\n26 119 4 ZIP4\r\n104 123 9 FOOT\r\n0 131 1 END\r\n";

struct out_field {
  size_t offset, length;
};
// Offsets count from 0 while the columns in kDesc count from 1, so the ZIP in column 58 is at
// offset 57. A change to kDesc must be carried over here.
constexpr out_field kZip{57, 5}, kErr{62, 20}, kFlags{83, 30}, kCassZip{113, 5}, kZip4{118, 4}, kFoot{122, 9};

// resize also cuts, so a text longer than n cannot push later columns out of place.
std::string pad(std::string s, size_t n) {
  s.resize(n, ' ');
  return s;
}
std::string input_line(int key, const std::string& dl) {
  char k[8];
  std::snprintf(k, sizeof k, "%05d", key);
  // The input fields take 5 + 30 + 20 + 2 + 5 = 62 characters. Blanks fill the result columns up
  // to 131, where kDesc has its END entry.
  return std::string(k) + pad(dl, 30) + pad("AUSTIN", 20) + "TX" + "78701" + std::string(131 - 62, ' ') + "\r\n";
}
std::string value(const std::string& line, out_field f) {
  // substr throws when the line is shorter than the offset, so a truncated output line fails the
  // test instead of reading as an empty value.
  std::string v = line.substr(f.offset, f.length);
  while (!v.empty() && v.back() == ' ') v.pop_back();
  return v;
}

// Each test gets a temporary folder as its current folder, and start launches a server process
// that TearDown ends. The library state and the counters are shared by the tests of this process.
class Certification : public ListsTest {
 protected:
  void SetUp() override {
    ListsTest::SetUp();
    old_dir_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());  // ps3553.dat goes to the current folder
    nuvtest::write_file(dir_.file("desc.ztd"), kDesc);
    ASSERT_GT(NUVReadFileDescription(dir_.file("desc.ztd").c_str()), 0) << note();
  }
  void TearDown() override {
    // The server goes first, then the current folder is restored, because dir_ is removed when the
    // fixture is destroyed. The reset also drops the host and port that start had set.
    stop();
    std::filesystem::current_path(old_dir_);
    config_reset_defaults();
    ListsTest::TearDown();
  }
  // Starts the stand-in with the replies (first address line -> reply
  // after its length) and switches; points SVC_HOST and SVC_PORT at it.
  void start(const std::vector<std::pair<std::string, std::string>>& replies, std::vector<std::string> switches = {}) {
    // A second start in one test would otherwise find the old port file at once and connect to a
    // port that is no longer served.
    std::filesystem::remove(dir_.file("port"));
    std::string table;
    for (const auto& [line, reply] : replies) table += line + "\t" + escaped(reply) + "\n";
    nuvtest::write_file(dir_.file("replies"), table);
    std::vector<std::string> args = {nuvtest::build_dir() + "/tools/standin/standin",
                                     "line",
                                     "--port-file",
                                     dir_.file("port"),
                                     "--replies",
                                     dir_.file("replies"),
                                     "--log",
                                     dir_.file("standin.log")};
    args.insert(args.end(), switches.begin(), switches.end());
    // The pointers refer to the strings in args, so args must not change or go out of scope before
    // posix_spawn returns.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ(posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ), 0);
    // Await the port file: the stand-in writes it whole once it listens.
    for (int i = 0; i < 10000 && !std::filesystem::exists(dir_.file("port")); ++i) {
      // Up to 10000 waits of one millisecond, so a server that does not come up costs about ten
      // seconds or more before the port check fails.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const std::string port = nuvtest::read_file(dir_.file("port"));
    ASSERT_FALSE(port.empty());
    std::snprintf(nuv_config.SVC_HOST, sizeof nuv_config.SVC_HOST, "127.0.0.1");
    std::snprintf(nuv_config.SVC_PORT, sizeof nuv_config.SVC_PORT, "%d", std::atoi(port.c_str()));
  }
  void stop() {
    // pid_ is 0 when no server runs, so TearDown may call this after a test has already stopped
    // its server. waitpid collects the killed child, which would otherwise stay as a zombie.
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }
  // Certifies the input lines; returns CertifyList's result.
  int certify(const std::string& input, bool count_records = true) {
    nuvtest::write_file(dir_.file("in.txt"), input);
    int32_t count = 0;
    EXPECT_EQ(ImpOpen(dir_.file("in.txt").c_str(), count_records ? 1 : 0, &count, nullptr), 0);
    EXPECT_EQ(AutoOpen(dir_.file("out.txt").c_str()), 0);
    EXPECT_EQ(ExceptionOpen(dir_.file("out.ztx").c_str()), 0);
    // Not interactive, so a lost server ends the run after five attempts instead of waiting for an
    // answer on standard input.
    const int rc = CertifyList(count, 0);
    (void)ImpClose();
    (void)AutoClose();
    (void)ExceptionClose();
    return rc;
  }
  std::vector<std::string> output() {
    std::vector<std::string> lines;
    const std::string text = nuvtest::read_file(dir_.file("out.txt"));
    for (size_t at = 0; at < text.size();) {
      // Relies on each output line ending in CR LF; the pair is stepped over and not returned.
      const size_t end = text.find("\r\n", at);
      lines.push_back(text.substr(at, end - at));
      at = end + 2;
    }
    return lines;
  }
  // Counts occurrences of the word in the whole log, not lines. A test that compares two servers
  // must remove the log in between.
  int log_count(const std::string& word) {
    const std::string log = nuvtest::read_file(dir_.file("standin.log"));
    int n = 0;
    for (size_t at = 0; (at = log.find(word, at)) != std::string::npos; at += word.size()) ++n;
    return n;
  }
  bool ps3553_written() { return std::filesystem::exists(dir_.file("ps3553.dat")); }

  nuvtest::temp_dir dir_;
  std::filesystem::path old_dir_;
  pid_t pid_ = 0;
};

struct LevelCase {
  const char* name;
  std::string reply;  // after its length
  const char* err;
  const char* type;
  const char* flags;
  const char* cass_zip;
  const char* zip4;
  const char* input_zip;
  const char* footnotes;
  int dpv_byte;
};
candidate with_aqf(const char* aqf) {
  candidate c;
  c.aqf = aqf;
  return c;
}
// The blank type is turned into an empty address type by apply_uncoded, which is why these cases
// expect "".
header no_candidate(int observation, char mark, const char* pmb) {
  header h;
  h.candidates = 0;
  h.chosen = 0;
  h.observation = observation;
  h.mark = mark;
  h.pmb = pmb;
  h.type = ' ';
  return h;
}
// Address type and CASS Flags are read from the record: the writer puts
// them out only for coded records.
const LevelCase kLevelCases[] = {
    {"level_4", header{}.text() + with_aqf("S4").line(), "****", "S", "[001]4", "78701", "1234", "78701", "AABB", 3},
    {"level_3", header{}.text() + with_aqf("S3").line(), "***", "S", "[001]3", "78701", "1234", "78701", "AABB", 3},
    {"level_2_no_zip4_no_type", header{}.text() + with_aqf("S2").line(), "**", "", "[001]2", "78701", "", "78701",
     "AABB", 3},
    {"level_1", header{}.text() + with_aqf("S1").line(), "*", "", "[001]1", "78701", "", "78701", "AA", '@'},
    {"level_0_observation_name", header{}.text() + with_aqf("S0").line(), "MATCHED", "S", "<<LAX_NOOP>>", "", "",
     "78701", "A1", 4},
    {"last_line_mark_1", no_candidate(0, '1', "").text() + "empty", "CITY", "", "<<LAX_NOOP>><<4F>>", "", "", "", "A1",
     4},
    {"po_box_no_candidate", no_candidate(17, '0', "").text() + "empty", "<POB_MLC>", "", "<<LAX_NOOP>>", "", "",
     "78701", "A1P1", '$'},
    {"po_box_no_candidate_with_pmb", no_candidate(17, '0', "12").text() + "empty", "<POB_MLC>", "", "<<LAX_NOOP>>", "",
     "", "78701", "A1", '$' + 8},
};
class CertificationLevel : public Certification, public testing::WithParamInterface<LevelCase> {};
// Checks the reply twice: first through a whole run and its output line, then by applying it
// directly to a cleared record.
TEST_P(CertificationLevel, FillsTheResultFields) {
  const LevelCase& c = GetParam();
  start({{"1 CASE ST", c.reply}});
  ASSERT_EQ(certify(input_line(1, "1 CASE ST")), kCertifyOk);
  const std::vector<std::string> out = output();
  ASSERT_EQ(out.size(), 1u) << nuvtest::read_file(dir_.file("out.ztx"));
  EXPECT_EQ(value(out[0], kErr), c.err);
  EXPECT_EQ(value(out[0], kCassZip), c.cass_zip);
  EXPECT_EQ(value(out[0], kZip4), c.zip4);
  EXPECT_EQ(value(out[0], kZip), c.input_zip);
  EXPECT_EQ(value(out[0], kFoot), c.footnotes);
  if (std::string(c.err).find('*') != std::string::npos) {
    EXPECT_EQ(value(out[0], kFlags), c.flags);
  }
  // Type, flags and DPV byte of the record itself (the writer puts the
  // first two out only for coded records).
  address_record& r = lists().record;
  // The run above left its results in the shared record. The ZIP and state are put back because an
  // uncoded reply may clear the one and passes the other to fill_dpv_fields.
  clear_address_record(r);
  std::snprintf(r.field[kIdZip - 1], kFieldValueSize, "78701");
  std::snprintf(r.field[kIdState - 1], kFieldValueSize, "TX");
  record_reply reply;
  ASSERT_EQ(parse_record_reply("00000" + c.reply, reply), kReplyOk);
  ps3553_counts scratch;
  (void)apply_record_reply(reply, scratch);
  EXPECT_STREQ(r.field[kIdCassAddressType - 1], c.type);
  // Index 39 is the field with id 40, the FLAGS entry of kDesc.
  EXPECT_STREQ(r.field[39], c.flags);
  EXPECT_EQ(r.dpv_result, c.dpv_byte);
  EXPECT_TRUE(ps3553_written());
}
INSTANTIATE_TEST_SUITE_P(Replies, CertificationLevel, testing::ValuesIn(kLevelCases),
                         [](const auto& i) { return std::string(i.param.name); });

std::string three_records() { return input_line(1, "1 A ST") + input_line(2, "2 B ST") + input_line(3, "3 C ST"); }

// The refused ask closes its socket and the run stays with method 1, hence six connections. When
// the ask is granted, its own socket carries all three records, hence three.
TEST_F(Certification, SocketServerWithoutPersistentSlotsConnectsPerRecord) {
  start({}, {"--no-persistent"});
  ASSERT_EQ(certify(three_records()), kCertifyOk);
  EXPECT_EQ(log_count("connect"), 3 + 3) << "ping, version, persistent ask, then one per record";
  stop();
  std::filesystem::remove(dir_.file("standin.log"));
  start({});
  ASSERT_EQ(certify(three_records()), kCertifyOk);
  EXPECT_EQ(log_count("connect"), 3) << "the records go over the persistent connection";
}

TEST_F(Certification, SecondRunAddsToTheCounts) {
  start({});
  // The counters belong to the process and other tests may have raised them, so the test compares
  // differences.
  const uint32_t before = certification_counters().get(PS_CNT);
  ASSERT_EQ(certify(three_records()), kCertifyOk);
  ASSERT_EQ(certify(three_records()), kCertifyOk);
  EXPECT_EQ(certification_counters().get(PS_CNT), before + 6);
  const std::string line = nuvtest::read_file(dir_.file("ps3553.dat"));
  // The number before the first colon of ps3553.dat is the running total, not the count of the
  // last run.
  EXPECT_EQ(line.substr(0, line.find(':')), std::to_string(before + 6));
}

TEST_F(Certification, ServerGoneMidRunGivesUpAfterFiveAttempts) {
  // The server answers one record and exits, so the second record uses up all the attempts.
  start({}, {"--exit-after", "1"});
  testing::internal::CaptureStdout();
  EXPECT_EQ(certify(three_records()), kCertifyServerGone);
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("Korvane not responding attempt 5 of 5"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("attempt 6"), std::string::npos);
  EXPECT_EQ(output().size(), 1u) << "the record answered stays written";
  // run returns before prepare_ps3553, so an incomplete run leaves no form data.
  EXPECT_FALSE(ps3553_written());
}

TEST_F(Certification, ReplyShorterThanItsHeaderGivesMinusNine) {
  // 60 characters are fewer than the 89 of the header, so parse_record_reply refuses the reply and
  // the run ends at the first record.
  start({}, {"--cut", "60"});
  EXPECT_EQ(certify(three_records()), kCertifyBadReply);
  EXPECT_FALSE(ps3553_written());
}

TEST_F(Certification, ChosenCandidateWithoutLineGivesMinusNine) {
  header h;
  h.chosen = 2;
  start({{"1 A ST", h.text() + candidate{}.line()}});
  EXPECT_EQ(certify(three_records()), kCertifyBadReply);
}

TEST_F(Certification, RequestOverTheServersReceiveGoesToExceptions) {
  constexpr const char* kLongDesc =
      "-1 1 254 L1\r\n-2 255 254 L2\r\n-3 509 254 L3\r\n-4 763 254 L4\r\n9 1017 30 DL\r\n10 1047 20 CITY\r\n"
      "11 1067 2 ST\r\n12 1069 5 ZIP\r\n0 1073 1 END\r\n";
  nuvtest::write_file(dir_.file("long.ztd"), kLongDesc);
  ASSERT_GT(NUVReadFileDescription(dir_.file("long.ztd").c_str()), 0) << note();
  start({});
  auto record = [](char c, size_t lines_length) {
    std::string r;
    // Four lines of 254 characters with CR LF make 4 * 256 = 1024 bytes, which the mask and the
    // address lines then push over the limit. With 10 characters they take only 48.
    for (int g = 0; g < 4; ++g) r += pad(std::string(lines_length, c), 254);
    return r + pad("1 MAIN ST", 30) + pad("AUSTIN", 20) + "TX78701\r\n";
  };
  ASSERT_EQ(certify(record('a', 254) + record('b', 254) + record('c', 10)), kCertifyOk);
  EXPECT_EQ(output().size(), 1u);
  const std::string exceptions = nuvtest::read_file(dir_.file("out.ztx"));
  EXPECT_NE(exceptions.find("request too long ("), std::string::npos) << exceptions;
  // The message counts records from 1, while run counts them from 0.
  EXPECT_NE(exceptions.find(") - max (1024) record=1"), std::string::npos) << exceptions;
  EXPECT_NE(exceptions.find("record=2"), std::string::npos);
  EXPECT_EQ(log_count("request"), 1) << "the long requests were never sent";
}

TEST_F(Certification, EmptyInputWithHeaderFinishesWithoutCounts) {
  nuvtest::write_file(dir_.file("fields.hdx"), "KEY=1\nDL=9\nLL=15\n");
  std::snprintf(nuv_config.SPC_FSPEC, sizeof nuv_config.SPC_FSPEC, "%s", dir_.file("fields.hdx").c_str());
  nuv_config.SPC_DELIM = 4096;
  (void)NUVResetFileDescription();
  start({});
  nuvtest::temp_dir logs;
  // A log file of its own, because the message for an empty input goes to the log and not to the
  // output. The log is pointed at /dev/null again before the file is read.
  NUVLogInit(logs.file("log").c_str(), nullptr, 0);
  EXPECT_EQ(certify("", false), kCertifyOk);
  NUVLogInit("/dev/null", nullptr, 0);
  EXPECT_NE(nuvtest::read_file(logs.file("log")).find("FINISHED -- empty file"), std::string::npos);
  EXPECT_FALSE(ps3553_written());
}

TEST_F(Certification, StreamsAreCheckedBeforeTheFirstRequest) {
  start({});
  // Called directly and not through certify(), so no list is open; the empty connection log shows
  // that the check comes before the ping.
  EXPECT_EQ(CertifyList(1, 0), kCertifyNoStreams);
  EXPECT_EQ(log_count("connect"), 0);
}

TEST_F(Certification, OutputThatCannotBeWrittenEndsTheRun) {
  start({});
  std::string input;
  // 64 lines of 133 bytes are 8512 bytes. A shorter output could stay in the buffer and fail only
  // at closing, after the run had reported success.
  for (int k = 1; k <= 64; ++k) input += input_line(k, "1 A ST");  // more than a stream buffer
  nuvtest::write_file(dir_.file("in.txt"), input);
  int32_t count = 0;
  ASSERT_EQ(ImpOpen(dir_.file("in.txt").c_str(), 1, &count, nullptr), 0);
  // /dev/full accepts the open and fails each write with a full-disk error.
  ASSERT_EQ(AutoOpen("/dev/full"), 0);
  ASSERT_EQ(ExceptionOpen(dir_.file("out.ztx").c_str()), 0);
  EXPECT_EQ(CertifyList(count, 0), kCertifyWriteFailed);
  (void)ImpClose();
  (void)AutoClose();
  (void)ExceptionClose();
  EXPECT_FALSE(ps3553_written());
}

TEST_F(Certification, VersionOfTheServer) {
  start({});
  char version[8] = "x";
  EXPECT_EQ(AMSIIVersion("127.0.0.1", nuv_config.SVC_PORT, version), 0);
  EXPECT_STREQ(version, "0725");
  stop();
  // Five digits make the reply seven characters long, which the length check refuses.
  start({}, {"--version", "07255"});
  EXPECT_EQ(AMSIIVersion("127.0.0.1", nuv_config.SVC_PORT, version), -1);
  // The buffer still held "0725" from the first call, so this shows that a failed call empties it.
  EXPECT_STREQ(version, "");
}

}  // namespace
