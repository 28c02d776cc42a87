/*
 * Checks how ZIP+4 state files are opened, read block by block and closed, both with the file held
 * in memory and with reads from disk. A test adds blocks to the fixture's writer_, puts the bytes
 * on disk, opens them under a state key, and then asks for blocks, scans or lookups by key and
 * offset. The open files are shared state behind free functions, so a test closes one mode before
 * it opens the other. The later tests turn scan and lookup results into text and compare the texts
 * between modes, after truncation and after random damage.
 */
#include "refdata/zip4_block.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "common/state_table_testing.h"
#include "platform/fault.h"
#include "refdata/zip4_scan.h"
#include "refdata/zip4_test_blocks.h"
#include "refdata/zip4_test_files.h"

namespace {

using namespace zip4test;

class Zip4Files : public zip4_file_test {};

TEST_F(Zip4Files, OpensWhateverTheCaseOfTheNameAndCountsTheImage) {
  add(0, {range("1", "9", 1, "C001")});
  const std::vector<uint8_t>& bytes = writer_.bytes();
  // The name is in lower case here, while other tests write NY0124.ZP4; the open has to find
  // either spelling, also on a file system that tells case apart.
  nuvtest::write_file(dir_.file("ny0124.zp4"), std::string(bytes.begin(), bytes.end()));
  ASSERT_EQ(open_state(true), 0);
  // In memory mode the count is exactly the file size, and closing must bring it back to zero.
  EXPECT_EQ(zip4_memory_bytes(), static_cast<int64_t>(bytes.size()));
  EXPECT_EQ(closezp4(), 0);
  EXPECT_EQ(zip4_memory_bytes(), 0);
  ASSERT_EQ(open_state(false), 0);
  EXPECT_EQ(zip4_memory_bytes(), 0);  // file mode holds no image
  zip4_block_view view;
  EXPECT_EQ(zip4_block(0, 0, &view), 0);
  EXPECT_EQ(closezp4(), 0);
  EXPECT_EQ(closezp4(), 0);  // nothing left to close
}

TEST_F(Zip4Files, VersionFolderAndOriginalPathForm) {
  add(0, {range("1", "9", 1, "C001")});
  std::filesystem::create_directory(dir_.file("ams0124"));
  const std::vector<uint8_t>& bytes = writer_.bytes();
  nuvtest::write_file(dir_.file("ams0124/NY0124.ZP4"), std::string(bytes.begin(), bytes.end()));
  const zip4_state_file ny{0, "NY", 3};
  // The drive and NUV prefix map onto the temp folder and "%v" becomes the version, so the file is
  // looked for in ams0124. The open below reaches the same folder through a plain path.
  EXPECT_EQ(zip4_open_states("C:\\NUV\\ams%v", kVersion, std::span(&ny, 1), true), 0);  // NUV_ROOT is the temp folder
  EXPECT_EQ(closezp4(), 0);
  EXPECT_EQ(zip4_open_states((dir_.path() + "/ams%v").c_str(), kVersion, std::span(&ny, 1), false), 0);
}

// Opens files through openzp4(), which takes its states from the loaded state table and not from a
// list that the test passes in.
class Zip4StateTable : public LoadedStatesTest {
 protected:
  // Closes the files before the base class tears down the state table. With nothing open
  // closezp4() still returns 0, so this also works after a test that stopped early.
  void TearDown() override {
    (void)closezp4();
    LoadedStatesTest::TearDown();
  }
  nuvtest::temp_dir dir_;
};

TEST_F(Zip4StateTable, OpensTheFileOfEveryLoadedState) {
  NUVLogInit(dir_.file("zip4.log").c_str(), "", 0);
  zip4_file_writer writer;
  std::string error;
  ASSERT_EQ(writer.add_block(0, std::vector<zip4_record>{range("1", "9", 1, "C001")}, &error), 0);
  const std::string file(writer.bytes().begin(), writer.bytes().end());
  nuvtest::write_file(dir_.file("NY0124.ZP4"), file);
  Load("NY", 501, 14999, 10);
  Load("PR", 601, 988, 5);
  // NY has its file but PR does not, and one missing file fails the whole open. The log line
  // repeats the 5 given to Load() for PR as zips=5.
  EXPECT_EQ(openzp4(dir_.path().c_str(), kVersion, true), kZip4OpenFailed);
  EXPECT_NE(nuvtest::read_file(dir_.file("zip4.log")).find("fopen() FAILURE PR zips=5 ape=1 -- "), std::string::npos);
  nuvtest::write_file(dir_.file("PR0124.ZP4"), file);
  // This succeeds only if the failed open above closed NY again; a state left open would give
  // kZip4OpenAlreadyOpen.
  ASSERT_EQ(openzp4(dir_.path().c_str(), kVersion, true), 0);
  // Both states were given the same bytes, so the total is twice one file.
  EXPECT_EQ(zip4_memory_bytes(), 2 * static_cast<int64_t>(file.size()));
  zip4_block_view view;
  EXPECT_EQ(zip4_block(0, 0, &view), 0);                    // NY
  EXPECT_EQ(zip4_block(1, 0, &view), 0);                    // PR
  EXPECT_EQ(zip4_block(2, 0, &view), kZip4BlockBadOffset);  // VI is not loaded
}

// One list of states that cannot be opened, with the code and the log text expected for it.
struct OpenFailure {
  const char* name;
  std::vector<zip4_state_file> states;
  int rc;
  const char* logged;
};

TEST_F(Zip4Files, OpenFailuresCloseWhatTheyOpened) {
  add(0, {range("1", "9", 1, "C001")});
  write_bytes(writer_.bytes());
  // In the first two cases NY opens before the second entry fails, so the checks in the loop prove
  // that the earlier file is closed again. In the third case the only entry is refused for its
  // key.
  const std::vector<OpenFailure> cases = {
      {"MissingFile",
       {{0, "NY", 10}, {3, "MA", 2}},
       kZip4OpenFailed,
       "*** ERROR -2 *** openzp4() ***\nfopen() FAILURE MA zips=2 ape=3 -- No such file or directory\n"},
      {"SameStateTwice",
       {{0, "NY", 10}, {0, "NY", 10}},
       kZip4OpenAlreadyOpen,
       "*** ERROR -1 *** openzp4() ***\nZIP+4 file already open NY ape=0\n"},
      {"StateKeyOutOfRange", {{62, "NY", 10}}, kZip4OpenFailed, "no state key 62"},
  };
  for (const OpenFailure& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool memory : {true, false}) {
      EXPECT_EQ(zip4_open_states(dir_.path().c_str(), kVersion, c.states, memory), c.rc);
      EXPECT_NE(log().find(c.logged), std::string::npos) << log();
      zip4_block_view view;
      EXPECT_EQ(zip4_block(0, 0, &view), kZip4BlockBadOffset);  // NY was closed again
      EXPECT_EQ(zip4_memory_bytes(), 0);
    }
  }
  // A state without ZIP rows needs no file; a bad version opens nothing.
  const std::vector<zip4_state_file> none = {{0, "NY", 10}, {3, "MA", 0}};
  // MA has no file on disk, but its row count is 0, so the open skips it and succeeds.
  EXPECT_EQ(zip4_open_states(dir_.path().c_str(), kVersion, none, true), 0);
  EXPECT_EQ(closezp4(), 0);
  EXPECT_EQ(zip4_open_states(dir_.path().c_str(), "01/4", none, true), kZip4OpenFailed);
}

