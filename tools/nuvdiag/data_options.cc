/*
 * Sorts a subcommand's arguments into options and positional words, then settles which folder its
 * data files come from. parse_data_options fills the struct that data_folder reads, so it has to
 * run first. The two report trouble differently: the parser returns a message for the caller to
 * print, while data_folder prints the reader's message itself and returns false.
 */
#include "tools/nuvdiag/data_options.h"

#include <cstdio>
#include <filesystem>

#include "common/paths.h"

std::string parse_data_options(const std::vector<std::string_view>& args, data_option_set allowed,
                               data_options* o) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view a = args[i];
    // An option the subcommand does not allow matches no branch here and ends up refused as
    // unknown.
    const bool valued = a == "--dir" || a == "--version" || a == "--config" || (allowed.dpv && a == "--type") ||
                        (allowed.host && a == "--host");
    if (valued) {
      if (i + 1 == args.size()) return std::string(a) + " needs a value";
      // The next argument is taken whatever it looks like: in "--dir --version" the folder becomes
      // "--version".
      const std::string value(args[++i]);
      if (a == "--dir") o->dir = value;
      if (a == "--version") o->version = value;
      if (a == "--type") o->type = value;
      if (a == "--host") o->host = value;
      if (a == "--config") {
        o->config = value;
        o->config_given = true;
      }
    } else if (allowed.file_mode && a == "--file-mode") {
      o->file_mode = true;
    } else if (allowed.dpv && a == "--pmb") {
      o->pmb = true;
    } else if (allowed.dpv && a == "--full") {
      o->full = true;
    } else if (a.starts_with("--")) {
      return "unknown option " + std::string(a);
    } else {
      // Only a double dash marks an option, so a negative number such as -5 stays positional.
      o->rest.emplace_back(a);
    }
  }
  if (o->version.empty()) return "--version MMYY is required";
  return "";
}

bool data_folder(const data_options& o, char (nuv_config_record::*configured)[64 + 1], std::string* folder) {
  *folder = o.dir;
  if (!folder->empty()) return true;
  std::error_code ec;
  // A file named by --config skips the existence test, so that a missing one reaches the reader
  // and yields its message. With ec, a failed test counts as absent instead of throwing.
  if (o.config_given || std::filesystem::exists(nuv_map_path(o.config), ec)) {
    char message[kConfigMessageSize];
    ReadConfig(o.config.c_str(), 0, message, 1);
    // An empty message is the sign of success.
    if (message[0] != '\0') {
      std::fputs(message, stderr);
      return false;
    }
    *folder = nuv_config.*configured;
  }
  // Also reached when the configuration was read but leaves the field empty.
  if (folder->empty()) *folder = "C:\\NUV\\ams%v";
  return true;
}
