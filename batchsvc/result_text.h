// Decoding the result text of a coded record (field 1 of the coded list):
// its category and tags, for the PS Form 3553 and NCOALink counters.
//
// Result text: "C.. [M=..] Q=AQF F=FOOT R=ROUTE D=DP [RDI] [S=..] [L=..]
// [E=ELOT] [C=..] [N=RC]": the category digit (0 to 8) and its letters,
// then the tags. Categories 0 and 1 have no tags; 2 ends after F=.
//
//   | tag   | values            | diagnostic field                      |
//   |-------|-------------------|---------------------------------------|
//   | Q=    | AQF code          | aqf (coding level by category)        |
//   | F=    | footnote text     | address class (3rd character), rural/ |
//   |       |                   | highrise flag (5th and 6th); the      |
//   |       |                   | server's "YN AABB" form (three DPV    |
//   |       |                   | flags first, blanks among them) is    |
//   |       |                   | read from its 4th character on        |
//   | D=    | delivery point    | dp (3 characters)                     |
//   | RDI   |                   | rdi 1                                 |
//   | S=    | A / 00            | suitelink 1 / -1                      |
//   | L=    | YA N00 Y14 S92    | lacslink 1 / -1 / -2 / 2              |
//   | E=    | eLOT code         | elot (5 characters)                   |
//   | N=    | NCOALink code     | ncoa_rc, move class, type and age;    |
//   |       |                   | a code beyond the counters: -1, logged|
//
// Return codes of decode_result_text: the category 0 to 8, or
//   | -1 | no category digit      | -5  | address class letter unknown   |
//   | -2 | no " Q=" tag           | -6  | rural/highrise flag unknown    |
//   | -3 | no " F=" tag after Q=  | -7  | S= value unknown               |
//   | -4 | no " R=" or " D=" tag  | -8  | L= value unknown               |
//   | -9 | a move without "TYP="  | -10 | a move without "AGE=" number   |
// The fields found before a failure stay set.
//
// Thread-safety: pure functions.
#pragma once

#include <string>
#include <string_view>

namespace batchsvc {

struct diag_record {
  int level = 0;          // coding level: 0 none, 1 ZIP, 2 carrier route, 3 ZIP+4
  int rdi = 0;
  int lacslink = 0;
  int suitelink = 0;
  int no_primary = 0;     // categories 0 and 1
  int address_class = 0;
  int rural_highrise = 0;
  int ncoa_rc = -1;       // -1: no NCOALink code
  int move_class = 0;
  char ncoa_type = 0;
  int ncoa_age = 0;
  std::string aqf;
  std::string elot;
  std::string dp;
};

// Decodes *text (a "B" footnote's class letters may be rewritten in place,
// "F1" or "G1"); ncoa_detail is the NCOALink detail field of the result
// record (empty outside NCOALink jobs). Returns as the table above says.
int decode_result_text(std::string* text, std::string_view ncoa_detail, diag_record* d);

}  // namespace batchsvc
