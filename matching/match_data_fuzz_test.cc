// Random and mutated addresses through match_address with the test
// universe's data open: whatever the address holds, the searches end
// decided, with an OBSERVATION of the table and a chosen index that the
// candidate list holds, and the pool, the candidates and the list stay
// within their bounds; and a thread's record carries nothing from one
// address to the next.
//
// Each address is made from its own seed (kSeed plus its number), so a
// failure names the seed and the address; a sanitizer report is preceded
// by them too. The ordinary run takes the first 5,000 addresses; the
// 100,000 take minutes under the sanitizers and run only when asked for
// (ctest -C Fuzz -L fuzz).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "matching/fuzz_testing.h"
#include "matching/lacs_conversion.h"
#include "matching/match_cases_testing.h"
#include "matching/match_entry.h"
#include "matching/match_report.h"
#include "matching/match_testing.h"
#include "matching/observation.h"
#include "matching/request_flags.h"
#include "matching/thread_record.h"
#include "matching/universe_testing.h"
#include "tests/support/test_support.h"
#include "tools/refgen/universe.h"

// The sanitizers' hook, run before a report ends the process; null in a
// build without them.
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace {

using fuzztest::Fuzz;

constexpr unsigned kSeed = 20240612;

// The services of the universe's configuration but EWS, whose file the
// engine reads from the install root: SuiteLink, eLOT, RDI, LACSLink and
// proper case.
constexpr int kServices = 248;

// Every service and the diagnostic notes.
constexpr std::uint32_t kAllServices = MASK_SERVICES | MASK_DIAGNOSTIC;

// The full run of MatchDataFuzz.DISABLED_HundredThousandAddresses; the
// ordinary run takes the first kQuickCount of the same addresses.
constexpr int kQuickCount = 5000;
constexpr int kFullCount = 100000;

struct fuzz_address {
  std::string name;                   // the name line; empty: none
  std::string lines;                  // the address lines joined by LF
  std::uint32_t mask = kAllServices;  // the request mask (request_flags.h)
};

// A street of the universe with the numbers of its ranges and the last
// line of its ZIP, so that an address made of it finds the street.
struct universe_street {
  std::string street;  // "W 34TH ST"
  std::vector<std::string> numbers;
  std::string last_line;  // "NEW YORK NY 10001"
};

// What the addresses are made of.
struct material {
  std::vector<fuzz_address> real;  // the universe's addresses
  std::vector<universe_street> streets;
  std::vector<std::string> words;  // the fuzz words and the universe's name words
  std::vector<std::string> cities, states, zips;
};

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::istringstream in(text);
  for (std::string part; std::getline(in, part, separator);) parts.push_back(part);
  return parts;
}

std::string trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The non-empty parts joined by `separator`.
std::string joined(const std::vector<std::string>& parts, const std::string& separator) {
  std::string text;
  for (const std::string& part : parts) {
    if (part.empty()) continue;
    if (!text.empty()) text += separator;
    text += part;
  }
  return text;
}

std::string testdata(const char* name) {
  return nuvtest::read_file(nuvtest::source_dir() + "/testdata/universe/" + name);
}

// The rows "| ADDRESS | LAST LINE | ..." of the README's table of the
// addresses the universe is meant to match. A firm before the comma is the
// name line; a note in parentheses is dropped; "any address" (of a unique
// ZIP) becomes a street address.
void add_readme_addresses(material& m) {
  const std::string text = testdata("README.md");
  std::istringstream in(text.substr(text.find("## What the addresses are meant to match")));
  for (std::string row; std::getline(in, row);) {
    const std::vector<std::string> cells = split(row, '|');
    if (row.rfind("| ", 0) != 0 || cells.size() < 3 || trimmed(cells[1]) == "address") continue;
    std::string address = trimmed(cells[1].substr(0, cells[1].find('(')));
    if (address == "any address") address = "1 MAIN ST";
    fuzz_address a;
    if (const std::size_t comma = address.find(", "); comma != std::string::npos) {
      a.name = address.substr(0, comma);
      address = address.substr(comma + 2);
    }
    a.lines = address + "\n" + trimmed(cells[2]);
    m.real.push_back(a);
  }
}

