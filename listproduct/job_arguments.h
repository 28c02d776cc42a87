// The argument vectors with which the library starts the batch programs
// $NUV_ROOT/bin/ovsvc, ovddup and presort on a job: one argument per value,
// so a path holding a blank reaches the program whole.
//
//   | program | arguments                                                   |
//   |---------|-------------------------------------------------------------|
//   | ovsvc   | -a ACCOUNT -d DESC -i INPUT -j JOBDIR -o OID -s SERVERS -t THREADS, |
//   |         | a quality-assurance run: -j $NUV_ROOT/tmp and a last -q     |
//   | ovddup  | -j JOBDIR, then -s LEVEL when the level is not 0            |
//   | presort | -j JOBDIR (-J for a negative filter) -s SVCS -f |FILTER|    |
//   |         | -o OEL, then -h when the header is wanted, -p TRACKING_ID   |
//
// The caller's texts are refused (false) when one holds a double quote or
// one of & | < > ^ %: the front end's texts never need them, and the
// programs' own checks rely on their absence.
//
// Thread-safety: pure functions, any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// True when text holds none of the refused characters.
[[nodiscard]] bool job_text_allowed(std::string_view text);

struct svc_job {
  bool qa = false;  // a quality-assurance run
  std::string account, description, input, job_dir, servers;
  int32_t threads = 0, order_id = 0;
};

struct sort_job {
  std::string tracking_message;  // the caller's message: a tracking id or empty
  std::string job_dir;
  int32_t services = 0, filter = 0, force_oel = 0, header = 0;
};

// The leading decimal number of a duplicate-detection message: 0 when it
// has none (or it does not fit 32 bits).
int32_t ddup_level(std::string_view message);

// The tracking id that presort receives: the first 20 characters of the
// message, or "" when it is empty or begins with a blank or control
// character.
std::string sort_tracking_id(std::string_view message);

// Each fills *argv (argv[0] the program's path) and returns true, or
// returns false when a caller's text is refused.
[[nodiscard]] bool svc_arguments(const svc_job& job, std::vector<std::string>* argv);
[[nodiscard]] bool ddup_arguments(std::string_view message, const std::string& job_dir,
                                  std::vector<std::string>* argv);
[[nodiscard]] bool sort_arguments(const sort_job& job, std::vector<std::string>* argv);
