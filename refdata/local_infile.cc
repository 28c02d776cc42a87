/*
 * Hands the MySQL client library four callbacks that stream one admitted file to the server. Each
 * load gets its own local_file, created by local_init, read by local_read and freed by local_end,
 * and a failure leaves its text there for local_error.
 */
#include "refdata/local_infile.h"

#include <errmsg.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/file.h"

namespace {

struct local_file {
  std::FILE* file = nullptr;
  char error[256] = {};
};

int local_init(void** ptr, const char* filename, void* userdata) {
  const auto* rule = static_cast<const local_infile_rule*>(userdata);
  // *ptr is set before any check, so local_error finds the text and local_end frees the object
  // after a refusal too.
  auto* lf = new (std::nothrow) local_file;
  *ptr = lf;
  if (lf == nullptr) return 1;
  if (filename == nullptr || !rule->admits(filename)) {
    std::snprintf(lf->error, sizeof lf->error, "%s", rule->refusal);
    return 1;
  }
  lf->file = platform::open_file(filename, "rb");
  if (lf->file == nullptr) {
    std::snprintf(lf->error, sizeof lf->error, "cannot open %s: %s", filename, std::strerror(errno));
    return 1;
  }
  return 0;
}

int local_read(void* ptr, char* buf, unsigned int len) {
  auto* lf = static_cast<local_file*>(ptr);
  const size_t n = std::fread(buf, 1, len, lf->file);
  // A short count is also normal at the end of the file, so only ferror tells a failure.
  if (n < len && std::ferror(lf->file)) {
    std::snprintf(lf->error, sizeof lf->error, "read error");
    return -1;
  }
  return static_cast<int>(n);
}

void local_end(void* ptr) {
  auto* lf = static_cast<local_file*>(ptr);
  if (lf == nullptr) return;
  if (lf->file != nullptr) std::fclose(lf->file);
  delete lf;
}

int local_error(void* ptr, char* msg, unsigned int len) {
  auto* lf = static_cast<local_file*>(ptr);
  std::snprintf(msg, len, "%s", lf != nullptr ? lf->error : "no memory");
  return CR_UNKNOWN_ERROR;
}

}  // namespace

void allow_local_infile(MYSQL* conn, const local_infile_rule* rule) {
  const unsigned on = 1;
  mysql_options(conn, MYSQL_OPT_LOCAL_INFILE, &on);
  // The cast only fits the void* parameter; local_init reads the rule as const.
  mysql_set_local_infile_handler(conn, local_init, local_read, local_end, local_error,
                                 const_cast<local_infile_rule*>(rule));
}
