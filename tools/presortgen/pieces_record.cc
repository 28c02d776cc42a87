/*
 * Makes the synthetic pieces of a presort list and writes each as a list record or a stage row.
 * next() returns the column titles as the first piece; after that it draws a category and a ZIP,
 * and address(), code() and, for some pieces, malform() fill the piece in that order, each using
 * what the one before has set. All draws of a run come from random_, so adding, dropping or moving
 * a draw changes every later piece for the same seed. Street names and route counts come from
 * generators seeded by the place instead, so they agree between runs.
 */
#include "tools/presortgen/pieces_record.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string_view>
#include <vector>

#include "batchsvc/list_import.h"
#include "common/delivery_point.h"
#include "common/dpv_footnotes.h"
#include "dedupe/list_record_fields.h"
#include "lists/address_record.h"
#include "lists/certify_results.h"
#include "lists/field_ids.h"
#include "lists/list_tables.h"
#include "lists/stage_row.h"
#include "server/base36.h"
#include "tools/refgen/load_files.h"
#include "tools/refgen/word_lists.h"

namespace {

// The input list's columns; the header record carries them as its fields.
constexpr const char* kInputColumns[] = {"NAME", "COMPANY", "ADDRESS", "CITY", "STATE", "ZIP"};

// Category draw: cumulative shares of categories 0 to 7 (5am and 8au are
// not produced by the server's line writer).
struct category_share {
  int category;
  // Upper bound, not a share: a draw of 0.05 passes 0.03 and stops at 0.07, category 1. Category 4
  // gets 0.86 - 0.18 = 0.68 of the pieces.
  double upto;
};
constexpr category_share kCategories[] = {{0, 0.03}, {1, 0.07}, {2, 0.12}, {3, 0.18},
                                          {4, 0.86}, {6, 0.94}, {7, 1.00}};
// Indexed by the category number, so the two codes that are not drawn must keep their places.
constexpr const char* kCategoryCodes[] = {"0nz", "1ps", "2pn", "3ps", "4av", "5am", "6an", "7aa", "8au"};

// Observation names of records that do not code, and of those coded to
// the ZIP only.
constexpr const char* kUncodedObservations[] = {"<NO_ADDRESS>", "CITY", "STATE", "<NO_DEL_LINE>"};
// code() draws with below(5) here and below(4) for the list above; a change of length needs the
// same change there.
constexpr const char* kZipOnlyObservations[] = {"<PHY_NO_PRIMARY>", "NSN", "PNE", "<PHY_NSN>", "USX"};

// Route kinds of a ZIP: the share of PO boxes, rural routes and highway
// contracts; the rest go to city routes.
constexpr double kPoBoxShare = 0.08;
constexpr double kRuralShare = 0.05;
constexpr double kHighwayShare = 0.02;
constexpr double kHighriseShare = 0.10;
constexpr double kCompanyShare = 0.05;
constexpr double kRdiShare = 0.10;
constexpr int kStreetsPerRoute = 5;
// Numbers end at 1999, and 1999 / 20 = 99, so a block always fits its two digits.
constexpr int kNumbersPerBlock = 20;  // street numbers of one ZIP+4 block
// Add-ons: a city address has the digits of its route, street and 2-digit
// block (at most 8499); boxes take one add-on for ten boxes above these
// bases.
constexpr int kPoBoxAddOns = 9000;
// Boxes end at 999, so each base uses 100 add-ons: 9100 to 9199 here, clear of the next base.
constexpr int kRuralAddOns = 9100;
constexpr int kHighwayAddOns = 9200;

// A REL of 100 for every coded piece: the flags (stage column uk4) are
// "[000]" (REL class '0', source code "00") and the coding level.
constexpr int kRel = 100;

// Pads with zeros but never cuts: digits(7, 3) is "007", and a wider value stays whole.
std::string digits(int value, int width) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*d", width, value);
  return text;
}

