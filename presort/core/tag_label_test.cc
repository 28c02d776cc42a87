// labels.dat lines as the label functions write them: golden lines for
// trays and sacks, the destination rewrites, the counts, and every failure.
#include "presort/core/tag_label.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <string>

#include "platform/fault.h"
#include "presort/core/logged_test.h"
#include "tests/support/test_support.h"

namespace {

// Writes labels through tag_label_writer into a real file and compares the bytes, return codes and
// log text. The fixture owns one open labels.dat that its writers share, so lines from several
// writers follow each other in call order. A test builds a writer for a class, passes it a tag
// that points at the fixture's piece, and reads the file back with written(). The lookups capture
// the fixture and answer from its members, so a writer must not outlive the test.
class TagLabelTest : public presort_testing::logged_test {
 protected:
  void SetUp() override {
    logged_test::SetUp();
    path_ = dir_.file("labels.dat");
    // Binary mode keeps line ends as written, which matters because the golden lines tell "\r\n"
    // from "\n".
    file_ = std::fopen(path_.c_str(), "wb");
    ASSERT_NE(file_, nullptr);
    std::strcpy(piece_.zip5, "62703");
    std::strcpy(piece_.route, "C012");
  }
  void TearDown() override {
    // TearDown runs even when the assertion in SetUp has failed, so the file may be null here.
    if (file_ != nullptr) std::fclose(file_);
    logged_test::TearDown();
  }

  tag_label_writer writer(mail_class cls, label_form form = label_form::colon) {
    tag_label_run run;
    run.labels = file_;
    run.form = form;
    run.class_code = cls;
    run.origin = "SPRINGFIELD IL 62703";
    // Besides answering, the lookup checks that the writer hands over the container's first piece.
    // A kind missing from texts_ yields an empty line.
    run.lookups.destination = [this](label_destination kind, const PIECE& first) {
      EXPECT_STREQ(first.zip5, "62703");
      const auto found = texts_.find(kind);
      return found == texts_.end() ? std::string() : found->second;
    };
    run.lookups.scheme_marker = [this](const PIECE&) { return marker_; };
    return tag_label_writer(run);
  }

  container_tag tag(int level, int32_t pieces, int32_t number, int64_t running_total) const {
    container_tag t;
    // Points at the fixture's own piece, not a copy, so changes to piece_ show in tags already
    // made.
    t.first = &piece_;
    t.level = level;
    t.pieces = pieces;
    t.number = number;
    t.running_total = running_total;
    return t;
  }

  std::string written() {
    // The stream stays open and buffered, so without the flush the file on disk could lack the
    // latest lines.
    std::fflush(file_);
    return nuvtest::read_file(path_);
  }

