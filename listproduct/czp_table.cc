/*
 * Answers which state and city belong to a ZIP, from one table held for the whole process. Both
 * valid_zip and city_agrees go through czp_lookup, which loads the table when first needed, finds
 * the record and cuts it into its fields. The table and the last lookup are shared state and must
 * be reset together, or a remembered index would outlive its table.
 */
#include "listproduct/czp_table.h"

#include <string>

#include "common/paths.h"
#include "common/similarity.h"
#include "common/state_table.h"

const name_table_layout czp_layout = {"czp.dat", "czp", "init_czp()", 48, 5, 5, 43, -10};

namespace {

constexpr int kCityAgrees = 70;
constexpr std::size_t kAbbreviatedAbove = 13;  // a longer city name also has an abbreviated one
constexpr std::size_t kLongestCutCity = 31;     // a longer city text has no state cut from it

name_table& czp() {
  static name_table table(czp_layout);
  return table;
}

struct last_lookup {
  std::string zip;
  // A negative index is remembered too, so asking again for a ZIP the table lacks costs no second
  // search.
  std::int64_t index = -1;
};

last_lookup& last() {
  static last_lookup remembered;
  return remembered;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

bool all_digits(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool similar(std::string_view a, std::string_view b) {
  return similarity(std::string(a).c_str(), std::string(b).c_str()) >= kCityAgrees;
}

bool agrees_with(std::string_view city, const czp_record& record) {
  if (similar(city, record.city)) return true;
  return record.city.size() > kAbbreviatedAbove && similar(city, record.abbreviation);
}

}  // namespace

int init_czp() { return czp().load(nuv_path("bin")); }

void reset_czp() {
  czp().reset();
  last() = last_lookup{};
}

bool czp_lookup(std::string_view zip5, czp_record* record) {
  if (init_czp() != 0) return false;
  last_lookup& l = last();
  if (l.zip != zip5) {
    l.zip.assign(zip5);
    l.index = czp().find(zip5);
  }
  if (l.index < 0) return false;
  record->zip = czp().key(l.index);
  const std::string_view rest = czp().value(l.index);  // state, city, abbreviation; trailing blanks cut
  record->state = rest.substr(0, 2);
  // Offsets count from behind the ZIP, so 2 and 30 are bytes 7 and 35 of the record. With its
  // trailing blanks cut, the value can end before either field, and substr throws when its start
  // lies past the end; hence the size tests.
  record->city = rest.size() > 2 ? trim(rest.substr(2, 28)) : std::string_view();
  record->abbreviation = rest.size() > 30 ? trim(rest.substr(30, 13)) : std::string_view();
  return true;
}

bool valid_zip(std::string_view text, std::string* zip5) {
  const bool five = text.size() == 5 && all_digits(text);
  const bool nine = text.size() == 9 && all_digits(text);
  const bool joined = text.size() == 10 && text[5] == '-' && all_digits(text.substr(0, 5)) && all_digits(text.substr(6));
  if (!five && !nine && !joined) return false;
  czp_record record;
  // A well-formed ZIP that is not in the table fails here, and *zip5 keeps its old value.
  if (!czp_lookup(text.substr(0, 5), &record)) return false;
  zip5->assign(text.substr(0, 5));
  return true;
}

bool city_agrees(std::string_view city, std::string_view zip5, bool* state_cut) {
  *state_cut = false;
  czp_record record;
  if (!czp_lookup(zip5, &record)) return false;
  if (agrees_with(city, record)) return true;
  // Once: a city text that ends with a blank and a state code.
  if (city.size() > kLongestCutCity || city.size() < 4 || city[city.size() - 3] != ' ') return false;
  const std::string code(city.substr(city.size() - 2));
  if (state_by_code(code.c_str()) == nullptr) return false;
  // Cutting three characters turns "ALBANY NY" into "ALBANY". The flag is set only after this
  // succeeds, so a failed second try leaves it false.
  if (!agrees_with(city.substr(0, city.size() - 3), record)) return false;
  *state_cut = true;
  return true;
}
