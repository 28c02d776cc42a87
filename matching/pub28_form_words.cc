// The word lists of the Publication 28 forms. Each row: the word as the
// line editor leaves it, and whether it counts only in Puerto Rico.
#include "matching/pub28_form_words.h"

#include <cstring>

namespace {

// Looked up after PO, P.O. or LOCK, or after P O, so even a bare B is enough: PO B 12 is a box.
// The route and military lists leave out B and DRAWER. Matching is exact, so a misspelling such as
// BXO needs a row of its own.
constexpr form_word kPoboxBoxWords[] = {
    {"B", false},
    {"B.", false},
    {"BO", false},
    {"BOC", false},
    {"BOX", false},
    {"BOXX", false},
    {"BX", false},
    {"BXO", false},
    {"DRAW", false},
    {"DRAWER", false},
    {"BUZON", true},
    {"BZN", true},
};
// Read in two ways: route_box passes the address's own Puerto Rico flag, route_end_ok passes true.
// A word added here therefore also widens what may follow a route number in Puerto Rico.
constexpr form_word kRouteBoxWords[] = {
    {"BO", false},
    {"BOX", false},
    {"BOC", false},
    {"BOXX", false},
    {"BX", false},
    {"BXO", false},
    {"BUZON", true},
    {"BZN", true},
};
// military_recognise looks words up with puerto_rico false, so a row marked true would have no
// effect in this list.
constexpr form_word kMilitaryBoxWords[] = {
    {"BO", false},
    {"BOX", false},
    {"BOC", false},
    {"BOXX", false},
    {"BX", false},
    {"BXO", false},
};
constexpr form_word kBoxMarkWords[] = {
    {"BO", false},
    {"BXO", false},
    {"BOXX", false},
    {"BX", false},
    {"BUZON", true},
    {"BZN", true},
};
// The recognisers compare NUM and NO directly, without this list, so a marker added here does not
// reach them.
constexpr form_word kNumberMarkerWords[] = {
    {"NUM", false},
    {"NO", false},
    {"BLQ", true},
    {"BLOQ", true},
    {"BLOQE", true},
    {"BLOQUE", true},
    {"BL", true},
    {"PARCELA", true},
    {"PARC", true},
    {"CASA", true},
    {"LOCAL", true},
    {"LOTE", true},
};
constexpr form_word kPoFirstWords[] = {
    {"PO", false},
    {"P.O.", false},
    {"LOCK", false},
};
constexpr form_word kPostWords[] = {
    {"P", false},
    {"P.", false},
    {"POST", false},
};
constexpr form_word kOfficeWords[] = {
    {"O", false},
    {"O.", false},
    {"OFFICE", false},
};
constexpr form_word kPoboxOneWords[] = {
    {"POB", false},
    {"POBO", false},
    {"POBOX", false},
    {"POBX", false},
    {"PODRAWER", false},
    {"P.O.B.", false},
    {"P.O.BO", false},
    {"APARTADO", true},
    {"APDO", true},
    {"APTDO", true},
};
// Tried only on the first token of a line: BOX 12 alone is a PO box, but in 123 MAIN ST BOX 5 the
// box stays with the street.
constexpr form_word kPoboxLineWords[] = {
    {"BIN", false},
    {"BOX", false},
    {"BX", false},
    {"CALLER", false},
    {"DRAWER", false},
    {"LOCKBOX", false},
    {"GPO", false},
};
// HC is left out because rural_recognise tests it earlier, together with route_end_ok. This list's
// branch has no such test, so an HC row here would let through a Puerto Rico route that had just
// been refused.
constexpr form_word kHcDottedWords[] = {
    {"H.C.", false},
    {"HCR", false},
};
constexpr form_word kRuralOneWords[] = {
    {"R.R.", false},
    {"RFD", false},
    {"RURAL", false},
    {"RT", false},
    {"RT.", false},
    {"RTE", false},
    {"RTE.", false},
};
constexpr form_word kHighwayWords[] = {
    {"H", false},
    {"H.", false},
    {"HIGHWAY", false},
    {"HWY", false},
    {"HWY.", false},
};
constexpr form_word kContractWords[] = {
    {"C", false},
    {"C.", false},
    {"CONTRACT", false},
};
// RUTA also opens a rural route. The star route branch runs first, and RUTA RURAL 2 gets past it
// because kStarRouteWords has no RURAL.
constexpr form_word kStarWords[] = {
    {"STAR", false},
    {"RUTA", true},
};
constexpr form_word kStarRouteWords[] = {
    {"R", false},
    {"R.", false},
    {"ROUTE", false},
    {"RT", false},
    {"RT.", false},
    {"RTE", false},
    {"RTE.", false},
    {"ESTRELLA", true},
};
constexpr form_word kHcWords[] = {
    {"HC", false},
    {"H.C.", false},
    {"HCR", false},
};
constexpr form_word kRuralFirstWords[] = {
    {"RFD", false},  // RFD ROUTE 5
    {"R", false},
    {"R.", false},
    {"RURAL", false},
    {"RUR", false},
    {"RUR.", false},
    {"RUTA", true},
};
// D and DELIVERY make R D 5 a rural route; RURAL completes RUTA RURAL.
constexpr form_word kRouteWords[] = {
    {"R", false},
    {"R.", false},
    {"ROUTE", false},
    {"RT", false},
    {"RT.", false},
    {"RTE", false},
    {"RTE.", false},
    {"D", false},
    {"D.", false},
    {"DELIVERY", false},
    {"RURAL", true},
};
constexpr form_word kFreeWords[] = {
    {"F", false},
    {"F.", false},
    {"FREE", false},
};
constexpr form_word kDeliveryWords[] = {
    {"D", false},
    {"D.", false},
    {"DELIVERY", false},
};
constexpr form_word kGdFirstWords[] = {
    {"G", false},
    {"G.", false},
    {"GEN", false},
    {"GEN.", false},
    {"GENERAL", false},
    {"CORREO", true},
};
// GENERAL counts here for CORREO GENERAL. gd_recognise tries these pairs only at the start of a
// line.
constexpr form_word kGdSecondWords[] = {
    {"D", false},
    {"D.", false},
    {"DE", false},
    {"DL", false},
    {"DEL", false},
    {"DEL.", false},
    {"DELV", false},
    {"DELIV", false},
    {"DELIVE", false},
    {"DELIVER", false},
    {"DELIVERY", false},
    {"DLV", false},
    {"DLVR", false},
    {"DLVRY", false},
    {"GENERAL", true},
};
constexpr form_word kGdSingleWords[] = {
    {"GD", false},
    {"GENDEL", false},
};

}  // namespace

