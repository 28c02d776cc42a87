// The line table of the thread record: the address lines as the tokenizer
// saw them.
//
// Up to four stored line texts (each cut to 255 characters; the tokens come
// from the whole line), and up to five token lines: the lines that gave
// tokens, one of them split in two when the last line begins inside it.
// load_address_lines (address_lines.h) clears the table.
#pragma once

#include <cstdint>

constexpr int LINE_TEXTS = 4;
constexpr int LINE_TEXT_SIZE = 256;
constexpr int TOKEN_LINES = 5;

// Roles of a token line.
enum line_role : std::uint8_t {
  ROLE_NONE = 0,
  ROLE_STREET = 1,
  ROLE_UNIT = 2,
  ROLE_LAST_LINE = 3,  // from the line where the last line begins to the end
  ROLE_URBANIZATION = 4,
  ROLE_AFTER_STREET = 5,  // a line after a street line
  ROLE_RECIPIENT = 6,     // a firm, attention or other recipient line beside the delivery line
};

struct token_line {
  std::int8_t first = -1;  // first and last token
  std::int8_t last = -1;
  std::uint8_t role = ROLE_NONE;
  // Whether the reference data know the line's text as a primary name:
  // 0 not yet asked, 1 yes, -1 no.
  std::int8_t status = 0;
  std::uint8_t reading = 0;  // 1-based index of the line's street or unit reading; 0 none
};

struct line_table {
  char texts[LINE_TEXTS][LINE_TEXT_SIZE] = {};
  std::uint8_t text_count = 0;
  token_line lines[TOKEN_LINES] = {};
  std::uint8_t line_count = 0;
  std::int8_t lastline_line = -1;  // token line in which the last line begins
};
