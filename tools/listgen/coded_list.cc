/*
 * Generates a mailing list of coded records from name sections and the streets of a universe,
 * together with each record's category and the number of duplicates planted in it. The entry
 * function collects the usable streets and hands them to a generator, which writes single records
 * and groups of related ones until the wanted number is reached, and then joins them into the file
 * text. All choices come from one seeded random source, so the order of the draws is part of the
 * result. The generator's readiness must be checked before it runs.
 */
#include "tools/listgen/coded_list.h"

#include <cstdio>
#include <optional>
#include <random>

#include "common/firm_words.h"
#include "dedupe/list_record_fields.h"
#include "tools/refgen/universe.h"

namespace {

// Where records of one group live.
struct address_slot {
  std::string delivery;  // "NUMBER STREET"
  std::string zip, zip4, city, state;
};

struct street_ref {
  std::string name;  // predir, name, suffix, postdir joined
  std::string zip, city, state;
};

// Group kinds.
enum group_kind : int {
  kExactCopies,
  kNicknames,
  kMisspelt,
  kUnits,
  kHighrise,
  kFirms,
  kJuniorSenior,
  kGroupKinds,
};

// Keeps the last four digits and pads with zeros: 42 gives "0042" and 12345 gives "2345". The
// value must not be negative.
std::string four_digits(int value) {
  std::string out = std::to_string(value % 10000);
  return std::string(4 - out.size(), '0') + out;
}

std::vector<std::string> column(const name_sections& sections, const char* section, std::size_t index) {
  std::vector<std::string> out;
  const auto found = sections.find(section);
  if (found == sections.end()) return out;
  for (const auto& row : found->second) {
    // Rows too short for the column are passed over, and so are names that are also firm words,
    // which could make a person look like a firm. A missing section gives an empty column, which
    // ready() then reports.
    if (row.size() > index && !firm_word_known(row[index])) out.push_back(row[index]);
  }
  return out;
}

class generator {
 public:
  // Options and output are held by reference and must outlive the generator. The output has to
  // start empty, because line_ends_ is indexed by the position in its lines.
  generator(const coded_options& o, const name_sections& s, std::vector<street_ref> streets, coded_list* out)
      : options_(o), streets_(std::move(streets)), out_(*out), random_(o.seed) {
    first_names_ = column(s, "first names", 0);
    surnames_ = column(s, "surnames", 0);
    const auto nick = s.find("nicknames");
    if (nick != s.end()) {
      for (const auto& row : nick->second) {
        if (row.size() > 1) nicknames_.emplace_back(row[0], row[1]);
      }
    }
    const auto miss = s.find("misspellings");
    if (miss != s.end()) {
      for (const auto& row : miss->second) {
        if (row.size() > 1) misspellings_.emplace_back(row[0], row[1]);
      }
    }
  }

  // Must hold before run(): any() draws an index below the size of its list, and an empty list has
  // none.
  bool ready(std::string* error) const {
    if (first_names_.empty() || surnames_.empty() || nicknames_.empty() || misspellings_.empty() ||
        streets_.empty()) {
      *error = "the description needs first names, surnames, nicknames and misspellings, the universe streets";
      return false;
    }
    return true;
  }

  void run() {
    while (static_cast<std::int64_t>(out_.lines.size()) < options_.records) {
      // The chance is taken per turn, not per record: a dup_rate of 0.25 starts a group in one
      // turn of ten. Some kinds plant no duplicates, so the rate reached is only near the one
      // asked for.
      if (uniform() < options_.dup_rate / 2.5) {
        group(static_cast<group_kind>(pick(kGroupKinds)));
      } else {
        single();
      }
    }
    finish();
  }

 private:
  // Each call moves the shared random source on, so a draw added or removed anywhere changes
  // everything after it. The standard leaves the distributions' method open, so another library
  // may give another list for the same seed.
  double uniform() { return std::uniform_real_distribution<double>(0.0, 1.0)(random_); }
  std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }
  template <class T>
  const T& any(const std::vector<T>& v) {
    return v[pick(v.size())];
  }
  // At least 1 when a group starts, since run() has just checked that records are missing. Groups
  // cap their size by it to end exactly on the wanted number.
  std::int64_t room() const { return options_.records - static_cast<std::int64_t>(out_.lines.size()); }

  address_slot new_slot() {
    const street_ref& s = any(streets_);
    address_slot a;
    // The number rises with each slot and is never used twice, so two slots cannot share a
    // delivery line by chance, even on the same street.
    a.delivery = std::to_string(++street_number_) + " " + s.name;
    a.zip = s.zip;
    a.zip4 = four_digits(static_cast<int>(pick(9999)) + 1);
    a.city = s.city;
    a.state = s.state;
    return a;
  }

