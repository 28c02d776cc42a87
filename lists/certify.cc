/*
 * Sends each record of the open input list to the address server and routes it to the output or
 * exception list. CertifyList wraps run, which pings the server to pick a connection method,
 * fetches the version, then loops: read a record, build its request, exchange, parse, apply,
 * write. The socket, the method and the response buffer are process-wide state behind link(), and
 * run must size that buffer before the first service_request. The counters also outlive a run, and
 * they go to ps3553.dat only after the loop reaches the end of the input. AMSIIVersion uses a
 * socket of its own and none of this state.
 */
#include "lists/certify.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "common/config.h"
#include "common/daynum.h"
#include "common/log.h"
#include "common/ps3553_line.h"
#include "common/tcp_client.h"
#include "lists/certify_results.h"
#include "lists/delimited_record.h"
#include "lists/field_ids.h"
#include "lists/list_context.h"
#include "lists/list_files.h"
#include "lists/progress_bar.h"
#include "lists/record_reply.h"
#include "platform/file.h"

namespace {

constexpr const char* kWhere = "CertifyList()";
constexpr int kRequestMax = 1024;  // the server reads one receive of this size
constexpr size_t kResponseSize = 65536;
constexpr int kAttempts = 5;
constexpr int kSendWaitUs = 500000;
constexpr int kSendWaitS = 1;
constexpr int kRecvWaitS = 5;
// Both bits are cleared from SVC_ENABLE before it is sent as the request mask, so the server does
// not see them.
constexpr int kBatchBit = 1;
constexpr int kDiagnosticBit = 2;

// kMethodAskPersistent is passed for a single exchange and is not stored as the method of a run.
// kMethodNone makes service_request fail at once, which is the state between runs.
enum service_method : int {
  kMethodNone = 0,
  kMethodSocket = 1,
  kMethodKept = 2,
  kMethodPersistent = 3,
  kMethodAskPersistent = -1
};

// The transport state of the process: the cached socket and the method.
struct transport {
  int fd = -1;
  int method = kMethodNone;
  // Holds replies and also error texts. service_request writes up to kResponseSize bytes through
  // data(), so the vector must already have that size.
  std::vector<char> response;
};

transport& link() {
  static transport t;
  return t;
}

ps3553_counts& counters() {
  static ps3553_counts c;
  return c;
}

// Resetting fd to -1 makes a repeated call harmless and tells the next service_request to connect
// again.
void close_cached() {
  if (link().fd >= 0) ::close(link().fd);
  link().fd = -1;
}

std::string now_text() {
  const std::time_t now = std::time(nullptr);
  char text[64];
  std::strftime(text, sizeof text, "%a %b %d %H:%M:%S %Y", std::localtime(&now));
  return text;
}

// One exchange: request out, reply (without "<<FIN>>") into the response
// buffer. Returns 0, or the failure code (-1 connect, -2 reconnect, -3
// resend, -4 receive) with the error text in the response buffer.
int service_request(int method, const char* request) {
  transport& t = link();
  char* response = t.response.data();
  char msg[kTcpMessageSize];
  if (method == kMethodNone) {
    std::snprintf(response, kResponseSize, "ERROR: method of service request has not been set.");
    return -1;
  }
  if (method == kMethodSocket) close_cached();
  // On failure the lambda copies the connect error into the response buffer, where callers look
  // for the text to log.
  auto connect = [&]() {
    t.fd = TcpClient(nuv_config.SVC_HOST, nuv_config.SVC_PORT, msg, sizeof msg, nullptr);
    if (t.fd < 0) std::snprintf(response, kResponseSize, "%s", msg);
    return t.fd >= 0;
  };
  if (t.fd < 0 && !connect()) return -1;
  // A failed send on a cached socket may only mean that the peer has closed it since the last
  // record, so the request gets one more try on a new connection.
  if (TcpClientSend(t.fd, kSendWaitUs, kSendWaitS, request, msg, sizeof msg) < 0) {
    close_cached();
    if (!connect()) return -2;
    if (TcpClientSend(t.fd, kSendWaitUs, kSendWaitS, request, msg, sizeof msg) < 0) {
      std::snprintf(response, kResponseSize, "%s", msg);
      close_cached();
      return -3;
    }
  }
  // After a failed receive nothing is resent here. The socket is dropped, so a late reply cannot
  // be taken for the answer to the next request, and the retry is left to the caller.
  if (TcpClientRecv(t.fd, 0, kRecvWaitS, response, kResponseSize) != 0) {
    close_cached();
    return -4;
  }
  // Methods 2 and 3 leave the socket open for the next record. The persistent ask keeps it only
  // when the answer is "<ready>", because that same socket then carries the records.
  if (method == kMethodSocket || (method == kMethodAskPersistent && std::strcmp(response, "<ready>") != 0)) {
    close_cached();
  }
  return 0;
}

// Gives 1 when granted, 0 when refused and -1 when the exchange failed. run treats the last two
// alike and stays with one connection per request.
int persistent_request() {
  if (service_request(kMethodAskPersistent, "<cmd=pers>") != 0) {
    NUVLogErr(0, "persistent_request()", link().response.data(), "failed");
    return -1;
  }
  if (std::strcmp(link().response.data(), "<ready>") == 0) {
    NUVLog(nullptr, "GOT PERSISTENT", nullptr);
    return 1;
  }
  return 0;
}

// The server's AMS-II version ("<MMYY>") into version; 0 or -2.
int get_amsvno(std::string& version) {
  int rc = 0;
  // Each attempt uses method 1 and so opens a new connection, whatever method the ping has chosen.
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    rc = service_request(kMethodSocket, "<cmd=amsv>");
    if (rc == 0) break;
    char text[96];
    std::snprintf(text, sizeof text, "%s attempt %d of %d rc=%d", "get_amsvno()", attempt, kAttempts, rc);
    NUVLogErr(-1, text, link().response.data(), nullptr);
  }
  const std::string reply = link().response.data();
  // A reply such as "<0725>" has six characters, and the four after the first give "0725".
  if (rc == 0 && reply.size() == 6) {
    version = reply.substr(1, 4);
    return 0;
  }
  char text[160];
  std::snprintf(text, sizeof text, "%s service returned bad AMS-II version (%.64s) %d", "get_amsvno()", reply.c_str(),
                int(reply.size()));
  NUVLogErr(-2, kWhere, text, nullptr);
  return -2;
}

