// Quality-assurance runs: the sample of records, the one block with its
// header, and the counts that end the run in place of any file.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "batchsvc/coded_outputs.h"
#include "batchsvc/list_import.h"
#include "batchsvc/ovsvc_testing.h"

namespace batchsvc {
namespace {

using testing_support::case_name;
using testing_support::child;
using testing_support::ovsvc_job;
using testing_support::run_result;

struct SampleCase {
  std::string name;
  int count;
  size_t size;
  std::vector<int> first;  // the first record numbers chosen
  int last;
};
class QaSample : public testing::TestWithParam<SampleCase> {};

TEST_P(QaSample, ChoosesSpreadRecords) {
  const SampleCase& c = GetParam();
  const std::vector<int> chosen = qa_sample(c.count);
  ASSERT_EQ(chosen.size(), c.size);
  if (chosen.empty()) return;
  EXPECT_EQ(std::vector<int>(chosen.begin(), chosen.begin() + long(c.first.size())), c.first);
  EXPECT_EQ(chosen.back(), c.last);
  for (size_t i = 1; i < chosen.size(); ++i) ASSERT_LT(chosen[i - 1], chosen[i]);
}
const SampleCase kSampleCases[] = {
    {"Empty", 0, 0, {}, 0},
    {"Few", 5, 5, {0, 1, 2}, 4},
    {"OneBlock", 512, 512, {0, 1}, 511},
    {"OneOver", 513, 512, {1, 2}, 512},
    {"TwoOver", 514, 511, {0, 1, 2}, 511},
    {"Thousand", 1000, 511, {0, 1, 3, 5}, 996},
    {"ThreeBlocks", 1025, 512, {0, 2, 4}, 1022},
    {"Large", 100000, 512, {0, 98, 294, 490}, 99901},
};
INSTANTIATE_TEST_SUITE_P(Counts, QaSample, testing::ValuesIn(kSampleCases), case_name<SampleCase>);

// The pipe messages without the "-wait-" of a pass that merged nothing.
std::vector<std::string> progress(const run_result& r) {
  std::vector<std::string> out;
  for (const std::string& m : r.messages) {
    if (m != "-wait-") out.push_back(m);
  }
  return out;
}

// The first character of field 1 (the category) of the line of `key`.
int category_of(const std::string& coded, const std::string& key) {
  const size_t at = coded.find("\n" + key + ",");
  return at == std::string::npos ? -1 : coded[at + key.size() + 2] - '0';
}

class QaRun : public ovsvc_job {};

// The counts of a QA run: records, distinct records, named records and
// those coded to category 2 and up and 4 and up; no file written, the QA
// request mask 1 whatever OV_SVC says, a header without block index.
TEST_F(QaRun, CountsTheSampleAndWritesNothing) {
  child a;
  const int port = start_standin({"burst", "--log", dir_.file("headers.log")}, &a);
  // 10 copies of a named record and 10 each of two records without a name.
  std::string text;
  for (int i = 0; i < 10; ++i) text += "K1,PERSON A,,1 MAIN ST,,TOWN ST 12345\r\n";
  for (int i = 0; i < 10; ++i) text += "K2,,,2 MAIN ST,,TOWN ST 12345\r\n";
  for (int i = 0; i < 10; ++i) text += "K3,,,3 MAIN ST,,TOWN ST 12345\r\n";
  nuvtest::write_file(list_path(), text);
  // A record without a name is sent alike in both runs, and the stand-in
  // codes it alike: a normal run gives its category.
  write_config();
  ASSERT_EQ(run_ovsvc({"-a", "1", "-i", list_path(), "-s", servers({port}, ":"), "-t", "1"}).end.code, 0);
  const std::string coded = "\n" + nuvtest::read_file(job_file("a_list.csv"));
  int crt = 0, zp4 = 0;
  for (const char* key : {"K2", "K3"}) {
    crt += category_of(coded, key) >= 2 ? 10 : 0;
    zp4 += category_of(coded, key) >= 4 ? 10 : 0;
  }
  for (const char* f : {"a_list.csv", "ps3553.dat", "input.hdr"}) ASSERT_EQ(unlink(job_file(f).c_str()), 0);
  for (const char* f : kCategoryFiles) ASSERT_EQ(unlink(job_file(f).c_str()), 0);
  nuvtest::write_file(dir_.file("headers.log"), "");

  write_config("OV_SVC=272\nOV_DET=R05\n");
  const run_result r = run_ovsvc({"-a", "1", "-q", "-i", list_path(), "-s", servers({port}, ":")});
  EXPECT_EQ(r.end.code, 0) << r.log;
  const std::vector<std::string> messages = progress(r);
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0], "1");
  EXPECT_EQ(messages[2], "-done-");
  int qa_crt = -1, qa_zp4 = -1;
  ASSERT_EQ(std::sscanf(messages[1].c_str(), "QA cnt=30 unq=3 nam=10 crt=%d zp4=%d", &qa_crt, &qa_zp4), 2)
      << messages[1];
  // The named record's category is the stand-in's own: 0 or 10 more.
  EXPECT_TRUE(qa_crt == crt || qa_crt == crt + 10) << messages[1];
  EXPECT_TRUE(qa_zp4 == zp4 || qa_zp4 == zp4 + 10) << messages[1];
  EXPECT_LE(qa_zp4, qa_crt);
  EXPECT_NE(r.log.find(messages[1]), std::string::npos);
  EXPECT_NE(r.log.find("CSV valid 30 records"), std::string::npos);
  EXPECT_EQ(nuvtest::read_file(dir_.file("headers.log")), "<b c=30 s=1 a=127.0.0.1>\n");
  for (const char* f : {"a_list.csv", "ps3553.dat", "input.hdr", "0nz.csv"}) {
    EXPECT_NE(access(job_file(f).c_str(), F_OK), 0) << f;
  }
}

