/*
 * Checks the decoder against log texts built by hand and against texts made by the engine's own
 * encoder. LogParts lays out the fields in their stored order and decode runs ams_cass_log on the
 * result with a full-size buffer, so a test sets just the fields it is about. Tables cover
 * readable and corrupt texts by expected report pieces and reasons; two seeded random tests then
 * compare the names of set bits and watch the bytes behind the buffer. Tests that touch the
 * thread's CASS log record clear it again, since later tests may run on the same thread.
 */
#include "common/cass_log_report.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "common/cass_log.h"
#include "common/thread_context.h"

namespace {

// GoogleTest needs these names to be unique within a suite and made of letters and digits.
auto case_name = [](const auto& info) { return std::string(info.param.name); };

std::string hex(const std::vector<std::uint8_t>& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (std::uint8_t b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// A log text written out by hand: scores, sets, ZIP+4 part, diagnostics.
struct LogParts {
  std::vector<std::uint8_t> scores;
  std::uint8_t excluded = 0, penalty = 0, bonus = 0;
  // Parentheses make nine zero bytes; braces would make one byte with the value 9.
  std::vector<std::uint8_t> flags = std::vector<std::uint8_t>(9);
  std::vector<std::uint8_t> penalties = std::vector<std::uint8_t>(9);
  std::vector<std::uint8_t> bonuses = std::vector<std::uint8_t>(2);
  std::string zip4;
  std::string tail = "<<>>";

  std::string text() const {
    // The count byte follows the number of scores: three scores give 1 + 3 + 3 = 7 bytes, or 14
    // digits.
    std::vector<std::uint8_t> part = {static_cast<std::uint8_t>(scores.size())};
    part.insert(part.end(), scores.begin(), scores.end());
    part.insert(part.end(), {excluded, penalty, bonus});
    return hex(part) + hex(flags) + hex(penalties) + hex(bonuses) + zip4 + tail;
  }
};

std::string zip4_part(std::uint8_t status, std::uint8_t count, const std::string& body) {
  return hex({status, count}) + body;
}

std::string decode(const std::string& text, int* result = nullptr) {
  std::vector<char> out(kCassReportSize);
  const int r = ams_cass_log(text.c_str(), out.data(), out.size());
  if (result != nullptr) *result = r;
  return out.data();
}

TEST(CassReport, WorkedExample) {
  LogParts log;
  log.scores = {100, 124, 0};
  // The NOISE token counts 0 and one token is excluded: (100 + 0 + 0) / (3 - 1) = 50, and 50 + 10
  // - 5 gives REL(55).
  log.excluded = 1;
  log.penalty = 5;
  log.bonus = 10;
  log.flags[0] = 0x40;      // 6 STREET
  // Mask 0x02 in byte 6 is bit 6 * 8 + 1 = 49.
  log.flags[6] = 0x02;      // 49 RDI
  log.penalties[1] = 0x01;  // 8 CITY CHANGE
  log.bonuses[1] = 0x20;    // 13 PERFECT ADDRESS
  // A count of 1 announces two notes.
  log.zip4 = zip4_part(kZip4Success, 1, "NOTE A/NOTE B/1234/C001/YD");
  log.tail = "<<TOKEN USAGE\x1DOK\x1Enext>>";
  int result = 0;
  EXPECT_EQ(decode(log.text(), &result),
            "REL(55):\n"
            "\tTOKEN 1 (100)\n"
            "\tTOKEN 2 (NOISE)\n"
            "\tTOKEN 3 (0)\n"
            "(100 / 2 = 50) - (PENALTIES = 5) + (BONUSES = 10)\n"
            "\nFLAGS:\tSTREET\n\tRDI RESIDENTIAL INDICATOR"
            "\n\nPENALTIES = (5):\n\tCITY CHANGE (5)"
            "\n\nBONUSES = (10):\n\tPERFECT ADDRESS BONUS (5)"
            "\nTOKEN USAGE\tOK\nnext"
            "\n\nZIP+4:\tNOTE A\n\tNOTE B\n\tSUCCESS zp4(1234) crt(C001) flags(YD)");
  EXPECT_EQ(result, 1);
}

struct ReportCase {
  const char* name;
  std::string text;
  std::vector<std::string> contains;
  std::vector<std::string> lacks = {};
};

class CassReportCases : public testing::TestWithParam<ReportCase> {};

TEST_P(CassReportCases, Decodes) {
  const ReportCase& c = GetParam();
  // Starts at 0, so the 1 expected below must come from the call.
  int result = 0;
  const std::string report = decode(c.text, &result);
  EXPECT_EQ(result, 1) << report;
  for (const std::string& part : c.contains)
    EXPECT_NE(report.find(part), std::string::npos) << part << "\n" << report;
  for (const std::string& part : c.lacks)
    EXPECT_EQ(report.find(part), std::string::npos) << part << "\n" << report;
}

LogParts with_scores(std::vector<std::uint8_t> scores, std::uint8_t excluded = 0) {
  LogParts log;
  log.scores = std::move(scores);
  log.excluded = excluded;
  return log;
}

LogParts with_zip4(std::uint8_t status, std::uint8_t count, const std::string& body) {
  LogParts log;
  log.zip4 = zip4_part(status, count, body);
  // The D marks where the diagnostics end and the ZIP+4 report begins.
  log.tail = "<<D>>";
  return log;
}

// Cases that change single fields build their text in a lambda called on the spot. The literals in
// DiagnosticsOnly are split because B and C are hexadecimal digits and would be read as part of
// the \x1D and \x1E escapes.
const ReportCase kReportCases[] = {
    {"Empty", "", {"NO LOG DATA TO DECODE"}},
    {"DiagnosticsOnly",
     "<<A\x1D"
     "B\x1E"
     "C>>tail",
     {"ZIP+4 verification not attempted\nA\tB\nC"},
     {"tail"}},
    {"DiagnosticsOnlyWithoutEnd", "<<ABC", {"ZIP+4 verification not attempted\nABC"}},
    {"FlagsAbove64PrintNothing",
     [] {
       LogParts log;
       // 0xFE in byte 8 sets bits 65 to 71 and leaves 64, the last named flag, clear.
       log.flags[8] = 0xFE;
       return log.text();
     }(),
     {"\nFLAGS:\t\n\nPENALTIES = (0):\n\nBONUSES = (0):\n"}},
    {"MissingCountsAsToken", with_scores({100, 126}).text(), {"\tTOKEN 2 (MISSING)\n", "(100 / 2 = 50)"}},
    {"NoiseExcluded", with_scores({100, 124}, 1).text(), {"(100 / 1 = 100)", "REL(100)"}},
    {"NoiseNotExcluded", with_scores({100, 124}).text(), {"(100 / 2 = 50)"}},
    {"ClassesCountHundred",
     with_scores({121, 122, 123, 125, 127}).text(),
     {"(500 / 5 = 100)", "(NSN-PRIMARY)", "(NSN-SECONDARY)", "(CHANGED)", "(DUAL-EXCLUDED)",
      "(BAD-ZIP)(ZIP-STC-CONFLICT)"}},
    {"UnusedBytes",
     with_scores({110, 200}).text(),
     {"\tTOKEN 1 (CLASS 110)\n", "(CLASS 200)", "(100 / 2 = 50)"}},
    {"AllExcludedNoQuotient",
     [] {
       // With both tokens excluded the quotient is 0, so REL is 1 + 0 - 3 = -2.
       LogParts log = with_scores({90, 80}, 2);
       log.penalty = 3;
       log.bonus = 1;
       return log.text();
     }(),
     {"REL(-2):", "(170 / 0 = 0) - (PENALTIES = 3) + (BONUSES = 1)"}},
    {"NoTokens", LogParts{}.text(), {"REL(0):\n(0 / 0 = 0)"}},
    {"TotalsAreUnsignedBytes",
     [] {
       LogParts log;
       // Read as a signed byte, 200 would be -56.
       log.penalty = 200;
       return log.text();
     }(),
     {"REL(-200):", "PENALTIES = (200):"}},
    {"Zip4CountOf255PrintsNoNotes",
     with_zip4(kZip4Success, 255, "1234/C001/Y").text(),
     {"\nD\n\nZIP+4:\tSUCCESS zp4(1234) crt(C001) flags(Y)"}},
    {"Zip4Notes",
     with_zip4(kZip4Success, 0, "N1/1234/C001/").text(),
     {"\n\nZIP+4:\tN1\n\tSUCCESS zp4(1234) crt(C001) flags()"}},
    {"Zip4Fatal",
     with_zip4(kZip4Fatal | kZip4Success, 0, "N1/").text(),
     {"\nDFATAL ZIP+4 RANGE ERROR SEE LOG"},
     {"ZIP+4:"}},
    {"Zip4Ambiguous",
     with_zip4(kZip4Ambiguous | kZip4Success, 0, "X/1234/C001/Y").text(),
     {"\n\nZIP+4:\tX\n\n\tAMBIGUOUS"},
     {"SUCCESS"}},
    {"Zip4Failure", with_zip4(kZip4Failure, 255, "").text(), {"\n\nZIP+4:\n\tFAILURE"}},
    {"Zip4SuccessTooShort", with_zip4(kZip4Success, 255, "1234/C001").text(), {"\n\tCORRUPT Zip+4 log"}},
    {"Zip4SuccessWithoutSeparators",
     with_zip4(kZip4Success, 255, "1234XC001XY").text(),
     {"\n\tCORRUPT Zip+4 log"}},
    {"Zip4VariantsOnlyIsCorrupt", with_zip4(kZip4Variants, 255, "").text(), {"\n\tCORRUPT Zip+4 log"}},
    {"Zip4NotesStopAtLastSlash", with_zip4(kZip4Success, 5, "A/B").text(), {"\tA\n\n\tCORRUPT Zip+4 log"}},
    {"NoDiagnosticsMarker",
     [] {
       LogParts log = with_zip4(kZip4Failure, 255, "");
       // With no "<<" the ZIP+4 part runs to the end of the text. The empty diagnostics still
       // write their line feed, hence three in a row before the heading.
       log.tail = "";
       return log.text();
     }(),
     {"(0):\n\n\nZIP+4:\n\tFAILURE"}},
    {"DiagnosticsEndAtFirstClose",
     [] {
       LogParts log;
       // The first ">>" ends the diagnostics, so CD and the second ">>" are ignored.
       log.tail = "<<AB>>CD>>";
       return log.text();
     }(),
     {"(0):\nAB"},
     {"CD"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, CassReportCases, testing::ValuesIn(kReportCases), case_name);

TEST(CassReport, NullTextHasNoData) {
  char out[64];
  // A null text counts as empty, which returns 1 and not an error.
  EXPECT_EQ(ams_cass_log(nullptr, out, sizeof out), 1);
  EXPECT_STREQ(out, "NO LOG DATA TO DECODE");
}

struct CorruptCase {
  const char* name;
  std::string text;
  const char* reason;
};

class CassReportCorrupt : public testing::TestWithParam<CorruptCase> {};

TEST_P(CassReportCorrupt, ReportsCorruptText) {
  const CorruptCase& c = GetParam();
  int result = 1;
  EXPECT_EQ(decode(c.text, &result), std::string("CORRUPT CASS LOG: ") + c.reason);
  EXPECT_EQ(result, 0);
}

// Overwrites as many characters as it inserts, so the offsets of the other parts stay put.
std::string replaced(std::string text, std::size_t at, const std::string& with) {
  return text.replace(at, with.size(), with);
}

// FLAGS takes offsets 12 to 29, PENALTIES 30 to 47, BONUSES 48 to 51, and "<<>>" starts at 52; the
// cases below rely on this. It has to stand above kCorruptCases, which reads it while both are
// initialized in order of definition.
const std::string kValid = with_scores({100, 90}).text();  // token part of 12 digits

// 1D is 29, one above the limit. LineFeed shows that the control byte check also covers texts
// holding diagnostics alone.
const CorruptCase kCorruptCases[] = {
    {"OneDigit", "0", "text ends inside the token part"},
    {"TokenCountAbove28", "1D" + std::string(200, '0'), "token count 29 above 28"},
    {"LowerCaseDigit", replaced(kValid, 3, "a"), "not a hexadecimal digit at offset 3 (token part)"},
    {"NotHexInFlags", replaced(kValid, 14, "G"), "not a hexadecimal digit at offset 14 (FLAGS part)"},
    {"NotHexInPenalties", replaced(kValid, 30, " "), "not a hexadecimal digit at offset 30 (PENALTIES part)"},
    {"NotHexInBonuses", replaced(kValid, 49, "X"), "not a hexadecimal digit at offset 49 (BONUSES part)"},
    {"TextEndsInFlags", kValid.substr(0, 20), "text ends inside the FLAGS part"},
    {"TextEndsInBonuses", kValid.substr(0, 50), "text ends inside the BONUSES part"},
    {"ExcludedAboveCount", with_scores({100, 90}, 3).text(), "excluded count 3 above token count 2"},
    {"ControlByte", replaced(kValid, 54, "\x01"), "control byte 0x01 at offset 54"},
    {"LineFeed", "<<A\nB>>", "control byte 0x0A at offset 3"},
    {"Zip4HeadShort", kValid.substr(0, 52) + "1F<<>>", "ZIP+4 part shorter than 4 digits"},
    {"Zip4HeadNotHex", kValid.substr(0, 52) + "1G00<<>>",
     "not a hexadecimal digit at offset 53 (ZIP+4 part)"},
};

INSTANTIATE_TEST_SUITE_P(Cases, CassReportCorrupt, testing::ValuesIn(kCorruptCases), case_name);

TEST(CassReport, NamesTokensFromCallerWithinItsTable) {
  const std::string text = with_scores({100, 95, 126}).text();
  // Two names for three tokens: the third falls back to its number.
  const std::string_view names[] = {"123", "MAIN"};
  std::vector<char> out(1024);
  ASSERT_EQ(ams_cass_log(text.c_str(), out.data(), out.size(), names), 1);
  EXPECT_NE(std::string(out.data()).find("\t123 (100)\n\tMAIN (95)\n\tTOKEN 3 (MISSING)\n"),
            std::string::npos)
      << out.data();
}

TEST(CassReport, LeavesTextAndThreadRecordAlone) {
  CASS_LOG& record = thread_common_context().cass_log;
  record = CASS_LOG{};
  flags_set(3);
  // The record gets values that differ from those in the text, so a decoder that wrote to it would
  // be noticed when all its bytes are compared.
  record.token_part[0] = 9;
  const CASS_LOG before = record;
  LogParts log = with_scores({100});
  log.flags[0] = 0xFF;
  log.tail = "<<X\x1EY>>";
  const std::string text = log.text();
  const std::string copy = text;
  std::vector<char> out(1024);
  ASSERT_EQ(ams_cass_log(text.c_str(), out.data(), out.size()), 1);
  EXPECT_EQ(text, copy);
  EXPECT_EQ(std::memcmp(&record, &before, sizeof before), 0);
  record = CASS_LOG{};
}

TEST(CassReport, RefusesMissingOutput) {
  char out[1] = {'x'};
  EXPECT_EQ(ams_cass_log("<<A>>", nullptr, 10), -1);
  EXPECT_EQ(ams_cass_log("<<A>>", out, 0), -1);
  // With size 0 not even a terminator may be written.
  EXPECT_EQ(out[0], 'x');
}

// What the engine encodes, the decoder names: exactly the set bits.
TEST(CassReport, EncodedLogListsExactlyItsSetBits) {
  // A fixed seed makes a failing run repeatable; SCOPED_TRACE names it.
  std::mt19937 random(7);
  CASS_LOG& record = thread_common_context().cass_log;
  for (int run = 0; run < 500; ++run) {
    SCOPED_TRACE(run);
    record = CASS_LOG{};
    const int n = static_cast<int>(random() % 29);
    // casslog_text takes the token count from the context, not from the scores set.
    thread_common_context().input_token_count = static_cast<std::uint8_t>(n);
    for (int i = 0; i < n; ++i) {
      // Either a score from 0 to 100 or a class byte from 121 to 127.
      const std::uint8_t score = random() % 2 ? random() % 101 : 121 + random() % 7;
      ASSERT_TRUE(casslog_set_score(i, score));
    }
    // Stays within 0 to n, because an excluded count above n would be rejected as corrupt.
    casslog_set_excluded(static_cast<std::uint8_t>(n == 0 ? 0 : random() % (n + 1)));
    std::string flags, penalties, bonuses;
    for (int bit = 0; bit < kCassFlagBits; ++bit) {
      if (random() % 4 != 0) continue;
      flags_set(bit);
      // Flags above 64 are set too but have no name, so they must leave no trace in the report.
      // Names are gathered in rising bit order, the order in which the decoder prints them.
      if (const char* name = cass_flag_name(bit)) flags += name;
    }
    for (int bit = 0; bit < kCassPenaltyBits; ++bit) {
      if (random() % 4 != 0) continue;
      penalty_set(bit);
      penalties += cass_penalty_name(bit);
    }
    for (int bit = 0; bit < kCassBonusBits; ++bit) {
      if (random() % 4 != 0) continue;
      bonus_set(bit);
      bonuses += cass_bonus_name(bit);
    }
    char text[256];
    casslog_text(text, sizeof text, nullptr, static_cast<int>(random() % 256),
                 static_cast<int>(random() % 256));
    int result = 0;
    // END closes the bonus names with a known tail of four characters, "\nEND", that is cut off
    // below.
    const std::string report = decode(std::string(text) + "<<END>>", &result);
    ASSERT_EQ(result, 1) << report;

    const std::size_t f = report.find("\nFLAGS:\t");
    const std::size_t p = report.find("\n\nPENALTIES = (", f);
    // The total in parentheses varies in length, so the names start behind the "):" that ends the
    // heading.
    const std::size_t p_names = report.find("):", p) + 2;
    const std::size_t b = report.find("\n\nBONUSES = (", p_names);
    const std::size_t b_names = report.find("):", b) + 2;
    ASSERT_NE(f, std::string::npos);
    ASSERT_NE(b, std::string::npos);
    ASSERT_TRUE(report.ends_with("\nEND"));
    // The heading "\nFLAGS:\t" is 8 characters long.
    EXPECT_EQ(report.substr(f + 8, p - f - 8), flags);
    EXPECT_EQ(report.substr(p_names, b - p_names), penalties);
    EXPECT_EQ(report.substr(b_names, report.size() - 4 - b_names), bonuses);
  }
  record = CASS_LOG{};
  thread_common_context().input_token_count = 0;
}

// Random, mutated and truncated texts: every one decodes or is reported
// corrupt, within the output buffer, leaving the text alone.
TEST(CassReport, SurvivesRandomAndTruncatedTexts) {
  std::mt19937 random(1234);
  // Gives 1 to 255: a NUL would end the text early when it is passed as c_str().
  auto byte = [&] { return static_cast<char>(1 + random() % 255); };
  // Size 1 leaves room for the terminator alone.
  const std::size_t sizes[] = {1, 2, 17, 100, 700, kCassReportSize};
  constexpr std::size_t kGuard = 32;
  for (int run = 0; run < 10000; ++run) {
    std::string text;
    switch (run % 4) {
      case 0: {  // random bytes
        text.resize(random() % 200);
        for (char& c : text) c = byte();
        break;
      }
      case 1: {  // a valid log cut anywhere
        LogParts log = with_zip4(random() % 256, random() % 256, "AB/CD/1234/C001/YZ");
        log.scores.resize(random() % 29);
        for (auto& s : log.scores) s = random() % 256;
        // Kept at or below the token count, so the cut is what can make this text corrupt.
        log.excluded = log.scores.empty() ? 0 : random() % (log.scores.size() + 1);
        text = log.text();
        text.resize(random() % (text.size() + 1));
        break;
      }
      case 2: {  // a valid log with some bytes changed
        LogParts log = with_zip4(random() % 256, random() % 256, "N/1234/C001/Y");
        log.scores.assign(random() % 29, 100);
        text = log.text();
        // Changes one to four places; the same place may be hit twice.
        for (int k = random() % 4; k >= 0; --k) text[random() % text.size()] = byte();
        break;
      }
      default: {  // hexadecimal digits and markers
        const char alphabet[] = "0123456789ABCDEF<>/\x1D\x1E";
        text.resize(random() % 160);
        for (char& c : text) c = alphabet[random() % (sizeof alphabet - 1)];
        break;
      }
    }
    const std::string copy = text;
    const std::size_t size = sizes[random() % std::size(sizes)];
    // The decoder is told size, not the length of the vector; the 32 bytes behind it must keep
    // their fill value.
    std::vector<char> out(size + kGuard, '\x5A');
    const int result = ams_cass_log(text.c_str(), out.data(), size);
    ASSERT_TRUE(result == 0 || result == 1) << run;
    ASSERT_LT(strnlen(out.data(), size), size) << run;
    for (std::size_t i = size; i < out.size(); ++i) ASSERT_EQ(out[i], '\x5A') << run;
    ASSERT_EQ(text, copy) << run;
  }
}

TEST(CassReport, ExportCutsReportAtItsBufferSize) {
  LogParts log;
  // The diagnostics alone are twice the buffer, so the report has to be cut, and a cut report
  // still returns 1.
  log.tail = "<<" + std::string(2 * kCassReportSize, 'D') + ">>";
  const std::string text = log.text();
  constexpr std::size_t kGuard = 16;
  std::vector<char> out(kCassReportSize + kGuard, '\x5A');
  EXPECT_EQ(AMSCASSLog(text.c_str(), out.data()), 1);
  EXPECT_EQ(std::strlen(out.data()), kCassReportSize - 1);
  for (std::size_t i = kCassReportSize; i < out.size(); ++i) EXPECT_EQ(out[i], '\x5A');
}

}  // namespace
