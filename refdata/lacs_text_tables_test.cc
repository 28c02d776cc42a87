// Lookups in the LACSLink text tables, on the writer's small universe
// (lacs_test_files.h).
#include <gtest/gtest.h>

#include <string>

#include "refdata/lacs_test_files.h"
#include "refdata/lacs_text_tables.h"

namespace {

class LaxTextTables : public lacstest::lacs_file_test {
 protected:
  // The files must be on disk before lax_cln_open looks for them. A failed ASSERT in SetUp also
  // keeps the test body from running.
  void SetUp() override {
    lacstest::lacs_file_test::SetUp();
    write();
    ASSERT_EQ(lax_cln_open("C:\\NUV\\lax%v", lacstest::kVersion), 0) << log();
  }
};

struct Key {
  const char* name;
  const char* key;
  const char* found;  // "STATE CITY", side letter or urbanization; "" none
};

TEST_F(LaxTextTables, CityOfALastLineNumber) {
  const Key cases[] = {{"First", "X00926", "PR SAN JUAN"},
                       {"Last", "X78702", "TX AUSTIN"},
                       {"Between", "X14201", "NY BUFFALO"},
                       {"Absent", "X99999", ""},
                       {"ShortKey", "X7870", ""}};
  for (const Key& c : cases) {
    // Both buffers start as "?", so the empty state expected of a miss shows that lax_city cleared
    // it. The sizes leave room for 2 and 13 characters and the NUL.
    char state[3] = "?";
    char city[14] = "?";
    EXPECT_EQ(lax_city(c.key, state, city), c.found[0] != '\0') << c.name;
    EXPECT_EQ(c.found[0] == '\0' ? std::string() : std::string(state) + " " + city, c.found) << c.name;
    if (c.found[0] == '\0') {
      EXPECT_STREQ(state, "") << c.name;
    }
  }
}

TEST_F(LaxTextTables, SideOfAZip4) {
  EXPECT_EQ(lax_side("142012001"), 'R');
  EXPECT_EQ(lax_side("009260001"), 'L');
  EXPECT_EQ(lax_side("142012002"), '\0');
  EXPECT_EQ(lax_side("14201200"), '\0') << "eight digits are no key";
}

TEST_F(LaxTextTables, UrbanizationOfAZip4) {
  char name[29] = "?";
  EXPECT_TRUE(lax_urbanization("009260001", name));
  EXPECT_STREQ(name, "URB LAS VEGAS");
  // The buffer still holds the name found above, so the empty text shows that a miss clears it.
  EXPECT_FALSE(lax_urbanization("009260002", name));
  EXPECT_STREQ(name, "");
}

// Both keys are found in the tests above while the tables are open, so the misses here come from
// lax_close alone.
TEST_F(LaxTextTables, NothingAfterClose) {
  lax_close();
  char state[3];
  char city[14];
  EXPECT_FALSE(lax_city("X14201", state, city));
  EXPECT_EQ(lax_side("142012001"), '\0');
}

}  // namespace
