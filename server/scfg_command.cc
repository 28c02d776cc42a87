// The configuration copy (scfg): the header line and the configuration
// file the server read, without its credentials (config_copy.h), for
// loopback peers only.
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "common/log.h"
#include "platform/file.h"
#include "platform/pread.h"
#include "server/command_args.h"
#include "server/command_handler.h"
#include "server/command_handlers.h"
#include "server/config_copy.h"
#include "server/conn_slot.h"
#include "server/server_state.h"

namespace {

constexpr std::string_view kConfigHeader = "// NUV copy\r\n";
constexpr std::string_view kSeeLog = "ERROR: See log.";
constexpr const char* kWhere = "send_config()";

struct file_closer {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using file_ptr = std::unique_ptr<std::FILE, file_closer>;

// Logs a failed step with the C library's error number as code.
[[gnu::format(printf, 2, 3)]] void log_failure(int error, const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  NUVLogErr(error, kWhere, text, nullptr);
}

int error_or_eio() { return errno != 0 ? errno : EIO; }

// The size of the file, or -1 (logged).
long config_file_size(const char* path) {
  errno = 0;
  const file_ptr f(platform::open_file(path, "rb"));
  if (!f) {
    log_failure(error_or_eio(), "FATAL: fopen() %s", path);
    return -1;
  }
  const long size = std::fseek(f.get(), 0, SEEK_END) == 0 ? std::ftell(f.get()) : -1;
  if (size < 0) log_failure(error_or_eio(), "FATAL: fseek(END) %s", path);
  return size;
}

// Reads the whole file of `size` bytes into text; false (logged) when it
// cannot be opened again or read whole.
bool read_config_file(const char* path, long size, std::string* text) {
  errno = 0;
  const file_ptr f(platform::open_file(path, "rb"));
  if (!f) {
    log_failure(error_or_eio(), "FATAL: fopen() %s", path);
    return false;
  }
  text->resize(static_cast<std::size_t>(size));
  const int64_t rc = platform::pread_full(fileno(f.get()), text->data(), text->size(), 0);
  if (rc != size) {
    log_failure(error_or_eio(), "FATAL: fread() %s rc=%d", path, static_cast<int>(rc));
    return false;
  }
  return true;
}

}  // namespace

int handle_scfg(conn_slot& slot, std::string_view request) {
  if (!command_without_fields(request)) return reply_text(slot, kUnsupportedCommand);
  if (!peer_is_loopback(slot)) {
    log_failure(EACCES, "REFUSED: scfg from peer %s, which is not a loopback address", slot.peer);
    return reply_text(slot, kSeeLog);
  }
  const char* path = the_server().config_path.c_str();
  const long size = config_file_size(path);
  if (size < 0) return reply_text(slot, kSeeLog);
  // The header and the file must fit the reply buffer; the end marker has
  // its own spare bytes.
  if (static_cast<unsigned long>(size) > REPLY_BUFFER_SIZE - kConfigHeader.size()) {
    log_failure(EFBIG, "FATAL: %s holds %ld bytes, more than the reply can carry", path, size);
    return reply_text(slot, kSeeLog);
  }
  std::string file;
  if (!read_config_file(path, size, &file)) return reply_text(slot, kSeeLog);
  char* reply = slot.reply();
  std::memcpy(reply, kConfigHeader.data(), kConfigHeader.size());
  const std::size_t length = kConfigHeader.size() + copy_config_without_credentials(file, reply + kConfigHeader.size());
  reply[length] = '\0';
  return static_cast<int>(length);
}
