// How a description composes the raw address on import and lays out the
// coded address on export: the last line, the delivery line, a second
// delivery line and the urbanization, each from component fields, a
// composite field, an overlaid field or one of the general lines.
#include <cstdio>
#include <cstring>
#include <string>

#include "lists/description_codes.h"
#include "lists/description_parser_internal.h"
#include "lists/field_ids.h"
#include "lists/list_context.h"

namespace {

// Working state for one composition run, passed by reference to every step. The array taken marks
// general lines already claimed, so a line serving one step cannot serve a later one; the result
// therefore depends on the order in which the steps run.
struct composition {
  imp_def& def;
  const declared_lines& lines;
  bool verbose;
  int* bad_line;
  bool taken[kGeneralSlots] = {};

  // Ids are 1-based and a column of -1 means not declared. Id 0 would read before the array, so
  // callers must filter it out first.
  bool plain(int id) const { return def.field_column[id - 1] != -1; }
  // The overlay table covers ids only up to kOverlaySlots; a higher id counts as not overlaid
  // instead of reading past the end.
  bool overlaid(int id) const { return id <= kOverlaySlots && def.overlay_column[id - 1] != -1; }
  bool general_plain(int g) const { return def.general_column[g] != -1; }
  bool general_overlaid(int g) const { return def.general_overlay_column[g] != -1; }

  template <class... Args>
  void note(const char* format, Args... args) {
    if (verbose) nuv_print(lists().note, nullptr, format, args...);
  }
  // Reports a composite declared together with its components and hands the code back, so the
  // caller can return it directly. The bad line is stored even when notes are off.
  int mixed(int code, const char* format, int id, bool overlay) {
    const int line = overlay ? lines.overlay[id - 1] : lines.field[id - 1];
    // Stored line numbers are 0-based and the reported one is 1-based: a stored 4 is reported as
    // 5.
    if (bad_line != nullptr) *bad_line = line + 1;
    if (verbose)
      nuv_print(lists().note, "^", format, overlay ? def.overlay_comment[id - 1] : def.field_comment[id - 1]);
    return code;
  }