// The match cases, with their request masks.
void add_match_cases(material& m) {
  for (const match_cases::match_case& c : match_cases::load()) {
    m.real.push_back({c.name, matchtest::lines_of(c.address), c.mask});
  }
}

void add_numbers(const std::vector<u_range>& ranges, std::vector<std::string>& numbers) {
  for (const u_range& range : ranges) {
    if (!range.name.empty() || range.low == "-DR-") continue;
    numbers.push_back(range.low);
    numbers.push_back(range.high);
  }
}

void add_universe(material& m) {
  std::string error;
  const std::optional<universe> u = parse_universe(nuvtest::read_file(nuvtest::test_universe_file()), error);
  ASSERT_TRUE(u.has_value()) << error;
  auto add_words = [&](const std::string& text) {
    for (const std::string& word : split(text, ' ')) {
      if (!word.empty()) m.words.push_back(word);
    }
  };
  for (const u_state& state : u->states) {
    m.states.push_back(state.code);
    for (const u_city& city : state.cities) {
      m.cities.push_back(city.name);
      if (!city.abbreviation.empty()) m.cities.push_back(city.abbreviation);
    }
    for (const u_non_postal& place : state.non_postal) m.cities.push_back(place.name);
    for (const u_zip& zip : state.zips) m.zips.push_back(zip.zip);
    for (const u_street& s : state.streets) {
      universe_street street;
      street.street = joined({s.predir, s.name, s.suffix, s.postdir}, " ");
      add_numbers(s.ranges, street.numbers);
      if (street.numbers.empty()) street.numbers.push_back("1");
      const auto zip =
          std::find_if(state.zips.begin(), state.zips.end(), [&](const u_zip& z) { return z.zip == s.zip; });
      street.last_line = joined({zip != state.zips.end() ? zip->city : "", state.code, s.zip}, " ");
      add_words(street.street + " " + s.urbanization);
      m.streets.push_back(street);
    }
    for (const u_firm& firm : state.firms) add_words(firm.name);
    for (const u_alias& alias : state.aliases)
      add_words(joined({alias.alias.predir, alias.alias.name, alias.alias.suffix}, " "));
    for (const u_urbanization& urbanization : state.urbanizations) add_words(urbanization.name);
  }
  m.words.insert(m.words.end(), std::begin(fuzztest::kWords), std::end(fuzztest::kWords));
}

const material& fuzz_material() {
  static const material m = [] {
    material made;
    add_readme_addresses(made);
    add_match_cases(made);
    add_universe(made);
    return made;
  }();
  return m;
}

// Unit forms as addresses carry them, well formed or not.
const char* const kUnits[] = {"#12",  "# 12", "APT 5", "3RD FL", "2ND FLOOR", "STE 4500", "STE 4510", "STE 4511",
                              "UNIT", "REAR", "PH",    "BSMT",   "APT 20 C",  "FL 2",     "RM 101",   "#",
                              "APT",  "LOWR", "1/2",   "# A",    "NO 12",     "APT #5",   "#12-B",    "SUITE"};

// Makes the address of one seed: a random address of the universe's words
// (so that the searches run and find candidates) or a mutation of one of
// its real addresses. Draws are sequenced (one a statement, or in a braced
// list), so that a seed makes the same address with any compiler.
class address_maker {
 public:
  address_maker(const material& m, unsigned seed) : m_(m), f_(seed) {}

  // Any request mask, the batch and diagnostic bits too.
  fuzz_address make() {
    fuzz_address a = f_.below(2) == 0 ? random_address() : mutated_address();
    a.mask = static_cast<std::uint32_t>(f_.below(256));
    return a;
  }

 private:
  using words = std::vector<std::string>;

  template <typename T>
  const T& pick(const std::vector<T>& items) {
    return items[f_.below(static_cast<int>(items.size()))];
  }
  const char* unit() { return kUnits[f_.below(sizeof kUnits / sizeof kUnits[0])]; }
  std::string letter() { return std::string(1, static_cast<char>('A' + f_.below(26))); }
  std::string digits(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += static_cast<char>('0' + f_.below(10));
    return text;
  }

