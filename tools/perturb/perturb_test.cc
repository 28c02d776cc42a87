// perturb on a small hand-made truth: each kind with its exact list line
// and expectation, the draw's determinism and rates, and the truth reader's
// refusals.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "common/pub28_words.h"
#include "tests/support/test_support.h"
#include "tools/perturb/expectation.h"
#include "tools/perturb/perturb_kinds.h"
#include "tools/perturb/perturb_run.h"
#include "tools/perturb/truth_file.h"

namespace {

// id kind type firm primary predir street suffix postdir unit secondary
// urbanization city state zip addon dp route dpv cmra vacant nostat rdi
// elot county old_line
constexpr const char* kTruth[] = {
    "1\tpoint\tS\t\t123\t\tMAIN\tST\t\t\t\t\tROCHESTER\tNY\t14601\t1001\t23\tC001\tY\tN\tN\tN\tR\tA0001\t002\t",
    "2\tpoint\tS\t\t151\t\tMAIN\tAVE\t\t\t\t\tROCHESTER\tNY\t14601\t1002\t00\tC001\tY\tN\tN\tN\tR\tA0002\t002\t",
    "3\tpoint\tS\t\t45\t\tOAK\tST\t\t\t\t\tROCHESTER\tNY\t14602\t1003\t45\tC001\tY\tN\tN\tN\tR\tA0003\t002\t",
    "4\tpoint\tS\t\t17\tN\tELM\tST\t\t\t\t\tROCHESTER\tNY\t14601\t1004\t17\tC001\tY\tN\tN\tN\tR\tA0004\t002\t",
    "5\tpoint\tS\t\t19\tS\tELM\tST\t\t\t\t\tROCHESTER\tNY\t14601\t1005\t19\tC001\tY\tN\tN\tN\tR\tA0005\t002\t",
    "6\tpoint\tS\t\t88\t\tPARK\tAVE\tE\t\t\t\tROCHESTER\tNY\t14602\t1006\t88\tC001\tY\tN\tN\tN\tR\tA0006\t002\t",
    "7\tpoint\tS\t\t12\t\tGRANT\tST\t\t\t\t\tROCHESTER\tNY\t14601\t1007\t12\tC001\tY\tN\tN\tN\tR\tA0007\t002\t",
    "8\tpoint\tS\t\t14\t\tGRAND\tST\t\t\t\t\tROCHESTER\tNY\t14601\t1008\t14\tC001\tY\tN\tN\tN\tR\tA0008\t002\t",
    "9\tpoint\tS\t\t31\t\tWILLOW\tST\t\t\t\t\tROCHESTER\tNY\t14602\t1009\t31\tC001\tY\tN\tN\tN\tR\tA0009\t002\t",
    "10\tdefault\tH\t\t9000\t\tHUDSON\tST\t\t\t\t\tROCHESTER\tNY\t14601\t1050\t00\tC001\tD\tN\tN\tN\tR\tA0010\t002\t",
    "11\tpoint\tH\t\t9000\t\tHUDSON\tST\t\tAPT\t1\t\tROCHESTER\tNY\t14601\t1051\t01\tC001\tY\tN\tN\tN\tR\tA0011\t002\t",
    "12\tpoint\tH\t\t9000\t\tHUDSON\tST\t\tAPT\t2\t\tROCHESTER\tNY\t14601\t1051\t02\tC001\tY\tN\tN\tN\tR\tA0011\t002\t",
    "13\tpoint\tF\tACME TOOLS\t9000\t\tHUDSON\tST\t\t\t\t\tROCHESTER\tNY\t14601\t1052\t00\tC001\tY\tN\tN\tN\tB\tA0012\t002\t",
    "14\tpoint\tP\t\t49\t\tPO BOX\t\t\t\t\t\tROCHESTER\tNY\t14601\t0049\t49\tB001\tY\tN\tN\tN\tR\tA0001\t002\t",
    "15\tpoint\tR\t\t3\t\tRR 1\t\t\t\t\t\tROCHESTER\tNY\t14602\t9010\t03\tR001\tY\tN\tN\tN\tR\tA0001\t002\t",
    "16\tnonpoint\tS\t\t301\t\tMAIN\tST\t\t\t\t\tROCHESTER\tNY\t14601\t1003\t01\tC001\tN\tN\tN\tN\tR\tA0013\t002\t",
    "17\tlacs\tS\t\t1713\tW\tWILSON\tAVE\t\t\t\t\tROCHESTER\tNY\t14602\t1010\t13\tC001\tY\tN\tN\tN\tR\tA0014\t002\tRR 81 BOX 1713",
    "18\tpoint\tS\t\t219\t\tCALLE LUNA\t\t\t\t\tURB SAN JOSE\tADJUNTAS\tPR\t00601\t1000\t19\tC001\tY\tN\tN\tN\tR\tA0001\t001\t",
    "19\tpoint\tS\t\t231\t\tCALLE LUNA\t\t\t\t\tURB VILLA\tADJUNTAS\tPR\t00601\t1001\t00\tC001\tY\tN\tN\tN\tR\tA0002\t001\t",
    "20\tpoint\tS\t\t5\t\tCALLE SOL\t\t\t\t\tURB VILLA\tADJUNTAS\tPR\t00601\t1002\t05\tC001\tY\tN\tN\tN\tR\tA0003\t001\t",
    "21\tpoint\tS\t\t90\t\tPARK\tAVE\t\t\t\t\tROCHESTER\tNY\t14601\t1011\t90\tC001\tY\tN\tN\tN\tR\tA0015\t002\t",
    // The same numbers on the streets that rows 1, 4, 7 and 18 may be taken
    // for, so that their number does not tell them apart.
    "22\tpoint\tS\t\t123\t\tMAIN\tAVE\t\t\t\t\tROCHESTER\tNY\t14601\t1012\t23\tC001\tY\tN\tN\tN\tR\tA0016\t002\t",
    "23\tpoint\tS\t\t17\tS\tELM\tST\t\t\t\t\tROCHESTER\tNY\t14601\t1013\t17\tC001\tY\tN\tN\tN\tR\tA0017\t002\t",
    "24\tpoint\tS\t\t12\t\tGRAND\tST\t\t\t\t\tROCHESTER\tNY\t14601\t1014\t12\tC001\tY\tN\tN\tN\tR\tA0018\t002\t",
    "25\tpoint\tS\t\t219\t\tCALLE LUNA\t\t\t\t\tURB VILLA\tADJUNTAS\tPR\t00601\t1003\t19\tC001\tY\tN\tN\tN\tR\tA0004\t001\t",
    // Two towns of one ZIP each whose ZIPs differ in one digit, both with a
    // route 2.
    "26\tpoint\tR\t\t7\t\tRR 2\t\t\t\t\t\tSCOTTSVILLE\tNY\t14546\t9020\t07\tR002\tY\tN\tN\tN\tR\tA0001\t002\t",
    "27\tpoint\tR\t\t9\t\tRR 2\t\t\t\t\t\tRUSH\tNY\t14543\t9020\t09\tR002\tY\tN\tN\tN\tR\tA0001\t002\t",
    // A firm of one word.
    "28\tpoint\tF\tACME\t9002\t\tHUDSON\tST\t\t\t\t\tROCHESTER\tNY\t14601\t1053\t02\tC001\tY\tN\tN\tN\tB\tA0019\t002\t",
    // A street with a directional and, in its ZIP, the same name without one
    // under another suffix, both with a point at 48.
    "29\tpoint\tS\t\t48\tW\tOAK\tAVE\t\t\t\t\tROCHESTER\tNY\t14602\t1020\t48\tC001\tY\tN\tN\tN\tR\tA0020\t002\t",
    "30\tpoint\tS\t\t48\t\tOAK\tST\t\t\t\t\tROCHESTER\tNY\t14602\t1021\t48\tC001\tY\tN\tN\tN\tR\tA0021\t002\t",
    // A nonpoint whose number only another street of the name delivers.
    "31\tnonpoint\tS\t\t33\t\tWILLOW\tST\t\t\t\t\tROCHESTER\tNY\t14602\t1022\t33\tC001\tN\tN\tN\tN\tR\tA0022\t002\t",
    "32\tpoint\tS\t\t33\t\tWILLOW\tAVE\t\t\t\t\tROCHESTER\tNY\t14602\t1023\t33\tC001\tY\tN\tN\tN\tR\tA0023\t002\t",
    // A firm whose name holds a number.
    "33\tpoint\tF\tACME 2000\t9004\t\tHUDSON\tST\t\t\t\t\tROCHESTER\tNY\t14601\t1054\t04\tC001\tY\tN\tN\tN\tB\tA0024\t002\t",
    // A street of a station name in a ZIP with PO boxes.
    "34\tpoint\tS\t\t521\t\tSTATION\tST\t\t\t\t\tROCHESTER\tNY\t14601\t1055\t21\tC001\tY\tN\tN\tN\tR\tA0025\t002\t",
};

// Parses kTruth in its order, so the line with id n is at index n - 1. A line that does not parse
// fails the test with its text.
std::vector<truth_row> hand_made_truth() {
  std::vector<truth_row> rows;
  for (const char* line : kTruth) {
    truth_row row;
    EXPECT_TRUE(parse_truth_row(line, &row)) << line;
    rows.push_back(row);
  }
  return rows;
}

// The choices of a case in order, then 0 for every further one.
class scripted_chooser : public chooser {
 public:
  explicit scripted_chooser(std::vector<uint64_t> script) : script_(std::move(script)) {}
  uint64_t pick(uint64_t n) override {
    // The zeros after the script let a case leave off trailing picks: typo_city with {2, 0} sets
    // the deletion and the first letter, and the key, of no use to a deletion, comes out as 0.
    const uint64_t v = next_ < script_.size() ? script_[next_++] : 0;
    // Reports a choice that is not below n, a sign that the code picks differently than the script
    // expects; the remainder then keeps the value in range and the rest of the case still runs.
    EXPECT_LT(v, n) << "a scripted choice out of range";
    return v % n;
  }

