// The engine's destination keys and the OEL code texts over the hand-made
// labeling tables (testdata/labeling/README.md).
#include "presort/core/labeling_keys.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>

#include "common/log.h"
#include "tests/support/test_support.h"

namespace {

class LabelingKeys : public testing::Test {
 protected:
  void SetUp() override {
    NUVLogInit(dir_.file("keys.log").c_str(), "", 0);
    std::string error;
    ASSERT_EQ(load_labeling_tables(nuvtest::source_dir() + "/presort/core/testdata/labeling", tables_, &error), 0)
        << error;
  }
  void TearDown() override { NUVLogInit("", "", 0); }

  static PIECE piece(const char* zip5) {
    PIECE p;
    std::snprintf(p.zip5, sizeof p.zip5, "%s", zip5);
    return p;
  }
  int32_t key(piece_key_kind kind, const char* zip5) {
    const destination_keys k = keys_.keys();
    int32_t value = 0;
    EXPECT_TRUE(k.piece[size_t(kind)](piece(zip5), settings_, k.context, &value));
    return value;
  }

  nuvtest::temp_dir dir_;
  labeling_tables tables_;
  // First-Class columns; entry SCF 120 (Albany).
  labeling_keys keys_{tables_, labeling_columns_for_class(0), 120, "12208", false};
  engine_settings settings_;
};

TEST_F(LabelingKeys, PieceKeysByKind) {
  const struct {
    piece_key_kind kind;
    const char* zip5;
    int32_t want;
  } cases[] = {
      {piece_key_kind::five_digit_scheme_letters, "10002", 10001},
      {piece_key_kind::five_digit_scheme_letters, "10003", -10003},  // in no letters scheme
      {piece_key_kind::five_digit_scheme_flats, "10003", 10001},
      {piece_key_kind::three_digit_scheme, "10101", 10000},  // marked scheme 100
      {piece_key_kind::three_digit_scheme, "10301", -10300},  // no marker
      {piece_key_kind::aadc, "12101", 12000},
      {piece_key_kind::aadc, "06101", 1152},  // the named AADC's 5-digit code
      {piece_key_kind::adc, "07001", 7099},
      {piece_key_kind::aadc, "99901", -99901},  // no destination: left for the next level
      {piece_key_kind::mixed_aadc, "12101", 12000},
      {piece_key_kind::mixed_aadc, "99901", 0},  // a mixed level takes every piece
      {piece_key_kind::scf, "12101", 12000},
  };
  for (const auto& c : cases) EXPECT_EQ(key(c.kind, c.zip5), c.want) << c.zip5 << " kind " << int(c.kind);
}

TEST_F(LabelingKeys, PackKeysEntryScfAndOelCodes) {
  const destination_keys k = keys_.keys();
  PIECE first = piece("10003");
  SORT_GROUP g;
  g.first = &first;
  g.zip3 = 70;
  settings_.shape = kShapeFlat;
  EXPECT_EQ(k.pack[size_t(pack_key_kind::five_digit_scheme)](g, settings_, k.context), 10001);
  settings_.shape = kShapeLetter;
  EXPECT_EQ(k.pack[size_t(pack_key_kind::five_digit_scheme)](g, settings_, k.context), -10003);
  EXPECT_EQ(k.pack[size_t(pack_key_kind::adc)](g, settings_, k.context), 7099);
  EXPECT_TRUE(k.is_entry_scf(121, k.context));
  EXPECT_FALSE(k.is_entry_scf(100, k.context));

  const oel_code_lookup codes = keys_.oel_codes();
  const PIECE albany = piece("12101");
  EXPECT_EQ(codes.code_text(codes.context, LEVEL_AUTO_AADC, albany), "120");
  EXPECT_EQ(codes.code_text(codes.context, LEVEL_PRS_ADC, piece("07001")), "07099");
  EXPECT_EQ(codes.code_text(codes.context, LEVEL_AUTO_5DG, albany), "");
}

// The origin mixed OEL code of an entry prefix without an L201A line is the
// code of the entry ZIP's mixed ADC of the run's shape, as on its labels.
TEST_F(LabelingKeys, OriginMixedCodeWithoutL201aLineIsTheMixedAdc) {
  for (const auto& [flats, code] : {std::pair{false, "100"}, std::pair{true, "120"}}) {
    labeling_keys keys(tables_, labeling_columns_for_class(0), 100, "10101", flats);
    EXPECT_EQ(keys.origin_mixed_code(), code) << flats;
    EXPECT_EQ(keys.origin_code(), "");
  }
}

}  // namespace

