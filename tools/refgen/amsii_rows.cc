/*
 * Turns a universe description into table rows, one state at a time and then the national tables.
 * build_amsii_rows drives amsii_row_builder, whose impl keeps the suffix and unit maps, the
 * national text numbering and the county, frm and urb rows between calls. Inside build_state the
 * order matters: cities come before ZIPs, ZIPs and urbanizations before streets, and streets
 * before the records that refer to them, because each step looks up keys made by an earlier one.
 * Bad input is thrown as bad_universe and becomes false with an error text at the public methods.
 */
#include "tools/refgen/amsii_rows.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>

#include "common/meta_key.h"
#include "common/state_table.h"
#include "common/words.h"
#include "refdata/amsii_schema.h"
#include "tools/refgen/name_keys.h"

namespace {

// Carries a message about the description up to add_state and add_national. They catch this type
// only, so other exceptions, such as a failed allocation, pass on to the caller.
struct bad_universe : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Being noreturn, it lets the lookups below use their iterator right after the check against
// end().
[[noreturn]] void fail(const std::string& what) { throw bad_universe(what); }

using row = std::vector<sql_value>;

sql_value num(int64_t n) { return sql_value::of(n); }
sql_value txt(const std::string& t) { return sql_value::of(t); }
sql_value null() { return sql_value::null_value(); }
// An empty text in the description stands for an absent value and is stored as NULL, not as an
// empty string.
sql_value text_or_null(const std::string& t) { return t.empty() ? null() : txt(t); }
sql_value key_or_null(const std::optional<int16_t>& k) { return k ? num(*k) : null(); }

// Numbers texts: national name tables where each distinct text gets the
// next key.
class text_keys {
 public:
  // The next key is the count of texts so far plus 1, and a known text adds nothing. For A, B, A
  // the keys are 1, 2, 1 and order_ is {A, B}, so the text of key k is texts()[k - 1]; the name
  // tables are written by that rule.
  int key_of(const std::string& text) {
    auto [it, added] = keys_.try_emplace(text, static_cast<int>(order_.size()) + 1);
    if (added) order_.push_back(text);
    return it->second;
  }
  const std::vector<std::string>& texts() const { return order_; }

 private:
  std::map<std::string, int> keys_;
  std::vector<std::string> order_;
};

// Returns the ZIP as a number, so leading zeros go: "00501" gives 501. The digits are checked
// first because atoi would stop at a letter and turn "12a" into 12 without complaint.
int five_digit_zip(const std::string& zip, const std::string& where) {
  if (zip.size() != 5 || zip.find_first_not_of("0123456789") != std::string::npos) {
    fail(where + ": \"" + zip + "\" is not a 5-digit ZIP");
  }
  return std::atoi(zip.c_str());
}

// The result 0 is kept for "no directional". An empty text gives it, while a text that
// fcmn_dir_code answers with 0 is an error, so a misspelt directional is not stored as a missing
// one.
int direction_code(const std::string& text, const std::string& where) {
  if (text.empty()) return 0;
  const int code = fcmn_dir_code(text.c_str());
  if (code == 0) fail(where + ": unknown directional " + text);
  return code;
}

// The directional byte, NULL when there is none.
sql_value directional(const std::string& pre, const std::string& post, const std::string& where) {
  const int p = direction_code(pre, where), q = direction_code(post, where);
  return (p == 0 && q == 0) ? null() : num(sdr_byte(p, q));
}

// The key columns of a name: sx1, sx2, key1, key2.
void append_name_keys(row& r, const std::string& name, const std::optional<u_key_override>& keys, bool with_sx) {
  // The values go to the end of r, so these columns must be the last ones in the table's column
  // list, in this order. The urb table has no sx1 and sx2 and passes false.
  if (with_sx) {
    const name_phonetics p = phonetics_of(name);
    r.push_back(num(p.sx1));
    r.push_back(num(p.sx2));
  }
  // An override replaces both computed word keys together, and its none flag makes both NULL. It
  // does not touch sx1 and sx2, which still come from the name.
  if (keys) {
    r.push_back(keys->none ? null() : num(keys->key1));
    r.push_back(keys->none ? null() : num(keys->key2));
    return;
  }
  const name_word_keys k = word_keys_of(name);
  r.push_back(key_or_null(k.key1));
  r.push_back(key_or_null(k.key2));
}

}  // namespace

