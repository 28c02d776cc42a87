/*
 * Turns job values into argument vectors for the batch programs. Each builder first passes the
 * caller's texts through job_text_allowed and only then assigns *argv, so a refusal leaves the
 * vector as it was. Numbers are formatted here from integers and need no such check.
 */
#include "listproduct/job_arguments.h"

#include <cstdlib>

#include "common/paths.h"

namespace {

constexpr std::string_view kRefused = "\"&|<>^%";
constexpr std::size_t kTrackingIdChars = 20;

bool all_allowed(std::initializer_list<std::string_view> texts) {
  for (std::string_view t : texts) {
    if (!job_text_allowed(t)) return false;
  }
  return true;
}

}  // namespace

bool job_text_allowed(std::string_view text) { return text.find_first_of(kRefused) == std::string_view::npos; }

// Skips blanks and tabs, takes one optional sign and reads digits up to the first other character:
// " -3x" gives -3, "x" gives 0. The limit is tested on the magnitude after each digit, so the
// 64-bit sum cannot overflow, and "-2147483648" gives 0 as well.
int32_t ddup_level(std::string_view message) {
  std::size_t i = 0;
  while (i < message.size() && (message[i] == ' ' || message[i] == '\t')) ++i;
  bool negative = false;
  if (i < message.size() && (message[i] == '-' || message[i] == '+')) negative = message[i++] == '-';
  int64_t level = 0;
  for (; i < message.size() && message[i] >= '0' && message[i] <= '9'; ++i) {
    level = level * 10 + (message[i] - '0');
    if (level > INT32_MAX) return 0;  // decision: a level beyond 32 bits counts as none
  }
  return static_cast<int32_t>(negative ? -level : level);
}

std::string sort_tracking_id(std::string_view message) {
  // Without the cast, bytes from 0x80 up could compare as negative and pass for control
  // characters.
  if (message.empty() || static_cast<unsigned char>(message[0]) <= ' ') return "";
  return std::string(message.substr(0, kTrackingIdChars));
}

bool svc_arguments(const svc_job& job, std::vector<std::string>* argv) {
  // A quality-assurance run always works in the install's tmp folder.
  const std::string job_dir = job.qa ? nuv_path("tmp") : job.job_dir;
  // The check sees the folder actually used, so in a quality-assurance run the install's tmp path
  // must pass it too.
  if (!all_allowed({job.account, job.description, job.input, job_dir, job.servers})) return false;
  *argv = {nuv_path("bin/ovsvc"), "-a", job.account, "-d", job.description, "-i", job.input,
           "-j", job_dir, "-o", std::to_string(job.order_id), "-s", job.servers,
           "-t", std::to_string(job.threads)};
  if (job.qa) argv->push_back("-q");
  return true;
}

bool ddup_arguments(std::string_view message, const std::string& job_dir, std::vector<std::string>* argv) {
  if (!job_text_allowed(job_dir)) return false;
  *argv = {nuv_path("bin/ovddup"), "-j", job_dir};
  // Only the parsed number goes on, never the message itself: "007" arrives as "7".
  const int32_t level = ddup_level(message);
  if (level != 0) {
    argv->push_back("-s");
    argv->push_back(std::to_string(level));
  }
  return true;
}

bool sort_arguments(const sort_job& job, std::vector<std::string>* argv) {
  // The id is cut before it is checked, so a refused character after the 20th does not fail the
  // job.
  const std::string tracking_id = sort_tracking_id(job.tracking_message);
  if (!all_allowed({job.job_dir, tracking_id})) return false;
  // 64 bits, so the smallest filter has an absolute value too.
  const int64_t filter = job.filter;
  *argv = {nuv_path("bin/presort"), filter < 0 ? "-J" : "-j", job.job_dir,
           "-s", std::to_string(job.services), "-f", std::to_string(filter < 0 ? -filter : filter),
           "-o", std::to_string(job.force_oel)};
  if (job.header != 0) argv->push_back("-h");
  if (!tracking_id.empty()) {
    argv->push_back("-p");
    argv->push_back(tracking_id);
  }
  return true;
}
