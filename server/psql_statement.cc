#include "server/psql_statement.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr std::string_view kBlanks = " \t\r\n";
constexpr std::string_view kRefusedWords[] = {"INTO", "LOAD_FILE", "OUTFILE", "DUMPFILE"};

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

bool is_refused(std::string_view word) {
  return std::any_of(std::begin(kRefusedWords), std::end(kRefusedWords),
                     [&](std::string_view refused) { return same_upper(word, refused); });
}

// A word token: refused as it stands, or as its end after a number glued
// before it ("1INTO", "0x1INTO"), which the server may read as two tokens.
bool refused_word(std::string_view word) {
  if (is_refused(word)) return true;
  if (word.empty() || !std::isdigit(static_cast<unsigned char>(word[0]))) return false;
  for (const std::string_view refused : kRefusedWords) {
    if (word.size() > refused.size() && same_upper(word.substr(word.size() - refused.size()), refused)) return true;
  }
  return false;
}

// The end of the quoted text that starts at `at`, or npos when it is open.
std::size_t quoted_end(std::string_view sql, std::size_t at) {
  const char quote = sql[at];
  for (std::size_t i = at + 1; i < sql.size(); ++i) {
    if (sql[i] == '\\' && quote != '`') {
      ++i;
    } else if (sql[i] == quote) {
      if (i + 1 < sql.size() && sql[i + 1] == quote) {
        ++i;  // a doubled quote stands for itself
      } else {
        return i + 1;
      }
    }
  }
  return std::string_view::npos;
}

enum class token { quoted, open_quote, comment, word, other };

// Calls `look` with each token of the statement and its kind until it
// returns a refusal text; returns that text, or null.
template <typename Look>
const char* first_refusal(std::string_view sql, Look look) {
  for (std::size_t i = 0; i < sql.size();) {
    const char c = sql[i];
    const std::string_view rest = sql.substr(i);
    std::size_t end = i + 1;
    token kind = token::other;
    if (c == '\'' || c == '"' || c == '`') {
      end = quoted_end(sql, i);
      kind = end == std::string_view::npos ? token::open_quote : token::quoted;
      if (end == std::string_view::npos) end = sql.size();
    } else if (c == '#' || rest.starts_with("/*") || rest.starts_with("--")) {
      kind = token::comment;
    } else if (is_word_char(c)) {
      while (end < sql.size() && is_word_char(sql[end])) ++end;
      kind = token::word;
    }
    if (const char* refusal = look(kind, sql.substr(i, end - i))) return refusal;
    i = end;
  }
  return nullptr;
}

const char* word_refusal(token kind, std::string_view text) {
  const bool identifier = kind == token::quoted && text.front() == '`';
  if (kind == token::word && refused_word(text)) return kPsqlWordRefused;
  if (identifier && refused_word(text.substr(1, text.size() - 2))) return kPsqlWordRefused;
  return nullptr;
}

const char* comment_refusal(token kind, std::string_view) {
  return kind == token::comment || kind == token::open_quote ? kPsqlComment : nullptr;
}

}  // namespace

const char* psql_refusal(std::string_view statement, std::string_view* runnable) {
  std::string_view sql = trim_end(statement);
  if (!sql.empty() && sql.back() == ';') sql = trim_end(sql.substr(0, sql.size() - 1));
  if (!same_upper(first_word(sql), "SELECT") || sql.find('\0') != std::string_view::npos) return kPsqlNotSelect;
  if (sql.find(';') != std::string_view::npos) return kPsqlSeveralStatements;
  if (const char* refusal = first_refusal(sql, word_refusal)) return refusal;
  if (const char* refusal = first_refusal(sql, comment_refusal)) return refusal;
  *runnable = sql.substr(sql.find_first_not_of(kBlanks));
  return nullptr;
}