// The keys that run over the whole universe live here between the states;
// each state's own key maps only while it is built.
class amsii_row_builder::impl {
 public:
  impl(const std::vector<std::string>& suffixes, const std::vector<std::string>& unit_designators,
       const std::string& version)
      : version_(version) {
    // Keys are positions counted from 1: {"AVE", "ST"} gives AVE 1 and ST 2. build_national
    // numbers the sfx and uty rows in the same way from its own universe argument, so both must
    // get the same lists, or the keys in the state tables point to other texts.
    for (size_t i = 0; i < suffixes.size(); ++i) suffix_keys_[suffixes[i]] = static_cast<int>(i) + 1;
    for (size_t i = 0; i < unit_designators.size(); ++i) unit_keys_[unit_designators[i]] = static_cast<int>(i) + 1;
  }

  void add_state(const u_state& st, const std::string& where, amsii_rows& out) {
    // Borrowed for this call: table() appends through out_, so it must be set before the first
    // table is begun.
    out_ = &out;
    build_state(st, where);
  }

  void add_national(const universe& u, amsii_rows& out) {
    out_ = &out;
    build_national(u);
  }

 private:
  // The keys of a ZIP together with those of its city and the city's group, so that a street finds
  // all of them in one lookup.
  struct zip_entry {
    int apz;
    int apc;
    int apg;
    bool unique;
  };
  // The keys of a street, resolved once. Highrise, firm, alias and alternate building rows copy
  // from here, and zip leads a firm back to the service bits of its ZIP.
  struct street_entry {
    std::string zip;
    int aps;
    int apz;
    int apg;
    int pnm;
    sql_value sfx;
    sql_value sdr;
  };
  // Key maps of the state being built.
  struct state_keys {
    int ape = -1;
    std::string code;
    std::map<std::string, zip_entry> zips;
    std::map<std::string, std::pair<int, int>> cities;  // name -> apc, apg
    std::map<std::string, street_entry> streets;
    std::map<std::string, int> urbanizations;           // name -> apu
    text_keys firms;                                    // fnm_N
  };

  // The reference points into out_->tables and holds only until the next call, whose push_back may
  // move the vector. Each table is therefore filled completely before the next is begun. A key of
  // 0 or more is added to the name, as in zp5_0; -1 marks a national table, whose name stays
  // plain.
  table_rows& table(const std::string& schema_name, int state_key, std::vector<std::string> columns) {
    table_rows t;
    t.schema_name = schema_name;
    t.state_key = state_key;
    t.table = state_key >= 0 ? schema_name + "_" + std::to_string(state_key) : schema_name;
    t.columns = std::move(columns);
    out_->tables.push_back(std::move(t));
    return out_->tables.back();
  }

  // An empty suffix is allowed and gives NULL; a text missing from the list given to the
  // constructor is an error.
  sql_value suffix_key(const std::string& suffix, const std::string& where) const {
    if (suffix.empty()) return null();
    const auto it = suffix_keys_.find(suffix);
    if (it == suffix_keys_.end()) fail(where + ": unknown suffix " + suffix);
    return num(it->second);
  }
  sql_value unit_key(const std::string& unit, const std::string& where) const {
    if (unit.empty()) return null();
    const auto it = unit_keys_.find(unit);
    if (it == unit_keys_.end()) fail(where + ": unknown unit designator " + unit);
    return num(it->second);
  }
  // Knows only the ZIPs of the state being built, so a record that names another state's ZIP fails
  // here.
  const zip_entry& zip_of(const state_keys& s, const std::string& zip, const std::string& where) const {
    const auto it = s.zips.find(zip);
    if (it == s.zips.end()) fail(where + ": ZIP " + zip + " is not a ZIP of " + s.code);
    return it->second;
  }
  const street_entry& street_of(const state_keys& s, const std::string& id, const std::string& where) const {
    const auto it = s.streets.find(id);
    if (it == s.streets.end()) fail(where + ": unknown street id " + id);
    return it->second;
  }