  // A primary or box number in one of the shapes addresses give them, or
  // one at the edge of a field's range.
  std::string number() {
    static const char* const kEdges[] = {"65535",      "65536", "32767", "32768", "2147483647", "2147483648",
                                         "4294967296", "0000",  "007",   "-5",    "99999",      "100000"};
    switch (f_.below(10)) {
      case 0: return "0";
      case 1: return std::to_string(1 + f_.below(99));
      case 2: return std::to_string(1 + f_.below(99999));
      case 3: return digits(12 + f_.below(9));
      case 4: return joined({std::to_string(1 + f_.below(999)), letter()}, "");
      case 5: return joined({letter(), std::to_string(1 + f_.below(99))}, "");
      case 6: return joined({std::to_string(1 + f_.below(99)), digits(2)}, "-");
      case 7: return std::to_string(1 + f_.below(99)) + " 1/2";
      case 8: return kEdges[f_.below(sizeof kEdges / sizeof kEdges[0])];
      default: return pick(pick(m_.streets).numbers);
    }
  }

  std::string random_words(int count) {
    words w;
    for (int i = 0; i < count; ++i) w.push_back(f_.below(4) == 0 ? number() : pick(m_.words));
    return joined(w, " ");
  }

  std::string delivery_line(const universe_street& street) {
    switch (f_.below(10)) {
      case 0: return random_words(1 + f_.below(8));
      case 1: {
        const char* const kBoxes[] = {"PO BOX ",    "RR 5 BOX ",      "HC 2 BOX ",
                                      "PSC 3 BOX ", "UNIT 2050 BOX ", "CMR 450 BOX "};
        return joined({kBoxes[f_.below(6)], number()}, "");
      }
      case 2: return f_.below(2) == 0 ? "GENERAL DELIVERY" : "USS GEORGE WASHINGTON";
      case 3: return f_.random_address(12);
      case 4: return f_.random_bytes(1 + f_.below(40));
      default: {
        std::string line = (f_.below(3) == 0 ? number() : pick(street.numbers)) + " " + street.street;
        if (f_.below(3) == 0) line += std::string(" ") + unit();
        return line;
      }
    }
  }

  std::string last_line(const universe_street& street) {
    switch (f_.below(10)) {
      case 0: {
        const std::string& real = pick(m_.real).lines;
        return real.substr(real.rfind('\n') + 1);
      }
      case 1: return joined({pick(m_.cities), pick(m_.states)}, ", ");
      case 2: return joined({pick(m_.cities), pick(m_.states), pick(m_.zips)}, " ");
      case 3: return random_words(1 + f_.below(4));
      case 4: return f_.below(2) == 0 ? pick(m_.zips) : joined({pick(m_.zips), digits(4)}, "-");
      case 5: return f_.below(2) == 0 ? pick(m_.cities) : joined({pick(m_.states), digits(f_.below(10))}, " ");
      default: return street.last_line;
    }
  }

  fuzz_address random_address() {
    const universe_street& street = pick(m_.streets);
    fuzz_address a;
    if (f_.below(4) == 0) a.name = random_words(1 + f_.below(4));
    for (int extra = f_.below(4) == 0 ? 1 + f_.below(2) : 0; extra > 0; --extra)
      a.lines += random_words(1 + f_.below(5)) + "\n";
    a.lines += joined({delivery_line(street), last_line(street)}, "\n");
    return a;
  }

  // Mutations of an address held as lines of words.
  using mutation = void (address_maker::*)(std::vector<words>&);

  words& some_line(std::vector<words>& lines) {
    if (lines.empty()) lines.emplace_back();
    return lines[f_.below(static_cast<int>(lines.size()))];
  }
  int some_word(const words& line) { return line.empty() ? 0 : f_.below(static_cast<int>(line.size())); }

