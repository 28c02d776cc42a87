/*
 * Counts the statements a thread runs for one address and reports repeats to standard error.
 * statement_tally_begin opens the count, statement_tally_note adds to it and statement_tally_end
 * prints and clears it. The counts are thread-local, so no lock is needed.
 */
#include "refdata/statement_tally.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

namespace {

// 0 off, 1 repeats, 2 every shape.
int tally_level() {
  static const int level = [] {
    const char* v = std::getenv("NUV_AMS_STATEMENT_TALLY");
    if (v == nullptr) return 0;
    if (std::strcmp(v, "1") == 0) return 1;
    if (std::strcmp(v, "2") == 0) return 2;
    return 0;
  }();
  return level;
}

struct address_tally {
  bool counting = false;
  std::map<std::string, int> statements;  // sorted, so that reports compare line by line
};

address_tally& thread_tally() {
  thread_local address_tally tally;
  return tally;
}

bool name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

}  // namespace

// Digits after a letter, digit or underscore are kept: str_48 stays as it is, while apz=48 becomes
// apz=N.
std::string statement_shape(std::string_view statement) {
  std::string out;
  out.reserve(statement.size());
  for (std::size_t i = 0; i < statement.size();) {
    const char c = statement[i];
    if (c == '\'' || c == '"') {
      // A backslash skips the character after it, so an escaped quote does not end the literal.
      // This can carry j past the end, as can an unclosed literal, hence the std::min.
      std::size_t j = i + 1;
      while (j < statement.size() && statement[j] != c) j += statement[j] == '\\' ? 2 : 1;
      out += '?';
      i = std::min(j + 1, statement.size());
    } else if (std::isdigit(static_cast<unsigned char>(c)) && (i == 0 || !name_char(statement[i - 1]))) {
      while (i < statement.size() && std::isdigit(static_cast<unsigned char>(statement[i]))) ++i;
      out += 'N';
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

void statement_tally_note(std::string_view statement) {
  address_tally& t = thread_tally();
  if (!t.counting) return;
  ++t.statements[std::string(statement)];
}

void statement_tally_begin() {
  address_tally& t = thread_tally();
  // Discards anything left from a count that was never ended.
  t.statements.clear();
  t.counting = tally_level() != 0;
}

void statement_tally_end() {
  address_tally& t = thread_tally();
  if (!t.counting) return;
  // A second call without a new begin then prints nothing.
  t.counting = false;
  int statements = 0, repeated = 0;
  std::map<std::string, int> shapes;
  std::string report;
  for (const auto& [statement, count] : t.statements) {
    statements += count;
    // Runs before the skip of single statements, so the shapes cover them too. With pnm=1 run
    // twice and pnm=2 once, the line reads statements=3 shapes=1 repeated=1.
    shapes[statement_shape(statement)] += count;
    if (count == 1) continue;
    repeated += count - 1;
    report += "ams-repeat " + std::to_string(count) + " " + statement + "\n";
  }
  if (tally_level() == 2) {
    for (const auto& [shape, count] : shapes) report += "ams-shape " + std::to_string(count) + " " + shape + "\n";
  }
  report += "ams-address statements=" + std::to_string(statements) + " shapes=" + std::to_string(shapes.size()) +
            " repeated=" + std::to_string(repeated) + "\n";
  std::fwrite(report.data(), 1, report.size(), stderr);
  t.statements.clear();
}