  void build_state(const u_state& st, const std::string& where) {
    state_keys s;
    s.code = st.code;
    // The length is tested before the lookup fills s.ape, and the county code below relies on the
    // two characters to fit its buffer.
    if (st.code.size() != 2 || state_key_of(st.code.c_str(), &s.ape) == 0) fail(where + ": unknown state code " + st.code);
    // state_keys_ outlives the single state, so a repeat is caught even when the two descriptions
    // arrive in separate calls.
    if (!state_keys_.insert(s.ape).second) fail(where + ": state " + st.code + " described twice");
    out_->state_keys.push_back(s.ape);
    for (const u_county& c : st.counties) {
      char cod[16];
      // The number is padded to three digits: NY with county 61 gives NY061.
      std::snprintf(cod, sizeof cod, "%s%03d", st.code.c_str(), c.number);
      counties_.push_back({txt(cod), txt(c.name)});
    }

    // Cities and their groups.
    std::map<std::string, int> groups;
    table_rows& cty = table("cty", s.ape, {"apc", "cnm", "apg", "abr", "sx1", "sx2", "key1", "key2"});
    for (size_t i = 0; i < st.cities.size(); ++i) {
      const u_city& c = st.cities[i];
      const int apc = static_cast<int>(i) + 1;
      // A city without a group forms one of its own, and the \x01 in front keeps it apart from a
      // named group with the same text. Cities A (group X), B (no group) and C (group X) get apg
      // 1, 2 and 1.
      const std::string label = c.group.empty() ? "\x01" + c.name : c.group;
      const int apg = groups.try_emplace(label, static_cast<int>(groups.size()) + 1).first->second;
      if (!s.cities.try_emplace(c.name, apc, apg).second) fail(where + ": city " + c.name + " described twice");
      // Values in braces are evaluated left to right, so a new city name is numbered before its
      // abbreviation. That order fixes the keys in cnm; as ordinary function arguments the calls
      // could run in either order.
      row r{num(apc), num(cnm_.key_of(c.name)), num(apg),
            c.abbreviation.empty() ? null() : num(cnm_.key_of(c.abbreviation))};
      append_name_keys(r, c.name, std::nullopt, true);
      cty.rows.push_back(std::move(r));
    }

    // ZIPs; their service bits follow from what the other records hold.
    for (size_t i = 0; i < st.zips.size(); ++i) {
      const u_zip& z = st.zips[i];
      const std::string w = where + ".zips[" + std::to_string(i) + "]";
      // Called for its check alone; the number itself is taken when the zp5 row is written.
      five_digit_zip(z.zip, w);
      const auto city = s.cities.find(z.city);
      if (city == s.cities.end()) fail(w + ": unknown city " + z.city);
      // The apz is the position in st.zips plus 1, and the city's apc and apg are copied in, which
      // is why the cities must be complete by now.
      if (!s.zips.try_emplace(z.zip, zip_entry{static_cast<int>(i) + 1, city->second.first, city->second.second, z.unique})
               .second) {
        fail(w + ": ZIP " + z.zip + " described twice");
      }
    }
    // Starts each ZIP with the bits its own entry gives. The street and firm loops add kZp5Streets
    // and kZp5Firms later, so the zp5 rows have to wait for both.
    std::map<std::string, int> zip_service;
    for (const u_zip& z : st.zips) {
      int svc = z.extra_flags;
      if (!z.po_box_ranges.empty()) svc |= kZp5PoBoxes;
      // A negative route means no general delivery; 0 counts as a route, here and in the grt
      // column.
      if (z.general_delivery_route >= 0) svc |= kZp5GeneralDelivery;
      if (z.unique) svc |= kZp5Unique;
      zip_service[z.zip] = svc;
    }

    // Urbanizations (national numbering, rows per ZIP).
    for (size_t i = 0; i < st.urbanizations.size(); ++i) {
      const u_urbanization& urb = st.urbanizations[i];
      const std::string w = where + ".urbanizations[" + std::to_string(i) + "]";
      // The key belongs to the urbanization, not to the ZIP: one listed under two ZIPs gives two
      // rows with the same apu. The count runs on from state to state, so if one state ends at 7,
      // the next starts at 8.
      const int apu = ++last_apu_;
      s.urbanizations[urb.name] = apu;
      for (const std::string& zip : urb.zips) {
        row r{num(apu), num(zip_of(s, zip, w).apz), num(unm_.key_of(urb.name)), num(urb.shown ? 1 : 0)};
        append_name_keys(r, urb.name, urb.keys, false);
        urbs_.push_back(std::move(r));
      }
    }

    // Streets.
    table_rows& str = table("str", s.ape, {"aps", "apz", "apg", "pnm", "sfx", "sdr", "apu", "rng", "svc", "sx1",
                                           "sx2", "key1", "key2"});
    for (size_t i = 0; i < st.streets.size(); ++i) {
      const u_street& t = st.streets[i];
      const std::string w = where + ".streets[" + std::to_string(i) + "]";
      const zip_entry& z = zip_of(s, t.zip, w);
      zip_service[t.zip] |= kZp5Streets;
      // Resolves the street's keys before its row is built. The row and the entry share pnm, sfx
      // and sdr, so alias rows written from the entry later carry the same values as the street
      // row.
      street_entry e{t.zip, static_cast<int>(i) + 1, z.apz, z.apg, pnm_.key_of(t.name), suffix_key(t.suffix, w),
                     directional(t.predir, t.postdir, w)};
      sql_value apu = null();
      if (!t.urbanization.empty()) {
        // Only urbanizations of this state are found, which is why their loop runs before this
        // one.
        const auto it = s.urbanizations.find(t.urbanization);
        if (it == s.urbanizations.end()) fail(w + ": unknown urbanization " + t.urbanization);
        apu = num(it->second);
      }
      row r{num(e.aps), num(e.apz), num(e.apg), num(e.pnm), e.sfx, e.sdr, apu, null(), num(t.svc)};
      append_name_keys(r, t.name, t.keys, true);
      str.rows.push_back(std::move(r));
      // The id only links records within one state's description and is not written to any row, so
      // two states may use the same id.
      if (!s.streets.try_emplace(t.id, e).second) fail(w + ": street id " + t.id + " used twice");
    }

    // Highrise and firm rows.
    table_rows& hgr = table("hgr", s.ape, {"apg", "aps", "apz", "sno", "uty", "pnm", "fnm", "svc", "def", "rng", "sx1",
                                           "sx2", "key1", "key2"});
    for (size_t i = 0; i < st.highrises.size(); ++i) {
      const u_highrise& h = st.highrises[i];
      const std::string w = where + ".highrises[" + std::to_string(i) + "]";
      const street_entry& e = street_of(s, h.street, w);
      // The pnm column takes the building name from the same numbering as street names, so a
      // building and a street with equal text share one key.
      row r{num(e.apg), num(e.aps), num(e.apz), text_or_null(h.sno), unit_key(h.unit, w),
            h.building.empty() ? null() : num(pnm_.key_of(h.building)), null(), num(kHgrHighrise), null(), null()};
      append_name_keys(r, h.building, std::nullopt, true);
      hgr.rows.push_back(std::move(r));
    }
    for (size_t i = 0; i < st.firms.size(); ++i) {
      const u_firm& f = st.firms[i];
      const std::string w = where + ".firms[" + std::to_string(i) + "]";
      const street_entry& e = street_of(s, f.street, w);
      if (f.kind < kHgrFirm || f.kind > kHgrFirmWordAlways) fail(w + ": firm kind must be 1 to 5");
      // What def holds depends on the kind. Kinds 2 and 3 store the digits as a number, so "0120"
      // becomes 120; kinds 4 and 5 store the primary phonetic key of the word; kind 1 leaves NULL.
      sql_value def = null();
      if (f.kind == kHgrFirmNumber || f.kind == kHgrFirmNumberUp) {
        if (f.number.empty() || f.number.find_first_not_of("0123456789") != std::string::npos) {
          fail(w + ": firm kinds 2 and 3 need a \"number\" of digits");
        }
        def = num(std::atoll(f.number.c_str()));
      } else if (f.kind == kHgrFirmWord || f.kind == kHgrFirmWordAlways) {
        uint32_t primary = 0, alternate = 0;
        meta_word_key(f.word.c_str(), &primary, &alternate);
        // A primary key of 0 is taken as "no code", so such a word is refused rather than stored
        // as 0.
        if (primary == 0) fail(w + ": firm kinds 4 and 5 need a \"word\" with a phonetic code");
        def = num(primary);
      }
      zip_service[e.zip] |= kZp5Firms;
      // Here the name goes to fnm, numbered per state, and pnm stays NULL; highrise rows do the
      // reverse.
      row r{num(e.apg), num(e.aps), num(e.apz), text_or_null(f.sno), unit_key(f.unit, w), null(),
            num(s.firms.key_of(f.name)), num(f.kind), def, null()};
      append_name_keys(r, f.name, std::nullopt, true);
      hgr.rows.push_back(std::move(r));
      if (!f.addon_low.empty()) {
        // Without a high end the range is a single value: low "0001" alone gives 0001 to 0001. The
        // row is kept for the national frm table, which is written after the states.
        firm_ranges_.push_back({num(e.aps), num(e.apz), text_or_null(f.sno), txt(f.addon_low),
                                txt(f.addon_high.empty() ? f.addon_low : f.addon_high), num(f.route)});
      }
    }

    table_rows& als = table("als", s.ape, {"apz", "pnm", "sfx", "sdr", "anm", "asf", "adr", "typ", "low", "high", "oec"});
    for (size_t i = 0; i < st.aliases.size(); ++i) {
      const u_alias& a = st.aliases[i];
      const std::string w = where + ".aliases[" + std::to_string(i) + "]";
      const street_entry& e = street_of(s, a.street, w);
      // find on a std::string does not see the closing zero, so a zero character is refused too;
      // strchr would accept it.
      if (std::string("ACPE").find(a.type) == std::string::npos) fail(w + ": alias type must be A, C, P or E");
      als.rows.push_back({num(e.apz), num(e.pnm), e.sfx, e.sdr, num(pnm_.key_of(a.alias.name)),
                          suffix_key(a.alias.suffix, w), directional(a.alias.predir, a.alias.postdir, w),
                          txt(std::string(1, a.type)), text_or_null(a.low), text_or_null(a.high),
                          text_or_null(a.parity)});
    }

    table_rows& zmv = table("zmv", s.ape, {"zp5", "znm", "sfx", "sdr", "apz", "prl", "prh", "poe"});
    for (size_t i = 0; i < st.zip_moves.size(); ++i) {
      const u_zip_move& m = st.zip_moves[i];
      const std::string w = where + ".zip_moves[" + std::to_string(i) + "]";
      // The old ZIP is stored as a number and need not be listed in this state, while the new one
      // must be, because its apz is stored.
      zmv.rows.push_back({num(five_digit_zip(m.old_zip, w)), num(pnm_.key_of(m.street.name)),
                          suffix_key(m.street.suffix, w), directional(m.street.predir, m.street.postdir, w),
                          num(zip_of(s, m.new_zip, w).apz), text_or_null(m.low), text_or_null(m.high),
                          text_or_null(m.parity)});
    }

    table_rows& unq = table("unq", s.ape, {"apz", "z4l", "z4h", "crt", "typ", "aps", "def", "fnm"});
    for (size_t i = 0; i < st.unique_rows.size(); ++i) {
      const u_unique_row& q = st.unique_rows[i];
      const std::string w = where + ".unique_rows[" + std::to_string(i) + "]";
      const zip_entry& z = zip_of(s, q.zip, w);
      // The flag comes from the ZIP's own entry, so a ZIP has to be marked unique there before it
      // can hold rows here.
      if (!z.unique) fail(w + ": ZIP " + q.zip + " is not a unique ZIP");
      unq.rows.push_back({num(z.apz), txt(q.addon_low), txt(q.addon_high), num(q.route), txt(std::string(1, q.type)),
                          q.street.empty() ? null() : num(street_of(s, q.street, w).aps), num(q.default_flag),
                          q.firm.empty() ? null() : num(s.firms.key_of(q.firm))});
    }

    table_rows& rhc = table("rhc", s.ape, {"apz", "rnm", "rng"});
    for (size_t i = 0; i < st.routes.size(); ++i) {
      const u_route& r = st.routes[i];
      const std::string w = where + ".routes[" + std::to_string(i) + "]";
      // Rural routes go up to 2047, the others up to 32767. The range is tested before
      // rhc_route_key combines the rural flag and the number into one value.
      const int limit = r.rural ? 0x7ff : 0x7fff;
      if (r.number < 1 || r.number > limit) fail(w + ": route number out of range");
      rhc.rows.push_back({num(zip_of(s, r.zip, w).apz), num(rhc_route_key(r.rural, r.number)), null()});
    }

    table_rows& ahg = table("ahg", s.ape, {"apz", "aps", "sno", "baps", "bsno"});
    for (size_t i = 0; i < st.alternate_buildings.size(); ++i) {
      const u_alternate_building& b = st.alternate_buildings[i];
      const std::string w = where + ".alternate_buildings[" + std::to_string(i) + "]";
      // The row takes its ZIP from b.street; from the alternate street only the aps is used. Both
      // must be streets of this state.
      const street_entry& e = street_of(s, b.street, w);
      ahg.rows.push_back({num(e.apz), num(e.aps), text_or_null(b.sno),
                          num(street_of(s, b.alternate_street, w).aps), text_or_null(b.alternate_sno)});
    }

    // Written after the firm and unique rows, since both can add names to s.firms. Any earlier,
    // the table would lack names whose keys are already in use.
    table_rows& fnm = table("fnm", s.ape, {"fnm", "nam"});
    for (size_t i = 0; i < s.firms.texts().size(); ++i) {
      fnm.rows.push_back({num(static_cast<int64_t>(i) + 1), txt(s.firms.texts()[i])});
    }

    table_rows& npc = table("npc", s.ape, {"apn", "apz", "cnm", "svc", "sx1", "sx2", "key1", "key2"});
    const std::vector<int> apns = non_postal_keys(st);
    for (size_t i = 0; i < st.non_postal.size(); ++i) {
      const u_non_postal& n = st.non_postal[i];
      const int apn = apns[i];
      const std::string w = where + ".non_postal[" + std::to_string(i) + "]";
      // Kind 24 is kept for the full-name rows added below, so a description may not claim it. The
      // kind shares svc with the mailing flag.
      if (n.kind < 0 || n.kind > kNpcKindMask || n.kind == kNpcFullNameKind) fail(w + ": kind must be 0 to 31, not 24");
      const int svc = n.kind | (n.mailing ? kNpcMailingName : 0);
      for (const std::string& zip : n.zips) {
        row r{num(apn), num(zip_of(s, zip, w).apz), num(cnm_.key_of(n.name)), num(svc)};
        append_name_keys(r, n.name, std::nullopt, true);
        npc.rows.push_back(std::move(r));
      }
      // The full name has a key of its own, apn + 1, which non_postal_keys left free, and gets one
      // row for each ZIP of the entry.
      if (!n.full_name.empty()) {
        for (const std::string& zip : n.zips) {
          row r{num(apn + 1), num(zip_of(s, zip, w).apz), num(cnm_.key_of(n.full_name)),
                num(kNpcFullNameKind | kNpcMailingName)};
          append_name_keys(r, n.full_name, std::nullopt, true);
          npc.rows.push_back(std::move(r));
        }
      }
    }

    // The ZIP table last: its service bits sum up the records above.
    table_rows& zp5 = table("zp5", s.ape, {"zp5", "apz", "apc", "fno", "cnty", "svc", "rng", "grt"});
    for (const u_zip& z : st.zips) {
      // at() finds every ZIP here, because the first ZIP loop entered each one or failed.
      const zip_entry& e = s.zips.at(z.zip);
      zp5.rows.push_back({num(std::atoi(z.zip.c_str())), num(e.apz), num(e.apc), num(z.finance), num(z.county),
                          num(zip_service[z.zip]), null(),
                          z.general_delivery_route >= 0 ? num(z.general_delivery_route) : null()});
    }
  }

