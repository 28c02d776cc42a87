// presortgen pieces: generated presort lists (pieces_main.cc has the
// command line, pieces_zips.h the destinations, pieces_record.h the
// records).
#pragma once

// The files written into the job folder.
inline constexpr const char* kPiecesListFile = "a_list.csv";
inline constexpr const char* kPiecesHeaderFile = "input.hdr";
