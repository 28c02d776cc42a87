// The firm fetch with the firm name comparison as its scorer, as the engine
// sets it at start: rows of literal firm names against a request's firm.
#include <gtest/gtest.h>

#include <string>

#include "common/firm_name.h"
#include "refdata/amsii_query.h"
#include "refdata/lookup_sql.h"
#include "refdata/lookup_test_support.h"
#include "refdata/scored_fetch.h"

namespace {

class FirmFetchScore : public lookup_test::lookups {
 protected:
  void SetUp() override {
    lookup_scorers s;
    s.firm_name = &firm_name_score;
    set_lookup_scorers(s);
  }
  static std::string firms(const char* firm_text, int* count) {
    sql_statement s;
    s.add("SELECT 'SMITH ACCOUNTING INC','1','11','111' UNION ALL SELECT 'JONES BAKERY','2','22','222' UNION ALL "
          "SELECT 'SMITH ACCTG','3','33','333'");
    return firm_fetch(s, firm_text, count);
  }
};

TEST_F(FirmFetchScore, KeepsTheRowsOfTheBestScore) {
  int count = 0;
  // SMITH ACCOUNTING INC scores 95, SMITH ACCTG 105 (equal texts).
  EXPECT_EQ(firms("SMITH ACCTG", &count), "SMITH ACCTG\t3\t33\t333\r\n");
  EXPECT_EQ(count, 1);
  // JONES BAKERY 95 (LLC costs 5), the others below 60.
  EXPECT_EQ(firms("JONES BAKERY LLC", &count), "JONES BAKERY\t2\t22\t222\r\n");
  EXPECT_EQ(count, 1);
}

TEST_F(FirmFetchScore, ABlankFirmLineKeepsNoRow) {
  int count = -9;
  EXPECT_EQ(firms("", &count), "");
  EXPECT_EQ(count, 0);
  EXPECT_EQ(firms("   ", &count), "");
  EXPECT_EQ(count, 0);
}

}  // namespace
