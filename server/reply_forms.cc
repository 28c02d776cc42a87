/*
 * Passes the two formatters on as function pointers, so matching calls them indirectly.
 */
#include "server/reply_forms.h"

#include "matching/reply_writers.h"

void install_server_reply_writers() {
  reply_writers writers;
  writers.record_reply = &format_record_reply;
  writers.label_reply = &format_label_reply;
  install_reply_writers(writers);
}
