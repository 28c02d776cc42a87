// The Intelligent Mail barcode of one presorted piece, as both presorted
// list writers print it: the presort program's (upd_list.h) and the list
// management library's, which writes it into the list's stage table.
//
// Thread-safety: pure apart from the log entry; any thread.
#pragma once

#include <cstdint>
#include <string>

// The 65 bars of the tracking and routing codes. When the encoder refuses
// them the result is "" (a piece never gets another piece's bars), the
// entry "ERROR: ImbCode() TRACKING ROUTING" is logged under `location` with
// the encoder's result as its code and the piece's key and the result's
// name as its text, and *errors goes up by one.
std::string piece_imb_bars(const std::string& tracking, const std::string& routing, const char* location,
                           const std::string& key, int64_t* errors);
