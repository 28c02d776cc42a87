// The grouping engine's destination keys (grouping_engine.h) and the OEL
// code texts (level_oel.h) over the run's labeling tables.
//
//   piece key kind             key
//   five_digit_scheme_letters  letters 5-digit scheme number, else -ZIP5
//   five_digit_scheme_flats    flats 5-digit scheme number, else -ZIP5
//   three_digit_scheme         scheme code x 100 when the prefix's row has the
//                              scheme marker, else -prefix x 100
//   adc, aadc                  destination_key of the class column's code;
//                              no destination: -(prefix x 100) - 1
//   scf                        SCF code x 100, else -prefix x 100
//   origin_mixed_adc           the ADC key, only for pieces whose prefix the
//                              entry prefix's L201A line marks (or all
//                              while that line cannot be read)
//   mixed_adc, mixed_aadc      the ADC (AADC) key as above; a piece without
//                              one gets its mixed destination's key, else 0,
//                              so a mixed level groups every piece it is given
//   pack five_digit_scheme     the scheme (letters or flats by the engine's
//                              shape) of the first piece's ZIP5, else -ZIP5
//   pack three_digit_scheme    scheme code x 100 of the group's 3-digit ZIP
//                              when its row has the scheme marker, else
//                              -3-digit ZIP x 100
//   pack adc, origin_mixed_adc the ADC key of the group's 3-digit ZIP
//   group_zip3                 Standard Mail and Periodicals flats (class
//                              above 0, flat shape) at the automation
//                              5-digit levels 3, 4: the first three digits
//                              of the flats 5-digit scheme of the ZIP5 (the
//                              ZIP5 in no scheme); at the automation 3-digit
//                              levels 5, 6 by the rule given to keys(): the
//                              3-digit scheme (presort program) or the
//                              flats-sack SCF (PAVE), the prefix where
//                              there is none; else the prefix
//   origin_mixed_serves        the entry prefix's L201A line marks the prefix
//                              (never when the entry prefix has no line)
//   is_entry_scf               the prefix's SCF code is the entry SCF code
//
//   OEL level   code text
//   7, 16       AADC code text of the first piece's ZIP
//   8, 17       ADC code text
//   9, 18       the origin's L201A code
//   10, 11,     the origin mixed destination code (origin_mixed_destination
//   19, 20      of the entry ZIP)
// The two origin codes are read once, at the first OEL that needs them; a
// line that cannot be read gives "" (set_l201a logs why).
//
// Thread-safety: a labeling_keys belongs to one run on one thread; the
// tables (which must outlive it) are only read.
#pragma once

#include <string>
#include <string_view>

#include "presort/core/grouping_engine.h"
#include "presort/core/l201a.h"
#include "presort/core/labeling_lookup.h"
#include "presort/core/level_oel.h"

// What a group of Standard Mail or Periodicals flats at a 3-digit level
// records as its 3-digit ZIP: the prefix's 3-digit scheme (the presort
// program's 3-digit scheme sacks) or its flats-sack SCF (PAVE's).
enum class flats_zip3_rule : uint8_t { three_digit_scheme, flats_sack_scf };

class labeling_keys {
 public:
  // `flats`: the run's shape, which chooses the mixed ADC table an entry
  // prefix without an L201A line falls back to (origin_mixed_destination).
  labeling_keys(const labeling_tables& tables, const labeling_columns& columns, int entry_scf_code,
                std::string_view entry_zip, bool flats)
      : tables_(tables), columns_(columns), entry_scf_code_(entry_scf_code), entry_zip_(entry_zip), flats_(flats) {}
  labeling_keys(const labeling_keys&) = delete;
  labeling_keys& operator=(const labeling_keys&) = delete;

  // The callbacks; their context is this object, which must outlive them.
  destination_keys keys(flats_zip3_rule rule = flats_zip3_rule::three_digit_scheme);
  oel_code_lookup oel_codes();

  const labeling_tables& tables() const { return tables_; }
  const labeling_columns& columns() const { return columns_; }

  // The key of a ZIP at an ADC or AADC level (negative: no destination).
  int32_t level_key(destination_level level, std::string_view zip) const;
  // True when the SCF of the 3-digit prefix is the entry SCF.
  bool is_entry_scf(int32_t zip3) const;
  // The origin's L201A code ("" when its line cannot be read).
  const std::string& origin_code();
  // The origin mixed destination code of the entry ZIP ("" when it has
  // none at all).
  const std::string& origin_mixed_code();
  // True when the entry prefix's L201A line marks prefix zip3. An entry
  // prefix whose line cannot be read has no origin mixed service: no prefix
  // is served (rather than every one, which would put the pieces in sacks
  // labelled without a destination), and the failure is logged once.
  bool origin_mixed_serves(int32_t zip3);
  // The 3-digit ZIP of a group of `level` whose first piece has zip5
  // (group_zip3 above).
  int32_t group_zip3(std::string_view zip5, LEVEL level, const engine_settings& settings) const;

 private:
  void load_origin();

  const labeling_tables& tables_;
  labeling_columns columns_;
  int entry_scf_code_;
  std::string entry_zip_;
  bool flats_;
  flats_zip3_rule zip3_rule_ = flats_zip3_rule::three_digit_scheme;
  bool origin_loaded_ = false;
  std::string origin_code_;
  std::string origin_mixed_code_;
  l201a_origin origin_mixed_list_;
  bool origin_mixed_missing_ = false;
};
