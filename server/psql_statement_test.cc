// Which statements psql runs, and what it runs of them.
#include "server/psql_statement.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct StatementCase {
  const char* name;
  std::string statement;
  const char* refusal;  // null: accepted
  std::string runnable;
};

const StatementCase kCases[] = {
    {"Select", "SELECT 1", nullptr, "SELECT 1"},
    {"LowerCaseAndLeadingBlanks", " \tselect nam from cnm", nullptr, "select nam from cnm"},
    {"TrailingBlanksDropped", "SELECT 1 \r\n", nullptr, "SELECT 1"},
    {"FinalSemicolonDropped", "SELECT 1 ; \t", nullptr, "SELECT 1"},
    {"WordContainingInto", "SELECT intox, x_into FROM t", nullptr, "SELECT intox, x_into FROM t"},
    {"Empty", "", kPsqlNotSelect, ""},
    {"Update", "UPDATE ps3553 SET CNT=0", kPsqlNotSelect, ""},
    {"SelectPrefixOfAWord", "SELECTED 1", kPsqlNotSelect, ""},
    {"WithBeforeSelect", "WITH a AS (SELECT 1) SELECT * FROM a", kPsqlNotSelect, ""},
    {"NulByte", std::string("SELECT 1\0; DROP TABLE x", 24), kPsqlNotSelect, ""},
    {"TwoStatements", "SELECT 1; DROP TABLE congress", kPsqlSeveralStatements, ""},
    {"TwoFinalSemicolons", "SELECT 1;;", kPsqlSeveralStatements, ""},
    {"SemicolonInALiteral", "SELECT ';'", kPsqlSeveralStatements, ""},
    {"IntoOutfile", "SELECT * FROM cnm INTO OUTFILE '/tmp/x'", kPsqlWordRefused, ""},
    {"IntoDumpfile", "select 1 into dumpfile '/tmp/x'", kPsqlWordRefused, ""},
    {"IntoVariable", "SELECT 1 INTO @x", kPsqlWordRefused, ""},
    {"IntoInAnExecutableComment", "SELECT 1 /*!INTO OUTFILE '/tmp/x'*/", kPsqlWordRefused, ""},
    {"LoadFile", "SELECT LOAD_FILE('/etc/passwd')", kPsqlWordRefused, ""},
    // A version number glued to the word in an executable comment.
    {"LoadFileInAVersionedComment", "SELECT /*!50000LOAD_FILE('/etc/hostname')*/", kPsqlWordRefused, ""},
    {"IntoOutfileInAVersionedComment", "SELECT 1 /*!50000INTO OUTFILE '/tmp/x'*/", kPsqlWordRefused, ""},
    {"IntoGluedToANumber", "SELECT 1INTO @x", kPsqlWordRefused, ""},
    {"LoadFileAsAQuotedName", "SELECT `load_file`('/etc/hostname')", kPsqlWordRefused, ""},
    {"Comment", "SELECT 1 /* note */", kPsqlComment, ""},
    {"VersionedCommentAlone", "SELECT 1 /*!50000 + 1*/", kPsqlComment, ""},
    {"LineComment", "SELECT 1 -- note", kPsqlComment, ""},
    {"HashComment", "SELECT 1 # note", kPsqlComment, ""},
    {"OpenQuote", "SELECT 'x", kPsqlComment, ""},
    {"CommentMarksInAText", "SELECT '/* -- #', \"it''s\" FROM cnm", nullptr, "SELECT '/* -- #', \"it''s\" FROM cnm"},
    {"RefusedWordInAText", "SELECT 'INTO OUTFILE' FROM cnm", nullptr, "SELECT 'INTO OUTFILE' FROM cnm"},
};

class PsqlStatement : public testing::TestWithParam<StatementCase> {};

TEST_P(PsqlStatement, IsRunOrRefused) {
  const StatementCase& c = GetParam();
  std::string_view runnable = "unchanged";
  const char* refusal = psql_refusal(c.statement, &runnable);
  if (c.refusal == nullptr) {
    EXPECT_EQ(refusal, nullptr) << refusal;
    EXPECT_EQ(runnable, c.runnable);
  } else {
    EXPECT_STREQ(refusal, c.refusal);
    EXPECT_EQ(runnable, "unchanged");
  }
}

INSTANTIATE_TEST_SUITE_P(Statements, PsqlStatement, testing::ValuesIn(kCases),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