  // Writes the numberings as they stand at this call, so it belongs after the last state: one
  // added later could bring texts these tables lack. Suffix and unit rows are numbered from the
  // lists in u_, because the maps are sorted by text and have lost the list order.
  void build_national(const universe& u_) {
    table_rows& cnm = table("cnm", -1, {"cnm", "nam"});
    for (size_t i = 0; i < cnm_.texts().size(); ++i) cnm.rows.push_back({num(static_cast<int64_t>(i) + 1), txt(cnm_.texts()[i])});
    table_rows& pnm = table("pnm", -1, {"pnm", "nam"});
    for (size_t i = 0; i < pnm_.texts().size(); ++i) pnm.rows.push_back({num(static_cast<int64_t>(i) + 1), txt(pnm_.texts()[i])});
    table("county", -1, {"cod", "nam"}).rows = counties_;
    table("frm", -1, {"aps", "apz", "sno", "z4l", "z4h", "crt"}).rows = firm_ranges_;
    table("urb", -1, {"apu", "apz", "unm", "svc", "key1", "key2"}).rows = urbs_;
    table_rows& unm = table("unm", -1, {"unm", "nam"});
    for (size_t i = 0; i < unm_.texts().size(); ++i) unm.rows.push_back({num(static_cast<int64_t>(i) + 1), txt(unm_.texts()[i])});
    table_rows& sfx = table("sfx", -1, {"apk", "sfx"});
    for (size_t i = 0; i < u_.suffixes.size(); ++i) sfx.rows.push_back({num(static_cast<int64_t>(i) + 1), txt(u_.suffixes[i])});
    table_rows& uty = table("uty", -1, {"apk", "uty"});
    for (size_t i = 0; i < u_.unit_designators.size(); ++i) {
      uty.rows.push_back({num(static_cast<int64_t>(i) + 1), txt(u_.unit_designators[i])});
    }
    table_rows& congress = table("congress", -1, {"zip", "low", "high", "district"});
    for (size_t i = 0; i < u_.congress.size(); ++i) {
      const u_congress& c = u_.congress[i];
      congress.rows.push_back({num(five_digit_zip(c.zip, "congress[" + std::to_string(i) + "]")), num(c.low),
                               num(c.high), txt(c.district)});
    }
    table_rows& sl1 = table("sl1", -1, {"raw", "xlt"});
    for (const auto& [raw, xlt] : u_.suitelink.translations) sl1.rows.push_back({txt(raw), txt(xlt)});
    table_rows& sl2 = table("sl2", -1, {"raw"});
    for (const std::string& w : u_.suitelink.dropped_words) sl2.rows.push_back({txt(w)});
    table_rows& sl9 = table("sl9", -1, {"zp9"});
    for (const std::string& z : u_.suitelink.zip9) {
      // Nine digits are required before the text becomes a number, since the number no longer
      // shows its length: "005010001" is stored as 5010001.
      if (z.size() != 9 || z.find_first_not_of("0123456789") != std::string::npos) {
        fail("suitelink.zip9: \"" + z + "\" is not 9 digits");
      }
      sl9.rows.push_back({num(std::atoll(z.c_str()))});
    }
    table("qezub", -1, {"version"}).rows.push_back({txt(version_)});
  }