int zip_value(const std::string& zip) { return std::atoi(zip.c_str()); }

// The street layout of one city route of a ZIP, the same in every run.
struct street_layout {
  std::string name;
  char direction;  // eLOT direction of the street
};

street_layout street_of(const std::string& zip, int route, int street) {
  // Seeded by the place alone, not by the run's seed. Route 3 and street 2 fill the low bits with
  // 3 * 256 + 2 = 770, and the ZIP sits above them, so no two streets share a seed.
  random_source r((uint64_t(zip_value(zip)) << 24) ^ (uint64_t(route) << 8) ^ uint64_t(street));
  const refgen_words& words = refgen_word_lists();
  // Ordinals get 30 percent, and the rest is halved: 35 percent trees, 35 percent surnames.
  const std::vector<std::string>& kind = r.chance(0.3) ? words.ordinals : r.chance(0.5) ? words.trees : words.surnames;
  // With an empty word list the name is "MAIN" alone, without a suffix.
  return {kind.empty() ? "MAIN" : r.pick(kind) + " " + (words.suffixes.empty() ? "ST" : r.pick(words.suffixes)),
          r.chance(0.1) ? 'D' : 'A'};
}

// City routes of a ZIP: more where the mailing is dense.
int city_routes(const std::string& zip, zip_tier tier) {
  random_source r(uint64_t(zip_value(zip)) * 0x100000001B3ull);
  return tier == kTierDense ? r.between(3, 8) : r.between(1, 4);
}

}  // namespace

piece_generator::piece_generator(const zip_mix& mix, uint64_t seed, double malformed)
    : mix_(mix), random_(seed), malformed_(malformed), scratch_(std::make_unique<address_record>()) {}

piece_generator::~piece_generator() = default;

// A piece whose fields hold the column titles, so it goes through the same writers as any other.
generated_piece piece_generator::header() {
  generated_piece p;
  p.category = 0;
  p.code = "0nz <NO_ADDRESS>";
  p.name = kInputColumns[0];
  p.company = kInputColumns[1];
  p.input_delivery = p.delivery = kInputColumns[2];
  p.city = kInputColumns[3];
  p.state = kInputColumns[4];
  p.input_zip = kInputColumns[5];
  p.input_last = p.last = p.city + " " + p.state + " " + p.input_zip;
  // Drops the four characters "0nz " and leaves the observation.
  p.erc = p.code.substr(4);
  p.dpv = uint8_t(uncoded_dpv_byte(p.erc.c_str(), false));
  return p;
}

generated_piece piece_generator::next() {
  ++records_;
  // The titles count as a record: a run of N has N - 1 addresses, with keys from 2. Nothing is
  // drawn for them.
  if (records_ == 1) {
    generated_piece p = header();
    p.key = 1;
    return p;
  }
  generated_piece p;
  p.key = records_;
  const double draw = random_.unit();
  for (const category_share& c : kCategories) {
    if (draw < c.upto) {
      p.category = c.category;
      break;
    }
  }
  zip_tier tier;
  const piece_zip& where = pick_zip(mix_, random_, &tier);
  // Set before address(), which reads the tier to choose the number of city routes.
  p.tier = tier;
  address(where, &p);
  code(&p);
  // A share of 0 draws nothing here, so the random sequence is that of a run without malformed
  // pieces.
  if (malformed_ > 0 && random_.chance(malformed_)) malform(&p);
  return p;
}