// A linear scan with a case-sensitive compare of the whole word, so text must be a terminated
// string. With puerto_rico false the marked rows are skipped; with true they are added to the
// others, so BOX still counts beside BUZON.
bool form_word_in(std::span<const form_word> list, const char* text, bool puerto_rico) {
  for (const form_word& w : list) {
    if ((puerto_rico || !w.puerto_rico_only) && std::strcmp(w.word, text) == 0) return true;
  }
  return false;
}

// A const at namespace scope is local to its file unless declared extern first, so these
// definitions rely on the include of pub28_form_words.h. Each span takes its length from its
// array, so a new row needs no change here.
const std::span<const form_word> pobox_box_words{kPoboxBoxWords};
const std::span<const form_word> route_box_words{kRouteBoxWords};
const std::span<const form_word> military_box_words{kMilitaryBoxWords};
const std::span<const form_word> box_mark_words{kBoxMarkWords};
const std::span<const form_word> number_marker_words{kNumberMarkerWords};
const std::span<const form_word> po_first_words{kPoFirstWords};
const std::span<const form_word> post_words{kPostWords};
const std::span<const form_word> office_words{kOfficeWords};
const std::span<const form_word> pobox_one_words{kPoboxOneWords};
const std::span<const form_word> pobox_line_words{kPoboxLineWords};
const std::span<const form_word> hc_dotted_words{kHcDottedWords};
const std::span<const form_word> rural_one_words{kRuralOneWords};
const std::span<const form_word> highway_words{kHighwayWords};
const std::span<const form_word> contract_words{kContractWords};
const std::span<const form_word> star_words{kStarWords};
const std::span<const form_word> star_route_words{kStarRouteWords};
const std::span<const form_word> hc_words{kHcWords};
const std::span<const form_word> rural_first_words{kRuralFirstWords};
const std::span<const form_word> route_words{kRouteWords};
const std::span<const form_word> free_words{kFreeWords};
const std::span<const form_word> delivery_words{kDeliveryWords};
const std::span<const form_word> gd_first_words{kGdFirstWords};
const std::span<const form_word> gd_second_words{kGdSecondWords};
const std::span<const form_word> gd_single_words{kGdSingleWords};
