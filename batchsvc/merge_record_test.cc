// Result texts, routing codes and LIST_RECORD lines.
#include <gtest/gtest.h>

#include <string>

#include "batchsvc/input_record.h"
#include "batchsvc/list_record.h"
#include "batchsvc/ovsvc_testing.h"
#include "batchsvc/result_text.h"
#include "lists/csv_reader.h"

namespace batchsvc {
namespace {

using testing_support::case_name;

// A row holds the input, the return value and the fields expected afterwards. Fields set before a
// failing tag keep their values, so rows with a negative result also show how far the decoder got.
struct DecodeCase {
  const char* name;
  std::string text;
  std::string ncoa_detail;
  int result;
  // Expected fields (only those a case is about are set apart from defaults).
  int level, address_class, rural_highrise, rdi, suitelink, lacslink, no_primary, ncoa_rc, move_class;
  std::string elot, dp, text_after;
};
class DecodeResult : public testing::TestWithParam<DecodeCase> {};
TEST_P(DecodeResult, CategoryAndFields) {
  const DecodeCase& c = GetParam();
  // Decoded from a copy, because the decoder may rewrite the text in place.
  std::string text = c.text;
  diag_record d;
  EXPECT_EQ(decode_result_text(&text, c.ncoa_detail, &d), c.result);
  EXPECT_EQ(d.level, c.level);
  EXPECT_EQ(d.address_class, c.address_class);
  EXPECT_EQ(d.rural_highrise, c.rural_highrise);
  EXPECT_EQ(d.rdi, c.rdi);
  EXPECT_EQ(d.suitelink, c.suitelink);
  EXPECT_EQ(d.lacslink, c.lacslink);
  EXPECT_EQ(d.no_primary, c.no_primary);
  EXPECT_EQ(d.ncoa_rc, c.ncoa_rc);
  EXPECT_EQ(d.move_class, c.move_class);
  EXPECT_EQ(d.elot, c.elot);
  EXPECT_EQ(d.dp, c.dp);
  // An empty text_after means that the text must come back unchanged.
  EXPECT_EQ(text, c.text_after.empty() ? c.text : c.text_after);
}
// The numbers after the result follow the order of the struct's int fields. FullTags shows them at
// work: F=AAC gives level 3 and class 6, and RDI, S=A and L=YA set one flag each. BadSuite fails
// with -7 but keeps "42", since D= was taken before S=; BadRuralFlag fails with -6 while dp is
// still empty. For Q=MS1 and Q=GS1 the AABB flags are rewritten to AAF1 and AAG1. N=A is expected
// as return code 21 and N=66 as 24, while N=50 leaves -1 without failing the record.
const DecodeCase kDecodeCases[] = {
    {"NoMatch", "0nz BADZIP", "", 0, 0, 0, 0, 0, 0, 0, 1, -1, 0, "", "", ""},
    {"ZipOnlyNoPrimaryPhysical", "1ps  PHY_NO_PRIMARY", "", 1, 0, 0, 0, 0, 0, 0, 2, -1, 0, "", "", ""},
    {"ZipOnlyNoPrimaryOther", "1ps  XYZ_NO_PRIMARY", "", 1, 0, 0, 0, 0, 0, 0, 3, -1, 0, "", "", ""},
    {"ZipLevel", "2pn M=1 Q=AS1 F=AA", "", 2, 1, 1, 0, 0, 0, 0, 0, -1, 0, "", "", ""},
    {"RouteLevel", "3ps M=1 Q=AS1 F=AAM3", "", 3, 2, 3, 0, 0, 0, 0, 0, -1, 0, "", "", ""},
    {"FullTags", "4av M=1 Q=AS1 F=AAC R=C001 D=42 RDI S=A L=YA E=D0001 C=12", "", 4, 3, 6, 0, 1, 1, 1, 0, -1, 0,
     "D0001", "42", ""},
    {"MilitaryBox", "4av M=1 Q=MS1 F=AABB R=C001 D=42", "", 4, 3, 8, 0, 0, 0, 0, 0, -1, 0, "", "42",
     "4av M=1 Q=MS1 F=AAF1 R=C001 D=42"},
    {"GeneralDelivery", "6an M=1 Q=GS1 F=AABB R=C001 D=99", "", 6, 3, 9, 0, 0, 0, 0, 0, -1, 0, "", "99",
     "6an M=1 Q=GS1 F=AAG1 R=C001 D=99"},
    {"Rural", "4av M=1 Q=AS1 F=AANxRR R=R001 D=1", "", 4, 3, 5, 1, 0, 0, 0, 0, -1, 0, "", "1", ""},
    {"BadRuralFlag", "4av M=1 Q=AS1 F=AANxRX R=R001 D=1", "", -6, 3, 5, 0, 0, 0, 0, 0, -1, 0, "", "", ""},
    {"BadClassLetter", "4av M=1 Q=AS1 F=AAZ R=C001 D=1", "", -5, 3, 0, 0, 0, 0, 0, 0, -1, 0, "", "", ""},
    {"MissingDelivery", "4av M=1 Q=AS1 F=AAC R=C001", "", -4, 3, 6, 0, 0, 0, 0, 0, -1, 0, "", "", ""},
    {"MissingQ", "4av M=1", "", -2, 0, 0, 0, 0, 0, 0, 0, -1, 0, "", "", ""},
    {"BadSuite", "4av M=1 Q=AS1 F=AAC R=C001 D=42 S=B", "", -7, 3, 6, 0, 0, 0, 0, 0, -1, 0, "", "42", ""},
    {"LacsFound", "4av M=1 Q=AS1 F=AAC R=C001 D=42 L=F", "", -8, 3, 6, 0, 0, 0, 0, 0, -1, 0, "", "42", ""},
    // The address server's own form: the three DPV flags before the footnotes.
    {"ServerForm", "7aa M=105 Q=S4* F=YN AABB R=C001 D=501", "", 7, 3, 7, 0, 0, 0, 0, 0, -1, 0, "", "501", ""},
    {"ServerFormGeneralDelivery", "4av M=100 Q=GS1 F=Y  AAG1 R=C001 D=99", "", 4, 3, 9, 0, 0, 0, 0, 0, -1, 0, "",
     "99", ""},
    {"ServerFormRural", "4av M=100 Q=AS1 F=YY AABBR1 R=R001 D=1 RDI", "", 4, 3, 7, 2, 1, 0, 0, 0, -1, 0, "", "1",
     ""},
    {"ServerFormMilitary", "4av M=100 Q=MS1 F=Y  AABB R=C001 D=42", "", 4, 3, 8, 0, 0, 0, 0, 0, -1, 0, "", "42",
     "4av M=100 Q=MS1 F=Y  AAF1 R=C001 D=42"},
    {"NoCategory", "xyz", "", -1, 0, 0, 0, 0, 0, 0, 0, -1, 0, "", "", ""},
    {"NcoaMove", "4av M=1 Q=AS1 F=AAC R=C001 D=42 N=A", "TYP=I AGE=13", 4, 3, 6, 0, 0, 0, 0, 0, 21, 1, "", "42",
     ""},
    {"NcoaMoveWithoutType", "4av M=1 Q=AS1 F=AAC R=C001 D=42 N=2", "", -9, 3, 6, 0, 0, 0, 0, 0, 2, 2, "", "42",
     ""},
    {"NcoaCode66", "4av M=1 Q=AS1 F=AAC R=C001 D=42 N=66", "", 4, 3, 6, 0, 0, 0, 0, 0, 24, 0, "", "42", ""},
    // Beyond the counter tables: logged, counted nowhere.
    {"NcoaCodeOutOfTable", "4av M=1 Q=AS1 F=AAC R=C001 D=42 N=50", "", 4, 3, 6, 0, 0, 0, 0, 0, -1, 0, "", "42",
     ""},
};
INSTANTIATE_TEST_SUITE_P(Texts, DecodeResult, testing::ValuesIn(kDecodeCases), case_name<DecodeCase>);

struct RoutingCase {
  const char* name;
  int category;
  std::string input_last, result_last, dp, code;
};
class RoutingCode : public testing::TestWithParam<RoutingCase> {};
TEST_P(RoutingCode, ByCategory) {
  const RoutingCase& c = GetParam();
  EXPECT_EQ(routing_code(c.category, c.input_last, c.result_last, c.dp), c.code);
}
// Category 1 takes the ZIP from the input's last line, categories 3 and 4 from the result's. For
// category 4 the code is ZIP, add-on, delivery point and a final C: "12345-6789" with "42" gives
// "12345678942C". A line too short to hold the digits, or a delivery point of one digit, gives an
// empty code.
const RoutingCase kRoutingCases[] = {
    {"NoMatchEmpty", 0, "TOWN ST 12345", "", "", ""},
    {"ZipOnlyCutsTheAddOn", 1, "TOWN ST 12345-6789", "", "", "12345"},
    {"ZipOnlyPlainZip", 1, "TOWN ST 12345", "", "", "12345"},
    {"ZipOnlyTooShort", 1, "AB", "", "", ""},
    {"CarrierRoute", 3, "", "TOWN ST 12345", "", "12345"},
    {"DeliveryPoint", 4, "", "TOWN ST 12345-6789", "42", "12345678942C"},
    {"DeliveryPointLineTooShort", 4, "", "12345", "42", ""},
    {"DeliveryPointWithoutDigits", 4, "", "TOWN ST 12345-6789", "4", ""},
};
INSTANTIATE_TEST_SUITE_P(Categories, RoutingCode, testing::ValuesIn(kRoutingCases), case_name<RoutingCase>);

// Counts with the CSV reader instead of counting commas, so a comma inside a quoted field does not
// split it.
int field_count(const std::string& line) {
  csv_store store;
  size_t used = 0;
  return scan_csv_text(line, &used, store, ',', '"', 1 << 16);
}

struct RecordCase {
  const char* name;
  std::string name_part, address_part, result_line;
  list_record_options options;
  std::string line;
};
class ListRecord : public testing::TestWithParam<RecordCase> {};
TEST_P(ListRecord, Builds) {
  const RecordCase& c = GetParam();
  result_fields result = split_result(c.result_line);
  diag_record d;
  const int category = decode_result_text(&result.field[0], "", &d);
  // The echo brings its own leading comma and is expected unchanged at the end of the line, quotes
  // included. Rows with short_svcfile set expect no echo.
  const std::string line = build_list_record("K7", split_request(c.name_part, c.address_part), result, category, d,
                                             ",e1,\"e,2\"", c.options);
  EXPECT_EQ(line, c.line);
}
// In the expected lines, fields 4 to 6 are the coded lines, field 7 the routing code and fields 8
// to 10 the input's lines. A no-match with blank result lines repeats the input's lines as coded
// ones and leaves the code empty. The category 1 row loses "-6789" in both copies of the last
// line. In the Q=QS1 row the input's second line "L2" stands in field 3, where the company "CO"
// would be.
const RecordCase kRecordCases[] = {
    {"QuotedCompanyComesBackPlain", "\"A & B\"::ANN", "\n1 MAIN ST\nTOWN ST 12345-6789\n",
     "4av M=1 Q=AS1 F=AAC R=C001 D=42\t\t1 MAIN ST\tTOWN ST 12345-6789", {false, false},
     "K7,4av M=1 Q=AS1 F=AAC R=C001 D=42,ANN,A & B,,1 MAIN ST,TOWN ST 12345-6789,12345678942C,,1 MAIN ST,"
     "TOWN ST 12345-6789,,,,,e1,\"e,2\"\r\n"},
    {"NoMatchFallsBackToInput", "::ANN", "L1\nL2\nTOWN\n", "0nz BAD\t\t\t", {false, true},
     "K7,0nz BAD,ANN,,L1,L2,TOWN,,L1,L2,TOWN\r\n"},
    {"ZipOnlyCutsInputLast", "::", "\nL2\nTOWN ST 12345-6789\n", "1ps X\t\t\t", {false, true},
     "K7,1ps X,,,,L2,TOWN ST 12345,12345,,L2,TOWN ST 12345\r\n"},
    {"QInAqfTakesLineB", "CO::", "L1\nL2\nTOWN\n", "2pn M=1 Q=QS1 F=AA\t\t\tTOWN ST 12345", {false, true},
     "K7,2pn M=1 Q=QS1 F=AA,,L2,,,TOWN ST 12345,12345,L1,L2,TOWN\r\n"},
};
INSTANTIATE_TEST_SUITE_P(Records, ListRecord, testing::ValuesIn(kRecordCases), case_name<RecordCase>);

// The names of an input record through the burst record and back into the
// coded list: "::" separates the request's lines, so one inside a field is
// sent as ": " and never moves text from one name to the other.
struct NameCase {
  const char* name;
  std::string company, person;
  std::string coded;  // fields 0 to 3 of the coded line
};
class NameRoundTrip : public testing::TestWithParam<NameCase> {};
TEST_P(NameRoundTrip, NamesStayApart) {
  const NameCase& c = GetParam();
  input_record r;
  r.company = c.company;
  r.person = c.person;
  result_fields result = split_result("0nz X\t\t\t");
  diag_record d;
  const int category = decode_result_text(&result.field[0], "", &d);
  const std::string line = build_list_record("K1", split_request(burst_name_part(r), "\n\nCITY NY 12345\n"), result,
                                             category, d, "", {false, true});
  // The added comma closes field 3, so a longer company that merely begins with the expected one
  // fails.
  EXPECT_TRUE(line.starts_with(c.coded + ",")) << line;
}
// The coded line puts the person before the company, the reverse of the request. Three colons in a
// row come back as "A: :B", so no pair is left inside the name. A company ending in one colon
// stands right before the separator and must still come back whole.
const NameCase kNameCases[] = {
    {"CompanyHoldingDoubleColon", "A::B", "JOHN", "K1,0nz X,JOHN,A: B"},
    {"PersonHoldingDoubleColon", "ACME", "JO::HN", "K1,0nz X,JO: HN,ACME"},
    {"TripleColon", "A:::B", "JOHN", "K1,0nz X,JOHN,A: :B"},
    {"CompanyEndingInColon", "A:", "JOHN", "K1,0nz X,JOHN,A:"},
    {"QuotedCompany", "A & B", "JOHN", "K1,0nz X,JOHN,A & B"},
    {"PlainCompany", "ACME", "JOHN", "K1,0nz X,JOHN,ACME"},
};
INSTANTIATE_TEST_SUITE_P(Names, NameRoundTrip, testing::ValuesIn(kNameCases), case_name<NameCase>);

struct ShapeCase {
  const char* name;
  list_record_options options;
  int fields;
};
class ListRecordShape : public testing::TestWithParam<ShapeCase> {};
TEST_P(ListRecordShape, FieldCount) {
  result_fields result = split_result("0nz\t\t\t");
  diag_record d;
  // The default diag record and category 0 are passed directly, since the number of fields is what
  // counts here and not their content.
  const std::string line =
      build_list_record("1", split_request("::", "\n\nX\n"), result, 0, d, ",a,b,c", GetParam().options);
  EXPECT_TRUE(line.ends_with("\r\n"));
  EXPECT_EQ(field_count(line), GetParam().fields);
}
// The short form has 11 fields. An NCOALink job adds four, making 15, and the full form has those
// 15 plus the echo, here the three fields a, b and c, making 18.
const ShapeCase kShapeCases[] = {
    {"ShortServiceFile", {false, true}, 11},
    {"ShortNcoaJob", {true, true}, 15},
    {"WithEcho", {false, false}, 18},
};
INSTANTIATE_TEST_SUITE_P(Options, ListRecordShape, testing::ValuesIn(kShapeCases), case_name<ShapeCase>);

TEST(ListRecord, RoutingCodeQuotedForHighBytes) {
  // Field 7 is the one field quoted for bytes above 127.
  result_fields result = split_result("3ps M=1 Q=AS1 F=AAM3\t\t\tX \xC9" "1234");
  diag_record d;
  const int category = decode_result_text(&result.field[0], "", &d);
  const std::string line = build_list_record("1", split_request("::", "\n\nX\n"), result, category, d, "", {false, true});
  // The routing code is the last five bytes of the result's last line, here 0xC9 and "1234". The
  // literal is written in two pieces because a hex escape takes in the hex digits that follow it,
  // and 1234 would become part of the escape.
  EXPECT_NE(line.find(",\"\xC9" "1234\","), std::string::npos) << line;
}

}  // namespace
}  // namespace batchsvc
