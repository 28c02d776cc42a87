// The engine library's client exports that talk to the address server:
// address requests, raw requests, the persistent connection, the DPV check,
// the client address and the request mask that the front end keeps.
//
// Numbers come by pointer (int32_t*); texts are NUL-terminated. The returned
// texts live in the process-wide reply buffer until the next call.
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/dpv_footnotes.h"
#include "common/export.h"
#include "server/client_api.h"
#include "common/log.h"
#include "server/client_address.h"
#include "server/client_transport.h"

namespace {

constexpr std::int32_t kMaskBatch = 1;
constexpr std::int32_t kMaskDiagnostic = 2;

std::string record_request(const std::int32_t* mask, const char* address, const char* name) {
  return "<<" + std::to_string(*mask) + ">>" + name + "\n" + address;
}

// The record reply of one transport call; the diagnostic words go to the
// thread's tokens when the flag is set.
char* record_reply(int length, std::int32_t* length_out) {
  *length_out = length;
  if (length >= 0 && client_diagnostic()) split_reply_words(client_reply(), length_out);
  return client_reply();
}

}  // namespace

NUV_EXPORT char* AMSWin32Svc(const void*, const std::int32_t* mask, const char* address, const char* name,
                             std::int32_t* length_out) {
  return record_reply(svc_request_once(record_request(mask, address, name).c_str()), length_out);
}

NUV_EXPORT char* AMSInetdSvc(const void*, const std::int32_t* mask, const char* address, const char* name,
                             std::int32_t* length_out) {
  return record_reply(svc_request_kept(record_request(mask, address, name).c_str()), length_out);
}

NUV_EXPORT char* AMSPersistentSvc(const void*, const std::int32_t* mask, const char* address, const char* name,
                                  std::int32_t* length_out) {
  return record_reply(svc_request_kept(record_request(mask, address, name).c_str()), length_out);
}

NUV_EXPORT char* AMSWin32Cmd(const char* request) {
  (void)svc_request_once(request);
  return client_reply();
}

NUV_EXPORT char* AMSInetdCmd(const char* request) {
  (void)svc_request_kept(request);
  return client_reply();
}

// 1 granted ("<ready>", the connection stays kept), 2 the server has no
// persistent slots ("<none>"), 0 any other answer; -1 when the request could
// not be sent or no answer came. Only a granted connection stays open.
NUV_EXPORT std::int32_t AMSRqstPersistentSvc() {
  client_close_kept();
  if (svc_request_kept("<cmd=pers>") < 0) return -1;
  if (std::strcmp(client_reply(), "<ready>") == 0) return 1;
  const std::int32_t result = std::strcmp(client_reply(), "<none>") == 0 ? 2 : 0;
  client_close_kept();
  return result;
}

NUV_EXPORT std::int32_t AMStopPersistentSvc() {
  const int length = svc_request_kept("<cmd=done>");
  client_close_kept();
  if (length < 0) return -1;
  return std::strcmp(client_reply(), "<done>") == 0 ? 1 : 0;
}

NUV_EXPORT char* ZTDPVpainterD(const std::int32_t* mode, const char* t1, const char* t2, const std::int32_t* n3,
                               const char* t4, const char* t5, const char* t6, const char* t7, const char* t8,
                               const char* t9, const std::int32_t* n10, std::int32_t* result_out, char* footnote_out,
                               char* char_out1, char* char_out2) {
  static char empty[1] = "";
  const std::string request =
      format_request("<cmd=dpvd%s\t%s\t%d\t%s\t%s\t%s\t%s\t%s\t%s\t%d>", t1, t2, *n3, t4, t5, t6, t7, t8, t9, *n10);
  const int length = svc_request_mode(mode, request.c_str());
  char* reply = client_reply();
  // "<RESULT\tFOOTNOTE\tC1\tC2>"
  char* tab1 = length > 0 ? std::strchr(reply, '\t') : nullptr;
  char* tab2 = tab1 != nullptr ? std::strchr(tab1 + 1, '\t') : nullptr;
  char* tab3 = tab2 != nullptr ? std::strchr(tab2 + 1, '\t') : nullptr;
  char* end = nullptr;
  const long result = reply[0] == '<' ? std::strtol(reply + 1, &end, 10) : -1;
  if (tab3 == nullptr || end != tab1 || result < 0 || result > 255 ||
      static_cast<std::size_t>(tab2 - tab1 - 1) >= kDpvFootnoteSize) {
    (void)NUVLogErr(length < 0 ? -1 : 0, "ZTDPVpainterD()", "ZTDPVpainterD service error", reply);
    return reply;
  }
  *result_out = static_cast<std::int32_t>(result);
  std::snprintf(footnote_out, kDpvFootnoteSize, "%.*s", static_cast<int>(tab2 - tab1 - 1), tab1 + 1);
  *char_out1 = tab2[1];
  *char_out2 = tab3[1];
  return empty;
}

// The host and port of the server for the client functions; -1 and nothing
// changed when the port is no number with low 16 bits set, or the host is
// longer than 256 characters.
NUV_EXPORT std::int32_t NUVService(const char* host, const char* port) {
  return set_client_address(host, port) ? 0 : -1;
}

NUV_EXPORT std::int32_t NUVServices(const char* host, const char* port) { return NUVService(host, port); }

// The mask exports change the caller's mask in place and return it.
NUV_EXPORT std::int32_t AMSetBatch(std::int32_t* mask) { return *mask |= kMaskBatch; }

NUV_EXPORT std::int32_t AMSResetBatch(std::int32_t* mask) { return *mask &= ~(kMaskBatch | kMaskDiagnostic); }

NUV_EXPORT std::int32_t AMSetDiagnosticLog(std::int32_t* mask) {
  client_set_diagnostic(true);
  return *mask |= kMaskDiagnostic;
}

NUV_EXPORT std::int32_t AMSResetDiagnosticLog(std::int32_t* mask) {
  client_set_diagnostic(false);
  return *mask &= ~(kMaskBatch | kMaskDiagnostic);
}

NUV_EXPORT std::int32_t AMSXlateSvcEnable(const char* list) {
  struct service_bit {
    const char* name;
    std::int32_t bit;
  };
  static constexpr service_bit kBits[] = {{"EWS", 4}, {"SLK", 8}, {"LOT", 16}, {"RDI", 32}, {"LAX", 64}, {"PRC", 128}};
  std::int32_t mask = 0;
  const char* p = list;
  while (p != nullptr && *p != '\0') {
    const char* comma = std::strchr(p, ',');
    const std::size_t n = comma != nullptr ? static_cast<std::size_t>(comma - p) : std::strlen(p);
    for (const service_bit& s : kBits) {
      if (n == std::strlen(s.name) && std::strncmp(p, s.name, n) == 0) mask |= s.bit;
    }
    p = comma != nullptr ? comma + 1 : nullptr;
  }
  return mask;
}

// The local host name, at most 80 characters.
NUV_EXPORT char* AMSLocalHost(char* buffer) {
  constexpr std::size_t kHostNameMax = 80;
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) {
    (void)NUVLogErr(errno, "AMSLocalHost()", "gethostname failed", "");
    name[0] = '\0';
  }
  std::snprintf(buffer, kHostNameMax + 1, "%.80s", name);
  return buffer;
}