TEST_F(Zip4Files, InjectedFaultsAtOpen) {
  add(0, {range("1", "9", 1, "C001")});
  write_bytes(writer_.bytes());
  {
    // Fails the first allocation, the one for the file image. The log then names the size asked
    // for: 11 bytes, the length of this file with its single one-record block.
    platform::scoped_fault fault(platform::sys_op::alloc, 1);
    EXPECT_EQ(open_state(true), kZip4OpenNoMemory);
  }
  EXPECT_NE(log().find("*** ERROR -3 *** openzp4() ***\nmem_request=11\nZP4_MALLOC()\n"), std::string::npos) << log();
  EXPECT_EQ(zip4_memory_bytes(), 0);
  {
    platform::scoped_fault fault(platform::sys_op::read, 1, EIO);
    EXPECT_EQ(open_state(true), kZip4OpenReadFailed);
  }
  EXPECT_EQ(zip4_memory_bytes(), 0);
  EXPECT_NE(log().find("*** ERROR -5 *** openzp4() ***\nfread() FAILURE\nInput/output error\n"), std::string::npos);
  {
    platform::scoped_fault fault(platform::sys_op::open, 1, EACCES);
    EXPECT_EQ(open_state(false), kZip4OpenFailed);
  }
  // A normal open after three failed ones shows that none of them left state 0 marked as open.
  EXPECT_EQ(open_state(false), 0);
}

