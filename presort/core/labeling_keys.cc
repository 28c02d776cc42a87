/*
 * Supplies the integer keys that put pieces and packs with the same labeling-list destination
 * together. keys() and oel_codes() hand out plain functions with this object as their context, and
 * each function casts it back and looks the ZIP or prefix up in the tables. Positive keys come
 * from a list entry; negative ones are built from the ZIP or prefix when there is none. The
 * origin's data is loaded on first use and kept in the object, which must therefore outlive what
 * it hands out.
 */
#include "presort/core/labeling_keys.h"

#include <cstdio>
#include <cstdlib>

namespace {

// The context must be the labeling_keys pointer set by keys() or oel_codes(); the cast cannot
// check it.
labeling_keys& self(void* context) { return *static_cast<labeling_keys*>(context); }

int32_t zip5_number(const PIECE& piece) { return int32_t(std::atoi(piece.zip5)); }

// A prefix as a ZIP text for the prefix lookups.
std::string prefix_zip(int32_t zip3) {
  // Prefix 7 becomes "00700". A negative prefix becomes "00000", and the remainder keeps larger
  // numbers to three digits.
  char text[8];
  std::snprintf(text, sizeof text, "%03d00", int(zip3 < 0 ? 0 : zip3 % 1000));
  return text;
}

// A ZIP outside the schemes is its own group under its negated number, "12101" under -12101, so it
// cannot fall in with a scheme numbered 12101. The result is true either way: no piece is turned
// down.
bool letters_scheme_key(const PIECE& p, const engine_settings&, void* context, int32_t* key) {
  const int scheme = letters_scheme5(self(context).tables(), p.zip5);
  *key = scheme >= 0 ? scheme : -zip5_number(p);
  return true;
}

bool flats_scheme_key(const PIECE& p, const engine_settings&, void* context, int32_t* key) {
  const int scheme = flats_scheme5(self(context).tables(), p.zip5);
  *key = scheme >= 0 ? scheme : -zip5_number(p);
  return true;
}

// A scheme counts only when the prefix is also marked. Code 120 then gives 12000; otherwise the
// integer division drops the last two digits and "12101" gives -12100.
bool three_digit_scheme_key(const PIECE& p, const engine_settings&, void* context, int32_t* key) {
  const labeling_keys& k = self(context);
  const int scheme = scheme3_code(k.tables(), k.columns(), p.zip5);
  *key = scheme > 0 && scheme3_marked(k.tables(), p.zip5) ? scheme * 100 : -(zip5_number(p) / 100 * 100);
  return true;
}

// A piece without an ADC is still accepted, under the negative key that level_key() makes from its
// prefix.
bool adc_key(const PIECE& p, const engine_settings&, void* context, int32_t* key) {
  *key = self(context).level_key(destination_level::adc, p.zip5);
  return true;
}

bool aadc_key(const PIECE& p, const engine_settings&, void* context, int32_t* key) {
  *key = self(context).level_key(destination_level::aadc, p.zip5);
  return true;
}

bool scf_key(const PIECE& p, const engine_settings&, void* context, int32_t* key) {
  const int code = scf_code(self(context).tables(), p.zip5);
  *key = code > 0 ? code * 100 : -(zip5_number(p) / 100 * 100);
  return true;
}

// Mixed levels take every piece: a piece without a destination of the
// level goes with its mixed destination, or under key 0.
int32_t mixed_key(const labeling_keys& k, destination_level level, destination_level mixed, std::string_view zip) {
  // level_key() is negative for every miss, so the sign alone decides whether to try the mixed
  // destination.
  const int32_t key = k.level_key(level, zip);
  if (key >= 0) return key;
  const int32_t fallback = k.level_key(mixed, zip);
  return fallback >= 0 ? fallback : 0;
}

// The one piece key that can refuse: a piece whose prefix the origin line does not mark gets
// false, and *key is left as it was.
bool origin_mixed_adc_key(const PIECE& p, const engine_settings&, void* context, int32_t* key) {
  labeling_keys& k = self(context);
  if (!k.origin_mixed_serves(zip_prefix(p.zip5))) return false;
  *key = k.level_key(destination_level::adc, p.zip5);
  return true;
}

bool mixed_adc_key(const PIECE& p, const engine_settings&, void* context, int32_t* key) {
  *key = mixed_key(self(context), destination_level::adc, destination_level::mixed_flats, p.zip5);
  return true;
}

bool mixed_aadc_key(const PIECE& p, const engine_settings&, void* context, int32_t* key) {
  *key = mixed_key(self(context), destination_level::aadc, destination_level::mixed_letters, p.zip5);
  return true;
}

// Follows the rule of the piece keys, with the list chosen by the run's shape, so a pack gets the
// key its first piece would get. A group without a first piece has key 0.
int32_t scheme_pack_key(const SORT_GROUP& g, const engine_settings& settings, void* context) {
  if (g.first == nullptr) return 0;
  const labeling_tables& t = self(context).tables();
  const int scheme = settings.shape == kShapeFlat ? flats_scheme5(t, g.first->zip5) : letters_scheme5(t, g.first->zip5);
  return scheme >= 0 ? scheme : -zip5_number(*g.first);
}

// A group carries only its prefix, so the lookup uses a ZIP ending in 00. Without a marked scheme,
// prefix 121 gives -12100, the same key three_digit_scheme_key() gives ZIP 12101.
int32_t three_digit_scheme_pack_key(const SORT_GROUP& g, const engine_settings&, void* context) {
  const labeling_keys& k = self(context);
  const std::string zip = prefix_zip(g.zip3);
  const int scheme = scheme3_code(k.tables(), k.columns(), zip);
  return scheme > 0 && scheme3_marked(k.tables(), zip) ? scheme * 100 : -(g.zip3 * 100);
}

int32_t adc_pack_key(const SORT_GROUP& g, const engine_settings&, void* context) {
  return self(context).level_key(destination_level::adc, prefix_zip(g.zip3));
}

int32_t scf_pack_key(const SORT_GROUP& g, const engine_settings&, void* context) {
  const int code = scf_code(self(context).tables(), prefix_zip(g.zip3));
  return code > 0 ? code * 100 : -(g.zip3 * 100);
}

// The AADC and ADC levels look at the piece, while the origin and mixed levels give one text for
// the whole run. Other levels have no code text here.
std::string oel_code_text(void* context, LEVEL level, const PIECE& first) {
  labeling_keys& k = self(context);
  switch (level) {
    case LEVEL_AUTO_AADC:
    case LEVEL_PRS_AADC: return destination_of(k.tables(), k.columns(), destination_level::aadc, first.zip5).code_text;
    case LEVEL_AUTO_ADC:
    case LEVEL_PRS_ADC: return destination_of(k.tables(), k.columns(), destination_level::adc, first.zip5).code_text;
    case LEVEL_AUTO_OMX:
    case LEVEL_PRS_OMX: return k.origin_code();
    case LEVEL_AUTO_MAAD:
    case LEVEL_AUTO_MADC:
    case LEVEL_PRS_MAAD:
    case LEVEL_PRS_MADC: return k.origin_mixed_code();
    default: return {};
  }
}

}  // namespace