  void drop_word(std::vector<words>& lines) {
    words& l = some_line(lines);
    if (!l.empty()) l.erase(l.begin() + some_word(l));
  }
  void duplicate_word(std::vector<words>& lines) {
    words& l = some_line(lines);
    if (!l.empty()) {
      const int at = some_word(l);
      l.insert(l.begin() + at, l[at]);
    }
  }
  void swap_words(std::vector<words>& lines) {
    words& l = some_line(lines);
    if (l.size() < 2) return;
    const int a = some_word(l);
    std::swap(l[a], l[some_word(l)]);
  }
  // A letter replaced, dropped, doubled or two letters swapped.
  void misspell(std::vector<words>& lines) {
    words& l = some_line(lines);
    if (l.empty()) return;
    std::string& w = l[some_word(l)];
    if (w.empty()) return;
    const std::size_t at = f_.below(static_cast<int>(w.size()));
    switch (f_.below(4)) {
      case 0: w[at] = static_cast<char>('A' + f_.below(26)); break;
      case 1: w.erase(at, 1); break;
      case 2: w.insert(at, 1, w[at]); break;
      default:
        if (at + 1 < w.size()) std::swap(w[at], w[at + 1]);
    }
  }
  void change_number(std::vector<words>& lines) {
    words& l = some_line(lines);
    for (std::string& w : l) {
      if (w.find_first_of("0123456789") != std::string::npos && f_.below(2) == 0) w = number();
    }
  }
  void insert_unit(std::vector<words>& lines) {
    words& l = lines.size() >= 2 ? lines[lines.size() - 2] : some_line(lines);
    const int at = f_.below(static_cast<int>(l.size()) + 1);
    l.insert(l.begin() + at, unit());
  }
  void lower_case(std::vector<words>& lines) {
    const bool all = f_.below(2) == 0;
    for (words& l : lines) {
      for (std::string& w : l) {
        if (!all && f_.below(3) != 0) continue;
        std::transform(w.begin(), w.end(), w.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      }
    }
  }
  void punctuate(std::vector<words>& lines) {
    static const char kMarks[] = ".,-#/&'\"():;";
    words& l = some_line(lines);
    if (l.empty()) return;
    std::string& w = l[some_word(l)];
    const int at = f_.below(static_cast<int>(w.size()) + 1);
    w.insert(at, 1, kMarks[f_.below(sizeof kMarks - 1)]);
  }
  void overlong_word(std::vector<words>& lines) {
    words& l = some_line(lines);
    std::string w = l.empty() ? "X" : l[some_word(l)];
    if (w.empty()) w = "X";
    const std::size_t length = 29 + f_.below(300);
    std::string longer;
    while (longer.size() < length) longer += w;
    l.insert(l.begin() + some_word(l), longer.substr(0, length));
  }
  void many_words(std::vector<words>& lines) {
    words& l = some_line(lines);
    for (int n = 30 + f_.below(40); n > 0; --n) l.push_back(f_.below(3) == 0 ? number() : pick(m_.words));
  }
  void universe_word(std::vector<words>& lines) {
    words& l = some_line(lines);
    if (!l.empty()) l[some_word(l)] = pick(m_.words);
  }
  void random_bytes(std::vector<words>& lines) {
    words& l = some_line(lines);
    const int at = some_word(l);
    l.insert(l.begin() + at, f_.random_bytes(1 + f_.below(6)));
  }
  void drop_line(std::vector<words>& lines) {
    if (lines.size() >= 2) lines.erase(lines.begin() + f_.below(static_cast<int>(lines.size())));
  }
  void swap_lines(std::vector<words>& lines) {
    if (lines.size() >= 2) std::swap(lines[f_.below(static_cast<int>(lines.size()))], lines.back());
  }
  void join_lines(std::vector<words>& lines) {
    if (lines.size() < 2) return;
    const std::size_t at = f_.below(static_cast<int>(lines.size()) - 1);
    lines[at].insert(lines[at].end(), lines[at + 1].begin(), lines[at + 1].end());
    lines.erase(lines.begin() + at + 1);
  }
  void add_line(std::vector<words>& lines) {
    const int at = f_.below(static_cast<int>(lines.size()) + 1);
    lines.insert(lines.begin() + at, split(random_words(1 + f_.below(5)), ' '));
  }

  // Every mutation once; a misspelling and a unit form, which mostly keep
  // the address findable, twice.
  static constexpr mutation kMutations[] = {
      &address_maker::drop_word,     &address_maker::duplicate_word, &address_maker::swap_words,
      &address_maker::misspell,      &address_maker::misspell,       &address_maker::change_number,
      &address_maker::insert_unit,   &address_maker::insert_unit,    &address_maker::lower_case,
      &address_maker::punctuate,     &address_maker::overlong_word,  &address_maker::many_words,
      &address_maker::universe_word, &address_maker::random_bytes,   &address_maker::drop_line,
      &address_maker::swap_lines,    &address_maker::join_lines,     &address_maker::add_line,
  };

  fuzz_address mutated_address() {
    const fuzz_address& real = pick(m_.real);
    std::vector<words> lines;
    for (const std::string& line : split(real.lines, '\n')) lines.push_back(split(line, ' '));
    for (int n = 1 + f_.below(3); n > 0; --n) (this->*kMutations[f_.below(std::size(kMutations))])(lines);
    fuzz_address a;
    a.name = f_.below(8) == 0 ? random_words(1 + f_.below(3)) : real.name;
    // Lines end in LF, now and then in CR LF, or are joined by commas into
    // the one line that the entry splits at its commas.
    const char* const kLineEnds[] = {"\n", "\n", "\n", "\r\n", ", "};
    const char* const end = kLineEnds[f_.below(5)];
    std::vector<std::string> texts;
    for (const words& l : lines) texts.push_back(joined(l, " "));
    a.lines = joined(texts, end);
    return a;
  }

  const material& m_;
  Fuzz f_;
};

fuzz_address address_of_seed(unsigned seed) { return address_maker(fuzz_material(), seed).make(); }

// The address as a C text: name line, then the lines joined by "::".
std::string shown(const fuzz_address& a) {
  std::string text = "name \"";
  auto escaped = [&](const std::string& s) {
    for (const unsigned char c : s) {
      if (c == '\\' || c == '"') {
        text += '\\';
        text += static_cast<char>(c);
      } else if (c >= 0x20 && c < 0x7F) {
        text += static_cast<char>(c);
      } else {
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02X", c);
        text += hex;
      }
    }
  };
  escaped(a.name);
  text += "\" address \"";
  std::string lines = a.lines;
  for (std::size_t at = lines.find('\n'); at != std::string::npos; at = lines.find('\n', at + 2)) {
    lines.replace(at, 1, "::");
  }
  escaped(lines);
  return text + "\"";
}

// The address under way, printed when a sanitizer ends the process.
std::string g_under_way;
void print_under_way() { std::fprintf(stderr, "\nmatch_data_fuzz: the address under way: %s\n", g_under_way.c_str()); }

// Matches the address with its request mask in the calling thread's
// record, as match_request does; `what` names it for a sanitizer report.
// The texts stay alive until the next call, as the slot's line pointers
// need.
const thread_record& match_one(const fuzz_address& address, const std::string& what) {
  static thread_local fuzz_address a;
  a = address;
  g_under_way = what + ", mask " + std::to_string(a.mask) + ", " + shown(a);
  thread_record& r = *current_record();
  set_request_flags(r.request, RECORD_FORM, a.mask, current_service_bytes());
  match_address(a.lines.data(), a.name.empty() ? nullptr : a.name.data(), nullptr);
  return r;
}

template <std::size_t N>
bool ends_within(const char (&field)[N]) {
  return std::memchr(field, '\0', N) != nullptr;
}

// What is wrong with the outcome of r's address once the searches have
// run; empty when nothing is.
std::string outcome_faults(const thread_record& r) {
  std::ostringstream faults;
  const int observation = r.words.observation;
  const int chosen = r.words.chosen;
  const candidate_counters& counters = r.candidates.counters;
  const phy_pool_state& pool = r.pool_state;
  if (observation == OBS_NONE) {
    faults << "OBSERVATION 255, nothing decided; ";
  } else if (observation_name(observation)[0] == '\0') {
    faults << "OBSERVATION " << observation << " is no code of the table; ";
  }
  if (chosen < CHOSEN_STOPPED) faults << "chosen " << chosen << "; ";
  if (chosen > 0 && chosen > counters.listed) faults << "chosen " << chosen << " of " << counters.listed << " listed; ";
  // A chosen candidate and MATCHED go together, but for a LACSLink
  // conversion, which is chosen (index 1) whatever the match status of the
  // address it converts.
  const bool converted = r.words.lacs_result == LAX_CONVERTED || r.words.lacs_result == LAX_CONVERTED_RETRY;
  if ((chosen > 0) != (observation == OBS_MATCHED) && !(converted && chosen == 1)) {
    faults << "chosen " << chosen << " with OBSERVATION " << observation << "; ";
  }
  if (pool.used > PHY_POOL_SIZE) faults << "pool used " << pool.used << "; ";
  if (pool.last < -1 || pool.last >= pool.used || pool.base < -1 || pool.base >= pool.used) {
    faults << "pool last " << pool.last << " base " << pool.base << " of " << pool.used << " used; ";
  }
  if (counters.count < 0 || counters.count > MAX_CANDIDATES) faults << "candidate count " << counters.count << "; ";
  if (counters.listed < 0 || counters.listed > counters.count) {
    faults << "listed " << counters.listed << " of " << counters.count << " candidates; ";
  }
  if (counters.tree_nodes < 0 || counters.tree_nodes > CANDIDATE_TREE_NODES) {
    faults << "tree nodes " << counters.tree_nodes << "; ";
  }
  if (r.candidates.resolution.considered > MAX_CANDIDATES) {
    faults << "considered " << r.candidates.resolution.considered << "; ";
  }
  if (r.data_failure != 0) faults << "a lookup failed in the database; ";
  const int listed = std::clamp(counters.listed, 0, MAX_CANDIDATES);
  for (int i = 0; i < listed; ++i) {
    const match_candidate* c = r.candidates.list[i];
    if (c < r.candidates.items || c >= r.candidates.items + std::clamp(counters.count, 0, MAX_CANDIDATES)) {
      faults << "list entry " << i + 1 << " is no stored candidate; ";
      continue;
    }
    if (c->pool_index < -1 || c->pool_index >= pool.used) {
      faults << "list entry " << i + 1 << " pool index " << c->pool_index << "; ";
    }
    if (!ends_within(c->type_notes) || !ends_within(c->city) || !ends_within(c->zip) || !ends_within(c->zip4) ||
        !ends_within(c->delivery_point) || !ends_within(c->carrier_route) || !ends_within(c->delivery_line) ||
        !ends_within(c->firm) || !ends_within(c->street) || !ends_within(c->primary) || !ends_within(c->secondary) ||
        !ends_within(c->match_method)) {
      faults << "list entry " << i + 1 << " has a text without its end; ";
    }
  }
  return faults.str();
}

// Log entries that the engine writes on purpose for an input beyond a
// limit of the record: not faults.
const char* const kInputLimitEntries[] = {
    // The city tokens of the last line, joined, pass the 127 characters of
    // city_text (a city word of 128 characters and its neighbours).
    "*** ERROR -1 *** resolve_city() ***\nOVERFLOW\n",
};

// The log text `added` when it holds an error entry other than those of
// kInputLimitEntries, else "".
std::string logged_errors(std::string added) {
  for (const std::string entry : kInputLimitEntries) {
    for (std::size_t at = added.find(entry); at != std::string::npos; at = added.find(entry)) {
      added.erase(at, entry.size());
    }
  }
  return added.find("ERROR") == std::string::npos ? "" : "logged " + added;
}

// Checks addresses one after another, each right after its match: the
// bounds of the analysis, the outcome and what the match logged. Counts
// how many addresses ended with candidates and with a match, since the
// fuzz must reach the searches, not only the early stops.
class outcome_checker {
 public:
  explicit outcome_checker(const universe_test::universe_engine& session)
      : session_(session), log_size_(session.log().size()) {}

