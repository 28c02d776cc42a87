// Labels of the auto list.
#include "lists/auto_list.h"

#include <gtest/gtest.h>

#include "common/config.h"
#include "lists/field_ids.h"
#include "lists/lists_test_support.h"
#include "tests/support/test_support.h"

namespace {

// The name becomes part of the generated test name, so it must be unique and use only letters,
// digits and underscores.
struct ImbCase {
  const char* name;
  std::string text;
  int rc;
};
// The bar case adds up to 16 + 16 + 16 + 17 = 65 and uses each allowed letter. The "X" case also
// has 65 characters, so only its alphabet can make it fail; the 26 digits fail on length alone.
const ImbCase kImbCases[] = {
    {"twenty_five_digits", std::string(25, '7'), 0},
    {"thirty_one_digits", std::string(31, '0'), 0},
    {"sixty_five_bars", std::string(16, 'A') + std::string(16, 'D') + std::string(16, 'F') + std::string(17, 'T'), 0},
    {"sixty_four_bars", std::string(64, 'F'), -1},
    {"twenty_six_digits", std::string(26, '1'), -1},
    {"bar_letter_other", std::string(64, 'A') + "X", -1},
    {"empty", "", -1},
};
class VerifyImb : public testing::TestWithParam<ImbCase> {};
TEST_P(VerifyImb, AcceptsDigitsOrBarLetters) { EXPECT_EQ(verify_IMb(GetParam().text.c_str()), GetParam().rc); }
INSTANTIATE_TEST_SUITE_P(Texts, VerifyImb, testing::ValuesIn(kImbCases),
                         [](const auto& i) { return std::string(i.param.name); });

// Tests write straight into the library's shared record, so labels can be built without opening a
// list.
class AutoList : public ListsTest {
 protected:
  // Takes the 1-based id and cuts a value that is too long for the slot.
  void set(int id, const char* value) { std::snprintf(lists().record.field[id - 1], kFieldValueSize, "%s", value); }
  // Leaves the composite last line unset, so the label's last line has to be put together from
  // city, state, ZIP and ZIP+4.
  void address() {
    set(kIdCassAddressType, "S");
    set(kIdCassDeliveryLine, "123 MAIN ST");
    set(kIdCassCity, "AUSTIN");
    set(kIdCassState, "TX");
    set(kIdCassZip, "78701");
    set(kIdCassZip4, "1234");
  }
};

TEST_F(AutoList, RecordWithoutNamesIsForTheRecipient) {
  address();
  const label_lines l = build_label_lines(false);
  EXPECT_EQ(l.slot[0], "");
  EXPECT_EQ(l.slot[1], "");
  EXPECT_EQ(l.slot[2], "RECIPIENT");
  EXPECT_EQ(l.delivery, "123 MAIN ST");
  EXPECT_EQ(l.last, "AUSTIN TX 78701-1234");
}

// Name and firm fill exactly the two slots left by the OEL option, so no lines are joined.
TEST_F(AutoList, OelTakesSlotOneAndTwoLinesFollow) {
  address();
  set(13, "JOHN");
  set(14, "DOE");
  set(kIdFirm, "ACME INC");
  std::snprintf(lists().pave[348 - kIdFirstPave], kPaveValueSize, "OEL=5D");
  const label_lines l = build_label_lines(true);
  EXPECT_EQ(l.slot[0], "OEL=5D");
  EXPECT_EQ(l.slot[1], "JOHN DOE");
  EXPECT_EQ(l.slot[2], "ACME INC");
  // The PAVE text is still set for this second call, so only the flag accounts for the empty slot.
  const label_lines without = build_label_lines(false);
  EXPECT_EQ(without.slot[0], "") << "no OEL without the flag";
}

// The urbanization comes back from the address builder as an extra line. Extras fill from the
// bottom, which pushes the name up to the middle slot.
TEST_F(AutoList, PuertoRicoRecordPassesItsUrbanization) {
  address();
  set(kIdCassState, "PR");
  set(kIdCassDeliveryLine, "123 CALLE 1");
  set(kIdCassUrbanization, "URB LAS GLADIOLAS");
  set(13, "ANA");
  const label_lines l = build_label_lines(false);
  EXPECT_EQ(l.slot[2], "URB LAS GLADIOLAS");
  EXPECT_EQ(l.slot[1], "ANA");
  EXPECT_EQ(l.delivery, "123 CALLE 1");
}

TEST_F(AutoList, JobFolderListBecomesLabels) {
  nuvtest::temp_dir job;
  // Each row gives id, start column and length, and they must match the record built below: 10 +
  // 30 + 30 places the barcode at column 71.
  nuvtest::write_file(job.file("file.ztd"),
                      "13 1 10 FIRST\r\n22 11 30 DL\r\n28 41 30 LAST\r\n32 71 65 IMB\r\n0 135 1 END\r\n");
  nuvtest::write_file(job.file("config.svc"), "");
  auto record = [](const std::string& first, const std::string& imb) {
    std::string r = first;
    // Padding to the full width keeps the following fields at their declared columns.
    r.resize(10, ' ');
    std::string dl = "9 ELM ST", last = "AUSTIN TX 78701", code = imb;
    dl.resize(30, ' ');
    last.resize(30, ' ');
    code.resize(65, ' ');
    return r + dl + last + code + "\r\n";
  };
  // The second record covers two cases at once: a blank name, which becomes RECIPIENT, and a
  // barcode of the wrong length.
  nuvtest::write_file(job.file("auto_list.dat"), record("ANN", std::string(65, 'T')) + record("", "1234"));
  int32_t oel = 0;
  EXPECT_EQ(NUVAutoList(&oel, job.path().c_str()), 2);
  EXPECT_EQ(nuvtest::read_file(job.file("auto_list.txt")), "\t\tANN\t9 ELM ST\tAUSTIN TX 78701\t" +
                                                               std::string(65, 'T') + "\r\n" +
                                                               "\t\tRECIPIENT\t9 ELM ST\tAUSTIN TX 78701\t1234\r\n")
      << "a barcode that fails the check is written all the same";
  // The job run loads a configuration into library state, so the defaults are restored for later
  // tests.
  config_reset_defaults();
}

// The folder is empty, so the run stops at the description and returns 0 without creating an
// output file.
TEST_F(AutoList, MissingDescriptionStopsBeforeReading) {
  nuvtest::temp_dir job;
  int32_t oel = 0;
  EXPECT_EQ(NUVAutoList(&oel, job.path().c_str()), 0);
}

}  // namespace