  // The general line (0-based) overlaid in the column of a CASS field and
  // not yet taken, else -1.
  int overlaid_general_in_column_of(int cass_id) const {
    if (!plain(cass_id)) return -1;
    // Searches downward, so when two free general lines are overlaid in the same column the higher
    // one wins.
    for (int g = kGeneralSlots - 1; g >= 0; --g) {
      if (!taken[g] && general_overlaid(g) && def.general_overlay_column[g] == def.field_column[cass_id - 1]) return g;
    }
    return -1;
  }
  // The highest plain general line not yet taken (and, when asked, not
  // overlaid), else -1.
  int free_general(bool not_overlaid) const {
    for (int g = kGeneralSlots - 1; g >= 0; --g) {
      if (!taken[g] && general_plain(g) && !(not_overlaid && general_overlaid(g))) return g;
    }
    return -1;
  }
  // Falls back to a general line: overlaid in the CASS field's column, else
  // the highest free plain one. Returns the 1-based line, 0 for none.
  int take_general(int cass_id, uint8_t* overlay_flag) {
    // Claims the line it returns. The overlay flag is written only when an overlaid line is found;
    // for a plain line it keeps its earlier value.
    int g = overlaid_general_in_column_of(cass_id);
    if (g >= 0) {
      *overlay_flag = 1;
    } else {
      // A line declared both plainly and as an overlay is accepted here too, since free_general is
      // not asked to skip overlaid ones.
      g = free_general(false);
    }
    if (g < 0) return 0;
    taken[g] = true;
    return g + 1;
  }
};

// One import search: a line made of component fields or one composite
// field, declared plainly or overlaid, else taken from a general line.
struct import_search {
  const char* title;
  int components[4];  // 0 ends the list
  // Both must be declared in the same way, plainly or overlaid, as the line's other components.
  int required[2];    // components that make the line complete
  int composite;
  int cass_id;  // an overlaid general line in this CASS field's column serves
  int mixed_code, overlay_mixed_code;
  const char* mixed_text;
  const char* overlay_mixed_text;
  const char* composite_note;
  uint8_t imp_def::*components_flag;
  uint8_t imp_def::*composite_flag;
  uint8_t imp_def::*overlay_flag;
  uint8_t imp_def::*none_flag;
  int32_t imp_def::*general;
};

// The state is not required: when it is missing, the city field is taken to hold both. The
// pointers to members let import_line write this line's flags and the delivery line's with the
// same code.
const import_search kLastLineSearch = {"Last Line: ",
                                       {kIdCity, kIdState, kIdZip, 0},
                                       {kIdCity, kIdZip},
                                       kIdLastLine,
                                       kIdCassLastLine,
                                       kDescMixedLastLine,
                                       kDescMixedOverlayLastLine,
                                       "Primary Last Line - mixed import composite/components - %s",
                                       "Overlay Last Line - mixed import composite/components. %s",
                                       "Composite INPUT Last Line",
                                       &imp_def::lastline_components,
                                       &imp_def::lastline_composite,
                                       &imp_def::lastline_overlay,
                                       &imp_def::lastline_none,
                                       &imp_def::lastline_general};

// All four component entries are used, so no 0 ends this list and a loop over it must stop at the
// array's size. Unit type and unit number may be absent without making the line incomplete.
const import_search kDeliverySearch = {"Delivery Line: ",
                                       {kIdStreetNumber, kIdStreetName, kIdUnitType, kIdUnitNumber},
                                       {kIdStreetNumber, kIdStreetName},
                                       kIdDeliveryLine,
                                       kIdCassDeliveryLine,
                                       kDescMixedDeliveryLine,
                                       kDescMixedOverlayDeliveryLine,
                                       "Delivery Line - mixed import composite/components - %s",
                                       "Overlay Delivery Line - mixed import composite/components - %s",
                                       "Composite INPUT Delivery Line",
                                       &imp_def::delivery_components,
                                       &imp_def::delivery_composite,
                                       &imp_def::delivery_overlay,
                                       &imp_def::delivery_none,
                                       &imp_def::delivery_general};

// Tries plain fields, then overlaid fields, then a general line, and stops at the first that
// offers anything. A plain but incomplete set therefore hides a complete overlaid one. On a mixed
// declaration it returns the error without writing the completeness result.
int import_line(composition& c, const import_search& s, bool* complete) {
  imp_def& def = c.def;
  c.note("%s", s.title);
  for (int pass = 0; pass < 2; ++pass) {
    const bool overlay = pass == 1;
    auto has = [&](int id) { return overlay ? c.overlaid(id) : c.plain(id); };
    bool components = false;
    // The test for 0 must come before the lookup, because the lookup subtracts 1 from the id to
    // index a table.
    for (int id : s.components) components |= id != 0 && has(id);
    const bool composite = has(s.composite);
    // The conflict is judged within one pass only. A plain city beside an overlaid composite last
    // line is no error: the plain pass returns before the overlay is looked at.
    if (components && composite) {
      return overlay ? c.mixed(s.overlay_mixed_code, s.overlay_mixed_text, s.composite, true)
                     : c.mixed(s.mixed_code, s.mixed_text, s.composite, false);
    }
    if (!components && !composite) continue;
    def.*s.overlay_flag = overlay ? 1 : 0;
    if (components) {
      // Completeness uses the same pass as the components. A plain city with an overlaid ZIP gives
      // a last line that is found in the plain pass but marked incomplete.
      def.*s.components_flag = 1;
      *complete = has(s.required[0]) && has(s.required[1]);
      // A city without a state holds "City/State".
      if (s.composite == kIdLastLine) def.city_state_joined = has(kIdCity) && !has(kIdState);
      c.note("%sComponents%s\n", overlay ? "Overlay " : "", *complete ? "" : " (incomplete)");
    } else {
      def.*s.composite_flag = 1;
      *complete = true;
      c.note("%s%s\n", overlay ? "Overlay " : "", s.composite_note);
    }
    return kDescOk;
  }
  // Reached only when neither pass found a field. A general line counts as complete, since its
  // contents are not split into components.
  def.*s.general = c.take_general(s.cass_id, &(def.*s.overlay_flag));
  if (def.*s.general != 0) {
    *complete = true;
    c.note("%sGenAddress %d\n", def.*s.overlay_flag ? "Overlay " : "Primary ", int(def.*s.general));
  } else {
    def.*s.none_flag = 1;
    *complete = false;
    c.note("(-none-)\n");
  }
  return kDescOk;
}

// Only plain columns count for export. One declared component is enough to select components over
// the composite, even if the result is incomplete: a state column alone returns false although a
// composite column exists.
bool export_last_line(composition& c) {
  imp_def& def = c.def;
  const bool components = c.plain(kIdCassCity) || c.plain(kIdCassState) || c.plain(kIdCassZip) || c.plain(kIdCassZip4);
  if (components) {
    def.cass_lastline_components = 1;
    // A missing state or ZIP+4 column means the neighbouring city or ZIP column carries both
    // values. Neither makes the line incomplete.
    def.cass_city_state_joined = c.plain(kIdCassCity) && !c.plain(kIdCassState);
    def.cass_zip_plus4_joined = c.plain(kIdCassZip) && !c.plain(kIdCassZip4);
    const bool complete = c.plain(kIdCassCity) && c.plain(kIdCassZip);
    c.note("Export Last Line: Components%s\n", complete ? "" : " (incomplete)");
    return complete;
  }
  if (c.plain(kIdCassLastLine)) {
    def.cass_lastline_composite = 1;
    c.note("Export Last Line: Composite\n");
    return true;
  }
  c.note("Export Last Line: -> (-none-)\n");
  return false;
}

// Here the composite is checked first, the reverse of the last line. Components serve only when
// all four are declared: number, name and unit type without unit number give 3 and return false.
bool export_delivery_line(composition& c) {
  imp_def& def = c.def;
  if (c.plain(kIdCassDeliveryLine)) {
    def.cass_delivery_composite = 1;
    c.note("Export Delivery Line: Composite\n");
    return true;
  }
  const int present = int(c.plain(kIdCassStreetNumber)) + int(c.plain(kIdCassStreetName)) +
                      int(c.plain(kIdCassUnitType)) + int(c.plain(kIdCassUnitNumber));
  if (present > 0) {
    def.cass_delivery_components = 1;
    c.note("Export Delivery Line: Components%s\n", present == 4 ? "" : " (incomplete)");
    return present == 4;
  }
  c.note("Export Delivery Line: -> (-none-)\n");
  return false;
}

// Returns whether a second delivery line was found.
bool delivery_line_2(composition& c) {
  imp_def& def = c.def;
  // Without an output column for a second delivery line nothing is claimed, which leaves a free
  // general line for the urbanization step.
  if (!c.plain(kIdCassDeliveryLine2)) return false;
  int g = c.overlaid_general_in_column_of(kIdCassDeliveryLine2);
  if (g >= 0) {
    def.delivery2_overlay = 1;
    c.taken[g] = true;
    def.delivery2_general = g + 1;
    c.note("Delivery Line 2: Overlay GenAddress %d <---> Composite%s", g + 1, "\n");
    return true;
  }
  // Unlike take_general, this skips lines that are also overlaid, so an overlay in some other
  // column is not used up as a second delivery line.
  g = c.free_general(true);
  if (g >= 0) {
    c.taken[g] = true;
    def.delivery2_general = g + 1;
    c.note("Delivery Line 2: Primary GenAddress %d <---> Composite%s", g + 1, "\n");
    return true;
  }
  c.note("Delivery Line 2: (-none) <---> Composite%s", "\n");
  return false;
}

// Returns whether an urbanization was found.
bool urbanization(composition& c) {
  imp_def& def = c.def;
  // This records the export side only; the import search below runs whether or not an output
  // column exists.
  def.cass_urb_none = c.plain(kIdCassUrbanization) ? 0 : 1;
  c.note("Urbanization: ");
  if (c.plain(kIdUrbanization) || c.overlaid(kIdUrbanization)) {
    def.urb_composite = 1;
    // The plain declaration wins when the field is declared both ways.
    def.urb_overlay = c.plain(kIdUrbanization) ? 0 : 1;
    c.note("%sINPUT Urbanization\n", def.urb_overlay ? "Overlay " : "");
    return true;
  }
  def.urb_general = c.take_general(kIdCassUrbanization, &def.urb_overlay);
  if (def.urb_general != 0) {
    c.note("%sGenAddress %d\n", def.urb_overlay ? "Overlay " : "Primary ", def.urb_general);
    return true;
  }
  def.urb_none = 1;
  c.note("(-none-)\n");
  return false;
}

}  // namespace