// A long list sends one block of 512 records chosen over the whole list.
TEST_F(QaRun, LongListSendsOneSampleBlock) {
  child a;
  const int port = start_standin({"burst", "--log", dir_.file("headers.log")}, &a);
  write_config();
  testing_support::write_list(list_path(), 1025);
  const run_result r = run_ovsvc({"-a", "1", "-q", "-i", list_path(), "-s", servers({port}, ":")});
  EXPECT_EQ(r.end.code, 0) << r.log;
  const std::vector<std::string> messages = progress(r);
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_TRUE(messages[1].starts_with("QA cnt=512 unq=512 nam=512 ")) << messages[1];
  EXPECT_EQ(nuvtest::read_file(dir_.file("headers.log")), "<b c=512 s=1 a=127.0.0.1>\n");
}

TEST_F(QaRun, EmptyListEndsWithZeroCounts) {
  child a;
  const int port = start_standin({"burst"}, &a);
  write_config();
  nuvtest::write_file(list_path(), "");
  const run_result r = run_ovsvc({"-a", "1", "-q", "-i", list_path(), "-s", servers({port}, ":")});
  EXPECT_EQ(r.end.code, 0) << r.log;
  EXPECT_EQ(progress(r), (std::vector<std::string>{"QA cnt=0 unq=0 nam=0 crt=0 zp4=0", "-done-"}));
}

struct RefusedCase {
  std::string name;
  std::string list;
  std::string log_holds;
  bool missing = false;  // no list file at all
};
class QaRefused : public ovsvc_job, public testing::WithParamInterface<RefusedCase> {};

// A QA run refuses a list that a normal run refuses too.
TEST_P(QaRefused, AbortsAtTheImport) {
  const RefusedCase& c = GetParam();
  write_config();
  if (!c.missing) nuvtest::write_file(list_path(), c.list);
  const run_result r = run_ovsvc({"-a", "1", "-q", "-i", list_path(), "-s", "127.0.0.1:1"});
  EXPECT_EQ(r.end.code, 1);
  EXPECT_EQ(r.messages, (std::vector<std::string>{"-abort- import_open_qa()"}));
  EXPECT_NE(r.log.find(c.log_holds), std::string::npos) << r.log;
}
const RefusedCase kRefusedCases[] = {
    {"CsvSyntax", "K1,\"PERSON\"X,,1 MAIN ST,,TOWN ST 12345\r\n", "import_open.read_delimited() csv_err=1"},
    {"MissingList", "", "import_open.fopen", true},
};
INSTANTIATE_TEST_SUITE_P(Lists, QaRefused, testing::ValuesIn(kRefusedCases), case_name<RefusedCase>);

}  // namespace
}  // namespace batchsvc
