/*
 * Sends one request over a new connection and waits for its reply. If the send fails, a second
 * connection is tried once; a failed first connect or a failed receive is not tried again. On
 * failure the reply carries the error text instead.
 */
#include "batchsvc/list_service.h"

#include "batchsvc/ovsvc_config.h"
#include "common/log.h"
#include "tools/burst_client/burst_transport.h"

namespace batchsvc {
namespace {

constexpr burst_wait kListServiceWait{7, 1, 512};

}  // namespace

bool list_service_request(std::string_view request, std::string* reply) {
  // The %s in the failure message needs a terminated string, which a string_view does not promise.
  const std::string req(request);
  std::string error;
  int fd = burst_connect(ovsvc_config.OV_HOST, ovsvc_config.OV_PORT, &error);
  bool ok = fd >= 0 && burst_send(fd, request, &error);
  if (fd >= 0 && !ok) {
    // One more connection before giving up: a service that dropped the
    // first one may take the second.
    burst_close(fd);
    fd = burst_connect(ovsvc_config.OV_HOST, ovsvc_config.OV_PORT, &error);
    if (fd < 0) NUVLog("OVDEBUG: TcpClient Request 2", error.c_str(), nullptr);
    ok = fd >= 0 && burst_send(fd, request, &error);
  }
  if (ok) ok = burst_receive(fd, kListServiceWait, reply, &error);
  burst_close(fd);
  if (!ok) {
    char text[200];
    // The request is cut to 80 characters, and snprintf bounds the whole message to text.
    std::snprintf(text, sizeof text, "OVDEBUG: orvxNetRqst parameters ov_host=%s, ov_port=%s, request=%.80s",
                  ovsvc_config.OV_HOST, ovsvc_config.OV_PORT, req.c_str());
    NUVLogErr(-2, "orvxNetRqst()", text, error.c_str());
    *reply = error;
    return false;
  }
  NUVLog("OVDEBUG: final orvxNetRqst response", reply->c_str(), nullptr);
  return true;
}

}  // namespace batchsvc
