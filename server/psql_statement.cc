#include "server/psql_statement.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr std::string_view kBlanks = " \t\r\n";
constexpr std::string_view kRefusedWords[] = {"INTO", "LOAD_FILE"};

bool is_word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '$'; }

bool same_upper(std::string_view text, std::string_view word) {
  return text.size() == word.size() && std::equal(text.begin(), text.end(), word.begin(), [](char a, char b) {
           return std::toupper(static_cast<unsigned char>(a)) == static_cast<unsigned char>(b);
         });
}

std::string_view trim_end(std::string_view text) {
  const std::size_t last = text.find_last_not_of(kBlanks);
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

// The first word of text, after blanks.
std::string_view first_word(std::string_view text) {
  const std::size_t start = std::min(text.find_first_not_of(kBlanks), text.size());
  std::size_t end = start;
  while (end < text.size() && is_word_char(text[end])) ++end;
  return text.substr(start, end - start);
}

bool holds_refused_word(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    if (!is_word_char(text[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && is_word_char(text[end])) ++end;
    const std::string_view word = text.substr(i, end - i);
    if (std::any_of(std::begin(kRefusedWords), std::end(kRefusedWords),
                    [&](std::string_view refused) { return same_upper(word, refused); })) {
      return true;
    }
    i = end;
  }
  return false;
}

}  // namespace

const char* psql_refusal(std::string_view statement, std::string_view* runnable) {
  std::string_view sql = trim_end(statement);
  if (!sql.empty() && sql.back() == ';') sql = trim_end(sql.substr(0, sql.size() - 1));
  if (!same_upper(first_word(sql), "SELECT") || sql.find('\0') != std::string_view::npos) return kPsqlNotSelect;
  if (sql.find(';') != std::string_view::npos) return kPsqlSeveralStatements;
  if (holds_refused_word(sql)) return kPsqlWordRefused;
  *runnable = sql.substr(sql.find_first_not_of(kBlanks));
  return nullptr;
}