 private:
  std::vector<uint64_t> script_;
  std::size_t next_ = 0;
};

// One record made by hand: the truth line, the kinds put on it, the picks they get and the two
// output rows expected. It goes through the kinds' own functions without the draw, so rates and
// conflicts play no part.
struct kind_case {
  const char* name;
  // The expectation row has to print this same text in its kinds column, so the names are applied
  // and recorded in the order given here.
  const char* kind;  // one kind, or several joined by ',' in the kinds table's order
  // Counts from 1, like the ids in kTruth.
  int truth_id;
  // For typo_street,wrong_suffix on WILLOW ST, {1, 0, 0, 0} gives the typo its edit, letter and
  // key, for IWLLOW, and the fourth 0 picks AVE. A pick that a kind skips must not be listed: in a
  // town of one ZIP wrong_zip does not choose between ZIP and digit, so {4, 8} is the place and
  // the step, from 14546 to 14545.
  std::vector<uint64_t> choices;  // of the kinds in turn
  // Begins with a tab, as it is joined to the id 1. Two empty columns come first, then two address
  // lines, city, state and ZIP.
  const char* list_line;    // the list row after its id
  // The outcome, then the ZIP, addon, dp and a last letter. The ZIP is the truth's even when the
  // list shows another: after wrong_zip the list has 14602 and this still 14601. A nocode or
  // either row has only the ZIP filled.
  const char* expect_line;  // the expectation after its id and kinds
};

// Many cases differ in one thing of the truth. Without its suffix, 123 MAIN could be ST or AVE,
// since rows 1 and 22 both have 123, and the expectation is nocode; 45 OAK has a single row and is
// expected to code; 151 MAIN is only on AVE and expects either. Likewise GRANG is one letter from
// both GRANT and GRAND, which both have a 12, while no street name is as near to IWLLOW as WILLOW.
// A changed row of kTruth can therefore change the expectation of cases that use other rows.
const kind_case kKindCases[] = {
    {"none", "none", 1, {}, "\t\t\t123 MAIN ST\t\tROCHESTER\tNY\t14601", "code\t14601\t1001\t23\tY"},
    {"typo_as_close_to_another_street", "typo_street", 7, {0, 4, 2}, "\t\t\t12 GRANG ST\t\tROCHESTER\tNY\t14601",
     "nocode\t14601\t\t\t"},
    {"typo_closest_to_its_own_street", "typo_street", 9, {1, 0}, "\t\t\t31 IWLLOW ST\t\tROCHESTER\tNY\t14602",
     "code\t14602\t1009\t31\tY"},
    {"typo_city", "typo_city", 1, {2, 0}, "\t\t\t123 MAIN ST\t\tOCHESTER\tNY\t14601", "code\t14601\t1001\t23\tY"},
    {"no_suffix_shared_in_the_zip", "no_suffix", 1, {}, "\t\t\t123 MAIN\t\tROCHESTER\tNY\t14601",
     "nocode\t14601\t\t\t"},
    {"no_suffix_other_street_out_of_range", "no_suffix", 16, {}, "\t\t\t301 MAIN\t\tROCHESTER\tNY\t14601",
     "code\t14601\t\t\tN"},
    {"no_suffix_alone_in_the_zip", "no_suffix", 3, {}, "\t\t\t45 OAK\t\tROCHESTER\tNY\t14602",
     "code\t14602\t1003\t45\tY"},
    {"no_suffix_number_on_its_own_street_only", "no_suffix", 2, {}, "\t\t\t151 MAIN\t\tROCHESTER\tNY\t14601",
     "either\t14601\t\t\t"},
    {"no_suffix_number_on_another_street_only", "no_suffix", 31, {}, "\t\t\t33 WILLOW\t\tROCHESTER\tNY\t14602",
     "either\t14602\t\t\t"},
    {"wrong_suffix", "wrong_suffix", 3, {0}, "\t\t\t45 OAK AVE\t\tROCHESTER\tNY\t14602", "code\t14602\t1003\t45\tY"},
    {"wrong_suffix_naming_another_street", "wrong_suffix", 2, {0}, "\t\t\t151 MAIN ST\t\tROCHESTER\tNY\t14601",
     "either\t14601\t\t\t"},
    {"wrong_suffix_and_misspelt_name", "typo_street,wrong_suffix", 9, {1, 0, 0, 0},
     "\t\t\t31 IWLLOW AVE\t\tROCHESTER\tNY\t14602", "nocode\t14602\t\t\t"},
    {"wrong_suffix_and_no_directional", "wrong_suffix,no_directional", 6, {0},
     "\t\t\t88 PARK ST\t\tROCHESTER\tNY\t14602", "nocode\t14602\t\t\t"},
    {"wrong_suffix_and_moved_directional", "wrong_suffix,moved_directional", 6, {0},
     "\t\t\t88 E PARK ST\t\tROCHESTER\tNY\t14602", "code\t14602\t1006\t88\tY"},
    {"no_directional_of_a_pair", "no_directional", 4, {}, "\t\t\t17 ELM ST\t\tROCHESTER\tNY\t14601",
     "nocode\t14601\t\t\t"},
    {"no_directional_beside_the_name_under_another_suffix", "no_directional", 29, {},
     "\t\t\t48 OAK AVE\t\tROCHESTER\tNY\t14602", "nocode\t14602\t\t\t"},
    {"no_directional_naming_a_street_of_another_zip", "no_directional", 6, {},
     "\t\t\t88 PARK AVE\t\tROCHESTER\tNY\t14602", "either\t14602\t\t\t"},
    {"moved_directional", "moved_directional", 6, {}, "\t\t\t88 E PARK AVE\t\tROCHESTER\tNY\t14602",
     "code\t14602\t1006\t88\tY"},
    {"wrong_zip_of_the_city", "wrong_zip", 1, {0, 0}, "\t\t\t123 MAIN ST\t\tROCHESTER\tNY\t14602",
     "code\t14601\t1001\t23\tY"},
    {"wrong_zip_digit", "wrong_zip", 3, {1, 4, 2}, "\t\t\t45 OAK ST\t\tROCHESTER\tNY\t14605",
     "code\t14602\t1003\t45\tY"},
    {"no_zip_box_of_a_city_of_two_zips", "no_zip", 14, {}, "\t\t\tPO BOX 49\t\tROCHESTER\tNY\t",
     "either\t14601\t\t\t"},
    {"wrong_zip_route_of_a_one_zip_town", "wrong_zip", 26, {4, 8}, "\t\t\tRR 2 BOX 7\t\tSCOTTSVILLE\tNY\t14545",
     "code\t14546\t9020\t07\tY"},
    {"wrong_zip_with_the_same_route", "wrong_zip", 26, {4, 6}, "\t\t\tRR 2 BOX 7\t\tSCOTTSVILLE\tNY\t14543",
     "either\t14546\t\t\t"},
    {"lacs_line_wrong_zip", "wrong_zip", 17, {0, 0}, "\t\t\tRR 81 BOX 1713\t\tROCHESTER\tNY\t14601",
     "nocode\t14602\t\t\t"},
    {"lacs_line_no_zip", "no_zip", 17, {}, "\t\t\tRR 81 BOX 1713\t\tROCHESTER\tNY\t", "nocode\t14602\t\t\t"},
    {"zip_only", "zip_only", 4, {}, "\t\t\t17 N ELM ST\t\t\t\t14601", "code\t14601\t1004\t17\tY"},
    {"alias_city", "alias_city", 1, {0}, "\t\t\t123 MAIN ST\t\tBRIGHTON\tNY\t14601", "code\t14601\t1001\t23\tY"},
    {"alias_city_no_zip", "no_zip,alias_city", 1, {0}, "\t\t\t123 MAIN ST\t\tBRIGHTON\tNY\t",
     "code\t14601\t1001\t23\tY"},
    {"alias_city_route_no_zip", "no_zip,alias_city", 26, {0}, "\t\t\tRR 2 BOX 7\t\tWHEATLAND\tNY\t",
     "either\t14546\t\t\t"},
    {"alias_city_wrong_zip_holding_the_name", "wrong_zip,alias_city", 6, {0, 0, 0},
     "\t\t\t88 PARK AVE E\t\tBRIGHTON\tNY\t14601", "either\t14602\t\t\t"},
    {"alias_city_wrong_zip", "wrong_zip,alias_city", 1, {0, 0, 0}, "\t\t\t123 MAIN ST\t\tBRIGHTON\tNY\t14602",
     "nocode\t14601\t\t\t"},
    {"unit_hash", "unit_forms", 11, {0}, "\t\t\t9000 HUDSON ST #1\t\tROCHESTER\tNY\t14601", "code\t14601\t1051\t01\tY"},
    {"unit_own_line", "unit_forms", 12, {2}, "\t\t\t9000 HUDSON ST\tAPT 2\tROCHESTER\tNY\t14601",
     "code\t14601\t1051\t02\tY"},
    {"no_unit", "no_unit", 11, {}, "\t\t\t9000 HUDSON ST\t\tROCHESTER\tNY\t14601", "code\t14601\t1050\t00\tD"},
    {"wrong_unit", "wrong_unit", 11, {1}, "\t\t\t9000 HUDSON ST APT 9101\t\tROCHESTER\tNY\t14601",
     "code\t14601\t1050\t00\tS"},
    {"firm_below_street", "firm_below", 13, {}, "\t\t\t9000 HUDSON ST\tACME TOOLS\tROCHESTER\tNY\t14601",
     "code\t14601\t1052\t00\tY"},
    {"firm_of_one_word_below_street", "firm_below", 28, {}, "\t\t\t9002 HUDSON ST\tACME\tROCHESTER\tNY\t14601",
     "code\t14601\t1053\t02\tY"},
    {"urbanization_below_street", "swapped_lines", 18, {}, "\t\t\t219 CALLE LUNA\tURB SAN JOSE\tADJUNTAS\tPR\t00601",
     "code\t00601\t1000\t19\tY"},
    {"last_line_one_field", "last_line_one_field", 1, {}, "\t\t\t123 MAIN ST\t\tROCHESTER NY 14601\t\t",
     "code\t14601\t1001\t23\tY"},
    {"long_forms", "long_forms", 4, {}, "\t\t\t17 NORTH ELM STREET\t\tROCHESTER\tNY\t14601",
     "code\t14601\t1004\t17\tY"},
    {"odd_abbreviations", "odd_abbreviations", 1, {0}, "\t\t\t123 MAIN STR\t\tROCHESTER\tNY\t14601",
     "code\t14601\t1001\t23\tY"},
    {"po_box_form", "box_forms", 14, {2}, "\t\t\tPOST OFFICE BOX 49\t\tROCHESTER\tNY\t14601",
     "code\t14601\t0049\t49\tY"},
    {"route_form", "box_forms", 15, {1}, "\t\t\tRR1 BX 3\t\tROCHESTER\tNY\t14602", "code\t14602\t9010\t03\tY"},
    {"no_urbanization_street_in_two", "no_urbanization", 18, {}, "\t\t\t219 CALLE LUNA\t\tADJUNTAS\tPR\t00601",
     "nocode\t00601\t\t\t"},
    {"no_urbanization_street_in_one", "no_urbanization", 20, {}, "\t\t\t5 CALLE SOL\t\tADJUNTAS\tPR\t00601",
     "code\t00601\t1002\t05\tY"},
    {"mixed_case", "case", 4, {1}, "\t\t\t17 N Elm St\t\tRochester\tNy\t14601", "code\t14601\t1004\t17\tY"},
    {"periods", "punctuation", 4, {0}, "\t\t\t17 N. ELM ST.\t\tROCHESTER\tNY\t14601", "code\t14601\t1004\t17\tY"},
    {"nonpoint_case", "case", 16, {0}, "\t\t\t301 main st\t\trochester\tny\t14601", "code\t14601\t\t\tN"},
    {"lacs_line_punctuation", "punctuation", 17, {1}, "\t\t\tRR 81 BOX 1713\t\tROCHESTER,\tNY\t14602",
     "code\t14602\t1010\t13\tY"},
    {"contradicting_directional_naming_another_street", "contradicting_directional", 4, {},
     "\t\t\t17 S ELM ST\t\tROCHESTER\tNY\t14601", "either\t14601\t\t\t"},
    {"contradicting_predirectional", "contradicting_directional", 29, {},
     "\t\t\t48 E OAK AVE\t\tROCHESTER\tNY\t14602", "nocode\t14602\t\t\t"},
    {"contradicting_postdirectional", "contradicting_directional", 6, {},
     "\t\t\t88 PARK AVE W\t\tROCHESTER\tNY\t14602", "nocode\t14602\t\t\t"},
    {"contradicting_directional_moved_to_the_other_side", "moved_directional,contradicting_directional", 6, {},
     "\t\t\t88 W PARK AVE\t\tROCHESTER\tNY\t14602", "nocode\t14602\t\t\t"},
    // A firm line beside the delivery line names the firm; one with a
    // number is read as part of the delivery part.
    {"firm_above_street", "firm_above", 13, {}, "\t\t\tACME TOOLS\t9000 HUDSON ST\tROCHESTER\tNY\t14601",
     "code\t14601\t1052\t00\tY"},
    {"firm_with_a_number_above_street", "firm_above", 33, {},
     "\t\t\tACME 2000\t9004 HUDSON ST\tROCHESTER\tNY\t14601", "either\t14601\t\t\t"},
    {"firm_with_a_number_below_street", "firm_below", 33, {},
     "\t\t\t9004 HUDSON ST\tACME 2000\tROCHESTER\tNY\t14601", "nocode\t14601\t\t\t"},
    {"unit_above_street", "unit_above", 12, {}, "\t\t\tAPT 2\t9000 HUDSON ST\tROCHESTER\tNY\t14601",
     "code\t14601\t1051\t02\tY"},
    // Of a street line and a PO box line of its ZIP the lower one is coded.
    {"dual_box_below", "dual", 1, {0}, "\t\t\t123 MAIN ST\tPO BOX 49\tROCHESTER\tNY\t14601",
     "code\t14601\t0049\t49\tY"},
    {"dual_box_above", "dual", 1, {1}, "\t\t\tPO BOX 49\t123 MAIN ST\tROCHESTER\tNY\t14601",
     "code\t14601\t1001\t23\tY"},
    {"dual_station_street", "dual", 34, {1}, "\t\t\tPO BOX 49\t521 STATION ST\tROCHESTER\tNY\t14601",
     "either\t14601\t\t\t"},
};

class PerturbKind : public testing::TestWithParam<kind_case> {};

TEST_P(PerturbKind, WritesTheListLineAndExpectation) {
  const kind_case& k = GetParam();
  const std::vector<truth_row> rows = hand_made_truth();
  // Built from the whole truth, not only the case's line, since the ZIPs of a city, the units of a
  // building and the boxes of a ZIP are looked up across the lines.
  const street_index index(rows);
  const city_alias_map aliases = {{"ROCHESTER|NY", {"BRIGHTON"}}, {"SCOTTSVILLE|NY", {"WHEATLAND"}}};
  const kind_context context{index, aliases};
  const truth_line& truth = rows[static_cast<std::size_t>(k.truth_id - 1)].t;
  perturbed_record r;
  r.id = 1;
  r.truth = truth;
  r.t = truth;
  scripted_chooser choose(k.choices);
  // The row none has a case too, but its record is written with r.kinds empty, as the draw does
  // for a record that gets no kind.
  if (std::string_view(k.kind) != "none") {
    std::istringstream names(k.kind);
    for (std::string name; std::getline(names, name, ',');) {
      const perturb_kind* kind = find_kind(name);
      ASSERT_NE(kind, nullptr) << name;
      // A case on a line the kind does not take stops here, before apply runs on a line it is not
      // made for. The test is on the truth line, as in the pools of the draw, so an earlier kind
      // cannot make a later one fail it. Conflict bits are not looked at: moved_directional and
      // contradicting_directional share CONFLICT_DIR and are still joined in one case.
      ASSERT_TRUE(kind->applies(truth, context)) << name;
      r.kinds.push_back(name);
      kind->apply(r, context, choose);
    }
  }
  EXPECT_EQ(list_row_text(write_list_row(r)), std::string("1") + k.list_line);
  EXPECT_EQ(expectation_text(r, decide_expectation(r, truth, context)),
            std::string("1\t") + k.kind + "\t" + k.expect_line);
}

// The case's name becomes the end of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, PerturbKind, testing::ValuesIn(kKindCases),
                         [](const auto& i) { return std::string(i.param.name); });

