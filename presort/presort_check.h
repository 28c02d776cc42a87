// The check of a finished presort run: reads the job's coded list and the
// files the run wrote into JOBDIR/presort and finds the first place where
// they disagree with each other or with the presort rules that the files
// can show. nuvdiag presortcheck prints its result.
//
// Input list: JOBDIR/a_ddup.csv when it exists (a deduplicated job), else
// JOBDIR/a_list.csv. Outputs read from JOBDIR/presort: auto_list.csv,
// rejects.csv, group_N.csv, labels.dat, q_rprt.txt, pwiz.dat and
// ravov.log (for the tray and sack limits, the package sizes, the IMb
// tracking base record, the SCF-light and light containers, the heavy
// carrier-route sacks, the tracking table of a -p run and the Reconcile
// line); with -p also the tracking table in the project database.
//
// Checks, in the order they run (the first violation is reported):
//   | check            | what must hold                                                    |
//   |------------------|-------------------------------------------------------------------|
//   | list             | the input list and auto_list.csv can be read                      |
//   | every record     | each input record is in auto_list.csv (by key) or in rejects.csv  |
//   |                  | (by key and record number), exactly once                          |
//   | SEQ_NO           | line i of auto_list.csv has SEQ_NO i (a header line equal to      |
//   |                  | JOBDIR/input.hdr is skipped); GRP_NO names an existing group file |
//   | group files      | group_1.csv .. group_N.csv, no gap; each line's SEQ_NO is a piece |
//   |                  | of container N with the same IMb field, and "N-SEQ" when written; |
//   |                  | every piece in exactly one group line                             |
//   | labels           | one labels.dat line per group file, its number naming the file,   |
//   |                  | a destination name and code, "Tot" = the file's lines, "RT" = the |
//   |                  | running sum of "Tot"                                              |
//   | destination      | 5-digit trays and sacks (242, 278, 542, 342, 350; 272, 572, 578,  |
//   |                  | 372, 378 unless its OEL is a scheme's) and 5-digit carrier-route  |
//   |                  | ones (557, 564, 586, 588, 589, 366, 367, 370, 385, 386, 388)      |
//   |                  | hold only the ZIP5 of the label's code; 3-digit trays (244, 255,  |
//   |                  | 273, 279, 544, 555, 344, 353) and 3-digit carrier-route ones      |
//   |                  | (565, 368, 351) only its 3-digit prefix; through the labeling     |
//   |                  | tables, AADC trays (245, 258, 545, 558, 345) only ZIPs of the     |
//   |                  | label's AADC, ADC trays and sacks (274, 280, 574, 580, 356, 374,  |
//   |                  | 380) of its ADC, 3-digit scheme trays (243, 543, 343) of its      |
//   |                  | scheme tray label, 3-digit sacks (573, 579, 373, 379) of its      |
//   |                  | prefix or flats-sack SCF. NEWS CINs (4xx) as their 3xx. Mixed     |
//   |                  | containers are not checked                                        |
//   | logged errors    | ravov.log holds no "ERROR Short Bundle" nor small-bundle error;   |
//   |                  | "ERROR Light Container" only for a tray, "ERROR Heavy Container"  |
//   |                  | only for a sack of a logged "HEAVY WARNING sacks"                 |
//   | endorsement      | in a 3-digit sack every 3-DIGIT and SCH 3-DIGIT OEL names the     |
//   |                  | sack's code; in a 5-digit sack every SCH 5-DIGIT OEL names it     |
//   | OEL              | a piece's OEL is one this system writes, of its container's level |
//   |                  | or a finer one (a flat tray takes the finer packages left over),  |
//   |                  | a carrier-route one in carrier-route containers only; a 5-DIGIT   |
//   |                  | OEL names the piece's ZIP5, a 3-DIGIT OEL its prefix              |
//   | barcode          | identifier digit = the OEL's level digit (5-digit 2, 3-digit 3,   |
//   |                  | AADC/ADC 4, mixed 5, carrier route 1), '0' without OEL; the bars  |
//   |                  | are ImbCode(base with that digit, routing field cut to 11); with  |
//   |                  | IMB_DATA the digits are that tracking code and routing code; an   |
//   |                  | empty field only when the base record is empty                    |
//   | letter trays     | "(2ft)": more than the 1-foot maximum and at most the 2-foot      |
//   |                  | maximum; "(1ft)": at most the 1-foot maximum; "(EMM)": at most    |
//   |                  | the maximum; the size's minimum (85 %) for non-automation AADC    |
//   |                  | trays (258) and direct carrier-route trays (557; Periodicals 366, |
//   |                  | 370 but a route's last tray: 6, or 24 when it is the only one),   |
//   |                  | the direct trays less what a route keeps together for later       |
//   |                  | trays (the logged carrier-route package size less one); SCF-light |
//   |                  | trays exempt; Periodicals non-automation trays (350, 353, 356)    |
//   |                  | of one label together at least 24, unless one is SCF light;       |
//   |                  | trays of one label but the last one full (not for                 |
//   |                  | mixed trays, which may come from several runs); carrier-route     |
//   |                  | trays only within the maximum of their size                       |
//   | flat trays       | at most the maximum and at least the minimum (71 %), except       |
//   |                  | mixed trays (275, 282) and 3-digit trays (273, 279) the log shows |
//   |                  | as "SCF Light Container OK - ", and trays the log shows as        |
//   |                  | "ERROR Light Container" with their count (a package that may not |
//   |                  | split waits for the next tray)                                    |
//   | sacks            | Standard Mail (572-589) and Periodicals (351, 371-388): at most   |
//   |                  | the logged maximum, except the direct carrier-route sacks of a    |
//   |                  | logged "HEAVY WARNING sacks"; at least the logged minimum, except |
//   |                  | mixed ADC (575, 582, 375, 381, 382), 3-digit carrier-route (351,  |
//   |                  | 451), Standard 5-digit carrier-route (586), Periodicals           |
//   |                  | non-automation (378-380, closed without the fill check) and       |
//   |                  | 3-digit sacks the log shows as SCF light                          |
//   | packages         | the pieces under one 5-digit, scheme, 3-digit, AADC or ADC tray   |
//   |                  | label (241-245, 272-274, 278-280, 541-545, 558, 341-345) reach    |
//   |                  | the package size (150 letters, 10 flats as logged); origin        |
//   |                  | 3-digit (255, 555), carrier-route trays and Periodicals 3-digit   |
//   |                  | trays (344, 343) of the entry SCF (by the tables) have none.      |
//   |                  | Standard Mail and Periodicals automation sacks (572-575,          |
//   |                  | 372-375): the pieces of one 5-digit package (by its OEL) reach    |
//   |                  | the logged 5-digit size (15, or 10 over 5 ounces; Periodicals 6), |
//   |                  | of one 3-digit or ADC package the 3DG/ADC size (runs printing the |
//   |                  | OEL on some pieces only are not checked)                          |
//   | report           | the "Rate Summary" rows add up to its "Total" row, which equals   |
//   |                  | the pieces, as do the automation and non-automation totals        |
//   | zone summary     | Periodicals: its rows match the Rate Summary rows and its total   |
//   |                  | the pieces (zone_summary_check.h)                                 |
//   | statement        | pwiz.dat: First-Class "3600R" whose total pieces (line 2, field    |
//   |                  | 27) are the pieces and whose automation rows (line 3) and single- |
//   |                  | price row (line 4) hold the Rate Summary's 5B, 3B, AB, MB and     |
//   |                  | Presort counts; Standard Mail "3602N"/"3602R" with the total      |
//   |                  | pieces; Periodicals an empty file                                 |
//   | tracking table   | with -p (the log's "Table Scratched" names it): one row per       |
//   |                  | piece, seq = SEQ_NO 1..N once each, parm "M", sub_seq 0, and the  |
//   |                  | value "F::STID::ID::MAILERID::SEQ_NO::ROUTING::SEQ_NO" of the     |
//   |                  | piece (service type of the base record, barcode identifier,       |
//   |                  | routing code); read with the run's project database settings      |
//   |                  | (NUV_PROJECT_*, presort/core/tracking_table.h)                    |
//   | reconcile        | the log's "records=N presorted=N rejected=N" equals the counts    |
// Containers of CINs outside these get every check but destination, OEL
// kinds, container sizes and packages.
//
// Thread-safety: pure function over the files; one call per thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct presort_check_result {
  bool ok = false;
  std::string violation;  // the first violation when !ok
  int64_t records = 0;
  int64_t presorted = 0;
  int64_t rejected = 0;
  int64_t containers = 0;
};

// Checks the finished run in job_dir. tables_folder holds the labeling
// tables the run used ($NUV_ROOT/bin); they are read only when a container
// is an AADC, ADC, 3-digit scheme or 3-digit sack, and a folder that cannot
// be loaded then is a violation.
presort_check_result presort_check(const std::string& job_dir, const std::string& tables_folder);

// "ok records=N presorted=N rejected=N containers=N" or "FAIL <violation>".
std::string presort_check_line(const presort_check_result& result);

// The lines of a text, each without its CR (LF or CR LF line ends).
std::vector<std::string> text_lines(const std::string& text);