void piece_generator::address(const piece_zip& where, generated_piece* p) {
  const refgen_words& words = refgen_word_lists();
  // The fallback words avoid a pick from an empty list.
  const std::string surname = words.surnames.empty() ? "SMITH" : random_.pick(words.surnames);
  p->name = std::string(1, char('A' + random_.below(26))) + " " + surname;
  if (random_.chance(kCompanyShare) && !words.firm_words.empty()) {
    p->company = random_.pick(words.surnames.empty() ? words.firm_words : words.surnames) + " " +
                 random_.pick(words.firm_words);
  }
  p->city = where.city;
  p->state = where.state;
  p->zip = p->input_zip = where.zip;
  p->county = std::to_string(where.county);
  int add_on = 0;
  int sequence = 0;
  int point = 0;
  // One draw decides the kind: below 0.08 a PO box, below 0.13 a rural route, below 0.15 a highway
  // contract, otherwise a city route.
  const double kind = random_.unit();
  if (kind < kPoBoxShare + kRuralShare + kHighwayShare) {
    // Boxes: the primary number is the box, ten boxes to an add-on.
    const int box = random_.between(1, 999);
    const bool po_box = kind < kPoBoxShare;
    const bool rural = !po_box && kind < kPoBoxShare + kRuralShare;
    p->type = po_box ? 'P' : 'R';
    p->route = po_box ? "B001" : rural ? "R001" : "H001";
    p->delivery = (po_box ? "PO BOX " : rural ? "RR 1 BOX " : "HC 1 BOX ") + std::to_string(box);
    p->primary = std::to_string(box);
    // Box 457 as a PO box: add-on 9000 + 45 = 9045, sequence 46, point 57. Boxes 450 to 459 share
    // the add-on and differ in the point.
    add_on = (po_box ? kPoBoxAddOns : rural ? kRuralAddOns : kHighwayAddOns) + box / 10;
    sequence = box / 10 + 1;
    point = box % 100;
    p->elot_direction = "A";
  } else {
    const int route = random_.between(1, city_routes(where.zip, p->tier));
    const int street = random_.below(kStreetsPerRoute);
    const street_layout layout = street_of(where.zip, route, street);
    const int number = random_.between(1, 1999);
    const int block = number / kNumbersPerBlock;
    p->type = 'S';
    p->route = "C" + digits(route, 3);
    p->primary = std::to_string(number);
    p->street = layout.name;
    p->delivery = p->primary + " " + p->street;
    // Route 3, street 2, number 1234: block 61, add-on 3000 + 200 + 61 = 3261, sequence 262, point
    // 34.
    add_on = route * 1000 + street * 100 + block;
    sequence = street * 100 + block + 1;
    point = number % 100;
    p->elot_direction = std::string(1, layout.direction);
    if (random_.chance(kHighriseShare)) {
      const int apartment = random_.between(1, 40);
      p->type = 'H';
      p->unit_type = "APT";
      p->unit = std::to_string(apartment);
      p->delivery += " APT " + p->unit;
      // The apartment replaces the house number as the point, so units of one building differ. It
      // stays within two digits, as dpc below requires.
      point = apartment;
    }
  }
  p->zip4 = digits(add_on, 4);
  p->elot_sequence = digits(sequence, 4);
  // Two digits of the point, a place for the check digit that is read back from dpc[2], and the
  // terminator.
  char dpc[4] = {char('0' + point / 10), char('0' + point % 10), '\0', '\0'};
  fu_check_digit(p->zip.c_str(), p->zip4.c_str(), dpc);
  p->dp = std::string(dpc, 2);
  p->check = std::string(1, dpc[2]);
  // The input equals the coded address; the generated lists hold no spelling to correct.
  p->input_delivery = p->delivery;
  p->input_last = p->city + " " + p->state + " " + p->zip;
}

