// One set of the PS Form 3553 counters: the 14 counts of answered address
// requests that the CASS summary report asks for, in the order of the
// table ps3553 and of its merge file; and the rule that counts one answered
// request. The address server and the list library's certification count
// with the same rule.
//
// A set is written by the one thread that serves its slot and may be read
// by another (the 3553 command, the shutdown) at the same time: each count
// is an atomic word, read and written with relaxed order.
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

enum ps3553_counter : int {
  PS_CNT,  // answered address requests
  PS_ZP4,  // coded to ZIP+4
  PS_CRT,  // coded to carrier route
  PS_ZP5,  // with a valid ZIP
  PS_HEX,  // highrise exact
  PS_HDF,  // highrise default
  PS_REX,  // rural route exact
  PS_RDF,  // rural route default
  PS_LAX,  // LACSLink conversions
  PS_LOT,  // eLOT codes
  PS_DPV,  // looked up in DPV
  PS_EWS,  // EWS hits
  PS_SLK,  // SuiteLink matches
  PS_RDI,  // RDI results
  PS3553_COUNTERS
};

struct ps3553_counts {
  std::atomic<std::uint32_t> n[PS3553_COUNTERS] = {};

  void add(int counter, std::uint32_t by = 1) noexcept { n[counter].fetch_add(by, std::memory_order_relaxed); }
  std::uint32_t get(int counter) const noexcept { return n[counter].load(std::memory_order_relaxed); }
  void set(int counter, std::uint32_t value) noexcept { n[counter].store(value, std::memory_order_relaxed); }
  void clear() noexcept {
    for (auto& c : n) c.store(0, std::memory_order_relaxed);
  }
  // Adds every count of `other` to this set.
  void add_all(const ps3553_counts& other) noexcept {
    for (int i = 0; i < PS3553_COUNTERS; ++i) add(i, other.get(i));
  }
};

// No record type: the request did not end in exactly one candidate.
constexpr char kNoRecordType = '\0';

// Counts one answered address request into `set`:
//   record_type  first character of the candidate's AQF code, or kNoRecordType
//   coding_level the coding level (second AQF character as a digit; -1 when
//                no ZIP was resolved)
//   flags        the AQF code from its second character on ('D' default,
//                '.' LACSLink conversion, 'G' SuiteLink, 'H' residential)
//   elot         the thread's eLOT code ("D0000" or empty: none)
//   ews_hit      the thread's EWS hit flag
// Rule: CNT always. Level 3 and up: ZP4, CRT, ZP5, DPV; for record types
// 'H' and 'R' HDF or RDF with a 'D' in flags, else HEX or REX; LAX for '.',
// SLK for 'G', RDI for 'H' in flags; LOT for an eLOT code. Level 1 or 2:
// CRT and ZP5. Level 0: ZP5, and EWS for a hit. Below 0: EWS for a hit.
// The server counts a request once its reply was sent whole.
void ps3553_count(ps3553_counts& set, char record_type, int coding_level, std::string_view flags, std::string_view elot,
                  bool ews_hit);