// Each kind of the table is shown by a case above.
TEST(PerturbKinds, EveryKindHasACase) {
  for (const perturb_kind& k : perturb_kinds()) {
    // Compares the whole kind text, so a case that joins several kinds counts for none of them: a
    // new row in the table needs a case of its own.
    const bool shown = std::any_of(std::begin(kKindCases), std::end(kKindCases),
                                   [&](const kind_case& c) { return c.kind == k.name; });
    EXPECT_TRUE(shown) << k.name;
  }
}

// Each odd suffix form reads back as its standard suffix.
TEST(PerturbKinds, OddSuffixFormsAreSuffixVariants) {
  // These are the suffixes of the table in perturb_kinds.cc, which is local to that source; a
  // suffix added there has to be added here to be checked.
  for (const char* suffix : {"AVE", "ST", "BLVD", "DR", "CIR", "PKWY", "HWY", "TER", "CT", "LN", "TRL"}) {
    for (const std::string_view form : odd_suffix_forms(suffix)) {
      char kind = 0;
      int length = 0;
      const char* standard = ams_xlate(std::string(form).c_str(), XLATE_SUFFIX, &kind, &length);
      ASSERT_NE(standard, nullptr) << form;
      // Uses the length given back rather than a terminator, and compares with the suffix asked
      // for, so a form that reads as another suffix fails: STRT has to come back as ST.
      EXPECT_EQ(std::string(standard, static_cast<std::size_t>(length)), suffix) << form;
    }
  }
}