int32_t labeling_keys::group_zip3(std::string_view zip5, LEVEL level, const engine_settings& settings) const {
  const int prefix = zip_prefix(zip5);
  if (prefix < 0) return 0;
  // First-Class pieces and shapes other than flats keep their own prefix; only the remaining flats
  // can be grouped under another one.
  if (settings.class_code == kClassFirstClass || settings.shape != kShapeFlat) return prefix;
  int zip3 = prefix;
  switch (level) {
    case LEVEL_AUTO_5DG:
    case LEVEL_AUTO_5DGS: {
      const int scheme = flats_scheme5(tables_, zip5);
      // A scheme is a 5-digit number, so 12045 gives prefix 120.
      if (scheme >= 0) zip3 = scheme / 100;
      break;
    }
    case LEVEL_AUTO_3DG:
    case LEVEL_AUTO_3DGS:
      if (zip3_rule_ == flats_zip3_rule::flats_sack_scf) {
        zip3 = flats_scf_number(tables_, zip5);
      } else if (scheme3_marked(tables_, zip5)) {
        zip3 = scheme3_code(tables_, columns_, zip5);
      }
      break;
    default: break;
  }
  // A lookup that found nothing, zero or negative, falls back to the piece's own prefix.
  return zip3 > 0 ? zip3 : prefix;
}

bool labeling_keys::is_entry_scf(int32_t zip3) const {
  // Without the first test, an entry ZIP with no SCF could match prefixes that have none either.
  return entry_scf_code_ > 0 && scf_code(tables_, prefix_zip(zip3)) == entry_scf_code_;
}