void piece_generator::code(generated_piece* p) {
  const int c = p->category;
  const std::string county_tag = " C=" + p->state + p->county;
  // Returns before level and flags are set; append_stage_line goes by the level to leave the coded
  // columns empty.
  if (c <= 1) {
    // Not coded to the address: the last line is all the server resolved.
    const char* observation =
        c == 0 ? kUncodedObservations[random_.below(4)] : kZipOnlyObservations[random_.below(5)];
    p->code = std::string(kCategoryCodes[c]) + " " + observation + (c == 1 ? county_tag : "");
    // Category 0 loses the ZIP from its last line and has no routing text; category 1 keeps both.
    p->last = c == 0 ? p->city + " " + p->state : p->input_last;
    p->routing = c == 0 ? "" : p->zip;
    p->erc = observation;
    p->dpv = uint8_t(uncoded_dpv_byte(observation, false));
    return;
  }
  // DPV byte: confirmed (4av), secondary not confirmed (6an), default (7aa);
  // below ZIP+4 no DPV.
  p->level = c == 2 ? 1 : c == 3 ? 2 : c == 4 ? 4 : 3;
  const uint8_t v = c == 4 ? 3 : c == 6 ? 2 : c == 7 ? 1 : 0;
  char footnote[kDpvFootnoteSize];
  dpv_footnotes_mil(footnote, sizeof footnote, nullptr, nullptr, 0, p->type, p->state.c_str(), v);
  const std::string aqf = std::string(1, p->type) + char('0' + p->level);
  p->code = std::string(kCategoryCodes[c]) + " M=" + std::to_string(kRel) + " Q=" + aqf + " F=" + footnote;
  p->erc = std::string(size_t(p->level), '*');
  // Category 2, the one at level 1, stores '@' as its mark; category 3 is at level 2 and stores 0.
  p->dpv = p->level >= 2 ? v : '@';
  p->flags = "[000]" + aqf.substr(1);
  if (c == 2) {
    p->code += county_tag;
  } else if (c == 3) {
    char b36[kBase36Size];
    // Joins add-on and point into one number before the conversion: "3261" and "34" give 326134.
    // Both are still plain digits here, since malform() runs later.
    p->code += " R=" + p->route + " P=" + base36(int64_t(std::stoi(p->zip4)) * 100 + std::stoi(p->dp), b36) +
               county_tag;
  } else {
    // D= has three digits, the point and its check digit; E= joins direction and sequence, as in
    // "A0262". The RDI draw is made for categories 4, 6 and 7 only.
    p->code += " R=" + p->route + " D=" + p->dp + p->check + (random_.chance(kRdiShare) ? " RDI" : "") +
               " E=" + p->elot_direction + p->elot_sequence + " C=" + p->county;
  }
  if (p->level >= 3) {
    p->last = p->input_last + "-" + p->zip4;
    // ZIP 10001, add-on 3261 and point 34 give "10001326134C".
    p->routing = p->zip + p->zip4 + p->dp + "C";
  } else {
    p->last = p->input_last;
    p->routing = p->zip;
  }
}

// Overwrites a finished piece, whatever category it drew, so the first two cases must set every
// field that has to match the new category.
void piece_generator::malform(generated_piece* p) {
  p->malformed = true;
  switch (random_.below(3)) {
    case 0:  // automation without its add-on
      p->category = 4;
      p->level = 4;
      p->code = "4av M=100 Q=S4 F=YN AABB R=" + p->route + " D=" + p->dp + p->check;
      p->erc = "****";
      p->dpv = 3;
      p->flags = "[000]4";
      p->last = p->input_last;
      p->routing = p->zip;
      // Cleared although the level stays 4: the contradiction is the point of this case.
      p->zip4.clear();
      break;
    case 1:  // non-automation with a ZIP that is not numeric
      p->category = 3;
      p->level = 2;
      p->code = "3ps M=100 Q=S2 F=N NAAM3 R=" + p->route;
      p->erc = "**";
      p->dpv = 0;
      p->flags = "[000]2";
      // Replaces the third character: "10001" becomes "10X01". The input ZIP changes too, so list
      // and stage rows agree.
      p->zip = p->input_zip = p->zip.substr(0, 2) + "X" + p->zip.substr(3);
      p->input_last = p->last = p->city + " " + p->state + " " + p->zip;
      p->routing = p->zip;
      break;
    default:  // a result text without its category
      p->category = -1;
      p->code = "?? " + p->code;
      break;
  }
}