struct rate_case {
  const char* name;
  // Text for parse_rates. When it is empty, the default rates stay in force.
  const char* rates;  // over a mix where every rate is 0
};
// In default_mix the kinds compete, so conflicts, the limit of 3 and dropped kinds can lower a
// share. rare_line wants one kind on 30 % of the records though few lines have an urbanization,
// which holds because draw_line samples the kind's own pool and leaves a class without such lines
// for the points.
const rate_case kRateCases[] = {
    {"default_mix", ""},
    {"rare_line", "no_urbanization=0.3"},  // 4 of 32 lines
};

// Runs the whole draw on the hand-made truth and hands the rates back, so that the caller compares
// with the rates in force. The rows, the index and the aliases are made anew per call, so two
// calls share nothing but their arguments.
perturb_output draw(const rate_case& c, int64_t count, uint64_t seed, std::map<std::string, double>* rates) {
  const std::vector<truth_row> rows = hand_made_truth();
  const street_index index(rows);
  const city_alias_map aliases = {{"ROCHESTER|NY", {"BRIGHTON"}}};
  perturb_options options;
  options.count = count;
  options.seed = seed;
  EXPECT_TRUE(mix_rates("default", &options.rates));
  if (c.rates[0] != '\0') {
    // The entries stay in the map at 0, so only the kinds named in the case are drawn and the
    // share test still covers the others.
    for (auto& [kind, rate] : options.rates) rate = 0;
    EXPECT_EQ(parse_rates(c.rates, &options.rates), "");
  }
  *rates = options.rates;
  // kind_context holds references, so index and aliases have to live until the call returns.
  return run_perturb(rows, kind_context{index, aliases}, options);
}