TEST_F(Zip4Files, BlockReadFailuresInBothModes) {
  add(0, {range("1", "9", 1, "C001")});  // 11 bytes at 0
  std::vector<uint8_t> bytes = writer_.bytes();
  bytes.push_back(0x41);  // a header at 11 whose 2-byte length is cut by the end
  // The file now has 12 bytes: a whole block at 0 to 10 and a lone header byte at 11. A read at 11
  // therefore starts inside the file but cannot finish the header.
  write_bytes(bytes);
  std::vector<uint8_t> long_block = writer_.bytes();
  long_block[1] = 0x20;  // the first block claims 33 record bytes
  struct Case {
    const char* name;
    int32_t offset;
    int rc;
    const char* logged;
  };
  // Offsets 11 and 100 give the same code, with errno 0, because running out of bytes is not a
  // system error. A negative offset fails earlier, at the seek.
  const Case cases[] = {
      {"NegativeOffset", -3, kZip4BlockBadOffset, "ZIP+4 SEEK TO HEADER FAILURE:(0)(-3)(22)"},
      {"HeaderCutByTheEnd", 11, kZip4BlockNoHeader, "ZIP+4 READ HEADER FAILURE:ape(0) off(11) errno(0)"},
      {"PastTheEnd", 100, kZip4BlockNoHeader, "ZIP+4 READ HEADER FAILURE:ape(0) off(100) errno(0)"},
  };
  for (bool memory : {true, false}) {
    SCOPED_TRACE(memory ? "memory" : "file");
    ASSERT_EQ(open_state(memory), 0);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      zip4_block_view view;
      EXPECT_EQ(zip4_block(0, c.offset, &view), c.rc);
      EXPECT_NE(log().find(c.logged), std::string::npos);
    }
    zip4_block_view view;
    EXPECT_EQ(zip4_block(5, 0, &view), kZip4BlockBadOffset);  // no file for state 5
    EXPECT_EQ(closezp4(), 0);
  }
  // The file is replaced only after both modes have closed it. The new one is still 11 bytes long,
  // so the claimed record bytes run past its end and the block is refused whole.
  write_bytes(long_block);
  for (bool memory : {true, false}) {
    ASSERT_EQ(open_state(memory), 0);
    zip4_block_view view;
    EXPECT_EQ(zip4_block(0, 0, &view), kZip4BlockPastEnd);
    EXPECT_NE(log().find("*** ERROR -4 *** zip4_block() ***\nZIP+4 SEEK TO BLOCK FAILURE:(0)(0)(0)\n"),
              std::string::npos);
    EXPECT_EQ(closezp4(), 0);
  }
}

