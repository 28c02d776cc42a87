// The pieces of a PAVE run, read from the list's stage table stgiN
// (lists/list_tables.h) over the main project connection.
//
// A PAVE piece is the engine's PIECE (presort/core/presort_records.h) with
// the row's routing code beside it; the PIECE's offset holds the row's apk,
// so that every order ends on the record key.
//
//   PIECE field     stage column
//   offset          apk
//   zip5            f25 (5 digits, else the row is not a piece)
//   routing         f25 f26 f29 joined, at most 11 characters
//   with CRIS_SORT:
//   elot_direction  f30 character 2 ('A' ascending, otherwise descending)
//   elot_sequence   f30 characters 3-6 as a number
//   route           f27 (route type letter and three digits)
//   zip4            f26 as a number
//   primary         f17
//   in_county       1 when f24 is the configured county's state and f30
//                   from character 7 on is its county number
//
// Loading (LoadPAVEList):
//   1. "SELECT erc,f25,f26,f29,apk[,f30,f27,f17[,f24]] FROM stgiN " and
//      the caller's where clause unchanged: it is the clause's purpose
//      to choose rows, and the connection runs one statement only
//      (multiple statements off), so it cannot carry a second statement.
//      A failed query logs its number, the statement and the server's
//      text, -2; no result, -3.
//   2. With a where clause only rows whose erc begins "***" are pieces.
//   3. A row whose f25 is not 5 digits is not a piece; such rows are
//      counted and logged "%d rows without a 5-digit ZIP not loaded".
//      Nor is a row whose f26 is not 4 digits or whose f29 is neither
//      empty nor 2 digits: its routing code could carry no barcode, and
//      every PAVE piece is priced at automation rates (as the presort
//      program drops such a record as an automation piece); logged "%d rows
//      without a ZIP+4 routing code not loaded".
//   4. With CRIS_SORT a row whose f30 is shorter than 7 characters is
//      loaded and counted as missing eLOT data; then "%d records missing
//      eLOT data" is logged as "ERROR: Carrier sort requires eLOT" and the
//      result is minus the piece count.
//   5. Only when the pieces reach the class minimum (the run goes ahead):
//      "UPDATE stgiN SET f7=''"; failure "Quillane reset failure:" with the
//      statement, -1. A query that fails or chooses too few rows leaves
//      the sequences of an earlier run as they were.
// Every text is copied with bounds: a longer column value is cut to its
// field.
//
// Thread-safety: one run at a time (pave_run.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "pave/pave_run.h"
#include "presort/core/presort_records.h"

namespace pave {

inline constexpr std::size_t kRoutingSize = 11;

struct pave_piece {
  PIECE piece;  // first: a PIECE* of the tree is also the pave_piece*
  char routing[kRoutingSize + 1] = {};
};

// The routing code of a piece of the tree.
const char* routing_of(const PIECE& piece);

// Piece order: ZIP5; with CRIS_SORT (nuv_config) then carrier route, eLOT
// sequence ascending, primary number ascending when the first piece's eLOT
// direction is 'A' and descending otherwise, ZIP+4 ascending; last the
// record key. A limb_compare over PIECEs.
int compare_pave_pieces(const void* a, const void* b);

// Loads the pieces of stage table `list` into run.pieces (freed by fini).
// Returns the count loaded, or a negative result (module comment).
int LoadPAVEList(pave_run& run, int32_t list, std::string_view where);

// The run's pieces in tree order, linked through previous and next.
std::vector<PIECE*> link_pieces(pave_run& run);

// Frees the piece tree.
void free_pieces(pave_run& run);

}  // namespace pave
