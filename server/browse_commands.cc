// The browse commands answered by the reference data's browse services.
#include <cstdio>

#include "common/state_table.h"
#include "refdata/browse_services.h"
#include "refdata/lookup_sql.h"
#include "server/command_args.h"
#include "server/command_handler.h"
#include "server/command_handlers.h"
#include "server/painter_reply.h"

namespace {

// Each state key in these handlers goes through this range, so -1 and STATE_COUNT are refused
// before a service sees them. The other keys are read with kAnyInt and reach the service even when
// negative, as in "<cmd=pzp5MANHATTAN\t0\t-1\t-1\t-2>".
constexpr number_range kStateKeyRange{0, STATE_COUNT - 1};

// Runs a service into the data area and frames its status and text.
template <typename Service>
int browse(conn_slot& slot, Service service) {
  // Both start at zero, so the reply is framed from defined values even if the service sets
  // neither.
  int status = 0;
  int length = 0;
  // The service writes straight into the slot's data area; painter_reply is then given only the
  // status and the length.
  service(painter_data(slot), kPainterArea + 1, &status, &length);
  return painter_reply(slot, status, length);
}

}  // namespace

int handle_pals(conn_slot& slot, std::string_view request) {
  const command_args a(request, 8);
  int state, city, zip;
  // a.ok() is tested first, so no field is read from a request that did not split as expected. The
  // ints start uninitialised and are used only once every number() call has succeeded.
  if (!a.ok() || !a.number(0, kStateKeyRange, &state) || !a.number(1, kAnyInt, &city) ||
      !a.number(2, kAnyInt, &zip)) {
    return reply_text(slot, kUnsupportedCommand);
  }
  // The lambda holds the handler's locals by reference. That works because browse calls it before
  // returning and does not keep it.
  return browse(slot, [&](char* out, std::size_t capacity, int* status, int* length) {
    pals_service(out, capacity, state, city, zip, a.text(3), a.text(4), a.text(5), a.text(6), a.text(7), status,
                 length);
  });
}

int handle_palt(conn_slot& slot, std::string_view request) {
  // The three fields are all numbers: "0\t4\t1" gives state 0, zip 4 and street 1.
  const command_args a(request, 3);
  int state, zip, street;
  if (!a.ok() || !a.number(0, kStateKeyRange, &state) || !a.number(1, kAnyInt, &zip) ||
      !a.number(2, kAnyInt, &street)) {
    return reply_text(slot, kUnsupportedCommand);
  }
  return browse(slot, [&](char* out, std::size_t capacity, int* status, int* length) {
    palt_service(out, capacity, state, zip, street, status, length);
  });
}

int handle_pbld(conn_slot& slot, std::string_view request) {
  // Flags stand in fields 0 and 5, texts in 1 to 4, keys in 6 to 9. In "0\t\tEMPIRE STATE
  // BLDG\tSTE\t\t0\t0\t1\t4\t1" the name is field 2, and the last four give state 0, group 1, zip
  // 4, city 1.
  const command_args a(request, 10);
  int pr, clue, state, group, zip, city;
  if (!a.ok() || !a.number(0, kFlagRange, &pr) || !a.number(5, kFlagRange, &clue) ||
      !a.number(6, kStateKeyRange, &state) || !a.number(7, kAnyInt, &group) || !a.number(8, kAnyInt, &zip) ||
      !a.number(9, kAnyInt, &city)) {
    return reply_text(slot, kUnsupportedCommand);
  }
  return browse(slot, [&](char* out, std::size_t capacity, int* status, int* length) {
    pbld_service(out, capacity, pr != 0, a.text(1), a.text(2), a.text(3), a.text(4), clue != 0, state, group, zip,
                 city, status, length);
  });
}

int handle_pctd(conn_slot& slot, std::string_view request) {
  const command_args a(request, 4);
  int state, city;
  // The kind is one character; an empty field has none.
  if (!a.ok() || a.text(1)[0] == '\0' || !a.number(2, kStateKeyRange, &state) || !a.number(3, kAnyInt, &city)) {
    return reply_text(slot, kUnsupportedCommand);
  }
  return browse(slot, [&](char* out, std::size_t capacity, int* status, int* length) {
    // Only the first character of field 1 is passed on; further characters in that field are
    // ignored.
    pctd_service(out, capacity, a.text(0), a.text(1)[0], state, city, status, length);
  });
}

int handle_pcty(conn_slot& slot, std::string_view request) {
  // Field 0 is free text and may be empty: "<cmd=pcty\t0\t-1>" is a valid request with state 0 and
  // city -1.
  const command_args a(request, 3);
  int state, city;
  if (!a.ok() || !a.number(1, kStateKeyRange, &state) || !a.number(2, kAnyInt, &city)) return reply_text(slot, kUnsupportedCommand);
  return browse(slot, [&](char* out, std::size_t capacity, int* status, int* length) {
    pcty_service(out, capacity, a.text(0), state, city, status, length);
  });
}

