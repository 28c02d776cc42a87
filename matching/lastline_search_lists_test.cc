// The city, group and finance lists of the searches of a last line.
#include "matching/lastline_search_lists.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "matching/record_text.h"
#include "matching/thread_record.h"

namespace {

// One row: the switches and list texts that go into the record, then the number of groups, the
// city keys, the count of finance numbers and the first group's finance list expected back.
struct lists_case {
  const char* name;
  bool use_zip;
  bool use_city;
  bool valid_for_zip;
  const char* city_finances;  // city_cz's finance list; empty: its one finance number 3640
  const char* npc_city_keys;  // city_cz's non-postal lists
  const char* npc_groups;
  const char* npc_finances;
  int groups;
  const char* city_keys;
  int finance_count;
  const char* group0_finances;
};

// zip_cz: city 6 of group 1, finance 3640; city_cz: city 7 of group 1.
const lists_case kCases[] = {
    {"ZipAlone", true, false, false, "", "", "", "", 1, "6", 1, "3640"},
    {"ZipAndCityInOneGroup", true, true, false, "", "", "", "", 1, "6,7", 1, "3640"},
    {"CityOfSeveralFinanceNumbers", false, true, false, "3640,3641", "", "", "", 1, "7", 2, "3640,3641"},
    {"ValidForZipKeepsTheZipsFinanceNumber", true, true, true, "3640,3641", "", "", "", 1, "6,7", 1, "3640"},
    {"NonPostalCitiesMakeTheirGroups", false, false, false, "", "2,5", "2,4", "3600,3610", 2, "2,5", 2, "3600"},
    {"NonPostalAfterTheCity", false, true, false, "", "2,7", "2,1", "3600,3640", 2, "7,2", 2, "3640"},
    {"MalformedNonPostalListCountsNothing", false, false, false, "", "2,x", "2", "3600", 0, "", 0, ""},
};

class CitySearchLists : public testing::TestWithParam<lists_case> {};

TEST_P(CitySearchLists, Builds) {
  const lists_case& c = GetParam();
  // The record belongs to the thread and outlives a single case, so it is reset before the fields
  // of this row are filled in.
  thread_record& r = *current_record();
  reset_address(r);
  r.zip_cz.city_key = 6;
  r.zip_cz.city_group = 1;
  r.zip_cz.finance_number = 3640;
  r.city_cz.city_key = 7;
  r.city_cz.city_group = 1;
  // A row with a finance list gets -1 as the city's single number, so the numbers can come only
  // from the list. "3640,3641" then expects two finance numbers but city key 7 just once.
  r.city_cz.finance_number = c.city_finances[0] != '\0' ? -1 : 3640;
  copy_cut(r.city_cz.finance_list, sizeof r.city_cz.finance_list, c.city_finances);
  copy_cut(r.city_cz.npc_city_key_list, sizeof r.city_cz.npc_city_key_list, c.npc_city_keys);
  copy_cut(r.city_cz.npc_group_list, sizeof r.city_cz.npc_group_list, c.npc_groups);
  copy_cut(r.city_cz.npc_finance_list, sizeof r.city_cz.npc_finance_list, c.npc_finances);
  // With the flag set, the row listing 3640 and 3641 expects a finance count of 1, since only the
  // ZIP's 3640 stays.
  r.lastline.city_valid_for_zip = c.valid_for_zip ? 1 : 0;

  const auto out = std::make_unique<city_search_lists_out>();
  EXPECT_EQ(city_search_lists(r, c.use_zip, c.use_city, out.get()), c.groups);
  // Compared as text, so the order counts too: city 7 followed by the non-postal keys "2,7"
  // expects "7,2", the repeated 7 not being listed again.
  EXPECT_STREQ(out->city_keys, c.city_keys);
  EXPECT_EQ(out->finance_count, c.finance_count);
  // A row expecting no group, such as the malformed list "2,x", has no first group to compare.
  if (c.groups > 0) {
    EXPECT_STREQ(out->groups[0].finances, c.group0_finances);
  }
}

INSTANTIATE_TEST_SUITE_P(LastLines, CitySearchLists, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
