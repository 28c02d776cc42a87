// Command-line switches of the batch programs (presort, ovddup, ovsvc).
//
// Each switch is an argument of its own: a minus sign and one letter. A
// switch takes the next argument as its value unless there is none or that
// argument has the form of a switch itself (a minus sign, one printable
// character and nothing more), so a negative number is never a value.
//
// Thread-safety: pure functions.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

// One switch a program accepts.
struct switch_spec {
  char letter;
  // The failure text when the switch comes without a value; nullptr for a
  // switch whose value is optional (it still takes a following non-switch
  // word, which the program may ignore).
  const char* missing_value;
};

struct switch_value {
  char letter;
  bool has_value;
  std::string value;
};

// Parses args (the arguments after the program name) against the program's
// switches. Returns true with every switch given, in order, in *out; or
// false with *failure set to the first failure:
//   "ERROR -- bad syntax after \"ARG\""  an argument that is not a minus
//                                      sign and one printable non-blank
//                                      character;
//   "ERROR -- unknown switch -L"        a letter the program does not know;
//   the switch's missing_value text     a value required and not given.
[[nodiscard]] bool parse_switches(std::span<const switch_spec> switches, std::span<const std::string_view> args,
                                  std::vector<switch_value>* out, std::string* failure);

// True when text has the form of a switch: '-' and one printable character.
bool has_switch_form(std::string_view text);

// Reads leading decimal digits of text (an optional minus sign first);
// anything else gives 0, as the programs read their integer switches.
int switch_integer(std::string_view text);

}  // namespace shell