int32_t labeling_keys::level_key(destination_level level, std::string_view zip) const {
  const level_destination d = destination_of(tables_, columns_, level, zip);
  if (d.code > 0 && d.key > 0) return d.key;
  const int prefix = zip_prefix(zip);
  // The extra 1 keeps a miss below zero even for prefix 0, which gives -1; prefix 121 gives
  // -12101. A ZIP without a prefix also gives -1.
  return -(prefix < 0 ? 0 : prefix * 100) - 1;
}

void labeling_keys::load_origin() {
  if (origin_loaded_) return;
  // Set before loading, so a failure leaves the codes empty for good instead of reading and
  // logging again at each call.
  origin_loaded_ = true;
  const int prefix = zip_prefix(entry_zip_);
  l201a_origin origin;
  if (prefix >= 0 && set_l201a(tables_, origin, prefix) == kL201aOk) origin_code_ = origin.code;
  origin_mixed_code_ = origin_mixed_destination(tables_, columns_, entry_zip_, flats_).code;
}

const std::string& labeling_keys::origin_code() {
  load_origin();
  return origin_code_;
}

// origin_mixed_list_ keeps the line between calls, so testing many prefixes reads the file once.
// Only a failed load (-1) sets the flag, which stops further attempts and their log entries; an
// unmarked prefix (0) does not.
bool labeling_keys::origin_mixed_serves(int32_t zip3) {
  if (origin_mixed_missing_) return false;
  const int marked = Is_PER_FLTS_OMX_L201(tables_, origin_mixed_list_, zip_prefix(entry_zip_), int(zip3));
  if (marked < 0) origin_mixed_missing_ = true;
  return marked > 0;
}

const std::string& labeling_keys::origin_mixed_code() {
  load_origin();
  return origin_mixed_code_;
}

destination_keys labeling_keys::keys(flats_zip3_rule rule) {
  // The rule is stored in this object and not in the returned table, so a second call with another
  // rule also changes group_zip3() for tables handed out before.
  zip3_rule_ = rule;
  destination_keys k;
  k.piece[size_t(piece_key_kind::five_digit_scheme_letters)] = letters_scheme_key;
  k.piece[size_t(piece_key_kind::five_digit_scheme_flats)] = flats_scheme_key;
  k.piece[size_t(piece_key_kind::three_digit_scheme)] = three_digit_scheme_key;
  k.piece[size_t(piece_key_kind::adc)] = adc_key;
  k.piece[size_t(piece_key_kind::aadc)] = aadc_key;
  k.piece[size_t(piece_key_kind::scf)] = scf_key;
  k.piece[size_t(piece_key_kind::origin_mixed_adc)] = origin_mixed_adc_key;
  k.piece[size_t(piece_key_kind::mixed_adc)] = mixed_adc_key;
  k.piece[size_t(piece_key_kind::mixed_aadc)] = mixed_aadc_key;
  k.pack[size_t(pack_key_kind::five_digit_scheme)] = scheme_pack_key;
  k.pack[size_t(pack_key_kind::three_digit_scheme)] = three_digit_scheme_pack_key;
  k.pack[size_t(pack_key_kind::adc)] = adc_pack_key;
  // Origin mixed packs share the ADC key; whether the origin serves their prefix is a separate
  // question, answered by origin_mixed_serves.
  k.pack[size_t(pack_key_kind::origin_mixed_adc)] = adc_pack_key;
  k.pack[size_t(pack_key_kind::scf)] = scf_pack_key;
  // These lambdas capture nothing and reach the object through the context argument, like the
  // functions above.
  k.is_entry_scf = [](int32_t zip3, void* context) { return self(context).is_entry_scf(zip3); };
  k.origin_mixed_serves = [](int32_t zip3, void* context) { return self(context).origin_mixed_serves(zip3); };
  k.group_zip3 = [](const PIECE& first, LEVEL level, const engine_settings& settings, void* context) {
    return self(context).group_zip3(first.zip5, level, settings);
  };
  k.context = this;
  return k;
}

// The lookup points to this object, and its first request for an origin or mixed code may read the
// L201A file.
oel_code_lookup labeling_keys::oel_codes() {
  oel_code_lookup lookup;
  lookup.code_text = oel_code_text;
  lookup.context = this;
  return lookup;
}
