// The configuration copy that the scfg command sends: the file's bytes with
// every credential left out.
//
// A line names a credential when the text before its first '=' holds, in
// any letter case, one of the words PASSWORD, PASSWD, PWD, SECRET, TOKEN or
// USER: the database account settings (NUV_AMS_USER, NUV_AMS_PASSWORD) and
// any other key of an account, also in a comment line. Such a line keeps
// its key, its '=' and its line end (LF or CR LF); its value is dropped, so
// a reader still sees that the key is set.
//
// Thread-safety: pure; any thread.
#pragma once

#include <cstddef>
#include <string_view>

// True when the line (without its line end) names a credential.
bool config_line_names_credential(std::string_view line);

// Copies file into out with the values of credential lines dropped and
// returns the bytes written (at most file.size()). REQUIRES: out holds
// file.size() bytes.
std::size_t copy_config_without_credentials(std::string_view file, char* out);
