// The data files of the test universe: where refgen writes them, what they
// decode to (checked against a golden text), and the same answers from the
// ZIP+4 reader in memory mode and in file mode.
#include "tools/refgen/data_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "common/log.h"
#include "refdata/elot.h"
#include "refdata/zip4_addon.h"
#include "refdata/zip4_block.h"
#include "refdata/zip4_describe.h"
#include "refdata/zip4_scan.h"
#include "tools/refgen/refgen_test_support.h"

namespace {

using refgen_test::block_ref;

// The golden text is kept beside the description of the test universe.
const std::string kGolden = (std::filesystem::path(nuvtest::test_universe_file()).parent_path() / "universe_files.golden").string();

// Adds the opening and closing of the ZIP+4 and eLOT readers to the shared fixture. The readers
// keep their state outside the fixture object, so TearDown closes both, also after a test that
// stopped half-way. The log goes into the test's own folder, where log() reads it back for failure
// messages.
class UniverseDataFiles : public refgen_test::universe_files {
 protected:
  void SetUp() override {
    universe_files::SetUp();
    NUVLogInit(dir_.file("refgen.log").c_str(), "", 0);
  }
  void TearDown() override {
    (void)closezp4();
    elot_free();
  }
  std::string log() const { return nuvtest::read_file(dir_.file("refgen.log")); }

  // Opens every state's ZIP+4 file of the universe.
  void open_zip4(bool memory_mode) {
    std::vector<zip4_state_file> states;
    for (const block_ref& b : blocks_) {
      // Only the last entry is compared, so a state gets a single entry as long as its blocks lie
      // next to each other in blocks_.
      if (states.empty() || states.back().state_key != b.state_key) {
        // The entry takes a bare character pointer. Elements of a std::set do not move when others
        // are inserted, so the pointers stay valid for as long as codes_ lives.
        states.push_back({b.state_key, codes_.insert(b.code).first->c_str(), 1});
      }
    }
    ASSERT_EQ(zip4_open_states(folder(data_folder::zip4).c_str(), refgen_test::kVersion, states, memory_mode), 0)
        << log();
  }

