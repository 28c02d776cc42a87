// The outcome of one address match as text, one NAME=value a line, for the
// diagnostics (nuvdiag match) and the tests:
//
//   OBSERVATION  code and name ("29 MATCHED"); empty while none is decided
//   CHOSEN       the chosen list position (from 1), or 0, -1, -2: none
//   LISTED       entries of the candidate list
// Of the chosen candidate, each empty when none is chosen:
//   TYPE         record type letter
//   NOTES        its notes (the type text after the letter and blank)
//   METHOD       match method number, two digits
//   REL ZIP5 ZIP4
//   DPC          the delivery point digits and their check digit
//   CRT          carrier route
//   DLINE        the delivery line (common/address_lines.h ams_line_del;
//                no PMB, firm or auxiliary line); a unique-ZIP
//                candidate's own delivery line
//   LLINE        the last line "CITY ST ZIP-ZIP4" (ams_line_lst)
//   URB          the urbanization name (Puerto Rico)
//   FIRM         the firm name (a firm candidate)
//   PMB          the private mailbox number the input carried
//   COUNTY       the county number of the candidate's ZIP
//   DPV          the DPV byte and, after a blank, its confirmation letter
//                (Y, S, D, N) as the DPV footnotes give it, the byte alone
//                where they give none; empty when not looked up (255)
//   DPV_FOOTNOTES  the DPV footnotes of the replies after their three
//                indicator characters ("AABB", "AAN1", "A1M1"); empty when
//                not looked up
// Of the address:
//   LACS         the LACSLink result code
//   LASTLINE_CLASS  the class of the resolved last line (10-26,
//                lastline_class.h); empty when it was not classified
// Of the chosen candidate again:
//   SUITELINK    Y when SuiteLink gave the suite (note 'G'), else N;
//                empty when the request has no SuiteLink
//   RDI          R residential or B business (delivery_marks.h); empty
//                when the request has no RDI
//   ELOT_SEQ     the four-digit eLOT sequence and ELOT_ORDER its order
//                letter (A, D) (delivery_marks.h); empty when the request
//                has no eLOT
//   FLAGS        the CASS flag numbers set, joined by ","
//   FLAG_NAMES   their names without the leading line breaks and TABs,
//                joined by "|" (flags 65 to 71 have none and are left out)
//   PENALTIES    "n:points" of each penalty charged, joined by ","
//   BONUSES      "n:points" of each bonus granted, joined by ","
// Of the address:
//   DATA_ERROR   0 or 1: a lookup of the address failed in the database
// With all_candidates, then one line per listed candidate, fields
// separated by TABs: "CANDIDATE", list position, REL, type text (letter,
// blank, notes), "ZIP-ZIP4" (the ZIP alone without ZIP+4), DPC, carrier
// route, delivery line.
//
// Thread-safety: call on the thread that matched r, right after the match
// (the eLOT code is looked up in the calling thread's eLOT state).
#pragma once

#include <string>

struct thread_record;

// The report of r's address, each line ending in LF.
std::string match_report(const thread_record& r, bool all_candidates);
