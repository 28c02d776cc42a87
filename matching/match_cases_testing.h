// The match cases of the test universe (testdata/universe/match_cases.tsv):
// addresses with what their match report (match_report.h) must hold, read
// once and checked by the tests, in one thread or in many.
//
// The file: lines beginning with "#" are comments; the first other line
// names the TAB-separated columns: NAME (name line), ADDRESS (lines joined
// by "::"), MASK (request mask, empty 0), then expected report values, an
// empty one unchecked, "-" for a value that must be empty. OBSERVATION is
// the code alone; NOTES: the notes (of the chosen candidate, else of the
// first listed one) contain the text, or begin with it when it starts with
// "^"; FLAGS: the CASS flags listed must be set, those written "!n" must
// not; ELOT: the order letter and the sequence ("A0001"). A row may end
// before the last columns, which are then not checked.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "matching/match_entry.h"
#include "matching/match_report.h"
#include "matching/match_testing.h"
#include "matching/thread_record.h"
#include "refdata/lookup_cache.h"
#include "tests/support/test_support.h"

namespace match_cases {

struct match_case {
  int line = 0;  // line of the file, for messages
  std::string name;
  std::string address;
  std::uint32_t mask = 0;
  std::map<std::string, std::string> expected;  // non-empty columns only
};

inline std::vector<std::string> split_tabs(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

// The cases of the file; an unreadable or malformed file gives none (the
// tests then fail on an empty table).
inline std::vector<match_case> load() {
  std::ifstream in(nuvtest::source_dir() + "/testdata/universe/match_cases.tsv");
  std::vector<match_case> cases;
  std::vector<std::string> columns;
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> fields = split_tabs(line);
    if (columns.empty()) {
      columns = fields;
      continue;
    }
    if (fields.size() > columns.size()) return {};
    match_case c;
    c.line = number;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (columns[i] == "NAME") {
        c.name = fields[i];
      } else if (columns[i] == "ADDRESS") {
        c.address = fields[i];
      } else if (columns[i] == "MASK") {
        c.mask = fields[i].empty() ? 0 : static_cast<std::uint32_t>(std::stoul(fields[i]));
      } else if (!fields[i].empty()) {
        c.expected[columns[i]] = fields[i];
      }
    }
    cases.push_back(c);
  }
  return cases;
}

// Matches the case as a record-form request in the calling thread and
// returns its report (with the candidate lines).
inline std::string report_of(const match_case& c) {
  std::string address = matchtest::lines_of(c.address);
  std::string name = c.name;
  (void)match_request("NUV", c.mask, address.data(), name.empty() ? nullptr : name.data(), nullptr);
  return match_report(*current_record(), true);
}

// The reports of every case, one after another, matched in the calling
// thread.
inline std::string all_reports(const std::vector<match_case>& cases) {
  std::string out;
  for (const match_case& c : cases) out += report_of(c);
  return out;
}

// The universe's services but EWS (match_cases_test.cc).
inline constexpr int kServicesButEws = 248;

// The reports of every case with the lookup cache off, which the cache's
// tests compare with: what the database alone gives. Empty when they lack
// the report of a matched street (the data did not open), said with the
// session's log.
inline std::string cache_off_reports(const std::vector<match_case>& cases, const std::string& log) {
  lookup_cache_close();
  std::string reports = all_reports(cases);
  if (reports.find("OBSERVATION=29 MATCHED") == std::string::npos) {
    ADD_FAILURE() << "no matched street with the cache off:\n" << reports << log;
    reports.clear();
  }
  return reports;
}

// The report's NAME=value fields; the notes of the first listed candidate
// stand in for NOTES when none was chosen.
inline std::map<std::string, std::string> fields_of(const std::string& report) {
  std::map<std::string, std::string> fields;
  std::string first_notes;
  std::istringstream in(report);
  for (std::string line; std::getline(in, line);) {
    if (line.compare(0, 10, "CANDIDATE\t") == 0) {
      const std::vector<std::string> f = split_tabs(line);
      if (first_notes.empty() && f.size() > 3 && f[3].size() > 2) first_notes = f[3].substr(2);
      continue;
    }
    const std::size_t eq = line.find('=');
    if (eq != std::string::npos) fields[line.substr(0, eq)] = line.substr(eq + 1);
  }
  if (fields["CHOSEN"].empty() || std::stoi(fields["CHOSEN"]) <= 0) fields["NOTES"] = first_notes;
  return fields;
}

inline bool flag_listed(const std::string& flags, const std::string& n) {
  return ("," + flags + ",").find("," + n + ",") != std::string::npos;
}

// What the report gets wrong of the case, one line per mismatch; empty
// when it holds everything expected.
inline std::string mismatches(const match_case& c, const std::string& report) {
  const std::map<std::string, std::string> got = fields_of(report);
  std::string out;
  const auto field = [&](const std::string& name) {
    const auto it = got.find(name);
    return it == got.end() ? std::string() : it->second;
  };
  for (const auto& [name, want] : c.expected) {
    bool ok = true;
    if (name == "OBSERVATION") {
      const std::string have = field(name);
      ok = have.substr(0, have.find(' ')) == want;
    } else if (name == "NOTES") {
      const std::string have = field(name);
      ok = want[0] == '^' ? have.compare(0, want.size() - 1, want, 1) == 0 : have.find(want) != std::string::npos;
    } else if (name == "FLAGS") {
      std::istringstream list(want);
      for (std::string n; std::getline(list, n, ',');) {
        const bool must_not = !n.empty() && n[0] == '!';
        if (flag_listed(field(name), must_not ? n.substr(1) : n) == must_not) ok = false;
      }
    } else if (name == "ELOT") {
      ok = field("ELOT_ORDER") + field("ELOT_SEQ") == want;
    } else {
      ok = field(name) == (want == "-" ? std::string() : want);
    }
    if (!ok) out += name + ": expected " + want + "\n";
  }
  return out;
}

}  // namespace match_cases