class PerturbRates : public testing::TestWithParam<rate_case> {};

// 100,000 records: each kind's share is within 1 % of its rate.
TEST_P(PerturbRates, HoldWithinOnePercent) {
  std::map<std::string, double> rates;
  // The seed is fixed, so the result repeats from run to run. At a rate of 0.3 the spread of the
  // share is about the root of 0.3 * 0.7 / 100000, or 0.0014, so 0.01 leaves room for chance and
  // for kinds lost to conflicts.
  const perturb_output out = draw(GetParam(), 100000, 11, &rates);
  ASSERT_EQ(out.list_lines.size(), 100001u);
  // none is not in rates, so its share is not compared.
  for (const auto& [kind, rate] : rates) {
    const double share = static_cast<double>(out.records_per_kind.at(kind)) / 100000.0;
    EXPECT_NEAR(share, rate, 0.01) << kind;
  }
}

INSTANTIATE_TEST_SUITE_P(Mixes, PerturbRates, testing::ValuesIn(kRateCases),
                         [](const auto& i) { return std::string(i.param.name); });

// Two runs with seed 5 have to agree in both files, and seed 6 has to give another list, which
// shows that the seed reaches the generator. State kept between calls, or an order that depends on
// memory addresses, could break the first part.
TEST(PerturbDraw, TheSameSeedGivesTheSameFiles) {
  std::map<std::string, double> rates;
  const perturb_output a = draw(kRateCases[0], 2000, 5, &rates);
  const perturb_output b = draw(kRateCases[0], 2000, 5, &rates);
  const perturb_output other = draw(kRateCases[0], 2000, 6, &rates);
  EXPECT_EQ(a.list_lines, b.list_lines);
  EXPECT_EQ(a.expect_lines, b.expect_lines);
  EXPECT_NE(a.list_lines, other.list_lines);
}

