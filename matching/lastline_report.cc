/*
 * Turns the resolved last line of a record into NAME=value lines. The report class collects the
 * text, with number and flag both ending in text, and lastline_report feeds it from the last-line
 * state, the token analysis and the ZIP and city records.
 */
#include "matching/lastline_report.h"

#include "matching/lastline_class.h"
#include "matching/thread_record.h"

namespace {

// Tokens are held from 0 and shown from 1, so 0 prints as "1".
std::string token_number(int t) { return t < 0 ? "-" : std::to_string(t + 1); }

// Only first decides whether there is a range; a single token 6 prints as "7-7".
std::string token_range(int first, int last) {
  return first < 0 ? "-" : token_number(first) + "-" + token_number(last);
}

class report {
 public:
  void text(const char* name, const std::string& value) { out_ += std::string(name) + "=" + value + "\n"; }
  void number(const char* name, int value) { text(name, std::to_string(value)); }
  void flag(const char* name, int value) { number(name, value != 0 ? 1 : 0); }
  std::string& out() { return out_; }

 private:
  std::string out_;
};

}  // namespace

std::string lastline_report(const thread_record& r) {
  const lastline_state& l = r.lastline;
  const token_analysis& a = r.analysis;
  const int observation = r.words.observation;
  report out;
  // Code 0 is a real observation (CITY), so none is shown as an empty value.
  out.text("OBSERVATION",
           observation == OBS_NONE ? "" : std::to_string(observation) + " " + observation_name(observation));
  // The name is worked out again from the record, which has a meaning only after a class was set.
  out.text("CLASS", l.lastline_class == 0 ? "0" : std::to_string(l.lastline_class) + " " + lastline_class_name(r));
  out.text("ZIP", r.words.zip5);
  out.text("ADDON", l.zip4_addon);
  out.text("STATE", r.city_cz.state_code);
  out.number("STATE_SCORE", r.city_cz.state_score);
  out.text("CITY", l.city_name);
  out.text("CITY_TEXT", l.city_text);
  // A city taken from the tokens has its score in the ZIP record.
  out.number("CITY_SCORE", l.city_from_tokens != 0 ? r.zip_cz.city_score : r.city_cz.city_score);
  out.text("ZIP_TOKEN", token_number(a.zip_token));
  out.text("STATE_TOKENS", token_range(a.state_first, a.state_last));
  out.text("SAVED_STATE_TOKENS", token_range(a.saved_state_first, a.saved_state_last));
  out.text("CITY_TOKENS", token_range(a.city_first, a.city_last));
  out.text("DELIVERY_LAST", token_number(a.delivery_last));
  out.flag("ZIP_FOUND", l.zip_found);
  out.flag("STATE_FOUND", l.state_found);
  out.flag("CITY_FOUND", l.city_found);
  out.flag("POSTAL", l.city_postal);
  out.flag("NONPOSTAL", l.city_nonpostal);
  out.flag("VALID_FOR_ZIP", l.city_valid_for_zip);
  out.flag("UNIQUE", l.zip_is_unique);
  out.flag("UNIQUE_CITY_INVALID", l.unique_zip_city_invalid);
  out.flag("ZIP_DROPPED", l.zip_dropped);
  // State key 0 is valid, hence -1 for none. A unique ZIP that lost also shows -1, since its
  // zip_dropped stays 0.
  out.number("DROPPED_ZIP_STATE", l.zip_dropped != 0 ? l.dropped_zip_state : -1);
  out.flag("DATA_ERROR", r.data_failure);
  out.number("ZIP_MOVE_STATE", l.zip_move_state);
  return std::move(out.out());
}
