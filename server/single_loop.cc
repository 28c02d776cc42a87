/*
 * Accepts and serves requests one after another on the calling thread.
 */
#include "server/serving.h"

void single_loop(conn_slot& slot) {
  for (;;) {
    const request_kind kind = accept_request(slot, AT_SINGLE_LOOP);
    if (kind == REQUEST_STOP) return;
    serve_request(slot, kind);
  }
}