TEST_F(Zip4Files, FileModeCachesOneBlockAndAFailedReadEmptiesIt) {
  const int32_t a = add(0, {range("1", "9", 1, "C001")});
  const int32_t b = add(0, {range("11", "19", 2, "C001")});
  open(false);
  zip4_block_view view;
  ASSERT_EQ(zip4_block(0, a, &view), 0);
  {
    // The fault has to outlast one read, since the read of b and the later read of a must both
    // fail. The first call passes under the same fault only because it reads nothing.
    platform::scoped_fault fault(platform::sys_op::read, 1, EIO, 10);
    EXPECT_EQ(zip4_block(0, a, &view), 0);  // from the cache: no read
    EXPECT_EQ(zip4_block(0, b, &view), kZip4BlockNoHeader);
    EXPECT_EQ(zip4_block(0, a, &view), kZip4BlockNoHeader);  // the failure emptied the cache
  }
  {
    // The cache is empty at this point, so block b takes two reads, and failing the second one
    // reaches the record step.
    platform::scoped_fault fault(platform::sys_op::read, 2, EIO);  // the header reads, the records fail
    EXPECT_EQ(zip4_block(0, b, &view), kZip4BlockReadFailed);
  }
  {
    // The failed read did not leave b in the cache, so this call needs memory for the block again
    // and meets the fault.
    platform::scoped_fault fault(platform::sys_op::alloc, 1);
    EXPECT_EQ(zip4_block(0, b, &view), kZip4BlockNoMemory);
  }
  // With the faults gone the same call succeeds, so a failure leaves no lasting damage to the open
  // file.
  ASSERT_EQ(zip4_block(0, b, &view), 0);
  EXPECT_EQ(view.count, 1u);
}

TEST_F(Zip4Files, AReopenNeverServesTheOldFilesBlock) {
  add(0, {range("1", "9", 1, "C001")});
  open(false);
  zip4_scan_out out;
  // Both files have their block at offset 0 of state 0, so a cache that compared only key and
  // offset would take the old block for the new one. The high number, 9 and then 7, tells them
  // apart.
  ASSERT_EQ(Zip4Range(0, 0, 'r', "", "", &out), 1);
  EXPECT_EQ(out.high, 9);
  ASSERT_EQ(closezp4(), 0);
  zip4_file_writer other;
  std::string error;
  ASSERT_EQ(other.add_block(0, std::vector<zip4_record>{range("1", "7", 1, "C001")}, &error), 0);
  write_bytes(other.bytes());
  ASSERT_EQ(open_state(false), 0);
  // Starts from a fresh result, so the 7 below can come only from the second scan.
  out = zip4_scan_out{};
  ASSERT_EQ(Zip4Range(0, 0, 'r', "", "", &out), 1);
  EXPECT_EQ(out.high, 7);
}

TEST_F(Zip4Files, BlockFlagTellsAnAlternateFirstRecord) {
  const int32_t altr = add(0, {special(zip4_format::kCodeAltr, "-DR-", false), range("1", "9", 1, "C001")});
  const int32_t bldg = add(0, {special(zip4_format::kCodeBldg, "-DR-", false)});
  const int32_t plain = add(0, {range("1", "9", 1, "C001")});
  const int32_t highrise = add(3, {range("1", "9", 1, "C001")});
  // open() also writes the added blocks to disk, while open_state() only opens what is there. That
  // is why the loop can close and reopen the same file in each mode.
  open();
  for (bool memory : {true, false}) {
    SCOPED_TRACE(memory ? "memory" : "file");
    ASSERT_EQ(closezp4(), 0);
    ASSERT_EQ(open_state(memory), 0);
    EXPECT_EQ(zip4_block_flag(0, altr), 1);
    EXPECT_EQ(zip4_block_flag(0, bldg), 0);
    EXPECT_EQ(zip4_block_flag(0, plain), 0);
    EXPECT_EQ(zip4_block_flag(0, highrise), 0);
    // A negative offset and a state without a file both give -1; an offset past the end of the
    // file gives -2.
    EXPECT_EQ(zip4_block_flag(0, -1), -1);
    EXPECT_EQ(zip4_block_flag(4, 0), -1);
    EXPECT_EQ(zip4_block_flag(0, 5000), -2);
  }
}

