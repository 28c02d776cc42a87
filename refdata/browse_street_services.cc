// The browse services of street aliases, buildings and streets: their
// builders (browse_query.h) answer first; a ready statement is run here
// and its rows formatted.
#include "refdata/amsii_query.h"
#include "refdata/browse_query.h"
#include "refdata/browse_reply.h"
#include "refdata/browse_services.h"
#include "refdata/lookup_sql.h"

namespace {

constexpr const char* kWhere = "fx()";

// A builder's answer: true when its statement is ready to run; else the
// reply is finished (its message, or "ERROR: See log.").
bool builder_ready(int code, browse_reply& reply) {
  if (code < 0) {
    reply.fail(kAmsiiStatementFailed);
  } else if (code > 0) {
    reply.finish(code);
  }
  return code == kBrowseReady;
}

// Runs the ready statement and formats each row with format(rows).
template <typename Format>
void run_rows(browse_reply& reply, Format format) {
  row_stream rows;
  if (reply.run(rows) < 0) return;
  while (rows.next()) {
    reply.begin_row();
    format(rows);
    if (!reply.end_row()) break;
  }
  if (rows.end(kWhere) < 0) return reply.fail(kAmsiiStatementFailed);
  reply.finish(0);
}

// Adds the field followed by TAB.
void field(browse_reply& reply, const row_stream& rows, unsigned f) {
  reply.text().add(rows.text(f));
  reply.text().add("\t");
}

}  // namespace

void pals_service(char* out, std::size_t capacity, int state_key, int city_key, int zip_key, const char* zip_text,
                  const char* predir, const char* alias_name, const char* suffix, const char* postdir, int* status,
                  int* length) {
  browse_reply reply(out, capacity, status, length);
  const int code =
      pals_query(reply.text(), state_key, city_key, zip_key, zip_text, predir, alias_name, suffix, postdir);
  if (!builder_ready(code, reply)) return;
  // Columns: 0 zp5, 1 alias name, 2 alias suffix, 3 adr, 4 low, 5 high,
  // 6 oec, 7 base name, 8 base suffix, 9 sdr, 10 base name key, 11 type.
  run_rows(reply, [&](const row_stream& rows) {
    reply.zip(rows.text(0));
    reply.directional(rows.text(3), true);
    field(reply, rows, 1);
    field(reply, rows, 2);
    reply.directional(rows.text(3), false);
    for (unsigned f = 4; f <= 6; ++f) field(reply, rows, f);
    reply.directional(rows.text(9), true);
    field(reply, rows, 7);
    field(reply, rows, 8);
    reply.directional(rows.text(9), false);
    field(reply, rows, 10);
    reply.text().add(rows.text(11));
    reply.text().add("\r\n");
  });
}

void pbld_service(char* out, std::size_t capacity, bool pr, const char* street_keys, const char* name, const char* unit,
                  const char* secondary, bool clue, int state_key, int group, int zip_key, int city_key, int* status,
                  int* length) {
  browse_reply reply(out, capacity, status, length);
  const int code =
      pbld_query(reply.text(), pr, street_keys, name, unit, secondary, clue, state_key, group, zip_key, city_key);
  if (!builder_ready(code, reply)) return;
  // Columns: 0 aps, 1 apz, 2 sno, 3 rng, 4 uty, 5 building name, 6 svc,
  // 7 zp5, 8 fnm key, 9 def, 10 firm name.
  run_rows(reply, [&](const row_stream& rows) {
    for (unsigned f = 0; f <= 4; ++f) field(reply, rows, f);
    field(reply, rows, rows.text(5).empty() ? 10 : 5);
    field(reply, rows, 6);
    reply.zip(rows.text(7));
    reply.street_range(state_key, rows.text(3));
    reply.text().add("\t\t\t\t\t\t");
    reply.text().add(rows.text(9));
    reply.text().add("\r\n");
  });
}

void pstr_service(char* out, std::size_t capacity, bool pr, const char* street_keys, const char* name,
                  const char* predir, const char* postdir, const char* suffix, const char* urbanization, bool clue,
                  int state_key, int group, int zip_key, int city_key, int urbanization_key, int* status, int* length) {
  browse_reply reply(out, capacity, status, length);
  const int code = pstr_query(reply.text(), pr, street_keys, name, predir, postdir, suffix, urbanization, clue,
                              state_key, group, zip_key, city_key, urbanization_key);
  if (!builder_ready(code, reply)) return;
  // Columns: 0 aps, 1 apz, 2 rng, 3 suffix, 4 sdr, 5 apu, 6 name, 7-9 the
  // flags of svc 2, 4, 8, 10 zp5.
  run_rows(reply, [&](const row_stream& rows) {
    for (unsigned f = 0; f <= 2; ++f) field(reply, rows, f);
    reply.directional(rows.text(4), true);
    field(reply, rows, 3);
    reply.directional(rows.text(4), false);
    for (unsigned f = 5; f <= 9; ++f) field(reply, rows, f);
    reply.zip(rows.text(10));
    reply.street_range(state_key, rows.text(2));
    reply.text().add("\r\n");
  });
}
