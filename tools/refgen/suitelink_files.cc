/*
 * Checks a universe's SuiteLink records and queues the writing of their file. add_suitelink_files
 * goes through the records in order and stops at the first fault, before it appends a writer. The
 * rows, word tables and DPV replacements then go into a closure, which does the file work when the
 * caller runs the writers.
 */
#include "tools/refgen/suitelink_files.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "refdata/slk_format.h"
#include "refdata/slk_words.h"
#include "refdata/slk_writer.h"

namespace {

// Also guards the number conversions below: nine digits reach at most 999999999, within uint32_t,
// and four reach 9999, within uint16_t, so neither conversion throws or loses digits.
bool digits(const std::string& text, std::size_t n) {
  return text.size() == n && text.find_first_not_of("0123456789") == std::string::npos;
}

bool same_nocase(std::string_view a, std::string_view b) {
  // std::tolower is undefined for negative values other than EOF, hence the casts through unsigned
  // char.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// True when a word of the firm name is not one of the dropped words (which
// the AMS-II table compares ignoring letter case).
bool has_kept_word(const std::string& firm, const std::vector<std::string>& dropped) {
  fcmn_word_list words;
  const int n = slk_split_words(firm, words);
  for (int i = 0; i < n; ++i) {
    const auto is_word = [&](const std::string& d) { return same_nocase(d, words[i]); };
    // One word that matches no dropped word is enough; a name that splits into no words falls
    // through to false.
    if (std::none_of(dropped.begin(), dropped.end(), is_word)) return true;
  }
  return false;
}

}  // namespace

bool add_suitelink_files(const universe& u, std::vector<data_writer>& writers, std::string& error) {
  const universe_zips zips(u);
  std::vector<slk_row> rows;
  for (std::size_t i = 0; i < u.suitelink.records.size(); ++i) {
    const u_suitelink_record& r = u.suitelink.records[i];
    const std::string where = "suitelink.records[" + std::to_string(i) + "]: ";
    std::string fault;
    // The digit check comes first, so the substr has its five ZIP digits to take.
    if (!digits(r.zip4, 9) || zips.state_of(std::string_view(r.zip4).substr(0, 5)) == nullptr) {
      fault = "\"" + r.zip4 + "\" is not a ZIP+4 of a ZIP of the universe";
    } else if (std::find(u.suitelink.zip9.begin(), u.suitelink.zip9.end(), r.zip4) == u.suitelink.zip9.end()) {
      fault = "ZIP+4 " + r.zip4 + " is not in suitelink.zip9";
    } else if (!has_kept_word(r.firm, u.suitelink.dropped_words)) {
      fault = "no word of the firm name \"" + r.firm + "\" is left after the dropped words";
    } else if (r.primary.size() > dpv_format::kPrimaryWidth || r.designator.size() > slk_format::kDesignatorWidth ||
               r.secondary.size() > slk_format::kSecondaryWidth) {
      fault = "a field is longer than its width (primary 10, designator 4, secondary 8)";
    }
    if (!fault.empty()) {
      error = where + fault;
      return false;
    }
    rows.push_back({r.zip4, r.primary, r.firm, r.designator, r.secondary});
  }
  const slk_word_tables tables{u.suitelink.dropped_words, u.suitelink.translations};
  std::vector<dpv_replacement> replacements;
  for (const u_dpv_replacement& r : u.dpv.replacements) {
    // Malformed replacements are refused by the DPV builder, which runs first.
    if (digits(r.zip4, 9) && digits(r.addon, 4)) {
      // Leading zeros vanish in the number: "012345678" is held as 12345678.
      replacements.push_back({static_cast<uint32_t>(std::stoul(r.zip4)), static_cast<uint16_t>(std::stoi(r.addon))});
    }
  }
  // The closure captures by value because rows and replacements are locals, gone by the time the
  // writer runs.
  writers.push_back(
      {data_folder::zip4, "", "SuiteLink", [rows, tables, replacements](const std::string& folder, std::string* why) {
         return slk_write_file(folder + "/" + slk_format::kFileName, rows, tables, replacements, why);
       }});
  return true;
}