void piece_generator::append_list_line(std::string* out, const generated_piece& p) {
  const std::string key = std::to_string(p.key);
  // The last six values follow the order of kInputColumns, so the first record puts each title
  // above its own column.
  append_list_record(out, {key, p.code, p.name, p.company, "", p.delivery, p.last, p.routing, "", p.input_delivery,
                           p.input_last, "", "", "", "", p.name, p.company, p.input_delivery, p.city, p.state,
                           p.input_zip});
}

void piece_generator::append_stage_line(std::string* out, const generated_piece& p) {
  const bool coded = p.level >= 1;
  // Level 2 lies between the two limits: its row has the coded street and route but no add-on or
  // point.
  const bool zip4_coded = p.level >= 3;
  address_record& r = *scratch_;
  // The scratch record is reused for each row; without clearing, an uncoded piece could carry the
  // check digit of the one before.
  clear_address_record(r);
  auto set = [&r](int id, const std::string& value) {
    // Field ids count from 1, the array from 0. A value too long for its field is cut.
    std::snprintf(r.field[id - 1], sizeof r.field[id - 1], "%s", value.c_str());
  };
  if (zip4_coded) {
    set(kIdCassCheckDigit, p.check);
    set(kIdLotAscDesc, p.elot_direction);
    set(kIdLotSequence, p.elot_sequence);
  }
  if (coded) set(kIdCountyCode, p.county);
  // "J SMITH" splits into "J" and "SMITH"; a name without a space, such as the title "NAME", is
  // all first name.
  const std::string first_name = p.name.substr(0, p.name.find(' '));
  const std::string surname = p.name.find(' ') == std::string::npos ? "" : p.name.substr(p.name.find(' ') + 1);
  const auto cass = [coded](const std::string& v) { return coded ? v : std::string(); };
  const auto cass4 = [zip4_coded](const std::string& v) { return zip4_coded ? v : std::string(); };
  // Values go by position: the key, 4 empty columns, f1 to f31 and 6 closing ones, 42 in all. An
  // unused column still needs its empty value, or the later ones shift.
  std::vector<sql_value> row;
  row.reserve(kStageColumns);
  row.push_back(sql_value::of(p.key));
  for (int g = 0; g < 4; ++g) row.push_back(sql_value::of(std::string()));
  for (const std::string& f :
       {std::to_string(p.key), p.company, std::string(), p.primary, p.street, p.unit_type, std::string(), p.unit,
        p.input_delivery, p.city, p.state, p.input_zip, first_name, surname, p.input_last,                   // f1-f15
        std::string(), cass(p.primary), cass(p.street), cass(p.unit_type), std::string(), cass(p.unit),  // f16-f21
        cass(p.delivery), cass(p.city), cass(p.state), cass(p.zip), cass4(p.zip4), cass(p.route),        // f22-f27
        cass(p.last), cass4(p.dp), coded ? pack_f30(r) : std::string(), cass(p.company)}) {              // f28-f31
    row.push_back(sql_value::of(f));
  }
  row.push_back(sql_value::of(std::string()));  // msg
  row.push_back(sql_value::of(p.erc));
  row.push_back(sql_value::of(zip4_coded ? std::string(1, p.type) : std::string()));
  row.push_back(sql_value::of(p.flags));
  row.push_back(sql_value::of(std::string()));  // ano
  // Written as a number, so the '@' of category 2 appears as 64.
  row.push_back(sql_value::of(int64_t(p.dpv)));
  for (size_t i = 0; i < row.size(); ++i) {
    if (i > 0) *out += '\t';
    append_load_value(*out, row[i]);
  }
  *out += '\n';
}

std::string generated_input_header() {
  std::string header(batchsvc::kInputHeaderColumns);
  // Commas go only between the titles; none is added before "NAME", so the constant text must
  // already end ready for it.
  for (size_t i = 0; i < std::size(kInputColumns); ++i) header += std::string(i > 0 ? "," : "") + kInputColumns[i];
  return header;
}
