// The running processes of the machine, from a scan of /proc.
//
// Thread-safety: may be called from any thread.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The executable file name (without its folder) of every running process
// that can be read: the target of /proc/PID/exe, else the first word of
// its command line, else its command name. Processes that end during the
// scan are left out.
std::vector<std::string> running_executable_names();

}  // namespace platform
