// nuvdiag subcommands of the matching engine's delivery-line analysis:
// the tokens of an address and the parse of its delivery lines. The
// address is given as its lines joined by "::"; it is matched without the
// reference data (the last line is read from its tokens, no search runs).
#include <cstdio>
#include <string>
#include <vector>

#include "matching/match_entry.h"
#include "matching/thread_record.h"
#include "tools/nuvdiag/command.h"
#include "tools/nuvdiag/diag_address.h"

namespace {

std::string line_marks(const input_token& tok) {
  std::string marks;
  if (tok.line_first != 0) marks += 'F';
  if (tok.line_last != 0) marks += 'L';
  return marks.empty() ? "-" : marks;
}

std::string forms_of(const input_token& tok) {
  std::string forms;
  for (int i = 0; i < tok.form_count; ++i) {
    if (!forms.empty()) forms += ' ';
    forms += tok.form_kind[i];
    forms += ':';
    forms += tok.form_text[i];
  }
  return forms;
}

// One line per token: N, text, line marks (F first, L last), shape, kind,
// word, form, mark and Puerto Rico flags (hex), standard form, Puerto Rico
// value, name word, alternate forms (KIND:TEXT, blank-separated).
int run_tokens(const std::vector<std::string_view>& args) {
  if (args.size() != 1) return diag_usage_error("tokens", "expects one \"LINE1::LINE2::...\"");
  const thread_record* r = diag_match_address(args[0]);
  if (r == nullptr) return 1;
  for (int t = 0; t < r->analysis.token_count; ++t) {
    const input_token& tok = r->tokens[t];
    std::printf("%d\t%s\t%s\t%d\t%d\t%02X\t%02X\t%02X\t%02X\t%s\t%s\t%d\t%s\n", t + 1, tok.text,
                line_marks(tok).c_str(), tok.shape, tok.kind, tok.word_flags, tok.form_flags, tok.mark_flags,
                tok.pr_flags, tok.std_form, tok.pr_value, tok.name_word, forms_of(tok).c_str());
  }
  return 0;
}

const char* role_name(int role) {
  static const char* const names[] = {"none", "street", "unit", "last-line", "urbanization", "after-street"};
  return role >= 0 && role <= ROLE_AFTER_STREET ? names[role] : "?";
}

// Publication 28 abbreviation of a route kind.
const char* route_name(int kind) {
  switch (kind) {
    case ROUTE_RURAL:
      return "RR";
    case ROUTE_HIGHWAY_CONTRACT:
      return "HC";
    default:
      return "?";
  }
}

void print_street(const char* label, int n, const street_reading& s) {
  std::printf("%s\t%d\t%s\t%s\t%s\t%s\t%s\n", label, n, s.number, s.predir, s.name, s.suffix, s.postdir);
}

// type TAB letter TAB has-number TAB kinds (hex) TAB observation; then
// "line N ROLE FIRST-LAST", "street N NUMBER PREDIR NAME SUFFIX POSTDIR",
// "unit N DESIGNATOR NUMBER DESIGNATOR NUMBER", "alternate REASON ..." of
// the single reading, "pmb NUMBER", "route KIND NUMBER" of a rural route
// (RR) or highway contract (HC), and "box NUMBER" when present.
int run_parse(const std::vector<std::string_view>& args) {
  if (args.size() != 1) return diag_usage_error("parse", "expects one \"LINE1::LINE2::...\"");
  const thread_record* r = diag_match_address(args[0]);
  if (r == nullptr) return 1;
  const delivery_parse& p = r->parse;
  std::printf("type\t%c\t%d\t%02X\t%s\n", r->analysis.record_type, p.has_number, r->analysis.forms.form_bits,
              observation_name(r->words.observation));
  for (int i = 0; i < r->lines.line_count; ++i) {
    const token_line& line = r->lines.lines[i];
    std::printf("line\t%d\t%s\t%d-%d\n", i + 1, role_name(line.role), line.first + 1, line.last + 1);
  }
  for (int i = 0; i < p.street_count; ++i) print_street("street", i + 1, p.street_readings[i]);
  for (int i = 0; i < p.unit_count; ++i) {
    const unit_reading& u = p.unit_readings[i];
    std::printf("unit\t%d\t%s\t%s\t%s\t%s\n", i + 1, u.designator_text[0], u.number[0], u.designator_text[1],
                u.number[1]);
  }
  if (p.single_reading != 0 && p.alt_reason != ALT_NONE) print_street("alternate", p.alt_reason, p.alt_street);
  if (r->words.pmb[0] != '\0') std::printf("pmb\t%s\n", r->words.pmb);
  const delivery_forms& forms = r->analysis.forms;
  if (forms.route_kind != 0) std::printf("route\t%s\t%d\n", route_name(forms.route_kind), forms.route_number);
  if (p.box_number[0] != '\0') std::printf("box\t%s\n", p.box_number);
  return 0;
}

NUVDIAG_COMMAND("tokens", "\"LINE1::LINE2::...\"", "the tokens of an address: classes, standard forms, form bits",
                &run_tokens);
NUVDIAG_COMMAND("parse", "\"LINE1::LINE2::...\"",
                "record type, line roles, street and unit readings, route and box of an address", &run_parse);

}  // namespace