// "<<MASK>>FIRM\r\n" (or "<<MASK>>\r\n"), then each non-empty address line
// with CR LF.
std::string build_address_request() {
  const lists_context& c = lists();
  // With SVC_ENABLE 7 the mask sent is 4, as the bits 1 and 2 are removed.
  const unsigned mask = unsigned(nuv_config.SVC_ENABLE) & ~unsigned(kBatchBit | kDiagnosticBit);
  const char* firm = c.record.field[kIdFirm - 1];
  std::string request = "<<" + std::to_string(mask) + ">>";
  if (nuv_config.FIRM_AT && firm[0] != '\0') request += firm;
  request += "\r\n";
  for (int i = 0; i < c.parts.count; ++i) {
    if (c.parts.part[i] != nullptr && c.parts.part[i][0] != '\0') {
      request += c.parts.part[i];
      request += "\r\n";
    }
  }
  return request;
}

int log_error(int code, const char* text) {
  NUVLogErr(code, kWhere, text, nullptr);
  return code;
}

std::string unavailable_text() {
  return std::string("ERROR: Korvane is not available at host(") + nuv_config.SVC_HOST + ") port(" +
         nuv_config.SVC_PORT + ")\n";
}

// Exchanges one record request, retrying while the server does not answer.
// 0, or kCertifyServerGone.
int exchange(const std::string& request, bool interactive) {
  // Set once the operator chooses to wait. From then on the loop retries without messages or
  // further questions until the server answers.
  bool quiet = false;
  for (int attempt = 1;; ++attempt) {
    const int rc = service_request(link().method, request.c_str());
    if (rc == 0) return 0;
    if (attempt == 1) std::printf("%s\n", now_text().c_str());
    if (attempt <= kAttempts && !quiet) {
      std::printf("Korvane not responding attempt %d of %d -- rc=%d -- <CTRL>C to exit\n", attempt, kAttempts, rc);
    }
    // Attempts 1 to 4 go straight round again; the fifth either gives up or asks the operator.
    if (attempt < kAttempts || quiet) continue;
    if (!interactive) return kCertifyServerGone;
    std::printf("Continue waiting for Korvane? Y/N: ");
    std::fflush(stdout);
    std::string answer;
    std::getline(std::cin, answer);
    std::printf("RESPONSE(%s)\n\n", answer.c_str());
    // An empty answer counts as no. That covers end of input on std::cin, which would otherwise
    // start an endless silent wait.
    if (answer.empty() || answer[0] == 'N' || answer[0] == 'n') return kCertifyServerGone;
    std::printf("\n%s\nWARNING: No more messages until Korvane resumes or <CTRL>C to exit! WARNING\n",
                now_text().c_str());
    quiet = true;
  }
}