// Everything the scans give for a block, as text: the 'R', 'Z' and 'r'
// scans and the lookups of numbers around each range.
std::string transcript(int32_t offset) {
  std::string t;
  char text[1 << 14];
  // The return code goes into the text along with the output, so two modes that fail with
  // different codes also differ in their transcripts.
  for (char mode : {'R', 'Z'}) {
    zip4_scan_out out;
    out.text = text;
    out.size = sizeof text;
    t += std::to_string(Zip4Range(0, offset, mode, "RR 5", "", &out)) + "\n" + text;
  }
  zip4_scan_out sum;
  t += std::to_string(Zip4Range(0, offset, 'r', "", "", &sum));
  t += " " + std::to_string(sum.low) + " " + std::to_string(sum.high) + " " + sum.low_text + " " + sum.high_text + "\n";
  // Forms other than plain digits: empty, with a letter, with a hyphen or slash, a letter alone,
  // with leading zeros and with a fraction.
  std::vector<std::string> numbers = {"", "1", "2", "5A", "12-5", "12/5", "A", "0050", "6 1/2"};
  // Adds 1, 8, 15 and so on up to 393, which makes 57 plain numbers and 66 entries with the nine
  // above.
  for (int n = 1; n < 400; n += 7) numbers.push_back(std::to_string(n));
  // The lookup is run for the offset and for its negative, so both signs are covered; for the
  // block at 0 the two passes are the same.
  for (const int32_t at : {offset, -offset}) {
    zip4_query q;
    q.state_key = 0;
    q.offset = at;
    std::snprintf(q.given_addon, sizeof q.given_addon, "0042");
    q.entries.resize(numbers.size());
    for (std::size_t i = 0; i < numbers.size(); ++i) zip4_make_entry(numbers[i], &q.entries[i]);
    bool separator;
    int hits;
    const int matches = Zip4RangeLookup(&q, &separator, &hits);
    t += std::to_string(matches) + " " + std::to_string(separator) + " " + std::to_string(hits) + "\n";
    for (const zip4_number_entry& e : q.entries) {
      t += e.text;
      // Hits are written in the order in which the lookup stored them, so a change of order alone
      // makes transcripts differ.
      for (int i = 0; i < e.hit_count; ++i) {
        const zip4_hit& h = e.hits[i];
        t += std::string(" ") + h.addon + "/" + h.route + "/" + std::to_string(h.position) + "/" +
             std::to_string(h.city_key) + "/" + std::to_string(h.aux) + "/" + std::to_string(h.flags);
      }
      t += "\n";
    }
  }
  return t;
}

// Joins the transcripts in the order given, each under a line with its offset, so that a mismatch
// shows which block it belongs to.
std::string transcript_all(const std::vector<int32_t>& offsets) {
  std::string t;
  for (int32_t at : offsets) t += "block " + std::to_string(at) + "\n" + transcript(at);
  return t;
}

TEST_F(Zip4Files, MemoryAndFileModesGiveIdenticalAnswers) {
  std::vector<int32_t> offsets;
  for (unsigned seed = 1; seed <= 40; ++seed) {
    // The second argument cycles through 0 to 3 and the third stays within 1 to 60: seed 1 gives 1
    // and 8, seed 9 gives 1 and 4.
    const test_block b = generated_block(seed, static_cast<int>(seed % 4), 1 + static_cast<int>(seed * 7 % 60));
    offsets.push_back(add(b.kind, b.records));
  }
  for (const test_block& b : sample_blocks()) offsets.push_back(add(b.kind, b.records));
  open(true);
  const std::string memory = transcript_all(offsets);
  // State 0 must be closed before it is opened in the other mode, as a second open of an open
  // state is refused.
  ASSERT_EQ(closezp4(), 0);
  ASSERT_EQ(open_state(false), 0);
  const std::string file = transcript_all(offsets);
  EXPECT_EQ(memory, file);
  EXPECT_NE(memory.find("/"), std::string::npos);  // the lookups found records
}

