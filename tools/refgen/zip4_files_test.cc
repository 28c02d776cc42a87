// refgen's ZIP+4 files: the blocks the rows point at, the forms the test
// universe uses, and descriptions that cannot be written.
#include "tools/refgen/zip4_files.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <string>

#include "refdata/amsii_schema.h"
#include "refdata/zip4_format.h"
#include "tools/refgen/refgen_test_support.h"

namespace {

namespace zf = zip4_format;
using refgen_test::block_ref;
using refgen_test::built_universe;

// Built on first use and shared by the tests below; it is const, so no test can change what
// another one sees.
const built_universe& bundled() {
  static const built_universe b = refgen_test::build(refgen_test::bundled_universe());
  return b;
}

// The block kind each table's rows point at.
const std::map<std::string, int> kKindOfColumn = {
    {"zp5.rng", zf::kKindBox},
    {"str.rng", zf::kKindStreet},
    {"hgr.rng", zf::kKindHighrise},
    {"hgr.def", zf::kKindHighrise},
    {"rhc.rng", zf::kKindRural},
};

TEST(UniverseZip4, OneFilePerStateNamedByCodeAndVersion) {
  std::vector<std::string> names;
  for (const data_file& f : bundled().data.files) {
    if (f.folder == data_folder::zip4) names.push_back(f.name);
  }
  // Compares the whole vector, so the order of the files, which follows the states of the
  // universe, is checked along with the names.
  EXPECT_EQ(names, (std::vector<std::string>{"NY0125.ZP4", "PR0125.ZP4", "AE0125.ZP4", "TX0125.ZP4"}));
}

// Checks the links in both directions: each block found in the files has one owner of the right
// kind, and each offset set in the rows leads to a known block.
TEST(UniverseZip4, EveryOffsetPointsAtABlockOfItsRowsKind) {
  std::set<std::string> pointed;
  for (const block_ref& b : refgen_test::blocks_of(bundled())) {
    SCOPED_TRACE(b.code + " block " + std::to_string(b.offset));
    if (b.offset == 0) {
      // Offset 0 cannot be given negated, and a street block of 0 is none.
      EXPECT_TRUE(b.owners.empty());
      continue;
    }
    // Each range list gets a block of its own, so two cells never share an offset, and a block
    // without an owner would be one that no lookup can reach.
    EXPECT_EQ(b.owners.size(), 1u);
    for (const std::string& owner : b.owners) {
      pointed.insert(owner);
      // An owner reads like "str_0[2].rng": the part before '_' is "str" and the part after '.' is
      // "rng", which gives the key "str.rng". at throws for a column that the map lacks.
      const std::string table = owner.substr(0, owner.find('_'));
      const std::string column = owner.substr(owner.find('.') + 1);
      EXPECT_EQ(b.kind, kKindOfColumn.at(table + "." + column)) << owner;
    }
  }
  // Every offset column of the rows that is set is one of these (`def`
  // holds an offset in highrise rows only, firm rows keep a number there).
  int set = 0;
  for (const table_rows& t : bundled().rows.tables) {
    for (size_t c = 0; c < t.columns.size(); ++c) {
      const bool def = t.schema_name == "hgr" && t.columns[c] == "def";
      if (t.columns[c] != "rng" && !def) continue;
      for (size_t row = 0; row < t.rows.size(); ++row) {
        if (t.rows[row][c].k == sql_value::kind::null) continue;
        // Compares svc to tell highrise rows from firm rows within the same table.
        if (def && refgen_test::cell(bundled().rows, t.table, row, "svc") != sql_value::of(kHgrHighrise)) continue;
        ++set;
        EXPECT_TRUE(pointed.count(t.table + "[" + std::to_string(row) + "]." + t.columns[c])) << t.table << row;
      }
    }
  }
  // Every set cell was found in pointed, so equal counts also prove the reverse: pointed holds no
  // owner beyond the cells counted here.
  EXPECT_EQ(set, static_cast<int>(pointed.size()));
}

// Returned by firm_row when a table, the name or its row is missing. No real index can equal it,
// and the ASSERT_NE lines stop the test before it is used as a row.
constexpr size_t hgr_rows_end = static_cast<size_t>(-1);

TEST(UniverseZip4, RowsWithoutRangesKeepNull) {
  const amsii_rows& rows = bundled().rows;
  using refgen_test::cell;
  // 10001 has no PO boxes, 10008 has.
  EXPECT_EQ(cell(rows, "zp5_0", 3, "rng"), sql_value::null_value());
  EXPECT_NE(cell(rows, "zp5_0", 5, "rng"), sql_value::null_value());
  // Highrise rows: only the building's default row has default secondaries.
  EXPECT_NE(cell(rows, "hgr_0", 0, "def"), sql_value::null_value());
  // Row 1 belongs to the same table as row 0 above, so this shows that def is set per row and not
  // for the table as a whole.
  EXPECT_EQ(cell(rows, "hgr_0", 1, "def"), sql_value::null_value());
  // Firms: EMPIRE STATE REALTY has ranges, HERALD SQUARE ANNEX has none.
  const auto firm_row = [&rows](const std::string& name) {
    const table_rows* names = find_table(rows, "fnm_0");
    const table_rows* hgr = find_table(rows, "hgr_0");
    if (names == nullptr || hgr == nullptr) return hgr_rows_end;
    // Goes from the name to its fnm key in fnm_0, then to the first hgr_0 row with that key.
    // Looking the row up this way keeps the test independent of how many highrise rows come before
    // the firms.
    for (size_t n = 0; n < names->rows.size(); ++n) {
      if (cell(rows, "fnm_0", n, "nam") != sql_value::of(name)) continue;
      const sql_value key = cell(rows, "fnm_0", n, "fnm");
      for (size_t row = 0; row < hgr->rows.size(); ++row) {
        if (cell(rows, "hgr_0", row, "fnm") == key) return row;
      }
    }
    return hgr_rows_end;
  };
  const size_t empire = firm_row("EMPIRE STATE REALTY");
  const size_t herald = firm_row("HERALD SQUARE ANNEX");
  ASSERT_NE(empire, hgr_rows_end);
  ASSERT_NE(herald, hgr_rows_end);
  EXPECT_NE(cell(rows, "hgr_0", empire, "rng"), sql_value::null_value());
  EXPECT_EQ(cell(rows, "hgr_0", herald, "rng"), sql_value::null_value());
}

// The encoding forms of one record, read from its bytes and its decoding.
std::set<std::string> forms_of(int kind, std::span<const uint8_t> bytes, const zip4_record& r) {
  // Takes the bytes from the start of the record onwards and the same record decoded. The bytes
  // show which encoding was chosen, such as 16 or 32 bits, which the decoded numbers no longer
  // tell; the decoded record supplies the values that the flags do not show.
  std::set<std::string> f;
  const uint8_t flag = bytes[0];
  // The special bit is read this way in street blocks only; records of other kinds go to the
  // branch below whatever their flag byte holds.
  if (kind == zf::kKindStreet && (flag & zf::kFlagSpecial) != 0) {
    // BLDG is what remains when neither the ALTR nor the FIRM bit is set.
    f.insert((flag & zf::kSpecialAltr) != 0   ? "special ALTR"
             : (flag & zf::kSpecialFirm) != 0 ? "special FIRM"
                                              : "special BLDG");
    // The tests run in this order, so a record gets exactly one of the four forms, and the 16-bit
    // number is what remains.
    f.insert((flag & zf::kSpecialName) != 0         ? "special name"
             : (flag & zf::kSpecialWideNumber) != 0 ? "special 32-bit number"
             : r.no_number                          ? "special without number"
                                                    : "special 16-bit number");
  } else {
    // The add-on word is little-endian after the flag byte: bytes 0x34 0x12 give 0x1234.
    const uint16_t word = static_cast<uint16_t>(bytes[1] | bytes[2] << 8);
    // The exact value is compared before the single bits are tested, so a word equal to it counts
    // as this form alone and not as one of the two below.
    if (word == zf::kAddonNonDeliveryKeepRoute) {
      f.insert("non-delivery keeping the route");
    } else if ((word & zf::kAddonNonDelivery) != 0) {
      f.insert("non-delivery");
    } else if ((word & zf::kAddonKeepRoute) != 0) {
      f.insert("keeps the route");
    }
    if ((flag & zf::kFlagRouteType) != 0) f.insert("route type");
    if ((flag & zf::kFlagRoute16) != 0) f.insert("16-bit route number");
    // In a rural block a record without a route type takes the route passed to the decoder.
    if (kind == zf::kKindRural && (flag & zf::kFlagRouteType) == 0) f.insert("the caller's route");
    switch (flag & zf::kRangeFormMask) {
      case zf::kRange16:
        f.insert("range 16-bit");
        break;
      case zf::kRangeText:
        f.insert("range text");
        break;
      case zf::kRange16Low32High:
        f.insert("range 16-bit low, 32-bit high");
        break;
      default:
        f.insert("range 32-bit");
    }
    // Records without number are left out because both of their ends may hold the same "-DR-"
    // text; they have a form of their own on the next line.
    if (!r.no_number && std::string(r.low) == r.high) f.insert(r.text ? "text low is high" : "number low is high");
    if (r.no_number) f.insert("without number");
    if ((flag & zf::kFlagParityBoth) != 0) f.insert("parity both");
    // One flag bit has two meanings by kind, so it is reported under two names. For a box block
    // the L mark is therefore read from the decoded flags instead.
    if ((flag & zf::kFlagMarkL) != 0) f.insert(kind == zf::kKindBox ? "one add-on a box" : "marked L");
    if (kind == zf::kKindBox && (r.flags & kZip4MarkedL) != 0) f.insert("box route L");
    if ((flag & zf::kFlagAddonHigh) != 0) f.insert("add-on high word");
    // The cast is needed because islower is undefined for negative char values.
    if (std::islower(static_cast<unsigned char>(r.route[0]))) f.insert("lower-case route");
  }
  if ((flag & zf::kFlagExtension) != 0) {
    // A city_key of -1 means no city, so the extension holds the aux alone; with a city, an aux of
    // 0 means that the city alone caused it.
    f.insert(r.city_key == -1 ? "extension aux" : r.aux == 0 ? "extension city" : "extension aux and city");
  }
  return f;
}

// Decodes every block of the bundled universe and collects the forms in use. It guards the test
// data more than the writer: removing the one entry that uses a form makes it fail with the name
// of that form.
TEST(UniverseZip4, UsesEveryBlockKindRecordFlagAndRangeForm) {
  std::set<std::string> seen;
  for (const block_ref& b : refgen_test::blocks_of(bundled())) {
    const data_file* file = refgen_test::zip4_file(bundled(), b.code);
    zip4_block_header h;
    // The header is decoded from the rest of the file, since the block's length is known only from
    // the header itself.
    ASSERT_TRUE(zip4_decode_header(std::span(file->bytes).subspan(b.offset), &h));
    const auto records = std::span(file->bytes).subspan(b.offset + h.header_size, h.length);
    seen.insert("kind " + std::to_string(b.kind));
    // The caller's route has to match the block's row, since rural records may leave their route
    // out.
    zip4_record_decoder decoder(records, b.kind, b.caller_route.c_str());
    for (uint32_t i = 0; i < h.count; ++i) {
      // Taken before next moves the decoder on: with 40 bytes of records and 28 remaining, the
      // record starts at byte 12.
      const std::size_t start = records.size() - decoder.remaining();
      zip4_record r;
      ASSERT_TRUE(decoder.next(&r)) << b.code << " block " << b.offset;
      // The span runs on to the end of the block, not just of this record; forms_of reads its
      // first three bytes at most.
      const std::set<std::string> f = forms_of(b.kind, records.subspan(start), r);
      seen.insert(f.begin(), f.end());
    }
  }
  // The strings must match those of forms_of letter for letter. A form that is seen but not listed
  // here passes unnoticed, so a new one has to be added in both places.
  const std::set<std::string> every = {
      "kind 0", "kind 1", "kind 2", "kind 3",
      "special ALTR", "special FIRM", "special BLDG",
      "special name", "special 32-bit number", "special 16-bit number", "special without number",
      "non-delivery", "non-delivery keeping the route", "keeps the route",
      "route type", "16-bit route number", "the caller's route", "lower-case route",
      "range 16-bit", "range text", "range 16-bit low, 32-bit high", "range 32-bit",
      "text low is high", "number low is high", "without number", "parity both",
      "marked L", "one add-on a box", "box route L", "add-on high word",
      "extension aux", "extension city", "extension aux and city",
  };
  for (const std::string& form : every) EXPECT_TRUE(seen.count(form)) << "the universe lacks: " << form;
}

// One faulty range list with a test name and the message it must produce.
struct BadRange {
  const char* name;
  const char* ranges;  // the "ranges" list of the one street
  const char* error;   // a part of the error
};

// The first five entries are refused while record_of makes the record; the other four get through
// it and are refused later, when the block is added. Messages from that later step count records
// from 1, while the indexes in the place count from 0, hence "record 1" for ranges[0]. The aux of
// 16384 is 0x4000, one above the limit of 0x3FFF.
const BadRange kBadRanges[] = {
    {"AddonNotFourDigits", R"([{"range": "1", "addon": "12", "route": "C001"}])",
     "states[0].streets[0].ranges[0]: add-on \"12\" is not four digits"},
    {"UnknownCode", R"([{"range": "1", "code": "XXXX"}])", "code must be NDEL, ALTR, FIRM or BLDG"},
    {"NameWithoutSpecialCode", R"([{"name": "ACME", "addon": "0001", "route": "C001"}])",
     "a name belongs to a special record"},
    {"RouteOfASpecialRecord", R"([{"range": "1", "code": "ALTR", "route": "C001"}])",
     "a special record takes its route from its code"},
    {"UnknownCity", R"([{"range": "1", "addon": "0001", "route": "C001", "city": "NOWHERE"}])",
     "city NOWHERE is not a non-postal name of the state"},
    {"BadRoute", R"([{"range": "1", "addon": "0001", "route": "C1"}])", "ranges: record 1: route must be"},
    {"AddonRangeInAStreetBlock", R"([{"range": ["1", "9"], "addon": ["0001", "0009"], "route": "C001"}])",
     "add-on ranges belong to kind-1 and kind-3 blocks"},
    {"AuxTooLarge", R"([{"range": "1", "addon": "0001", "route": "C001", "aux": 16384}])",
     "auxiliary number must be 0 to 0x3FFF"},
    {"ParityOfAnotherNumber", R"([{"range": "2", "parity": "O", "addon": "0001", "route": "C001"}])",
     "parity must be B or the low's parity"},
};

class UniverseZip4BadRange : public testing::TestWithParam<BadRange> {};

TEST_P(UniverseZip4BadRange, IsRefusedWithItsPlace) {
  // The ranges go into an otherwise valid street, and the tail closes the street, the streets
  // list, the state, the states list and the root in that order.
  const std::string json = std::string(R"({"suffixes": ["ST"], "states": [{"code": "NY",
      "cities": [{"name": "C"}], "zips": [{"zip": "10001", "city": "C"}],
      "streets": [{"id": "s", "zip": "10001", "name": "MAIN", "ranges": )") +
                           GetParam().ranges + "}]}]}";
  std::string error;
  const std::optional<universe> u = parse_universe(json, error);
  // Parsing must succeed, which shows that the refusal below comes from building the files and not
  // from the parser.
  ASSERT_TRUE(u.has_value()) << error;
  amsii_rows rows = refgen_test::rows_of(*u);
  EXPECT_FALSE(build_data_files(*u, refgen_test::kVersion, rows, error).has_value());
  // A part of the message is enough, so an entry of the table need not repeat the whole place.
  EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
}

// The name of an entry becomes part of the test name, so it must be unique and consist of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Ranges, UniverseZip4BadRange, testing::ValuesIn(kBadRanges),
                         [](const auto& i) { return std::string(i.param.name); });

// The default range itself is well formed, so the missing "sno" is the only reason for the
// refusal. The highrise has no "ranges", for which no block is made, and the check comes before
// its default_ranges are encoded.
TEST(UniverseZip4, DefaultRangesNeedASecondaryNumber) {
  std::string error;
  const std::optional<universe> u = parse_universe(R"({"states": [{"code": "NY",
      "cities": [{"name": "C"}], "zips": [{"zip": "10001", "city": "C"}],
      "streets": [{"id": "s", "zip": "10001", "name": "MAIN"}],
      "highrises": [{"street": "s", "default_ranges": [{"default": true, "addon": "0001", "route": "C001"}]}]}]})",
                                                   error);
  ASSERT_TRUE(u.has_value()) << error;
  amsii_rows rows = refgen_test::rows_of(*u);
  EXPECT_FALSE(build_data_files(*u, refgen_test::kVersion, rows, error).has_value());
  EXPECT_NE(error.find("states[0].highrises[0]: default_ranges belong to a highrise with a \"sno\""),
            std::string::npos)
      << error;
}

}  // namespace