// The input record's text, for the exception list.
const std::string& input_text() {
  const lists_context& c = lists();
  return c.file_desc.type == kDescDelimited ? c.csv.raw : c.fixed_record;
}

// Opening with "wb" replaces the file of an earlier run, which loses nothing within one process
// because the counters keep growing.
int prepare_ps3553(const std::string& version) {
  const std::string line =
      ps3553_merge_line(counters(), version.c_str(), today_daynum(nullptr, nullptr, nullptr), nuv_config.PH_NAM);
  std::FILE* out = platform::open_file("ps3553.dat", "wb");
  int error = 0;
  if (out == nullptr) {
    error = errno;
  } else {
    if (line.empty() || std::fwrite(line.data(), 1, line.size(), out) != line.size())
      error = line.empty() ? EINVAL : errno;
    // Buffered bytes may reach the disk only at fclose, so its failure counts too, but an earlier
    // error is kept as the one reported.
    if (std::fclose(out) != 0 && error == 0) error = errno;
  }
  if (error != 0) {
    NUVLogErr(error, "prepare_ps3553()", "ps3553.dat", std::strerror(error));
    return -1;
  }
  NUVLog(nullptr, "prepare_ps3553()", nullptr);
  return 0;
}

int run(int count, bool interactive) {
  lists_context& c = lists();
  transport& t = link();
  if (c.imp_fp == nullptr || c.auto_fp == nullptr || c.exc_fp == nullptr) {
    return log_error(kCertifyNoStreams, "input, output or exception list not open");
  }
  try {
    t.response.assign(kResponseSize, '\0');
  } catch (const std::bad_alloc&) {
    char text[64];
    std::snprintf(text, sizeof text, "CLIENT_MALLOC(response) mem_request=%d", int(kResponseSize));
    return log_error(kCertifyNoBuffer, text);
  }
  // The ping always goes out with method 1, since the kind of server is known only from its
  // answer.
  if (service_request(kMethodSocket, "<cmd=ping>") != 0)
    return log_error(kCertifyPingFailed, unavailable_text().c_str());
  const std::string ping = t.response.data();
  if (ping == "<XINETD>") {
    t.method = kMethodKept;
    NUVLog(nullptr, "XINETD service detected", nullptr);
  } else if (ping == "<SOCKET>") {
    t.method = kMethodSocket;
    NUVLog(nullptr, "SOCKET service detected", nullptr);
  } else {
    return log_error(kCertifyBadPing, unavailable_text().c_str());
  }
  const long interval = interactive ? progress_interval(count) : 0;
  // Used only by prepare_ps3553 at the end, but fetched first, so that a server without a usable
  // version stops the run before a record is processed.
  std::string version;
  if (get_amsvno(version) != 0) return log_error(kCertifyNoVersion, "ERROR: get_amsvno()\n");
  if (t.method == kMethodSocket && persistent_request() == 1) t.method = kMethodPersistent;
  // Zero-based index of the record to read. It starts at 1 when a header record takes index 0.
  uint32_t n = 0;
  if (c.file_desc.type == kDescDelimited && nuv_config.SPC_FSPEC[0] != '\0') {
    const int got = read_delimited(0, 0, true, nullptr);
    // -9999 marks the end of the input. Here it means there is not even a header, and the run
    // succeeds without writing ps3553.dat.
    if (got == -9999) {
      NUVLog(nullptr, "FINISHED -- empty file", now_text().c_str());
      return kCertifyOk;
    }
    if (got != 0) {
      char text[80];
      std::snprintf(text, sizeof text, "ERROR: read_address_record( header ) errno=%d\n", got);
      return log_error(kCertifyHeaderFailed, text);
    }
    n = 1;
  }
  char text[160];
  std::snprintf(text, sizeof text, "START -- %d records", count);
  NUVLog(nullptr, text, now_text().c_str());
  int exceptions = 0;
  record_reply reply;
  std::string out;
  for (;; ++n) {
    const int got = read_address_record(n, true);
    if (got == -9999) break;
    if (got != 0) {
      std::snprintf(text, sizeof text, "ERROR: read_address_record( %d of %d ) errno=%d", int(n), count, got);
      return log_error(kCertifyReadFailed, text);
    }
    // interval is 0 when not interactive, and testing it first keeps the modulo from dividing by
    // zero.
    if (interval > 0 && n % interval == 0) std::printf("Progress=%d of %d -- %s\n", int(n), count, now_text().c_str());
    const std::string request = build_address_request();
    // A request of exactly 1024 bytes still goes out. A longer one puts the input record and then
    // the reason on the exception list, and the run continues.
    if (request.size() > size_t(kRequestMax)) {
      // Never sent cut: the server would read only its first 1,024 bytes.
      std::snprintf(text, sizeof text, "ERROR: request too long (%d) - max (%d) record=%d", int(request.size()),
                    kRequestMax, int(n) + 1);
      NUVLog("WARNING: Address exception", text, nullptr);
      if (write_exception(input_text()) != 0 || write_exception(text) != 0) return kCertifyWriteFailed;
      ++exceptions;
      continue;
    }
    if (exchange(request, interactive) != 0) return log_error(kCertifyServerGone, unavailable_text().c_str());
    const int parsed = parse_record_reply(t.response.data(), reply);
    if (parsed != 0) {
      std::snprintf(text, sizeof text, "ERROR: Korvane response buffer error=%d", parsed);
      return log_error(kCertifyBadReply, text);
    }
    (void)apply_record_reply(reply, counters());
    // Three outcomes: 0 means written, nonzero with text in out means refused with that text as
    // the reason, and nonzero with out empty means the write itself failed, which ends the run.
    const int written = write_address_record(out);
    if (written == 0) continue;
    if (out.empty()) return log_error(kCertifyWriteFailed, "ERROR: output list write failed");
    std::snprintf(text, sizeof text, "WARNING: Address exception=%d record=%d", written, int(n));
    NUVLog(nullptr, text, nullptr);
    if (write_exception(input_text()) != 0 || write_exception(out) != 0) return kCertifyWriteFailed;
    ++exceptions;
  }
  std::snprintf(text, sizeof text, "FINISHED -- %d of %d records", int(n), count);
  NUVLog(nullptr, text, now_text().c_str());
  if (exceptions > 0) {
    std::snprintf(text, sizeof text, "WARNING: %d address exceptions logged.", exceptions);
    NUVLog(nullptr, text, nullptr);
  }
  (void)prepare_ps3553(version);
  return kCertifyOk;
}

}  // namespace