// The origin mixed ADC level keys, by ADC, only the pieces whose prefix the
// entry prefix's L201A line marks; an entry without a line serves no prefix
// and logs the failure once.
TEST_F(LabelingKeys, OriginMixedServesWhatTheEntryLineMarks) {
  const struct {
    const char* entry;
    const char* zip5;
    bool served;
  } cases[] = {
      {"12001", "06101", true},  {"12001", "12203", true},   {"12001", "07001", false},
      {"12001", "10001", false}, {"12208", "07001", false},  // 122 has no line
  };
  for (const auto& c : cases) {
    labeling_keys keys{tables_, labeling_columns_for_class(0), 120, c.entry, true};
    const destination_keys k = keys.keys();
    int32_t value = 0;
    EXPECT_EQ(k.piece[size_t(piece_key_kind::origin_mixed_adc)](piece(c.zip5), settings_, k.context, &value), c.served)
        << c.entry << " " << c.zip5;
    if (c.served) {
      EXPECT_EQ(value, keys.level_key(destination_level::adc, c.zip5)) << c.zip5;
    }
    EXPECT_EQ(k.origin_mixed_serves(int32_t(std::stoi(std::string(c.zip5, 3))), k.context), c.served) << c.zip5;
  }
  const std::string log = nuvtest::read_file(dir_.file("keys.log"));
  const std::size_t first = log.find("L201A set_l201a() FAILURE");
  EXPECT_NE(first, std::string::npos);
  EXPECT_EQ(log.find("L201A set_l201a() FAILURE", first + 1), std::string::npos) << "logged once: " << log;
}

// The 3-digit ZIP a group records: Standard Mail and Periodicals flats
// record the prefix's 3-digit scheme (PAVE: its flats-sack SCF) at the
// automation 3-digit levels, so that the prefixes of a scheme pack
// together; every other class, shape and level records the prefix.
TEST_F(LabelingKeys, GroupZip3ByClassShapeAndLevel) {
  using rule = flats_zip3_rule;
  const struct {
    const char* name;
    mail_class cls;
    mail_shape shape;
    rule zip3_rule;
    const char* zip5;
    LEVEL level;
    int32_t want;
  } cases[] = {
      {"standard flats 3-digit scheme", kClassStandard, kShapeFlat, rule::three_digit_scheme, "10101", LEVEL_AUTO_3DGS,
       100},
      {"periodicals flats unmarked prefix", kClassPeriodicals, kShapeFlat, rule::three_digit_scheme, "10301",
       LEVEL_AUTO_3DG, 103},
      {"non-automation keeps the prefix", kClassStandard, kShapeFlat, rule::three_digit_scheme, "10101",
       LEVEL_PRS_3DGS, 101},
      {"periodicals flats 5-digit level", kClassPeriodicals, kShapeFlat, rule::three_digit_scheme, "10102",
       LEVEL_AUTO_5DG, 101},
      {"PAVE flats-sack SCF", kClassStandard, kShapeFlat, rule::flats_sack_scf, "10301", LEVEL_AUTO_3DG, 100},
      {"PAVE SCF of its own", kClassStandard, kShapeFlat, rule::flats_sack_scf, "12001", LEVEL_AUTO_3DGS, 120},
      {"ADC level keeps the prefix", kClassStandard, kShapeFlat, rule::three_digit_scheme, "10101", LEVEL_AUTO_ADC,
       101},
      {"First-Class flats keep the prefix", kClassFirstClass, kShapeFlat, rule::three_digit_scheme, "10101",
       LEVEL_AUTO_3DG, 101},
      {"letters keep the prefix", kClassPeriodicals, kShapeLetter, rule::three_digit_scheme, "10101",
       LEVEL_AUTO_3DGS, 101},
  };
  for (const auto& c : cases) {
    labeling_keys keys{tables_, labeling_columns_for_class(c.cls), 120, "12208", c.shape == kShapeFlat};
    const destination_keys k = keys.keys(c.zip3_rule);
    engine_settings settings;
    settings.class_code = c.cls;
    settings.shape = c.shape;
    EXPECT_EQ(k.group_zip3(piece(c.zip5), c.level, settings, k.context), c.want) << c.name;
  }
}

// The 3-digit scheme pack key of a group's 3-digit ZIP: the scheme x 100
// for a marked prefix, else minus the prefix x 100.
TEST_F(LabelingKeys, ThreeDigitSchemePackKey) {
  const destination_keys k = keys_.keys();
  const struct {
    int32_t zip3, want;
  } cases[] = {{100, 10000}, {101, 10000}, {103, -10300}, {999, -99900}};
  for (const auto& c : cases) {
    SORT_GROUP g;
    g.zip3 = c.zip3;
    EXPECT_EQ(k.pack[size_t(pack_key_kind::three_digit_scheme)](g, settings_, k.context), c.want) << c.zip3;
  }
}