struct truth_file_case {
  const char* name;
  std::string text;
  std::string error;  // after "PATH"; empty: read
  bool gzip = false;  // written as truth.tsv.gz
};

// Has to be defined before the table below, which is built from it: such objects of one source
// file are initialised in the order of their definitions.
const std::string kHeader = std::string(kTruthColumns) + "\n";
// column_renamed replaces the first five names and keeps the rest, column_missing cuts the header
// at its last tab, bad_id puts an x in place of the leading 1, and no_line_end drops the final
// line end, as a file cut off in its last line would.
const truth_file_case kTruthFileCases[] = {
    {"good", kHeader + kTruth[0] + "\n", ""},
    {"gzip", kHeader + kTruth[0] + "\n", "", true},
    {"crlf", std::string(kTruthColumns) + "\r\n" + kTruth[0] + "\r\n", ""},
    {"column_renamed", "id\tkind\ttype\tfirm\tnumber" + kHeader.substr(kHeader.find("\tpredir")), ": the header is not the truth's"},
    {"column_missing", kHeader.substr(0, kHeader.rfind('\t')) + "\n", ": the header is not the truth's"},
    {"empty", "", ": the header is not the truth's"},
    {"short_line", kHeader + "1\tpoint\tS\n", ":2: 3 columns, not 26"},
    {"bad_id", kHeader + "x" + std::string(kTruth[0]).substr(1) + "\n", ":2: bad id"},
    {"no_line_end", kHeader + kTruth[0], ":2: no line end"},
};