// Runs the steps in a fixed order because each may claim a general line. Flags such as usable are
// raised here but not lowered, so the definition must arrive with them zero. If a mixed
// declaration is found, the code is returned early and g_untaken is left unwritten.
int compose_addresses(imp_def& def, const declared_lines& lines, bool verbose, int* bad_line,
                      bool (&g_untaken)[kGeneralSlots]) {
  composition c{def, lines, verbose, bad_line};
  c.note("+--+ Address Lines (Import/Export) +--+ %s", "\n");
  bool last_complete = false, delivery_complete = false;
  if (int code = import_line(c, kLastLineSearch, &last_complete); code != kDescOk) return code;
  const bool export_last = export_last_line(c);
  if (int code = import_line(c, kDeliverySearch, &delivery_complete); code != kDescOk) return code;
  const bool export_delivery = export_delivery_line(c);
  const bool second = delivery_line_2(c);
  const bool urb = urbanization(c);
  for (int g = 0; g < kGeneralSlots; ++g) {
    // Must follow all claiming steps. A line that is only overlaid is also listed here when no
    // step used it.
    g_untaken[g] = !c.taken[g] && (c.general_plain(g) || c.general_overlaid(g));
  }
  if (last_complete && delivery_complete) {
    // Either direction alone makes the description usable, and an unsuitable one still returns
    // kDescOk; callers must look at the flag.
    def.usable = 1;
    // Last line and delivery line make 2; an urbanization without a second delivery line gives 3.
    // Untaken general lines are not counted.
    def.address_lines = 2 + (second ? 1 : 0) + (urb ? 1 : 0);
    c.note("+--+ Suitable for Import +--+");
    for (int g = 0; g < kGeneralSlots; ++g) {
      if (g_untaken[g])
        c.note("\nWarning: Unmatched general address line %d set at beginning of raw address.%s", g + 1, "");
    }
    c.note("\n");
  } else {
    c.note("+--+ WARNING: Unsuitable for Import +--+%s", "\n");
  }
  if (export_last && export_delivery) {
    def.usable = 1;
    c.note("+--+ Suitable for Export +--+%s%s", "", "\n");
  } else {
    c.note("+--+ WARNING: Unsuitable for Export +--+%s%s", "", "\n");
  }
  return kDescOk;
}