  // A matched category: 2, 3 or an automation category 4 to 8.
  int matched_category() {
    const double r = uniform();
    if (r < 0.15) return 2;
    if (r < 0.30) return 3;
    // Categories 4 to 8 share the remaining 70 percent evenly, 14 percent each.
    return 4 + static_cast<int>(pick(5));
  }

  std::string person() { return any(first_names_) + " " + any(surnames_); }

  // Writes one record; a counted duplicate when `duplicate`.
  void record(int category, const std::string& name, const std::string& company, const address_slot& a,
              const std::string& unit = "", bool highrise = false) {
    // Indexed by category, which must be 0 to 8.
    static constexpr const char* kLetters[] = {"nz", "ps", "pn", "ps", "av", "am", "an", "aa", "au"};
    const std::string number = std::to_string(out_.lines.size() + 1);
    std::string code = std::to_string(category) + kLetters[category];
    std::string delivery = a.delivery + (unit.empty() ? "" : "  " + unit);
    std::string last = a.city + " " + a.state + " " + a.zip;
    std::string routing;
    // The higher the category, the more the record carries: from 4 on the ZIP+4 goes into the last
    // line and the routing digits, 3 has the four digits in its code only, and 2 and 1 have just
    // the ZIP.
    if (category >= 4) {
      code += highrise ? " Q=HS F=H R=C001 D=12" : " Q=S F=S R=C001 D=12";
      last += "-" + a.zip4;
      routing = a.zip + a.zip4 + "12C";
    } else if (category == 3) {
      code += " Q=S F=P1 P=" + a.zip4 + "00 R=C001";
      routing = a.zip;
    } else if (category == 2) {
      code += " Q=S";
      routing = a.zip;
    } else if (category == 1) {
      routing = a.zip;
    } else {
      // An unmatched record loses its delivery line and ZIP and keeps at most the city. The slot's
      // delivery line is still written in a later field.
      delivery.clear();
      last = uniform() < 0.5 ? "" : a.city;
    }
    std::string echo_name = name;
    std::string echo_note = "NOTE " + number;
    // Without odd the draw is not made at all, so the same seed gives a different list with and
    // without it. The texts bring line breaks and quotes inside a field, and single bytes above
    // 0x7F that are not valid UTF-8 here.
    if (options_.odd && uniform() < 0.2) {
      echo_note = "LINE ONE\r\nLINE \"TWO\"\nCAF\xC9";
      echo_name = name + " \xD1";
    }
    std::string line;
    append_list_record(&line, {number, code, name, company, "", delivery, last, routing, "", a.delivery, last, "", "",
                               "", "", echo_name, echo_note});
    out_.lines.push_back(line);
    out_.categories.push_back(category);
    // Lines, categories and line ends grow together, one entry per record; finish() relies on the
    // same index in lines and line ends.
    line_ends_.push_back(options_.odd && uniform() < 0.1 ? "\n" : "\r\n");
  }

  void single() {
    const double r = uniform();
    // Three percent get category 0, seven percent category 1 and the rest a matched one.
    const int category = r < 0.03 ? 0 : r < 0.10 ? 1 : matched_category();
    std::string name = person();
    if (options_.odd && uniform() < 0.05) name += " JOS\xC9";
    record(category, name, "", new_slot());
  }