  // Filled while the fixture is constructed, before SetUp runs, so it relies on built_ being
  // complete once the base class is constructed.
  std::vector<block_ref> blocks_ = refgen_test::blocks_of(built_);
  std::set<std::string> codes_;
};

TEST_F(UniverseDataFiles, LieInTheFoldersOfTheirSettingsUnderTheOutputFolder) {
  EXPECT_EQ(data_folder_path("/out", data_folder::zip4), "/out/zip4");
  EXPECT_EQ(data_folder_path("/out", data_folder::elot), "/out/elot");
  EXPECT_EQ(data_folder_path("/out", data_folder::dpv), "/out/dpv");
  EXPECT_EQ(data_folder_path("/out", data_folder::lacslink), "/out/lacslink");
  for (const data_file& f : built_.data.files) {
    const std::string path = data_folder_path(dir_.path(), f.folder) + "/" + f.name;
    EXPECT_EQ(nuvtest::read_file(path), std::string(f.bytes.begin(), f.bytes.end())) << path;
  }
}

TEST_F(UniverseDataFiles, WritingAgainReplacesTheFilesAndKeepsOthers) {
  // The old content is three bytes long, so the size check below would notice new bytes appended
  // to it instead of replacing it.
  nuvtest::write_file(folder(data_folder::zip4) + "/NY0125.ZP4", "old");
  nuvtest::write_file(folder(data_folder::zip4) + "/OTHER", "kept");
  std::string error;
  ASSERT_TRUE(write_data_files(built_.data, dir_.path(), error)) << error;
  EXPECT_EQ(nuvtest::read_file(folder(data_folder::zip4) + "/NY0125.ZP4").size(),
            refgen_test::zip4_file(built_, "NY")->bytes.size());
  EXPECT_EQ(nuvtest::read_file(folder(data_folder::zip4) + "/OTHER"), "kept");
}

TEST_F(UniverseDataFiles, AFolderThatCannotBeMadeIsAnError) {
  // A plain file stands where the output root should be, so creating the zip4 folder below it
  // fails. The error names that folder because a ZIP+4 file comes first in the list.
  nuvtest::write_file(dir_.file("plain"), "a file, not a folder");
  std::string error;
  EXPECT_FALSE(write_data_files(built_.data, dir_.file("plain"), error));
  EXPECT_NE(error.find("cannot create " + dir_.file("plain") + "/zip4"), std::string::npos) << error;
}

// The golden text: every block of every ZIP+4 file as the reader decodes
// it, with the rows that point at it, then every eLOT route.
TEST_F(UniverseDataFiles, DecodeToTheGoldenText) {
  open_zip4(true);
  std::string text;
  std::string code;
  for (const block_ref& b : blocks_) {
    // blocks_ is walked in order and a heading is written whenever the state code changes, so each
    // run of blocks of one state stands under its file name.
    if (b.code != code) {
      code = b.code;
      text += code + refgen_test::kVersion + ".ZP4\n";
    }
    text += "block " + std::to_string(b.offset) + " kind " + std::to_string(b.kind);
    for (const std::string& owner : b.owners) text += " " + owner;
    if (!b.caller_route.empty()) text += " route \"" + b.caller_route + "\"";
    text += "\n";
    zip4_block_view view;
    ASSERT_EQ(zip4_block(b.state_key, b.offset, &view), 0) << log();
    std::vector<zip4_record> records;
    // A count of zero fails as well as a negative one: a block that something points at must
    // decode to at least one record.
    ASSERT_GT(zip4_decode_block(view, b.caller_route.c_str(), &records), 0) << b.code << " " << b.offset;
    for (size_t i = 0; i < records.size(); ++i) text += zip4_record_line(static_cast<int>(i + 1), records[i]) + "\n";
  }
  std::array<uint8_t, 100> all;
  all.fill(1);
  ASSERT_EQ(openelot(folder(data_folder::elot).c_str(), refgen_test::kVersion, all), 0) << log();
  for (const u_state& st : built_.u.states) {
    for (const u_elot_route& r : st.elot) {
      text += "elot " + r.zip + " " + r.route + "\n";
      // The call leaves the route's entries in the thread's eLOT state, and they are read from
      // there before the next call. A result of zero or less gives a heading without lines, which
      // the golden comparison shows.
      const int n = elot_section(r.zip.c_str(), r.route.c_str());
      for (int i = 0; i < n; ++i) {
        const elot_entry& e = thread_elot_state().entries[i];
        char line[64];
        std::snprintf(line, sizeof line, "%04d\t%04d\t%02d\t%02d\t%c%04d\n", e.addon_low, e.addon_high, e.point_low,
                      e.point_high, e.direction, e.sequence);
        text += line;
      }
    }
  }
  // With the variable set to a value beginning with 1, the golden file is rewritten before it is
  // compared, so the comparison then reads back the text just written. Such a run checks nothing
  // about the content; the change in the file has to be read by a person.
  if (const char* update = std::getenv("NUV_UPDATE_GOLDEN"); update != nullptr && update[0] == '1') {
    nuvtest::write_file(kGolden, text);
  }
  EXPECT_EQ(text, nuvtest::read_file(kGolden));
}

// Appends what the reader answers for one lookup.
void lookup(zip4_query& q, const std::string& number, const char* given_addon, std::string& out) {
  std::snprintf(q.given_addon, sizeof q.given_addon, "%s", given_addon);
  // A fresh entry for every lookup keeps the hits of the previous number out of this answer.
  q.entries.assign(1, zip4_number_entry{});
  zip4_make_entry(number, &q.entries[0]);
  bool separator = false;
  int hits = 0;
  const int matches = Zip4RangeLookup(&q, &separator, &hits);
  out += "V " + std::to_string(q.offset) + " \"" + number + "\" \"" + given_addon + "\" -> " + std::to_string(matches) +
         " " + std::to_string(hits) + (separator ? " S" : "") + " " + q.entries[0].text + "\n";
  const zip4_number_entry& e = q.entries[0];
  for (int i = 0; i < e.hit_count; ++i) {
    char line[96];
    std::snprintf(line, sizeof line, "  %s %s %d %d %d %04X\n", e.hits[i].addon, e.hits[i].route,
                  static_cast<int>(e.hits[i].city_key), static_cast<int>(e.hits[i].aux), e.hits[i].position,
                  e.hits[i].flags);
    out += line;
  }
}

// Every lookup of a block: the scans of every mode, the ALTR flag, and the
// verification of numbers in, beside and between its ranges, with and
// without a given add-on, for the offset and its negation.
std::string every_lookup(const block_ref& b) {
  // Builds one long text from all the answers, so that the two reader modes can be compared as
  // plain strings. The order of the lookups is fixed by the loops and the sorted sets, so a
  // difference between two texts comes from the reader.
  std::string out;
  char text[16384];
  for (const char mode : {'Z', 'R', 'r'}) {
    zip4_scan_out scan;
    scan.text = text;
    scan.size = sizeof text;
    const int count = Zip4Range(b.state_key, b.offset, mode, b.caller_route.c_str(), "", &scan);
    // The buffer is shared by the three modes, so its text is copied into out before the next scan
    // overwrites it.
    out += std::string(1, mode) + " " + std::to_string(count) + " " + std::to_string(scan.low) + " " +
           std::to_string(scan.high) + " " + scan.low_text + " " + scan.high_text + "\n" + text;
  }
  out += "flag " + std::to_string(zip4_block_flag(b.state_key, b.offset)) + "\n";
  zip4_block_view view;
  std::vector<zip4_record> records;
  // The question mark line stands for a block that could not be read or decoded; the test searches
  // the answers for it.
  if (zip4_block(b.state_key, b.offset, &view) != 0 || zip4_decode_block(view, "", &records) < 0) return out + "?\n";
  // Fixed inputs at the edges: empty, zero, a letter, a hyphenated number and one of eleven
  // digits, too large for 32 bits.
  std::set<std::string> numbers = {"", "0", "1", "A", "12-5", "350", "99999999999"};
  std::set<std::string> addons = {""};
  for (const zip4_record& r : records) {
    numbers.insert({r.low, r.high});
    // One past each end: with leading values 100 and 198 this adds 101, inside the range, and 199,
    // just beyond it.
    numbers.insert(std::to_string(zip4_leading_value(r.low) + 1));
    numbers.insert(std::to_string(zip4_leading_value(r.high) + 1));
    char addon[kZip4AddonSize];
    zip4_code_text(r.addon_high, addon);
    addons.insert(addon);
  }
  const char kinds[] = {'S', 'P', 'R', 'H'};
  for (const int32_t offset : {b.offset, -b.offset}) {
    zip4_query q;
    q.state_key = b.state_key;
    q.offset = offset;
    // The block's kind is the index into kinds, so it must lie between 0 and 3.
    q.record_type = kinds[b.kind];
    std::snprintf(q.route, sizeof q.route, "%s", b.caller_route.c_str());
    for (const std::string& n : numbers) {
      for (const std::string& a : addons) lookup(q, n, a.c_str(), out);
    }
  }
  return out;
}

TEST_F(UniverseDataFiles, MemoryModeAndFileModeGiveTheSameAnswers) {
  std::string answers[2];
  // Slot 0 holds the answers of memory mode and slot 1 those of file mode.
  for (const bool memory_mode : {true, false}) {
    open_zip4(memory_mode);
    // Shows that the requested mode really took effect; otherwise the test could compare one mode
    // with itself.
    EXPECT_EQ(zip4_memory_bytes() > 0, memory_mode);
    std::string& out = answers[memory_mode ? 0 : 1];
    for (const block_ref& b : blocks_) out += b.code + " block " + std::to_string(b.offset) + "\n" + every_lookup(b);
    // Closed inside the loop so that the second mode starts from a new open.
    ASSERT_EQ(closezp4(), 0);
  }
  EXPECT_EQ(answers[0], answers[1]);
  // The lookups found records, and no block was refused.
  EXPECT_NE(answers[0].find("  1001 C001"), std::string::npos);
  EXPECT_EQ(answers[0].find("?\n"), std::string::npos);
  EXPECT_EQ(log().find("FAILURE"), std::string::npos) << log();
}

}  // namespace