// run returns from many places, so the cleanup sits here, where each of those paths passes through
// it.
int CertifyList(int count, int interactive) {
  const int rc = run(count, interactive != 0);
  // The kept or persistent connection ends with the run.
  close_cached();
  link().method = kMethodNone;
  return rc;
}

int AMSIIVersion(const char* host, const char* port, char* version) {
  if (version == nullptr) return -1;
  // Cleared before any network call, so the caller finds an empty string after each later failure.
  version[0] = '\0';
  char msg[kTcpMessageSize];
  int fd = TcpClient(host, port, msg, sizeof msg, nullptr);
  if (fd < 0) return -1;
  // As in service_request, a failed send gets one new connection and one resend; a failed receive
  // is final.
  if (TcpClientSend(fd, kSendWaitUs, 0, "<cmd=amsv>", msg, sizeof msg) < 0) {
    ::close(fd);
    fd = TcpClient(host, port, msg, sizeof msg, nullptr);
    if (fd < 0 || TcpClientSend(fd, kSendWaitUs, 0, "<cmd=amsv>", msg, sizeof msg) < 0) {
      if (fd >= 0) ::close(fd);
      return -1;
    }
  }
  char reply[256];
  const int got = TcpClientRecv(fd, 0, kRecvWaitS, reply, sizeof reply);
  ::close(fd);
  // "<0725>" passes and yields "0725"; "<07255>" has seven characters and is refused.
  if (got != 0 || std::strlen(reply) != 6 || reply[0] != '<' || reply[5] != '>') return -1;
  std::memcpy(version, reply + 1, 4);
  version[4] = '\0';
  return 0;
}

// The reference is to the live counters, so values read through it change with later runs.
const ps3553_counts& certification_counters() { return counters(); }

NUV_EXPORT_UNDERSCORE(AMSIIVersion)