  std::string version_;
  amsii_rows* out_ = nullptr;
  std::map<std::string, int> suffix_keys_, unit_keys_;
  std::set<int> state_keys_;
  text_keys cnm_, pnm_, unm_;
  int last_apu_ = 0;
  std::vector<row> counties_, firm_ranges_, urbs_;
};

amsii_row_builder::amsii_row_builder(const std::vector<std::string>& suffixes,
                                     const std::vector<std::string>& unit_designators, const std::string& version)
    : impl_(std::make_unique<impl>(suffixes, unit_designators, version)) {}

// Defined here because unique_ptr needs the complete impl to destroy it, and the header only
// declares that class.
amsii_row_builder::~amsii_row_builder() = default;

// After a failure the tables already begun stay in out and the state's key stays taken, so the
// same builder refuses that state if it is given again.
bool amsii_row_builder::add_state(const u_state& st, const std::string& where, amsii_rows& out, std::string& error) {
  try {
    impl_->add_state(st, where, out);
    return true;
  } catch (const bad_universe& e) {
    error = e.what();
  }
  return false;
}

bool amsii_row_builder::add_national(const universe& u, amsii_rows& out, std::string& error) {
  try {
    impl_->add_national(u, out);
    return true;
  } catch (const bad_universe& e) {
    error = e.what();
  }
  return false;
}

