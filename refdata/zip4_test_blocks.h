// Test helpers: ZIP+4 records in their decoded form, the sample blocks of
// every kind that the writer tests round-trip, and a generated set of
// blocks for the reader tests.
#pragma once

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "refdata/zip4_format.h"
#include "refdata/zip4_number.h"
#include "refdata/zip4_record.h"

namespace zip4test {

// Cuts a longer text at kZip4TextSize - 1 characters and still ends it with a zero byte. The
// pointer carries no size, so field must have room for kZip4TextSize bytes.
inline void set_text(char* field, const char* text) { std::snprintf(field, kZip4TextSize, "%s", text); }

// A numeric range ("-DR-" for 0) with one add-on, parity of its low.
inline zip4_record range(const char* low, const char* high, int addon, const char* route) {
  // Fields not set below keep the defaults of zip4_record; the helpers further down switch on one
  // feature each.
  zip4_record r;
  set_text(r.low, low);
  set_text(r.high, high);
  r.addon_low = r.addon_high = addon;
  std::snprintf(r.route, sizeof r.route, "%s", route);
  // The writer refuses any parity but that of the low or 'B', so it is computed from the text
  // here.
  r.parity = zip4_number_parity(low);
  // Follows the low alone: "-DR-" to "50" has no_number set although its high is 50, which is what
  // the writer checks for.
  r.no_number = std::strcmp(low, "-DR-") == 0;
  return r;
}

// Parity still comes from range. no_number is cleared even for a low of "-DR-", because the writer
// refuses a text range that has it set.
inline zip4_record text_range(const char* low, const char* high, int addon, const char* route) {
  zip4_record r = range(low, high, addon, route);
  r.text = true;
  r.no_number = false;
  return r;
}

// A special record: code kCodeAltr, kCodeFirm or kCodeBldg, with a number
// text or (name true) a name.
inline zip4_record special(int code, const char* number_or_name, bool name) {
  // The code goes in as the add-on, so low and high add-on both hold it; the writer requires them
  // to be equal in a special record.
  zip4_record r =
      name ? text_range(number_or_name, number_or_name, code, "") : range(number_or_name, number_or_name, code, "");
  r.special = true;
  // Replaces the empty route passed above: the writer accepts only the route that belongs to the
  // code.
  std::snprintf(r.route, sizeof r.route, "%s", code == zip4_format::kCodeFirm ? "FIRM" : "BLDG");
  // The writer demands 'B' for a named record, but the number's own parity for a numbered one.
  if (name) r.parity = 'B';
  return r;
}

// Overwrites both add-ons, so addon_high has to be applied after it, as in addon_high(ndel(...),
// 400).
inline zip4_record ndel(zip4_record r) {
  r.special = true;
  r.addon_low = r.addon_high = zip4_format::kCodeNdel;
  return r;
}
inline zip4_record both_sides(zip4_record r) {
  r.parity = 'B';
  return r;
}
// In a box block the writer takes this mark only on a route of type B or b.
inline zip4_record marked_l(zip4_record r) {
  r.flags |= kZip4MarkedL;
  return r;
}
// In a box block the high chosen decides the encoding: boxes 1 to 9 from add-on 100 with high 108
// advance one add-on per box and need only a flag, while high 200 is written out as a word.
inline zip4_record addon_high(zip4_record r, int high) {
  r.addon_range = true;
  r.addon_high = high;
  return r;
}
// A key of -1 stands for no city key and an aux of 0 for no auxiliary number.
inline zip4_record city(zip4_record r, int key, int aux = 0) {
  r.city_key = key;
  r.aux = aux;
  return r;
}

// kind is the block kind, 0 to 3, as zip4_file_writer::add_block takes it.
struct test_block {
  const char* name;
  int kind;
  std::vector<zip4_record> records;
};

// Blocks of all four kinds, using every record form and flag.
inline std::vector<test_block> sample_blocks() {
  using zip4_format::kCodeAltr;
  using zip4_format::kCodeBldg;
  using zip4_format::kCodeFirm;
  // The order of records matters, since a route equal to the one before is written as "keep". Many
  // values sit at a limit of the encoding: "C255" has a one-byte route number and "C256" a
  // two-byte one, 100000 does not fit 16 bits, 16383 is the largest auxiliary number, and "0012"
  // must be text because numeric texts have no leading zero.
  return {
      {"street",
       0,
       {range("100", "198", 1234, "C005"),
        range("101", "199", 1235, "C005"),
        range("2", "2", 1, "R300"),
        ndel(range("300", "398", 0, "R300")),
        ndel(range("301", "399", 0, "C001")),
        special(kCodeAltr, "300", false),
        special(kCodeFirm, "ACME WIDGETS", true),
        special(kCodeBldg, "100000", false),
        special(kCodeBldg, "-DR-", false),
        text_range("12A", "12A", 7, "C001"),
        text_range("1A", "1F", 8, "C001"),
        text_range("0012", "0012", 9, "C001"),
        text_range("12-1", "12-9", 10, "C002"),
        range("10", "100000", 11, "C002"),
        range("100000", "100000", 12, "C002"),
        range("100000", "4000000000", 13, "C002"),
        range("-DR-", "-DR-", 14, "C002"),
        range("-DR-", "50", 15, "C002"),
        both_sides(range("201", "299", 16, "C002")),
        marked_l(range("400", "498", 17, "C002")),
        city(range("500", "598", 18, "C002"), 12345),
        city(range("501", "599", 19, "C002"), -1, 291),
        city(range("600", "698", 20, "C002"), 10000, 16383),
        city(range("601", "699", 21, "C002"), 20000),
        range("700", "798", 22, "c005"),
        range("701", "799", 9999, "C255"),
        range("800", "898", 0, "C256")}},
      {"box",
       1,
       {addon_high(range("1", "9", 100, "B001"), 108), addon_high(range("11", "19", 100, "B001"), 200),
        marked_l(range("21", "29", 300, "B002")), marked_l(range("31", "39", 301, "b002")),
        ndel(range("41", "49", 0, "B002")), text_range("A", "C", 302, "B002"), range("51", "51", 303, "P001"),
        addon_high(ndel(range("61", "69", 0, "P001")), 400),
        city(addon_high(range("71", "79", 500, "B003"), 508), 7, 3)}},
      {"rural",
       2,
       {range("1", "99", 10, ""), range("101", "199", 11, "R007"), range("201", "299", 12, "H300"),
        marked_l(range("301", "399", 13, "")), range("401", "499", 14, "R007"), both_sides(range("1", "999", 15, ""))}},
      {"highrise",
       3,
       {addon_high(range("1", "9", 100, "C001"), 200), marked_l(range("10", "10", 201, "C001")),
        addon_high(text_range("1A", "1F", 300, "C001"), 305), range("-DR-", "-DR-", 400, "C001"),
        addon_high(range("-DR-", "-DR-", 500, "C002"), 599), ndel(range("20", "29", 0, "C002"))}},
  };
}

// A generated block of `kind` holding `count` records that vary in every
// encodable way, from the seed.
inline test_block generated_block(unsigned seed, int kind, int count) {
  // Each choice below draws from this one generator, so adding or moving a pick changes everything
  // generated after it for the same seed.
  std::mt19937 rng(seed);
  // Gives 0 to n - 1; n must be above 0.
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  test_block b{"generated", kind, {}};
  static const char* const kRoutes[] = {"C001", "C002", "R017", "H300", "B004", "c003"};
  static const char* const kTexts[] = {"1A", "1C", "12-1", "12-9", "A", "D", "0012", "0099", "5 1/2", "7 1/2"};
  int low = 1;
  for (int i = 0; i < count; ++i) {
    const char* route = kRoutes[pick(6)];
    // Only rural blocks may leave the route out; there the writer stores none.
    if (kind == zip4_format::kKindRural && pick(3) == 0) route = "";
    if (kind == zip4_format::kKindBox && std::strcmp(route, "c003") == 0) route = "B004";
    zip4_record r;
    const int form = pick(10);
    const int addon = pick(9000);
    if (form == 0) {
      // An even index, so that t and t + 1 name one pair, such as "12-1" and "12-9".
      const int t = pick(5) * 2;
      r = text_range(kTexts[t], kTexts[t + 1], addon, route);
    } else if (form == 1) {
      r = range("-DR-", "-DR-", addon, route);
    } else {
      char lo[16], hi[16];
      // The wide form reaches up to 139998 above low, enough to pass 16 bits and bring in the
      // 32-bit encodings.
      const int width = form == 2 ? 70000 : 40;
      std::snprintf(lo, sizeof lo, "%d", low);
      // An even distance gives both ends the same parity, and a distance of 0 makes a range of one
      // number.
      std::snprintf(hi, sizeof hi, "%d", low + pick(width) * 2);
      // Lows rise by 2 to 7 while a range may span more, so neighbouring ranges can overlap.
      low += 2 + pick(6);
      r = range(lo, hi, addon, route);
    }
    // Comes before addon_high below, whose value it would otherwise overwrite.
    if (pick(8) == 0) r = ndel(r);
    if (pick(6) == 0) r = both_sides(r);
    if (pick(5) == 0) r = city(r, pick(3) == 0 ? -1 : pick(60000), pick(2) == 0 ? 0 : pick(16000));
    if (r.city_key == -1 && r.aux == 0 && pick(2) == 0) r = city(r, pick(16000), 0);
    // The writer refuses add-on ranges in the other two kinds.
    if ((kind == zip4_format::kKindBox || kind == zip4_format::kKindHighrise) && pick(4) == 0) {
      // A negative add-on low is a code and no base to count from, so the high is then drawn
      // afresh; the writer refuses a negative high.
      r = addon_high(r, r.addon_low < 0 ? pick(9000) : r.addon_low + pick(500));
    }
    if (pick(9) == 0 && !(kind == zip4_format::kKindBox && r.route[0] != 'B' && r.route[0] != 'b')) r = marked_l(r);
    if (kind == zip4_format::kKindStreet && pick(12) == 0) {
      // Replaces the whole record, dropping marks and ranges given above, which special records
      // may not carry. Counting down from kCodeAltr relies on the three codes being consecutive.
      r = pick(2) == 0 ? special(zip4_format::kCodeAltr - pick(3), "123", false)
                       : special(zip4_format::kCodeFirm, "ACME", true);
    }
    b.records.push_back(r);
  }
  return b;
}

}  // namespace zip4test
