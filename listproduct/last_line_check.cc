/*
 * Tidies a typed last line in place, splits it into city, state and ZIP, and tests these against
 * each other and the ZIP table. The squeezed text is written back before any test, so a rejected
 * line comes back tidied as well.
 */
#include "listproduct/last_line_check.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "common/last_line.h"
#include "common/text.h"
#include "listproduct/czp_table.h"

namespace {

bool letters_and_blanks(const char* text) {
  // An empty city is refused, since the loop alone would accept it.
  if (*text == '\0') return false;
  for (; *text != '\0'; ++text) {
    const char c = *text;
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == ' ')) return false;
  }
  return true;
}

}  // namespace

int orvxValidLast(char* text) {
  if (text == nullptr) return 0;
  // Measured before squeezing shortens the text; one byte is for the terminator, one for an added
  // hyphen.
  const std::size_t size = std::strlen(text) + 2;
  std::string squeezed;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p != ',') squeezed.push_back(*p);
  }
  squeezed.resize(static_cast<std::size_t>(fcmn_squeeze(squeezed.data())));
  std::memcpy(text, squeezed.c_str(), squeezed.size() + 1);

  char city[256];
  char state[AMS_STATE_SIZE];
  char zip[AMS_ZIP_SIZE];
  char zip4[AMS_ZIP4_SIZE];
  if (ams_parse_last(text, city, sizeof city, state, zip, zip4) != 1 || !letters_and_blanks(city)) return 0;
  std::string zip5;
  czp_record record;
  bool cut = false;
  if (!valid_zip(zip, &zip5) || !city_agrees(city, zip5, &cut) || !czp_lookup(zip5, &record)) return 0;
  if (record.state != state) return 0;
  if (zip4[0] != '\0') {
    std::snprintf(text, size, "%s %s %s-%s", city, state, zip, zip4);
  } else {
    std::snprintf(text, size, "%s %s %s", city, state, zip);
  }
  return 1;
}