int handle_prhc(conn_slot& slot, std::string_view request) {
  // Here zip comes before city, while pals carries city before zip.
  const command_args a(request, 4);
  int state, zip, city;
  if (!a.ok() || !a.number(1, kStateKeyRange, &state) || !a.number(2, kAnyInt, &zip) ||
      !a.number(3, kAnyInt, &city)) {
    return reply_text(slot, kUnsupportedCommand);
  }
  return browse(slot, [&](char* out, std::size_t capacity, int* status, int* length) {
    prhc_service(out, capacity, a.text(0), state, zip, city, status, length);
  });
}

int handle_pstr(conn_slot& slot, std::string_view request) {
  // The layout is that of pbld with two more texts and a closing urbanization key, which moves the
  // second flag to field 7 and the state to field 8. In "1\t\tCALLE
  // 1\t\t\t\tRITA\t0\t1\t1\t1\t1\t-1" RITA is field 6 and the urbanization key is -1.
  const command_args a(request, 13);
  int pr, clue, state, group, zip, city, urbanization;
  if (!a.ok() || !a.number(0, kFlagRange, &pr) || !a.number(7, kFlagRange, &clue) ||
      !a.number(8, kStateKeyRange, &state) || !a.number(9, kAnyInt, &group) || !a.number(10, kAnyInt, &zip) ||
      !a.number(11, kAnyInt, &city) || !a.number(12, kAnyInt, &urbanization)) {
    return reply_text(slot, kUnsupportedCommand);
  }
  return browse(slot, [&](char* out, std::size_t capacity, int* status, int* length) {
    pstr_service(out, capacity, pr != 0, a.text(1), a.text(2), a.text(3), a.text(4), a.text(5), a.text(6), clue != 0,
                 state, group, zip, city, urbanization, status, length);
  });
}

int handle_purb(conn_slot& slot, std::string_view request) {
  // City and group come before zip here, unlike in pbld and pstr, so the indexes cannot be copied
  // from one handler to another.
  const command_args a(request, 6);
  int state, city, group, zip, urbanization;
  if (!a.ok() || !a.number(1, kStateKeyRange, &state) || !a.number(2, kAnyInt, &city) ||
      !a.number(3, kAnyInt, &group) || !a.number(4, kAnyInt, &zip) || !a.number(5, kAnyInt, &urbanization)) {
    return reply_text(slot, kUnsupportedCommand);
  }
  return browse(slot, [&](char* out, std::size_t capacity, int* status, int* length) {
    purb_service(out, capacity, a.text(0), state, city, group, zip, urbanization, status, length);
  });
}

int handle_pzp5(conn_slot& slot, std::string_view request) {
  // Field 2 is a ZIP key and field 3 a ZIP written as a number: the tests send 9 in the first and
  // 10008 in the second.
  const command_args a(request, 5);
  int state, zip_key, zip, city;
  if (!a.ok() || !a.number(1, kStateKeyRange, &state) || !a.number(2, kAnyInt, &zip_key) ||
      !a.number(3, kAnyInt, &zip) || !a.number(4, kAnyInt, &city)) {
    return reply_text(slot, kUnsupportedCommand);
  }
  return browse(slot, [&](char* out, std::size_t capacity, int* status, int* length) {
    pzp5_service(out, capacity, a.text(0), state, zip_key, zip, city, status, length);
  });
}

int handle_pzpd(conn_slot& slot, std::string_view request) {
  const command_args a(request, 2);
  int state, zip;
  if (!a.ok() || !a.number(0, kStateKeyRange, &state) || !a.number(1, kAnyInt, &zip)) return reply_text(slot, kUnsupportedCommand);
  return browse(slot, [&](char* out, std::size_t capacity, int* status, int* length) {
    pzpd_service(out, capacity, state, zip, status, length);
  });
}

int handle_pz2s(conn_slot& slot, std::string_view request) {
  const command_args a(request, 1);
  if (!a.ok()) return reply_text(slot, kUnsupportedCommand);
  char zip[6] = {};  // the first 5 characters of the field
  copy_text(zip, sizeof zip, a.text(0));
  zip_state_answer answer;
  // This service returns its status and fills a struct instead of writing text, so the handler
  // formats the reply itself and does not go through browse.
  const int result = pz2s_service(zip, &answer);
  int length = 0;
  // The answer is read only when the result is 1. Any other result is sent as a status with length
  // 0.
  if (result == 1) {
    length = std::snprintf(painter_data(slot), kPainterArea + 1, "%s\t%d", answer.state_code, answer.city_key);
  }
  return painter_reply(slot, result, length);
}