// A file cut anywhere still opens; blocks that lie wholly before the cut
// answer as before, the others fail.
TEST_F(Zip4Files, EveryTruncationIsRefusedOrAnswersAsTheWholeFile) {
  std::vector<int32_t> offsets;
  std::vector<int32_t> ends;
  for (const test_block& b : sample_blocks()) {
    offsets.push_back(add(b.kind, b.records));
    // The size of the file after each add is the offset just past that block, which the loop below
    // compares with the cut.
    ends.push_back(static_cast<int32_t>(writer_.bytes().size()));
  }
  open(true);
  std::vector<std::string> whole;
  for (int32_t at : offsets) whole.push_back(transcript(at));
  ASSERT_EQ(closezp4(), 0);
  const std::vector<uint8_t> bytes = writer_.bytes();
  // Runs from an empty file to one that lacks only its last byte; the uncut file has already given
  // the reference answers.
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    SCOPED_TRACE(cut);
    write_bytes(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut)));
    for (bool memory : {true, false}) {
      ASSERT_EQ(open_state(memory), 0);
      for (std::size_t i = 0; i < offsets.size(); ++i) {
        // A block that ends exactly at the cut is still whole: with an end of 11 and a cut of 11,
        // bytes 0 to 10 remain.
        if (static_cast<std::size_t>(ends[i]) <= cut) {
          EXPECT_EQ(transcript(offsets[i]), whole[i]);
          continue;
        }
        zip4_scan_out out;
        // Tests only for a negative result, because the code depends on whether the cut falls in
        // the header or in the records.
        EXPECT_LT(Zip4Range(0, offsets[i], 'V', "", "", &out), 0);
        zip4_query q;
        q.state_key = 0;
        q.offset = offsets[i];
        q.entries.resize(1);
        zip4_make_entry("5", &q.entries[0]);
        bool separator;
        int hits;
        EXPECT_LT(Zip4RangeLookup(&q, &separator, &hits), 0);
        // A failed lookup must not leave hits behind in the entry.
        EXPECT_EQ(q.entries[0].hit_count, 0);
      }
      ASSERT_EQ(closezp4(), 0);
    }
  }
}

// Random damage never reads outside the file: a block answers or fails,
// and both modes answer alike.
TEST_F(Zip4Files, RandomByteFlipsAnswerAlikeInBothModes) {
  std::vector<int32_t> offsets;
  for (const test_block& b : sample_blocks()) offsets.push_back(add(b.kind, b.records));
  const std::vector<uint8_t> bytes = writer_.bytes();
  // The fixed seed gives the same damage on each run, so a failing round can be repeated.
  std::mt19937 rng(20240124);
  for (int round = 0; round < 150; ++round) {
    SCOPED_TRACE(round);
    std::vector<uint8_t> damaged = bytes;
    for (int flips = 1 + static_cast<int>(rng() % 3); flips > 0; --flips) {
      // The mask is 1 to 255 and never 0, so each flip changes its byte, though a later flip may
      // hit the same byte again.
      damaged[rng() % damaged.size()] ^= static_cast<uint8_t>(1 + rng() % 255);
    }
    write_bytes(damaged);
    // Opening must succeed on damaged bytes too, as the contents of a block are judged only when
    // it is read.
    ASSERT_EQ(open_state(true), 0);
    const std::string memory = transcript_all(offsets);
    ASSERT_EQ(closezp4(), 0);
    ASSERT_EQ(open_state(false), 0);
    EXPECT_EQ(transcript_all(offsets), memory);
    ASSERT_EQ(closezp4(), 0);
  }
}

}  // namespace