  // Checks the address matched last (g_under_way names it) and records a
  // failure naming it. Returns false once the run should stop: after a
  // fatal failure or the tenth failing address.
  bool check(const thread_record& r) {
    constexpr int kFailuresShown = 10;
    SCOPED_TRACE(g_under_way);
    fuzztest::expect_analysis_bounded(r);
    if (testing::Test::HasFatalFailure()) return false;
    std::string faults = outcome_faults(r);
    const std::string log = session_.log();
    if (log.size() > log_size_) faults += logged_errors(log.substr(log_size_));
    log_size_ = log.size();
    if (!faults.empty()) {
      ADD_FAILURE() << g_under_way << ": " << faults;
      ++failures_;
    }
    with_candidates += r.candidates.counters.listed > 0;
    matched += r.words.observation == OBS_MATCHED;
    return failures_ < kFailuresShown;
  }

  int with_candidates = 0;
  int matched = 0;

 private:
  const universe_test::universe_engine& session_;
  std::size_t log_size_;
  int failures_ = 0;
};

// Matches and checks the addresses of seeds first .. first + count - 1.
void match_seeds(outcome_checker& checker, unsigned first, int count) {
  for (int i = 0; i < count; ++i) {
    const unsigned seed = first + static_cast<unsigned>(i);
    if (!checker.check(match_one(address_of_seed(seed), "seed " + std::to_string(seed)))) return;
  }
}

// The request flags persist in the thread's record: the tests put back
// those of the cases before them.
class MatchDataFuzz : public testing::Test {
 protected:
  void SetUp() override {
    saved_request_ = current_record()->request;
    if (__sanitizer_set_death_callback != nullptr) __sanitizer_set_death_callback(&print_under_way);
    ASSERT_FALSE(fuzz_material().real.empty());
    ASSERT_FALSE(fuzz_material().streets.empty());
  }
  void TearDown() override {
    if (__sanitizer_set_death_callback != nullptr) __sanitizer_set_death_callback(nullptr);
    current_record()->request = saved_request_;
  }
  universe_test::universe_engine session_{kServices};
  request_flags saved_request_;
};

TEST_F(MatchDataFuzz, RandomAndMutatedAddressesEndDecided) {
  outcome_checker checker(session_);
  match_seeds(checker, kSeed, kQuickCount);
  EXPECT_GT(checker.with_candidates, kQuickCount / 10);
  EXPECT_GT(checker.matched, kQuickCount / 20);
}

// The full run: its own CTest entry, nuv_matching_data_fuzz (label "fuzz",
// configuration Fuzz).
TEST_F(MatchDataFuzz, DISABLED_HundredThousandAddresses) {
  outcome_checker checker(session_);
  match_seeds(checker, kSeed, kFullCount);
  EXPECT_GT(checker.with_candidates, kFullCount / 10);
  EXPECT_GT(checker.matched, kFullCount / 20);
}

// The match report of the address with every listed candidate, and the
// counts of its candidates and pool records.
std::string report(const thread_record& r) {
  return match_report(r, true) + "COUNT=" + std::to_string(r.candidates.counters.count) +
         "\nPOOL=" + std::to_string(r.pool_state.used) + "\n";
}

// 10,000 addresses on one thread between two matches of each real address
// change nothing in its report, and never fill the pool.
TEST_F(MatchDataFuzz, TenThousandAddressesLeaveNothingBehind) {
  const std::vector<fuzz_address>& real = fuzz_material().real;
  outcome_checker checker(session_);
  std::vector<std::string> before;
  for (std::size_t i = 0; i < real.size(); ++i) {
    const thread_record& r = match_one(real[i], "real address " + std::to_string(i));
    (void)checker.check(r);
    before.push_back(report(r));
  }
  constexpr unsigned kBetweenSeed = kSeed + kFullCount;
  match_seeds(checker, kBetweenSeed, 10000);
  if (HasFatalFailure()) return;
  for (std::size_t i = 0; i < real.size(); ++i) {
    EXPECT_EQ(report(match_one(real[i], "real address " + std::to_string(i))), before[i]) << g_under_way;
  }
  EXPECT_EQ(session_.log().find("TOO MANY CANDIDATES"), std::string::npos);
}

}  // namespace
