// The records of a generated presort list: one coded-list line
// (LIST_RECORD, lists/list_record.h) per piece as the batch list service
// would have written it after coding, and the same record as a stage row of
// a certified list (lists/list_tables.h) for the PAVE presort.
//
// Record 1 is the input list's header line, coded like any record (it does
// not code: category 0). The others are drawn from the ZIP mix:
//
// | category | share | result text (field 1)                              | last line        |
// |----------|-------|----------------------------------------------------|------------------|
// | 0nz      | 3 %   | "0nz OBS"                                          | input city-state |
// | 1ps      | 4 %   | "1ps OBS C=STn"                                    | CITY ST ZIP5     |
// | 2pn      | 5 %   | "2pn M=100 Q=t1 F=foot C=STn"                      | CITY ST ZIP5     |
// | 3ps      | 6 %   | "3ps M=100 Q=t2 F=foot R=rte P=b36 C=STn"          | CITY ST ZIP5     |
// | 4av      | 68 %  | "4av M=100 Q=t4 F=foot R=rte D=dpc[ RDI] E=elot C=n" | CITY ST ZIP5-ZIP4 |
// | 6an, 7aa | 8, 6 %| as 4av with Q=t3                                   | CITY ST ZIP5-ZIP4 |
//
// OBS is an observation name, t the record type (S street, H highrise, P PO
// box, R rural route or highway contract), foot the DPV footnote text of
// the record's DPV byte, rte the carrier route (C001.., B001 PO boxes, R001
// rural, H001 highway contract), dpc the delivery point and its check digit,
// b36 the add-on and delivery point in base 36, elot the direction letter
// and 4-digit sequence, ST the state and n the county number.
//
// Malformed records (a share the caller chooses) read as CSV but fail the
// presort's integrity checks, one kind in three: an automation record whose
// last line has no ZIP+4, a non-automation record whose ZIP is not numeric,
// and a result text that does not begin with a category digit.
//
// Thread-safety: a generator belongs to one thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "tools/presortgen/pieces_zips.h"
#include "common/random_source.h"

struct address_record;

// One generated record and the address it stands for.
struct generated_piece {
  int64_t key = 0;     // record number from 1 (the list has no key column)
  int category = 0;    // 0 to 8; -1 when the result text has no category digit
  int level = 0;       // coding level: 0 not coded, 1 route, 2 ZIP, 3 ZIP+4, 4 DPV-confirmed
  bool malformed = false;
  zip_tier tier = kTierTail;
  std::string code;                          // result text
  std::string name, company;                 // personal name, company
  std::string delivery, last, routing;       // delivery line, last line, routing code
  std::string input_delivery, input_last;    // the input's address and last lines
  std::string input_zip;                     // the input's ZIP column
  std::string primary, street, unit_type, unit;
  std::string city, state, zip, zip4, route, dp, check, elot_direction, elot_sequence, county;
  char type = 'S';
  uint8_t dpv = 255;
  std::string erc, flags;  // stage columns erc and uk4
};

class piece_generator {
 public:
  // REQUIRES: mix outlives the generator. malformed is the share (0 to 1) of
  // malformed records.
  piece_generator(const zip_mix& mix, uint64_t seed, double malformed);
  ~piece_generator();
  piece_generator(const piece_generator&) = delete;
  piece_generator& operator=(const piece_generator&) = delete;

  // The next record; the first is the header line.
  generated_piece next();

  // Appends the record's coded-list line (CR LF ended).
  static void append_list_line(std::string* out, const generated_piece& piece);
  // Appends the record's stage row: the 42 stage columns in table order,
  // TAB-separated in the bulk-load form (tools/refgen/load_files.h), LF.
  void append_stage_line(std::string* out, const generated_piece& piece);

 private:
  generated_piece header();
  void address(const piece_zip& where, generated_piece* p);
  void code(generated_piece* p);
  void malform(generated_piece* p);

  const zip_mix& mix_;
  random_source random_;
  double malformed_;
  int64_t records_ = 0;
  std::unique_ptr<address_record> scratch_;  // packs the stage row's f30
};

// input.hdr of the generated list: the coded list's columns, then the
// input list's header fields; no line end.
std::string generated_input_header();