class TruthFile : public testing::TestWithParam<truth_file_case> {};

// Writes the case to a file and reads it back. A refused file must leave rows empty, and a good
// one gives its single truth line.
TEST_P(TruthFile, ReadsOrRefuses) {
  nuvtest::temp_dir dir;
  const std::string path = dir.file(GetParam().gzip ? "truth.tsv.gz" : "truth.tsv");
  // With T in the mode zlib writes the bytes as they are, without a gzip wrapper, so the plain and
  // the compressed cases go through the same calls.
  gzFile out = gzopen(path.c_str(), GetParam().gzip ? "wb" : "wbT");
  ASSERT_NE(out, nullptr);
  // gzwrite returns the count of bytes before compression, so the size of the text is the right
  // value in both modes.
  ASSERT_EQ(gzwrite(out, GetParam().text.data(), static_cast<unsigned>(GetParam().text.size())),
            static_cast<int>(GetParam().text.size()));
  // Closing writes out what zlib still buffers, so it has to come before the read.
  ASSERT_EQ(gzclose(out), Z_OK);
  std::vector<truth_row> rows;
  const std::string error = read_truth_file(path, &rows);
  EXPECT_EQ(error, GetParam().error.empty() ? "" : path + GetParam().error);
  EXPECT_EQ(rows.size(), GetParam().error.empty() ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Files, TruthFile, testing::ValuesIn(kTruthFileCases),
                         [](const auto& i) { return std::string(i.param.name); });

// The program refuses a truth whose header differs and writes nothing.
TEST(PerturbProgram, RefusesATruthOfAnotherHeader) {
  nuvtest::temp_dir dir;
  nuvtest::write_file(dir.file("truth.tsv"), "id\tkind\n1\tpoint\n");
  // Starts the built program itself, so the build has to be complete before this test runs.
  const nuvtest::program_result r = nuvtest::run_program(
      {nuvtest::build_dir() + "/tools/perturb/perturb", "--truth", dir.file("truth.tsv"), "--count", "5", "--seed",
       "1", "--list", dir.file("list.tsv"), "--expect", dir.file("expect.tsv")});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "perturb: " + dir.file("truth.tsv") + ": the header is not the truth's\n");
  // The list must not exist at all, so the truth has to be read and checked before the output is
  // opened.
  EXPECT_FALSE(std::filesystem::exists(dir.file("list.tsv")));
}

}  // namespace
