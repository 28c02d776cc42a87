/*
 * Checks how a delimited list's header line becomes a file description through a translation file
 * that maps header names to field ids or keywords. The fixture writes that file to a temporary
 * directory and points SPC_FSPEC at it. Each header is scanned into the shared csv store first,
 * and header_description or load_header then gets the column count. The table cases compare the
 * generated text or the error code; the separate tests cover the size limits and what load_header
 * leaves in the shared context.
 */
#include "lists/header_translation.h"

#include <gtest/gtest.h>

#include <string>

#include "common/config.h"
#include "lists/csv_reader.h"
#include "lists/list_context.h"
#include "lists/lists_test_support.h"
#include "tests/support/test_support.h"

namespace {

// LONGKEY's value is the 14 characters of INPUT_Zip-Code and 50 more, 64 in all and so one past
// the 63 a keyword may have.
const std::string kTranslations =
    "CITY=10\n"
    "ZIP=INPUT_Zip-Code/CASS_Zip-Code // an overlay pair\n"
    "FALLING=25 12\n"
    "OEL=7\n"
    "EMPTY=\n"
    "NAME=USER_Firm-Recipient-Name\r\n"
    "LINE1=-1\n"
    "BADKEY=INPUT_Nothing\n"
    "MINUS=1-2\n"
    "LONGID=1234567\n"
    "LETTER=12x\n"
    "LONGKEY=INPUT_Zip-Code" +
    std::string(50, 'x') +
    "\n"
    "note: INSIDE=10 stands inside a line\n";

class HeaderTranslation : public ListsTest {
 protected:
  void SetUp() override {
    ListsTest::SetUp();
    nuvtest::write_file(dir_.file("xlate.hdr"), kTranslations);
    std::snprintf(nuv_config.SPC_FSPEC, sizeof nuv_config.SPC_FSPEC, "%s", dir_.file("xlate.hdr").c_str());
  }
  void TearDown() override {
    // SPC_FSPEC is global; without this the next test would still point at a file of this test's
    // directory.
    config_reset_defaults();
    ListsTest::TearDown();
  }
  // The generated description of a header line, or "error=CODE".
  std::string generate(const std::string& header) {
    // header_description gets only the column count, so the scanned names have to be in
    // lists().csv before it runs.
    const int columns = scan_csv_text(header, nullptr, lists().csv, ',', '"', 8192);
    std::string text;
    const int code = header_description(columns, &text);
    (void)hdr_xlate(nullptr, nullptr);
    return code == 0 ? text : "error=" + std::to_string(code);
  }
  nuvtest::temp_dir dir_;
};

struct XlateCase {
  const char* name;
  const char* header;
  // Lines of id, column, 0 and F_column_n, joined by newlines: ZIP in column 2 gives F_2_1 for id
  // 12 and F_2_2 for id 25.
  const char* result;
};

const XlateCase kXlateCases[] = {
    {"NumberForCity", "CITY", "10\t1\t0\tF_1_1"},
    {"TwoKeywordsForZip", "CITY,ZIP", "10\t1\t0\tF_1_1\n12\t2\t0\tF_2_1\n25\t2\t0\tF_2_2"},
    {"FallingIds", "FALLING", "error=-13"},
    {"IdWithoutKeyword", "OEL", "error=-12"},
    {"EmptySpec", "EMPTY", "error=-14"},
    {"NameOnlyInsideALine", "INSIDE", "error=-7"},
    {"CrLfLine", "NAME,LINE1", "2\t1\t0\tF_1_1\n-1\t2\t0\tF_2_1"},
    {"EmptyColumnIsSkipped", "CITY,", "10\t1\t0\tF_1_1\n-1000\t2\t0\tF_2_1"},
    {"UnknownKeyword", "BADKEY", "error=-8"},
    {"MisplacedMinus", "MINUS", "error=-10"},
    {"IdTooLong", "LONGID", "error=-11"},
    {"IllegalCharacter", "LETTER", "error=-9"},
    {"CaseSensitive", "city", "error=-7"},
    {"KeywordOver63Characters", "LONGKEY", "error=-8"},
};

class HeaderXlate : public HeaderTranslation, public testing::WithParamInterface<XlateCase> {};

TEST_P(HeaderXlate, GeneratesTheDescription) { EXPECT_EQ(generate(GetParam().header), GetParam().result); }

INSTANTIATE_TEST_SUITE_P(Headers, HeaderXlate, testing::ValuesIn(kXlateCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(HeaderTranslation, RefusesAHeaderOfMoreThan256Lines) {
  std::string header;
  // ZIP yields two lines, so 129 columns make 258; 128 would make exactly the 256 allowed.
  for (int i = 0; i < 129; ++i) header += (i > 0 ? ",ZIP" : "ZIP");
  EXPECT_EQ(generate(header), "error=-16");
}

TEST_F(HeaderTranslation, RefusesAGeneratedTextOfMoreThan4099Characters) {
  std::string header;
  // The line count stays at its limit, so only the length can fail: 9 lines of 13, 90 of 15 and
  // 157 of 17 characters make 4,136.
  for (int i = 0; i < 256; ++i) header += (i > 0 ? ",CITY" : "CITY");  // 256 lines of 13 to 17 characters
  EXPECT_EQ(generate(header), "error=-15");
}

TEST_F(HeaderTranslation, RefusesAHeaderOf33UserFlags) {
  nuvtest::write_file(dir_.file("xlate.hdr"), "F=USER_Flags\n");
  std::string header = "F";
  // Adds 32 more columns to the first, one flag above kMaxFlags.
  for (int i = 1; i < 33; ++i) header += ",F";
  const int columns = scan_csv_text(header + "\n", nullptr, lists().csv, ',', '"', 8192);
  EXPECT_EQ(load_header(columns, nullptr), -1);
  EXPECT_EQ(lists().file_desc.type, 0);
}

TEST_F(HeaderTranslation, LoadHeaderKeepsTheCallersBuffers) {
  char msg[64] = "untouched";
  set_nuv_buffer(lists().msg, sizeof msg, msg);
  const nuv_buffer msg_before = lists().msg, note_before = lists().note;
  const int columns = scan_csv_text("NAME,CITY,ZIP\n", nullptr, lists().csv, ',', '"', 8192);
  // No delivery line: unsuitable, but it parses as a delimited description.
  ASSERT_EQ(load_header(columns, nullptr), 0);
  EXPECT_EQ(lists().file_desc.type, 3);
  EXPECT_EQ(lists().file_desc.column_overlay_id[2], 12);
  EXPECT_EQ(lists().msg.start, msg_before.start);
  EXPECT_EQ(lists().msg.capacity, msg_before.capacity);
  EXPECT_EQ(lists().note.start, note_before.start);
  EXPECT_EQ(lists().note.capacity, note_before.capacity);
}

TEST_F(HeaderTranslation, FailedHeaderLeavesTheDescription) {
  // CITY translates but TOWN has no line, so the half that succeeded must not reach file_desc.
  const int columns = scan_csv_text("CITY,TOWN\n", nullptr, lists().csv, ',', '"', 8192);
  EXPECT_EQ(load_header(columns, nullptr), -7);
  EXPECT_EQ(lists().file_desc.type, 0);
}

}  // namespace
