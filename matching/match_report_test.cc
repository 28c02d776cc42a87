/*
 * Tests match_report on a thread_record filled by hand, without running a match. The tests take
 * the calling thread's record from fresh_record, set the words and request they need, fill
 * candidates with listed_candidate and compare the text. Since tests on one thread share that
 * record, fresh_record has to come before any setting it would wipe. Some tests compare the full
 * report, which also fixes the order of its lines; a table of cases checks one line at a time.
 */
#include "matching/match_report.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <tuple>

#include "matching/thread_record.h"

namespace {

// The calling thread's record after an address with nothing decided and
// no service asked.
thread_record& fresh_record() {
  thread_record& r = *current_record();
  r.request = request_flags{};
  reset_address(r);
  return r;
}

// A street candidate of 10001-1001 listed at position `position`.
match_candidate& listed_candidate(thread_record& r, int position) {
  match_candidate& c = r.candidates.items[position - 1];
  // Clears what an earlier test left in this reused item, so bits, points and fields not set below
  // are back at their defaults.
  c = match_candidate{};
  c.rel = 95;
  c.dpv_result = 3;
  for (auto [field, size, text] : {std::tuple{c.type_notes, sizeof c.type_notes, "S E"},
                                   {c.match_method, sizeof c.match_method, "15"},
                                   {c.city, sizeof c.city, "NEW YORK"},
                                   {c.state, sizeof c.state, "NY"},
                                   {c.zip, sizeof c.zip, "10001"},
                                   {c.zip4, sizeof c.zip4, "1001"},
                                   {c.delivery_point, sizeof c.delivery_point, "501"},
                                   {c.carrier_route, sizeof c.carrier_route, "C001"},
                                   {c.primary, sizeof c.primary, "50"},
                                   {c.predir, sizeof c.predir, "W"},
                                   {c.street, sizeof c.street, "34TH"},
                                   {c.suffix, sizeof c.suffix, "ST"}}) {
    // The size of each field travels with its pointer, since inside the loop sizeof would measure
    // only a pointer.
    std::snprintf(field, size, "%s", text);
  }
  r.candidates.list[position - 1] = &c;
  // Sets the length and does not add to it, so candidates must be listed in rising order from 1;
  // position 2 alone would count a first entry that was not filled here.
  r.candidates.counters.listed = position;
  return c;
}

// Uses the bit order that set_bits reads: n = 42 sets mask 0x04 of bytes[5]. The shift binds
// tighter than the |, and the cast narrows the unsigned result back to a byte.
void set_bit(std::uint8_t* bytes, int n) { bytes[n / 8] = static_cast<std::uint8_t>(bytes[n / 8] | 1u << (n % 8)); }

TEST(MatchReport, EveryLineOfTheChosenCandidate) {
  thread_record& r = fresh_record();
  r.words.observation = OBS_MATCHED;
  r.words.chosen = 1;
  r.words.lacs_result = 5;
  r.lastline.lastline_class = 21;
  r.data_failure = 1;
  match_candidate& c = listed_candidate(r, 1);
  for (int n : {6, 47, 70}) set_bit(c.cass_flags.bytes, n);  // 70 has no name
  set_bit(c.penalties.bytes, 42);
  c.penalty_points[42] = 5;
  // Set after 42 but expected before it, because the report goes by bit number and not by the
  // order of setting.
  set_bit(c.penalties.bytes, 20);  // a penalty of no points is still listed
  set_bit(c.bonuses.bytes, 13);
  c.bonus_points[13] = 5;
  EXPECT_EQ(match_report(r, false),
            "OBSERVATION=29 MATCHED\n"
            "CHOSEN=1\n"
            "LISTED=1\n"
            "TYPE=S\n"
            "NOTES=E\n"
            "METHOD=15\n"
            "REL=95\n"
            "ZIP5=10001\n"
            "ZIP4=1001\n"
            "DPC=501\n"
            "CRT=C001\n"
            "DLINE=50 W 34TH ST\n"
            "LLINE=NEW YORK NY 10001-1001\n"
            "URB=\n"
            "FIRM=\n"
            "PMB=\n"
            "COUNTY=0\n"
            "DPV=3 Y\n"
            "DPV_FOOTNOTES=AABB\n"
            "LACS=5\n"
            "LASTLINE_CLASS=21\n"
            "SUITELINK=\n"
            "RDI=\n"
            "ELOT_SEQ=\n"
            "ELOT_ORDER=\n"
            "FLAGS=6,47,70\n"
            "FLAG_NAMES=STREET|DIRECTIONAL MISSING\n"
            "PENALTIES=20:0,42:5\n"
            "BONUSES=13:5\n"
            "DATA_ERROR=1\n");
}

TEST(MatchReport, NothingChosenLeavesTheCandidateLinesEmpty) {
  thread_record& r = fresh_record();
  // SuiteLink is asked for, yet its line must stay empty and not read N, because there is no
  // chosen candidate to judge.
  r.request.suitelink = MASK_SUITELINK;
  r.words.observation = OBS_PNE;
  r.words.chosen = -1;
  listed_candidate(r, 1);  // listed, not chosen
  EXPECT_EQ(match_report(r, false),
            "OBSERVATION=42 PNE\nCHOSEN=-1\nLISTED=1\nTYPE=\nNOTES=\nMETHOD=\nREL=\nZIP5=\nZIP4=\nDPC=\nCRT=\n"
            "DLINE=\nLLINE=\nURB=\nFIRM=\nPMB=\nCOUNTY=\nDPV=\nDPV_FOOTNOTES=\nLACS=0\nLASTLINE_CLASS=\nSUITELINK=\nRDI=\nELOT_SEQ=\nELOT_ORDER=\nFLAGS=\nFLAG_NAMES=\n"
            "PENALTIES=\nBONUSES=\nDATA_ERROR=0\n");
}

TEST(MatchReport, UndecidedAddressHasNoObservation) {
  thread_record& r = fresh_record();
  // 13 is the length of "OBSERVATION=" with its line break, so a code or name after the sign would
  // fail.
  EXPECT_EQ(match_report(r, false).substr(0, 13), "OBSERVATION=\n");
}

// The line of one value of the chosen candidate, set up by `change`.
struct LineCase {
  // Becomes part of the test's name, so it must be unique in the table and hold only letters,
  // digits or underscores.
  const char* name;
  void (*change)(thread_record&, match_candidate&);
  const char* line;
};

const LineCase kLines[] = {
    {"DpvNotLookedUp", [](thread_record&, match_candidate& c) { c.dpv_result = 255; }, "DPV="},
    {"DpvSecondaryNotConfirmed", [](thread_record&, match_candidate& c) { c.dpv_result = 2; }, "DPV=2 S"},
    {"DpvSecondaryMissing", [](thread_record&, match_candidate& c) { c.dpv_result = 1; }, "DPV=1 D"},
    {"DpvNotConfirmed", [](thread_record&, match_candidate& c) { c.dpv_result = 0; }, "DPV=0 N"},
    {"DpvVacantCmra", [](thread_record&, match_candidate& c) { c.dpv_result = 71; }, "DPV=71 Y"},
    {"DpvNoPrimaryHasNoLetter", [](thread_record&, match_candidate& c) { c.dpv_result = 20; }, "DPV=20"},
    {"FootnotesNotLookedUp", [](thread_record&, match_candidate& c) { c.dpv_result = 255; }, "DPV_FOOTNOTES="},
    {"FootnotesOfASecondaryNotConfirmed", [](thread_record&, match_candidate& c) { c.dpv_result = 2; },
     "DPV_FOOTNOTES=AACC"},
    {"FootnotesOfACmra", [](thread_record&, match_candidate& c) { c.dpv_result = 7; }, "DPV_FOOTNOTES=AABBR1"},
    {"FootnotesOfNoPrimary", [](thread_record&, match_candidate& c) { c.dpv_result = 20; },
     "DPV_FOOTNOTES=A1M1"},
    {"County", [](thread_record&, match_candidate& c) { c.county = 61; }, "COUNTY=61"},
    {"Firm",
     [](thread_record&, match_candidate& c) { std::snprintf(c.firm, sizeof c.firm, "SMITH ACCOUNTING INC"); },
     "FIRM=SMITH ACCOUNTING INC"},
    {"Pmb", [](thread_record&, match_candidate& c) { std::snprintf(c.pmb, sizeof c.pmb, "12"); }, "PMB=12"},
    {"SuiteLinkAsked", [](thread_record& r, match_candidate&) { r.request.suitelink = MASK_SUITELINK; },
     "SUITELINK=N"},
    {"SuiteLinkGaveTheSuite",
     [](thread_record& r, match_candidate& c) {
       r.request.suitelink = MASK_SUITELINK;
       // The G is at index 3, past the type letter and blank that the search skips.
       std::snprintf(c.type_notes, sizeof c.type_notes, "H DG");
     },
     "SUITELINK=Y"},
    {"GeneralDeliveryIsNoSuite",
     [](thread_record& r, match_candidate& c) {
       r.request.suitelink = MASK_SUITELINK;
       // Here G is the record type and no note follows, so the text's length of 2 fails the test
       // for more than 2.
       std::snprintf(c.type_notes, sizeof c.type_notes, "G ");
     },
     "SUITELINK=N"},
    {"NotesWithoutText",
     [](thread_record&, match_candidate& c) { std::snprintf(c.type_notes, sizeof c.type_notes, "S"); }, "NOTES="},
    {"UnitOnTheDeliveryLine",
     [](thread_record&, match_candidate& c) {
       std::snprintf(c.unit, sizeof c.unit, "APT");
       std::snprintf(c.secondary, sizeof c.secondary, "5");
     },
     "DLINE=50 W 34TH ST APT 5"},
    {"UniqueZipKeepsItsDeliveryLine",
     [](thread_record&, match_candidate& c) {
       // The street fields stay filled, which shows that this text wins over a line built from
       // them.
       std::snprintf(c.delivery_line, sizeof c.delivery_line, "ANY ADDRESS");
     },
     "DLINE=ANY ADDRESS"},
    {"LastLineWithoutZip4", [](thread_record&, match_candidate& c) { c.zip4[0] = '\0'; }, "LLINE=NEW YORK NY 10001"},
};

class MatchReportLine : public testing::TestWithParam<LineCase> {};

TEST_P(MatchReportLine, Reads) {
  thread_record& r = fresh_record();
  r.words.chosen = 1;
  // listed_candidate runs first, as an argument, so the change is applied over its values and is
  // not overwritten.
  GetParam().change(r, listed_candidate(r, 1));
  const std::string report = match_report(r, false);
  // The line breaks on both sides demand the whole line: "DPV=2" would not pass for "DPV=2 S". The
  // first line of the report has none before it, so OBSERVATION cannot be tested this way.
  EXPECT_NE(report.find("\n" + std::string(GetParam().line) + "\n"), std::string::npos) << report;
}

INSTANTIATE_TEST_SUITE_P(Values, MatchReportLine, testing::ValuesIn(kLines),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MatchReport, AllCandidatesAddsOneLineEachInListOrder) {
  thread_record& r = fresh_record();
  r.words.chosen = 1;
  listed_candidate(r, 1);
  match_candidate& second = listed_candidate(r, 2);
  second.rel = 80;
  // The empty fields of the second candidate show that the hyphen goes with the ZIP+4 and that the
  // TABs of empty fields remain.
  second.zip4[0] = '\0';
  second.delivery_point[0] = '\0';
  second.carrier_route[0] = '\0';
  const std::string report = match_report(r, true);
  // 13 skips "DATA_ERROR=0" and its line break, leaving just the candidate lines.
  EXPECT_EQ(report.substr(report.find("DATA_ERROR=0\n") + 13),
            "CANDIDATE\t1\t95\tS E\t10001-1001\t501\tC001\t50 W 34TH ST\n"
            "CANDIDATE\t2\t80\tS E\t10001\t\t\t50 W 34TH ST\n");
}

}  // namespace