  void group(group_kind kind) {
    // Category, address and names are drawn once for the whole group, before the kind is looked
    // at, so its records agree in all that the kind does not vary.
    const int category = matched_category();
    const address_slot a = new_slot();
    const std::string first = any(first_names_);
    const std::string last = any(surnames_);
    switch (kind) {
      case kExactCopies: {
        // Two or three copies, or a single one when only one record is missing; that one adds 0
        // duplicates.
        const int copies = static_cast<int>(std::min<std::int64_t>(2 + pick(2), room()));
        for (int i = 0; i < copies; ++i) record(category, first + " " + last, "", a);
        out_.duplicates += copies - 1;
        break;
      }
      case kNicknames: {
        // A pair does not fit when one record is missing, so a single record fills the place.
        if (room() < 2) return single();
        const auto& [name, nickname] = any(nicknames_);
        record(category, name + " " + last, "", a);
        record(category, nickname + " " + last, "", a);
        ++out_.duplicates;
        break;
      }
      case kMisspelt: {
        if (room() < 2) return single();
        const auto& [right, wrong] = any(misspellings_);
        record(category, first + " " + right, "", a);
        record(category, first + " " + wrong, "", a);
        ++out_.duplicates;
        break;
      }
      case kUnits: {
        // Other people in other units: last names of other initials.
        const int units = static_cast<int>(std::min<std::int64_t>(2 + pick(3), room()));
        std::string used;
        for (int i = 0; i < units; ++i) {
          std::string surname = any(surnames_);
          while (used.find(surname[0]) != std::string::npos) surname = any(surnames_);
          // Collects the initials used so far, so no two people in the group share one. They are
          // different people, and no duplicate is counted.
          used += surname[0];
          record(category, any(first_names_) + " " + surname, "", a, "APT " + std::to_string(i + 1));
        }
        break;
      }
      case kHighrise: {
        const int records = static_cast<int>(std::min<std::int64_t>(2 + pick(2), room()));
        address_slot b = a;
        for (int i = 0; i < records; ++i) {
          // The first record keeps the slot's ZIP+4 and each later one is 7 higher, wrapping at
          // 10000: "9995" is followed by "0002". These records count as duplicates all the same.
          b.zip4 = four_digits((std::stoi(a.zip4) + i * 7) % 10000);
          record(4, first + " " + last, "", b, "", true);
        }
        out_.duplicates += records - 1;
        break;
      }
      case kFirms: {
        if (room() < 2) return single();
        static constexpr const char* kForms[][2] = {{"%s ACCOUNTING INC", "%s ACCTG"},
                                                    {"%s BAKERY", "%s BAKERY LLC"}};
        const auto& form = kForms[pick(2)];
        char a_name[96];
        char b_name[96];
        // The surname stands in as the firm's name, in two spellings of one firm; the person's
        // name stays empty. A text too long for the buffer is cut at 95 characters.
        std::snprintf(a_name, sizeof a_name, form[0], last.c_str());
        std::snprintf(b_name, sizeof b_name, form[1], last.c_str());
        record(category, "", a_name, a);
        record(category, "", b_name, a);
        ++out_.duplicates;
        break;
      }
      case kJuniorSenior: {
        if (room() < 2) return single();
        // Father and son at one address differ only in the suffix, so the pair is left out of the
        // duplicate count.
        record(category, first + " " + last + " JR", "", a);
        record(category, first + " " + last + " SR", "", a);
        break;
      }
      default:
        break;
    }
  }

  // Joins the records into the file, each with its line end; with odd
  // lines, the last one has none.
  void finish() {
    for (std::size_t i = 0; i < out_.lines.size(); ++i) {
      const std::string& line = out_.lines[i];
      // Takes off the two-character line end that the record was written with, so that the drawn
      // one can follow. The entries in lines keep their own.
      const std::string text = line.substr(0, line.size() - 2);
      const bool last = i + 1 == out_.lines.size();
      out_.text += text + (options_.odd && last ? "" : line_ends_[i]);
    }
  }

  const coded_options& options_;
  std::vector<street_ref> streets_;
  coded_list& out_;
  std::mt19937_64 random_;
  std::vector<std::string> first_names_, surnames_;
  std::vector<std::pair<std::string, std::string>> nicknames_, misspellings_;
  std::vector<std::string> line_ends_;
  std::int64_t street_number_ = 0;
};

// Empty parts leave no double space: "N", "MAIN", "ST" and an empty postdir give "N MAIN ST".
std::string join_street(const u_street& s) {
  std::string out;
  for (const std::string* part : {&s.predir, &s.name, &s.suffix, &s.postdir}) {
    if (!part->empty()) out += (out.empty() ? "" : " ") + *part;
  }
  return out;
}

}  // namespace

bool generate_coded_list(const coded_options& options, const name_sections& sections, std::string_view universe_json,
                         coded_list* out, std::string* error) {
  const std::optional<universe> u = parse_universe(std::string(universe_json), *error);
  if (!u) return false;
  std::vector<street_ref> streets;
  for (const u_state& state : u->states) {
    for (const u_street& street : state.streets) {
      std::string city;
      for (const u_zip& zip : state.zips) {
        // The city comes from the state's ZIP entries. A street whose ZIP is not among them, or
        // that has no name, is left out below.
        if (zip.zip == street.zip) city = zip.city;
      }
      if (!city.empty() && !street.name.empty()) streets.push_back({join_street(street), street.zip, city, state.code});
    }
  }
  generator g(options, sections, std::move(streets), out);
  // On this failure nothing has been written to the output yet.
  if (!g.ready(error)) return false;
  g.run();
  return true;
}
