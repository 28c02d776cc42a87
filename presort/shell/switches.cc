/*
 * Turns a program's argument list into switch and value pairs in one left-to-right pass that stops
 * at the first failure, and reads integers out of text. Two tests divide the work: the strict one
 * decides whether an argument may start a switch, the looser one whether the next argument may be
 * its value.
 */
#include "presort/shell/switches.h"

#include <cctype>
#include <climits>

namespace shell {
namespace {

const switch_spec* find_switch(std::span<const switch_spec> switches, char letter) {
  for (const switch_spec& s : switches) {
    if (s.letter == letter) return &s;
  }
  return nullptr;
}

// Differs from has_switch_form only in the blank: minus and space is not a switch here and not a
// value there, so after a switch with an optional value it ends as bad syntax.
bool is_switch_syntax(std::string_view arg) {
  return arg.size() == 2 && arg[0] == '-' && std::isgraph(static_cast<unsigned char>(arg[1]));
}

}  // namespace

bool has_switch_form(std::string_view text) {
  return text.size() == 2 && text[0] == '-' && std::isprint(static_cast<unsigned char>(text[1]));
}

bool parse_switches(std::span<const switch_spec> switches, std::span<const std::string_view> args,
                    std::vector<switch_value>* out, std::string* failure) {
  out->clear();
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (!is_switch_syntax(arg)) {
      *failure = "ERROR -- bad syntax after \"" + std::string(arg) + "\"";
      return false;
    }
    const switch_spec* spec = find_switch(switches, arg[1]);
    if (spec == nullptr) {
      *failure = std::string("ERROR -- unknown switch -") + arg[1];
      return false;
    }
    switch_value v{arg[1], false, {}};
    if (i + 1 < args.size() && !has_switch_form(args[i + 1])) {
      v.has_value = true;
      v.value = std::string(args[++i]);
    } else if (spec->missing_value != nullptr) {
      *failure = spec->missing_value;
      return false;
    }
    out->push_back(std::move(v));
  }
  return true;
}

int switch_integer(std::string_view text) {
  size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) ++i;
  long long value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    value = value * 10 + (text[i] - '0');
    // Checked after each digit, so value stays below about ten times INT_MAX and cannot overflow a
    // long long.
    if (value > INT_MAX) return 0;  // beyond an int: not a number the programs take
  }
  return static_cast<int>(negative ? -value : value);
}

}  // namespace shell