// Stops at the first error and drops all rows built so far, so the caller gets either every table
// or none.
std::optional<amsii_rows> build_amsii_rows(const universe& u, const std::string& version, std::string& error) {
  amsii_row_builder b(u.suffixes, u.unit_designators, version);
  amsii_rows out;
  for (size_t i = 0; i < u.states.size(); ++i) {
    if (!b.add_state(u.states[i], "states[" + std::to_string(i) + "]", out, error)) return std::nullopt;
  }
  if (!b.add_national(u, out, error)) return std::nullopt;
  return out;
}

// Compares with the full name, state key included, as in "zp5_0". The pointer leads into rows and
// ends with it, or when its tables vector changes.
const table_rows* find_table(const amsii_rows& rows, const std::string& table) {
  for (const table_rows& t : rows.tables) {
    if (t.table == table) return &t;
  }
  return nullptr;
}

// An entry with a full name reserves the key after its own. Three entries of which only the second
// has one get 1, 2 and 4, and key 3 goes to the full name's rows. build_state takes its keys from
// here, so the two cannot drift apart.
std::vector<int> non_postal_keys(const u_state& st) {
  std::vector<int> keys;
  int apn = 1;
  for (const u_non_postal& n : st.non_postal) {
    keys.push_back(apn);
    apn += n.full_name.empty() ? 1 : 2;
  }
  return keys;
}
