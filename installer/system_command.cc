/*
 * Splits a command text into arguments by a one-pass scan and runs the program with them directly,
 * so shell characters stay plain text.
 */
#include "installer/system_command.h"

#include "installer/installer_exports.h"
#include "installer/setup_log.h"
#include "platform/process.h"

bool split_command(std::string_view text, std::vector<std::string>* argv) {
  argv->clear();
  std::string word;
  bool in_word = false;
  char quote = 0;
  for (const char c : text) {
    if (quote != 0) {
      if (c == quote) {
        quote = 0;
      } else {
        word += c;
      }
    } else if (c == '"' || c == '\'') {
      quote = c;
      // Set at the quote itself, so that "" yields an empty argument.
      in_word = true;
    } else if (c == ' ' || c == '\t') {
      if (in_word) argv->push_back(std::move(word));
      // The moved-from string has an unspecified value until it is cleared.
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (quote != 0) return false;
  if (in_word) argv->push_back(std::move(word));
  return true;
}

int AMSystem(const char* command) {
  std::vector<std::string> argv;
  // A text of blanks alone splits well but names no program, hence the check for an empty list.
  if (command == nullptr || !split_command(command, &argv) || argv.empty()) {
    setup_log("AMSystem()", "ERROR: cannot read the command");
    return -1;
  }
  return platform::run_program(argv);
}
