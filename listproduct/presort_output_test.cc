// The postage statement pages, the tag label text and the barcode letters
// made from a presort run's output.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "common/log.h"
#include "listproduct/utility_exports.h"
#include "tests/support/test_support.h"

namespace {

using nuvtest::read_file;
using nuvtest::write_file;

// A job folder with the presort program's work folder in it.
class PresortOutput : public testing::Test {
 protected:
  PresortOutput() {
    std::filesystem::create_directories(dir_.file("job 7/presort"));
    NUVLogInit(dir_.file("u.log").c_str(), "u", 0);
  }
  ~PresortOutput() override { NUVLogInit("", "", 0); }
  std::string job() const { return dir_.file("job 7"); }
  std::string work(const std::string& name) const { return dir_.file("job 7/presort/" + name); }
  bool exists(const std::string& name) const { return std::filesystem::exists(work(name)); }
  std::string log() const { return read_file(dir_.file("u.log")); }

  nuvtest::temp_dir dir_;
};

TEST_F(PresortOutput, OneLineStatementHasNoSlides) {
  write_file(work("pwiz.dat"), "3600R\n");
  char first[kPwizFirstLineSize];
  std::strcpy(first, "old");
  EXPECT_EQ(NUVPwizSlides(job().c_str(), first), 0);
  EXPECT_STREQ(first, "3600R");
  EXPECT_FALSE(exists("pwiz_slide_01.txt"));
}

TEST_F(PresortOutput, EveryFurtherLineIsOneSlideHoweverLong) {
  // A statement in the presort program's form: the form id, then pages of
  // fields each followed by ':'; the last page has no line end.
  const std::string page1 = "12345:ACME MAIL:PAT:PO BOX 1:ALBANY NY 12207::" + std::string(5000, 'x') + ":\n";
  const std::string page2 = "\n";
  const std::string page3 = "::$0.406:12:4.872:x:";
  write_file(work("pwiz.dat"), "3600R\n" + page1 + page2 + page3);
  char first[kPwizFirstLineSize] = {};
  EXPECT_EQ(NUVPwizSlides(job().c_str(), first), 3);
  EXPECT_STREQ(first, "3600R");
  auto tabs = [](std::string s) {
    std::replace(s.begin(), s.end(), ':', '\t');
    return s;
  };
  EXPECT_EQ(read_file(work("pwiz_slide_01.txt")), tabs(page1));
  EXPECT_EQ(read_file(work("pwiz_slide_02.txt")), page2);
  EXPECT_EQ(read_file(work("pwiz_slide_03.txt")), tabs(page3));
  EXPECT_FALSE(exists("pwiz_slide_04.txt"));
}

TEST_F(PresortOutput, StatementEdges) {
  char first[kPwizFirstLineSize];
  std::strcpy(first, "untouched");
  EXPECT_EQ(NUVPwizSlides(job().c_str(), first), 0);  // no pwiz.dat
  EXPECT_STREQ(first, "untouched");

  write_file(work("pwiz.dat"), "");  // a Periodicals run leaves it empty
  EXPECT_EQ(NUVPwizSlides(job().c_str(), first), 0);
  EXPECT_STREQ(first, "");

  // A first line longer than the caller's buffer is cut, and its rest is
  // no slide.
  write_file(work("pwiz.dat"), std::string(kPwizFirstLineSize + 100, 'f') + "\r\npage\r\n");
  std::string big(kPwizFirstLineSize + 8, 'Z');
  EXPECT_EQ(NUVPwizSlides(job().c_str(), big.data()), 1);
  EXPECT_EQ(std::strlen(big.c_str()), size_t(kPwizFirstLineSize - 1));
  EXPECT_EQ(big[kPwizFirstLineSize], 'Z');
  EXPECT_EQ(read_file(work("pwiz_slide_01.txt")), "page\r\n");
}

TEST_F(PresortOutput, SlideThatCannotBeWrittenEndsTheSplit) {
  write_file(work("pwiz.dat"), "3602N\na:1\nb:2\n");
  std::filesystem::create_directories(work("pwiz_slide_02.txt"));  // in the way
  char first[kPwizFirstLineSize];
  EXPECT_EQ(NUVPwizSlides(job().c_str(), first), 1);
  EXPECT_EQ(read_file(work("pwiz_slide_01.txt")), "a\t1\n");
  EXPECT_NE(log().find("NUVPwizSlides("), std::string::npos);
}

// labels.dat lines as the presort program writes them: barcode data,
// destination name and code, content line, origin, container numbers and
// the last field, each separated by ':', CR LF at the end.
std::string tag_line(int tray, const char* destination, const char* code, const char* cin, const char* content,
                     const char* last) {
  char line[256];
  std::snprintf(line, sizeof line, "%s%s01:%s:%s:%s:ALBANY NY 12207:Tray %d (1ft) Tot %d (RT %d):%s\r\n",
                std::strlen(code) == 3 ? (std::string(code) + "00").c_str() : code, cin, destination, code, content,
                tray, 150, tray * 150, last);
  return line;
}

TEST_F(PresortOutput, TagLabelsBecomeTabSeparated) {
  const std::string one = tag_line(1, "ALBANY NY", "120", "245", "FCM LTR AADC BC", "AUTO");
  const std::string two = tag_line(2, "NEW YORK NY", "10001", "242", "FCM LTR 5D BC", "");
  ASSERT_EQ(one.substr(0, 10), "1200024501");
  write_file(work("labels.dat"), one + two);
  ASSERT_EQ(NUVTags(job().c_str()), 0);
  EXPECT_EQ(read_file(work("labels.txt")),
            "1200024501\tALBANY NY\t120\tFCM LTR AADC BC\tALBANY NY 12207\tTray 1 (1ft) Tot 150 (RT 150)\tAUTO\r\n"
            "1000124201\tNEW YORK NY\t10001\tFCM LTR 5D BC\tALBANY NY 12207\tTray 2 (1ft) Tot 150 (RT 300)\t\r\n");
}

TEST_F(PresortOutput, LargeTagFileIsCopiedWhole) {
  std::string labels;
  for (int tray = 1; labels.size() < 300'000; ++tray) {
    labels += tag_line(tray, "ALBANY NY", "120", "245", "FCM LTR AADC BC", "AUTO");
  }
  write_file(work("labels.dat"), labels);
  ASSERT_EQ(NUVTags(job().c_str()), 0);
  std::replace(labels.begin(), labels.end(), ':', '\t');
  EXPECT_EQ(read_file(work("labels.txt")), labels);
}

TEST_F(PresortOutput, TagFailuresLeaveNoLabelText) {
  EXPECT_EQ(NUVTags(job().c_str()), -1);  // no labels.dat
  EXPECT_NE(log().find("FATAL: fopen() " + job()), std::string::npos);
  EXPECT_NE(log().find("NUVTags("), std::string::npos);

  std::filesystem::create_directories(work("labels.dat"));  // opens, but cannot be read
  EXPECT_EQ(NUVTags(job().c_str()), -6);
  EXPECT_NE(log().find("FATAL: fread() " + job()), std::string::npos);
  EXPECT_FALSE(exists("labels.txt"));
}

// The USPS-B-3200 examples: one tracking code with each kind of routing code.
struct ImbCase {
  const char* name;
  const char* routing;
  const char* bars;
};
constexpr ImbCase kImbExamples[] = {
    {"no_routing", "", "ATTFATTDTTADTAATTDTDTATTDAFDDFADFDFTFFFFFTATFAAAATDFFTDAADFTFDTDT"},
    {"zip", "01234", "DTTAFADDTTFTDTFTFDTDDADADAFADFATDDFTAAAFDTTADFAAATDFDTDFADDDTDFFT"},
    {"zip_plus_4", "012345678", "ADFTTAFDTTTTFATTADTAAATFTFTATDAAAFDDADATATDTDTTDFDTDATADADTDFFTFA"},
    {"delivery_point", "01234567891", "AADTFFDFTDADTAADAATFDTDDAAADDTDTTDAFADADDDTFFFDDTTTADFAAADFTDAADA"},
};
class BarcodeLetters : public testing::TestWithParam<ImbCase> {};
TEST_P(BarcodeLetters, StandardExamples) {
  char out[66];
  std::memset(out, 'x', sizeof out);
  EXPECT_EQ(orvxIMB("01234567094987654321", GetParam().routing, out), 0);
  EXPECT_STREQ(out, GetParam().bars);
}
INSTANTIATE_TEST_SUITE_P(Examples, BarcodeLetters, testing::ValuesIn(kImbExamples),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(BarcodeLetters, TakesTheLeadingCharactersOnly) {
  char out[66];
  EXPECT_EQ(orvxIMB("01234567094987654321 and more", "0123456789123", out), 0);
  EXPECT_STREQ(out, kImbExamples[3].bars);
}

TEST(BarcodeLetters, RefusedCodesLeaveBlanks) {
  char out[66];
  EXPECT_EQ(orvxIMB("01234567094987654321", "0123", out), -3);
  EXPECT_EQ(std::string(out), std::string(65, ' '));
  EXPECT_NE(orvxIMB("0123456709498765432", "", out), 0);  // 19 digits
  EXPECT_EQ(std::string(out), std::string(65, ' '));
  EXPECT_NE(orvxIMB(nullptr, nullptr, out), 0);
}

}  // namespace
