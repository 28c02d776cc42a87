// LIST_RECORD: one line of the coded list "a_list.csv" that the batch list
// service writes and the presort program, the duplicate detection program
// and the list-processing library read back. Comma-separated, CSV-quoted
// (a field holding a double quote, a comma or a byte below 32 is quoted,
// inner quotes doubled; field 7 also for bytes above 127), lines end CR LF,
// no header line.
//
//   field  name      content
//   0      OV_KEY    the record's key; without a key column, the 1-based
//                    record number of the input list
//   1      OV_COD    result text: the category digit 0 to 8 and code ("0nz",
//                    "1ps", "2pn", "3ps", "4av", "6an", "7aa", ...), then
//                    tags (M=, Q=, F=, R=, D= or P=, E=, C=, L=, S=, RDI)
//   2      OV_NM1    personal name
//   3      OV_NM2    company (or, category 2 and up with a Q in Q=, the
//                    second input address line)
//   4      OV_AD1    extra line of the result (categories 0 and 1: first
//                    input address line when empty)
//   5      OV_AD2    delivery line (categories 0 and 1: second input address
//                    line when empty)
//   6      OV_LST    last line: "CITY ST ZIP5" or "CITY ST ZIP5-ZIP4"
//                    (categories 0 and 1: the input last line when empty)
//   7      routing   routing code: category 0 empty; 1 to 3 the ZIP5; 4 and
//                    up ZIP5, ZIP+4, two delivery point digits and "C" (12)
//   8      -         first input address line
//   9      -         second input address line
//   10     -         input last line
//   11-14  -         NCOALink fields 5 to 8, or four empty fields (absent
//                    with SHORT_SVCFILE outside an NCOALink job)
//   15...  -         the echoed input record (absent with SHORT_SVCFILE)
#pragma once

enum list_record_field : int {
  kOvKey = 0,
  kOvCod = 1,
  kOvNm1 = 2,
  kOvNm2 = 3,
  kOvAd1 = 4,
  kOvAd2 = 5,
  kOvLst = 6,
  kOvRouting = 7,
  kOvInputLine1 = 8,
  kOvInputLine2 = 9,
  kOvInputLast = 10,
  kOvNcoaFirst = 11,
  kOvNcoaLast = 14,
  kOvEchoFirst = 15,
};
