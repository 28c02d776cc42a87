// nuvdiag lines KEY=VALUE...: the lines the address-line builders make
// (ams_line_set and ams_line_lst) from the fields given, one line:
//   CODE<TAB>LINE ONE<TAB>LINE TWO<TAB>LINE THREE<TAB>LAST LINE
// CODE is the auxiliary-line code of ams_line_set. Fields not given are
// empty; nlines defaults to 1, spacing to 0 and options to 27.
#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

#include "common/address_lines.h"
#include "tools/nuvdiag/command.h"

namespace {

// Turns KEY=VALUE arguments into one set of address fields and prints what the line builders make
// of them. A field keeps its default until an argument names it, and a repeated key keeps its last
// value. The key tables hold member pointers, so one loop per table stores a value without a
// branch for each field. Nothing is built until every argument has been accepted.
struct line_fields {
  std::string type = "S", urb, alt, firm, pno, pre, name, sfx, post, unit, sno, sec, pmb, city, state, zip,
              zip4;
  int nlines = 1;
  int spacing = 0;
  int options = kLineOptionsDefault;
};

// The keys of the command: each binds to one text or one number.
struct text_key {
  std::string_view key;
  std::string line_fields::*field;
};
constexpr text_key kTextKeys[] = {
    {"type", &line_fields::type}, {"urb", &line_fields::urb},   {"alt", &line_fields::alt},
    {"firm", &line_fields::firm}, {"pno", &line_fields::pno},   {"pre", &line_fields::pre},
    {"name", &line_fields::name}, {"sfx", &line_fields::sfx},   {"post", &line_fields::post},
    {"unit", &line_fields::unit}, {"sno", &line_fields::sno},   {"sec", &line_fields::sec},
    {"pmb", &line_fields::pmb},   {"city", &line_fields::city}, {"state", &line_fields::state},
    {"zip", &line_fields::zip},   {"zip4", &line_fields::zip4},
};
struct number_key {
  std::string_view key;
  int line_fields::*field;
};
constexpr number_key kNumberKeys[] = {
    {"nlines", &line_fields::nlines}, {"spacing", &line_fields::spacing}, {"options", &line_fields::options}};

// Looks the key up among the texts, then the numbers; false means an unknown key or a bad number.
// A text may be empty, so "type=" replaces the default "S" with nothing.
bool assign(line_fields& fields, std::string_view key, std::string_view value) {
  for (const text_key& k : kTextKeys) {
    if (k.key != key) continue;
    fields.*k.field = std::string(value);
    return true;
  }
  for (const number_key& k : kNumberKeys) {
    if (k.key != key) continue;
    // The end check makes the whole value count: "2" is taken, while "2x", "+2", " 2" and an empty
    // value are refused.
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), fields.*k.field);
    return error == std::errc() && end == value.data() + value.size();
  }
  return false;
}

int run_lines(const std::vector<std::string_view>& args) {
  line_fields f;
  for (std::string_view arg : args) {
    const std::size_t equals = arg.find('=');
    // Only the first '=' splits, so "firm=A=B" stores "A=B" under firm.
    if (equals == std::string_view::npos || !assign(f, arg.substr(0, equals), arg.substr(equals + 1))) {
      return diag_usage_error("lines", "bad field '" + std::string(arg) + "' (see nuvdiag help)");
    }
  }
  // The options are no argument of ams_line_set, so they are set before it runs.
  ams_aux_ctrl(f.options);
  address_line_area area;
  const char* code =
      ams_line_set(area, f.type.c_str(), f.urb.c_str(), f.alt.c_str(), f.firm.c_str(), f.pno.c_str(),
                   f.pre.c_str(), f.name.c_str(), f.sfx.c_str(), f.post.c_str(), f.unit.c_str(),
                   f.sno.c_str(), f.sec.c_str(), f.pmb.c_str(), f.state.c_str(), f.nlines, f.spacing);
  // The last line has its own builder; state goes to both calls, city and ZIP only to this one.
  ams_line_lst(area.last, sizeof area.last, f.city.c_str(), f.state.c_str(), f.zip.c_str(), f.zip4.c_str());
  std::printf("%s\t%s\t%s\t%s\t%s\n", code, area.one, area.two, area.three, area.last);
  return 0;
}

NUVDIAG_COMMAND("lines",
                "KEY=VALUE... (type urb alt firm pno pre name sfx post unit sno sec pmb city state zip zip4 "
                "nlines spacing options)",
                "address lines: CODE TAB ONE TAB TWO TAB THREE TAB LAST (unit: designator, sno: unit number, "
                "sec: secondary text)",
                run_lines);

}  // namespace