// Builds the recipe text and the matching list of source pointers in one go, in address order:
// untaken general lines, urbanization, delivery, second delivery, last line. The pointers lead
// into the shared record and copy nothing, so they show whatever record is current.
void build_raw_recipe(imp_def& def, const bool (&g_untaken)[kGeneralSlots]) {
  lists_context& ctx = lists();
  raw_address_parts& parts = ctx.parts;
  address_record& rec = ctx.record;
  parts = raw_address_parts{};
  std::string recipe;
  auto item = [&](const std::string& text, const char* source) {
    recipe += text;
    recipe += "\\n";  // a literal backslash and n between items
    // Beyond eight items the text still grows but no further source is stored.
    if (parts.count < 8) parts.part[parts.count++] = source;
  };
  auto general_item = [&](int line) { item("-" + std::to_string(line), rec.general[line - 1]); };
  auto joined = [&](std::initializer_list<int> ids, bool overlay) {
    std::string text;
    for (int id : ids) {
      // Undeclared components are left out, so a last line without a state gives "10/12" rather
      // than "10/11/12".
      const bool has = overlay ? def.overlay_column[id - 1] != -1 : def.field_column[id - 1] != -1;
      if (!has) continue;
      if (!text.empty()) text += "/";
      text += std::to_string(id);
    }
    return text;
  };
  for (int g = 0; g < kGeneralSlots; ++g) {
    if (g_untaken[g]) general_item(g + 1);
  }
  if (def.urb_composite) {
    item("3", rec.field[kIdUrbanization - 1]);
  } else if (def.urb_general != 0) {
    general_item(def.urb_general);
  }
  if (def.delivery_components) {
    // The recipe names the component ids, but the source is the composite delivery slot, not the
    // separate component slots.
    item(joined({4, 5, 6, 8}, def.delivery_overlay), rec.field[kIdDeliveryLine - 1]);
  } else if (def.delivery_composite) {
    item("9", rec.field[kIdDeliveryLine - 1]);
  } else if (def.delivery_general != 0) {
    general_item(def.delivery_general);
  }
  if (def.delivery2_general != 0) general_item(def.delivery2_general);
  if (def.lastline_components) {
    item(joined({10, 11, 12}, def.lastline_overlay), rec.field[kIdLastLine - 1]);
  } else if (def.lastline_composite) {
    item("15", rec.field[kIdLastLine - 1]);
  } else if (def.lastline_general != 0) {
    general_item(def.lastline_general);
  }
  // A recipe longer than the buffer is cut off but still terminated.
  std::snprintf(def.raw_recipe, sizeof def.raw_recipe, "%s", recipe.c_str());
}