  std::string path_;
  std::FILE* file_ = nullptr;
  PIECE piece_;
  // Each text ends in the code that the writer splits off: "ALBANY NY 120" becomes the fields
  // "ALBANY NY" and "120". The scheme line alone ends in 62704, so a golden line shows which
  // lookup was used.
  std::map<label_destination, std::string> texts_ = {
      {label_destination::five_digit_line1, "SPRINGFIELD IL 62703"},
      {label_destination::flats_five_digit_line1, "SPRINGFIELD IL 62703"},
      {label_destination::three_digit, "ALBANY NY 120"},
      {label_destination::three_digit_scheme_label, "ALBANY NY 120"},
      {label_destination::origin_mixed, "SCF ALBANY NY 120"},
      {label_destination::adc, "ADC DV DANIELS NJ 07099"},
      {label_destination::flats_scheme_line1, "SPRINGFIELD IL 62704"},
      {label_destination::origin_l201a, "MXD CHICAGO IL 606"},
  };
  std::string marker_ = "S";
};

// The first field is the destination code filled to five digits, the CIN and 01: 62703 with 242
// gives 6270324201, and 120 with 573 gives 1200057301. The running total comes from the tag and is
// not added up by the writer.
TEST_F(TagLabelTest, LetterTrayAndSackLines) {
  tag_label_writer fcm = writer(kClassFirstClass);
  EXPECT_EQ(fcm.Tray_LTR_TLBL(tag(LEVEL_AUTO_5DG, 150, 4, 600), '2'), kTagLabelOk);
  tag_label_writer std_flats = writer(kClassStandard);
  EXPECT_EQ(std_flats.Sack_FLT_SLBL(tag(LEVEL_AUTO_3DG, 40, 7, 1040)), kTagLabelOk);
  EXPECT_EQ(written(),
            "6270324201:SPRINGFIELD IL:62703:FCM LTR 5D BC:SPRINGFIELD IL 62703:Tray 4 (2ft) Tot 150 (RT 600):AUTO\r\n"
            "1200057301:ALBANY NY:120:STD FLTS 3D BC:SPRINGFIELD IL 62703:Sack 7 Tot 40 (RT 1040):AUTO\r\n");
}

TEST_F(TagLabelTest, LabelLinesByCase) {
  struct label_case {
    const char* name;
    mail_class cls;
    int level;
    char size;  // 0: a sack; 'F': a First-Class flat tray
    bool line_of_travel;
    const char* line;
  };
  // The cases pin down rewrites that depend on the CIN: the same "SCF ALBANY NY 120" becomes MXD
  // for First-Class 246 and 275 but stays SCF for Standard 546. The code 07099 must keep its
  // leading zero, and an empty last field still has its colon before it.
  const label_case kCases[] = {
      {"three_digit_code_gets_00", kClassStandard, LEVEL_AUTO_3DG, '1', false,
       "1200054401:ALBANY NY:120:STD LTR 3D BC:SPRINGFIELD IL 62703:Tray 1 (1ft) Tot 5 (RT 9):AUTO\r\n"},
      {"periodicals_walk_sequence_route", kClassPeriodicals, LEVEL_CRD, '2', false,
       "6270337001:SPRINGFIELD IL:62703:PER LTRS WSH C012:SPRINGFIELD IL 62703:Tray 1 (2ft) Tot 5 (RT 9):C012\r\n"},
      {"standard_line_of_travel", kClassStandard, LEVEL_CRD, 'E', true,
       "6270355701:SPRINGFIELD IL:62703:STD LTR BC LOT C012:SPRINGFIELD IL 62703:Tray 1 (EMM) Tot 5 (RT 9):C012\r\n"},
      {"mixed_scf_line_becomes_mxd", kClassFirstClass, LEVEL_AUTO_MAAD, '2', false,
       "1200024601:MXD ALBANY NY:120:FCM LTR BC WKG:SPRINGFIELD IL 62703:Tray 1 (2ft) Tot 5 (RT 9):AUTO\r\n"},
      {"other_mixed_line_keeps_scf", kClassStandard, LEVEL_AUTO_MAAD, '2', false,
       "1200054601:SCF ALBANY NY:120:STD LTR BC WKG:SPRINGFIELD IL 62703:Tray 1 (2ft) Tot 5 (RT 9):AUTO\r\n"},
      {"scheme_marker_extra", kClassFirstClass, LEVEL_AUTO_3DGS, '1', false,
       "1200024301:ALBANY NY:120:FCM LTR BC SCHEME:SPRINGFIELD IL 62703:Tray 1 (1ft) Tot 5 (RT 9):S\r\n"},
      {"first_class_flat_tray_named_code", kClassFirstClass, LEVEL_AUTO_ADC, 'F', false,
       "0709927401:ADC DV DANIELS NJ:07099:FCM FLTS ADC BC:SPRINGFIELD IL 62703:Sack 1 Tot 5 (RT 9):AUTO\r\n"},
      {"flats_mixed_line_becomes_mxd", kClassFirstClass, LEVEL_AUTO_MADC, 'F', false,
       "1200027501:MXD ALBANY NY:120:FCM FLTS BC WKG:SPRINGFIELD IL 62703:Sack 1 Tot 5 (RT 9):AUTO\r\n"},
      {"scheme_sack_second_line", kClassPeriodicals, LEVEL_AUTO_5DGS, 0, false,
       "6270437201:SPRINGFIELD IL:62704:PER FLTS 5D SCH BC:SPRINGFIELD IL 62703:Sack 1 Tot 5 (RT 9):AUTO\r\n"},
      {"origin_mixed_sack_walk_row", kClassPeriodicalsNews, LEVEL_PRS_OMX, 0, false,
       "6060048101:MXD CHICAGO IL:606:NEWS FLTS WKG W FCM:SPRINGFIELD IL 62703:Sack 1 Tot 5 (RT 9):\r\n"},
  };
  for (const label_case& c : kCases) {
    SCOPED_TRACE(c.name);
    // All cases reuse one stream. Seeking first flushes it and moves the position back to 0;
    // truncating alone would leave the position behind the end, and the next line would follow a
    // gap of zero bytes.
    ASSERT_EQ(std::fseek(file_, 0, SEEK_SET), 0);
    ASSERT_EQ(::ftruncate(fileno(file_), 0), 0);
    tag_label_writer w = writer(c.cls);
    // Fixed counts give every case the same "Tot 5 (RT 9)", so the lines differ only in what the
    // case is about.
    container_tag t = tag(c.level, 5, 1, 9);
    t.line_of_travel = c.line_of_travel;
    const int rc = c.size == 0 ? w.Sack_FLT_SLBL(t) : c.size == 'F' ? w.Tray_FLT_TLBL(t) : w.Tray_LTR_TLBL(t, c.size);
    EXPECT_EQ(rc, kTagLabelOk);
    EXPECT_EQ(written(), c.line);
  }
}

// Calls the writer below the level choice, with the CIN given. For 377 the prefix "SCF " is added,
// and for 477 a line that already has it must not get a second one. The second label reads NEWS
// although the writer was made for Periodicals, since the content text follows the CIN.
TEST_F(TagLabelTest, SetTagLabelRewritesForScfCins) {
  tag_label_writer w = writer(kClassPeriodicals);
  EXPECT_EQ(w.set_tag_label("ALBANY NY 120", "", 377, tag(6, 3, 2, 3), kNoTraySize), kTagLabelOk);
  EXPECT_EQ(w.set_tag_label("SCF ALBANY NY 120", "", 477, tag(6, 3, 3, 6), kNoTraySize), kTagLabelOk);
  EXPECT_EQ(written(),
            "1200037701:SCF ALBANY NY:120:PER FLTS SCF BC:SPRINGFIELD IL 62703:Sack 2 Tot 3 (RT 3):AUTO\r\n"
            "1200047701:SCF ALBANY NY:120:NEWS FLTS SCF BC:SPRINGFIELD IL 62703:Sack 3 Tot 3 (RT 6):AUTO\r\n");
}

// The list management library's labels.txt: the same fields, TAB-separated,
// the last one after a comma, LF-ended.
TEST_F(TagLabelTest, TabFormOfTheSameFields) {
  tag_label_writer w = writer(kClassStandard, label_form::tab);
  EXPECT_EQ(w.set_tag_label("ALBANY NY 120", "", 544, tag(5, 140, 3, 420), '2'), kTagLabelOk);
  EXPECT_EQ(w.set_tag_label("SCF ALBANY NY 120", "", 477, tag(6, 3, 3, 6), kNoTraySize), kTagLabelOk);
  EXPECT_EQ(written(),
            "1200054401\tALBANY NY\t120\tSTD LTR 3D BC\tSPRINGFIELD IL 62703\tTray 3 (2ft) Tot 140 (RT 420),AUTO\n"
            "1200047701\tSCF ALBANY NY\t120\tNEWS FLTS SCF BC\tSPRINGFIELD IL 62703\tSack 3 Tot 3 (RT 6),AUTO\n");
}

TEST_F(TagLabelTest, TraysAreCountedBySize) {
  tag_label_writer letters = writer(kClassFirstClass);
  // Sizes 1, 2, 2 and E should leave the counters at 1, 2 and 1.
  for (char size : {'1', '2', '2', 'E'}) EXPECT_EQ(letters.Tray_LTR_TLBL(tag(LEVEL_AUTO_5DG, 1, 1, 1), size), 0);
  // Takes no size; the call itself adds to the flat counter.
  EXPECT_EQ(letters.Tray_FLT_TLBL(tag(LEVEL_AUTO_3DG, 1, 1, 1)), 0);
  // An unknown size is warned about and left out of every counter, yet the call succeeds.
  EXPECT_EQ(letters.Tray_LTR_TLBL(tag(LEVEL_AUTO_5DG, 1, 1, 1), 'X'), 0);
  // Had this refused tray been counted, two_foot would be 3 instead of 2.
  EXPECT_EQ(letters.Tray_LTR_TLBL(tag(LEVEL_AUTO_ADC, 1, 1, 1), '2'), kTagLabelBadLevel);  // not counted
  EXPECT_EQ(letters.trays().one_foot, 1u);
  EXPECT_EQ(letters.trays().two_foot, 2u);
  EXPECT_EQ(letters.trays().emm, 1u);
  EXPECT_EQ(letters.trays().flat, 1u);
  EXPECT_NE(log().find("WARNING: bad prep.trays size"), std::string::npos);
  // A size outside the three still gives a tray line, without size text.
  EXPECT_NE(written().find(":Tray 1 Tot 1 (RT 1):"), std::string::npos);
}

TEST_F(TagLabelTest, FailuresWriteNothingAndSayWhy) {
  tag_label_writer w = writer(kClassStandard);
  // Goes straight to set_tag_label, so it is the CIN lookup that refuses and not the level choice.
  EXPECT_EQ(w.set_tag_label("ALBANY NY 120", "", 999, tag(5, 1, 1, 1), '2'), kTagLabelBadCin);
  EXPECT_NE(log().find("ERROR: Bad cin(999)"), std::string::npos);
  EXPECT_EQ(w.Tray_LTR_TLBL(tag(LEVEL_PRS_5DG, 1, 1, 1), '2'), kTagLabelBadLevel);
  EXPECT_NE(log().find("ERROR: Tray_LTR_TLBL(FCM/STD-LEVEL_PRS_5DG)"), std::string::npos);
  // A foul sack is logged and then carried on with CIN 0, which the next step refuses. That is why
  // two messages appear and the result is a bad CIN, not a bad level.
  EXPECT_EQ(w.Sack_FLT_SLBL(tag(LEVEL_PRS_OMX, 1, 1, 1)), kTagLabelBadCin);
  EXPECT_NE(log().find("FOUL Sack_FLT_SLBL(LEVEL_PRS_OMX-FCM)"), std::string::npos);
  EXPECT_NE(log().find("ERROR: Bad cin(0)"), std::string::npos);
  // Read once at the end, so it covers all three refusals.
  EXPECT_EQ(written(), "");
}

TEST_F(TagLabelTest, FailedWriteIsReported) {
  tag_label_writer w = writer(kClassFirstClass);
  {
    // The inner block limits the fault to this one label. The error is expected from the same
    // call, so a line left waiting in the stream's buffer would not pass.
    platform::scoped_fault fault(platform::sys_op::write, 1, ENOSPC);
    EXPECT_EQ(w.Tray_LTR_TLBL(tag(LEVEL_AUTO_5DG, 1, 1, 1), '2'), kTagLabelNotWritten);
  }
  EXPECT_NE(log().find("ERROR: fprintf(lfp) failed"), std::string::npos);
  // One failed write must not spoil the writer for later labels.
  EXPECT_EQ(w.Tray_LTR_TLBL(tag(LEVEL_AUTO_5DG, 1, 2, 2), '2'), kTagLabelOk);
}

TEST_F(TagLabelTest, ColonsInTextsBecomeBlanksAndAreLoggedOnce) {
  // Built by hand because the origin needs a colon. The lookups stay unset, as set_tag_label is
  // given its texts directly.
  tag_label_run run;
  run.labels = file_;
  run.class_code = kClassFirstClass;
  run.origin = "SPRING:FIELD IL 62703";
  tag_label_writer w(run);
  for (int i = 1; i <= 2; ++i) {
    // A colon inside a text would read as a field separator. Its replacement stands beside the
    // blank already there, hence the two blanks in "ALBANY  NY".
    EXPECT_EQ(w.set_tag_label("ALBANY: NY 120", "", 244, tag(5, 1, i, i), '1'), kTagLabelOk);
  }
  const std::string line =
      "1200024401:ALBANY  NY:120:FCM LTR 3D BC:SPRING FIELD IL 62703:Tray 1 (1ft) Tot 1 (RT 1):AUTO\r\n";
  // Only the first line is compared; the second has other tray and running numbers.
  EXPECT_EQ(written().substr(0, line.size()), line);
  const std::string text = log();
  const std::string origin_warning = "WARNING: ':' replaced by a blank in the origin text";
  // Must stop the test on a miss: npos + 1 wraps to 0, so the search for a second warning would
  // find nothing and pass.
  ASSERT_NE(text.find(origin_warning), std::string::npos);
  EXPECT_EQ(text.find(origin_warning, text.find(origin_warning) + 1), std::string::npos);
  EXPECT_NE(text.find("WARNING: ':' replaced by a blank in the destination line"), std::string::npos);
}

}  // namespace
