// Null text pointers given to the lookups, name searches, browse services
// and fetches: each reads them as empty texts, answering exactly what the
// empty text gives, and never ends the process.
#include <gtest/gtest.h>

#include <string>

#include "refdata/alias_lookups.h"
#include "refdata/amsii_context.h"
#include "refdata/amsii_query.h"
#include "refdata/browse_services.h"
#include "refdata/city_by_name.h"
#include "refdata/city_lookups.h"
#include "refdata/finance_area.h"
#include "refdata/highrise_lookups.h"
#include "refdata/lookup_sql.h"
#include "refdata/lookup_test_support.h"
#include "refdata/name_search.h"
#include "refdata/non_postal_lookups.h"
#include "refdata/scored_fetch.h"
#include "refdata/street_lookups.h"
#include "refdata/unique_zip_lookups.h"
#include "refdata/zip_state_lookups.h"

namespace {

using lookup_test::kNY;

// Every entry below runs in the finance area of ZIP 10001 (key 4).
class NullTexts : public lookup_test::lookups {
 protected:
  // GoogleTest builds a new fixture object for each test, so this search is set afresh and no case
  // depends on what an earlier one left.
  NullTexts() { db_.search_zip(kNY, 4, 3600, 1); }
};

// An entry's answer as one text: its result code, a separator, its text.
std::string answer(int code, const char* text = "") { return std::to_string(code) + "|" + text; }

// The reply of a browse service.
using service = void (*)(char* out, std::size_t capacity, const char* text, int* status, int* length);
std::string browse(service call, const char* text) {
  // Static keeps almost 64 KiB off the stack. The calls share the buffer, so the reply is copied
  // into a string before returning.
  static char out[65529];
  int status = 0, length = 0;
  call(out, sizeof out, text, &status, &length);
  // Copies exactly length bytes, so the reply needs no terminator of its own; c_str() then ends
  // the text at the first null byte.
  return answer(status, std::string(out, static_cast<std::size_t>(length)).c_str());
}

// The browse services with text in each of their text fields.
void pctd(char* o, std::size_t c, const char* t, int* s, int* l) { pctd_service(o, c, t, 'N', kNY, -1, s, l); }
void pcty(char* o, std::size_t c, const char* t, int* s, int* l) { pcty_service(o, c, t, kNY, 5, s, l); }
void pzp5(char* o, std::size_t c, const char* t, int* s, int* l) { pzp5_service(o, c, t, kNY, -1, -1, -2, s, l); }
void prhc(char* o, std::size_t c, const char* t, int* s, int* l) { prhc_service(o, c, t, kNY, 4, -1, s, l); }
void purb(char* o, std::size_t c, const char* t, int* s, int* l) { purb_service(o, c, t, kNY, -1, 1, 8, -1, s, l); }
void pals(char* o, std::size_t c, const char* t, int* s, int* l) { pals_service(o, c, kNY, 5, 4, t, t, t, t, t, s, l); }
void pbld(char* o, std::size_t c, const char* t, int* s, int* l) {
  pbld_service(o, c, false, t, t, t, t, false, kNY, 1, 8, -1, s, l);
}
// All six text arguments receive the same pointer, so one run covers them together, but a mismatch
// does not tell which of them caused it.
void pstr(char* o, std::size_t c, const char* t, int* s, int* l) {
  pstr_service(o, c, true, t, t, t, t, t, t, false, kNY, 5, 8, -1, -1, s, l);
}

struct NullCase {
  // Ends the generated test name, so it must be unique in the table and hold only letters, digits
  // and underscores, as GoogleTest requires.
  const char* name;
  // Runs the entry with text in each of its text arguments.
  std::string (*run)(const char* text);
  const char* answer;  // what it answers for a null (and an empty) text
};
// Each lambda captures nothing, which lets it convert to the plain function pointer in run;
// buffers and keys therefore live inside it. An answer joins code and text, so -3 with an empty
// text reads "-3|".
const NullCase kEntries[] = {
    {"ValidCityName4Zip", [](const char* t) { return answer(ValidCityName4Zip(0, kNY, 4, t)); }, "0|"},
    {"ApzMailingName",
     [](const char* t) {
       mailing_name m;
       return answer(ApzMailingName(t, 4, kNY, &m));
     },
     "0|"},
    {"ApzMailingNameInTheState",
     [](const char* t) {
       mailing_name m;
       return answer(ApzMailingName(t, -1, kNY, &m));
     },
     "0|"},
    {"NpcAbbrev",
     [](const char* t) {
       // Not initialised: the empty text expected after the separator depends on the call ending
       // the buffer even when it finds nothing.
       char full[kFullNameSize];
       const int rc = NpcAbbrev(kNY, 5, t, full);
       return answer(rc, full);
     },
     "0|"},
    {"Apz2UniqueZ4",
     [](const char* t) {
       // No entry expects -9, so an output that the call leaves unwritten shows up as a mismatch.
       // Other entries preset their outputs in the same way.
       int count = -9;
       // The call stands in a statement of its own because C++ fixes no order for evaluating
       // arguments: nested inside answer(), it might run after count had already been read.
       const char* rows = Apz2UniqueZ4(kNY, 1, t, &count);
       return answer(count, rows);
     },
     "0|"},
    {"Cnty2County",
     [](const char* t) {
       char name[kCountyNameSize];
       const int rc = Cnty2County(t, 61, name);
       return answer(rc, name);
     },
     "-3|"},
    {"CityByName",
     [](const char* t) {
       int rows = -9, method = -9;
       // The method code is compared and the row count is not. 6 is also the status that several
       // browse services below give when nothing matches.
       const char* text = CityByName(0, t, kNY, &rows, &method);
       return answer(method, text);
     },
     "6|"},
    {"Zip2CtyState",
     [](const char* t) {
       zip_city_state z;
       return answer(Zip2CtyState(t, &z));
     },
     "0|"},
    {"Zip2SvcFlag", [](const char* t) { return answer(Zip2SvcFlag(t)); }, "0|"},
    {"SetFno", [](const char* t) { return answer(SetFno(kNY, 1, 1, -1, t, nullptr)); }, "1|"},
    {"StrByName",
     [](const char* t) {
       int anchor = 0, rows = -9, method = -9;
       const char* text = StrByName(false, true, false, {}, 9, &anchor, t, t, t, t, &rows, &method);
       return answer(method, text);
     },
     "6|"},
    {"StrScrap",
     [](const char* t) {
       // method starts at 0 here, which still differs from the expected 6.
       int rows = -9, method = 0;
       const char* text = StrScrap(t, -1, 0, t, t, t, t, t, &rows, &method);
       return answer(method, text);
     },
     "6|"},
    {"Apc2StrCount", [](const char* t) { return answer(Apc2StrCount(t, -1, t)); }, "0|"},
    {"FirmByName",
     [](const char* t) {
       int rows = -9, method = -9;
       const char* text = FirmByName(t, t, 1, t, -1, &rows, &method);
       return answer(method, text);
     },
     "6|"},
    {"IsAlias",
     [](const char* t) {
       int count = -9;
       const char* text = IsAlias(t, t, t, t, &count);
       return answer(count, text);
     },
     "0|"},
    {"IsPhyZipMove",
     [](const char* t) {
       int count = -9;
       const char* text = IsPhyZipMove(t, t, t, t, t, nullptr, 0, &count);
       return answer(count, text);
     },
     "0|"},
    {"IsRhcZipMove",
     [](const char* t) {
       int count = -9;
       const char* text = IsRhcZipMove(t, t, nullptr, 0, &count);
       return answer(count, text);
     },
     "0|"},
    {"HgrAtUty",
     [](const char* t) {
       int count = -9;
       const char* text = HgrAtUty(1, 4, t, t, &count);
       return answer(count, text);
     },
     "0|"},
    {"UrbCount1",
     [](const char* t) {
       int count = -9;
       // Both the return code and the count go into the answer, so 0|0 also proves that the count
       // was written.
       const int rc = UrbCount1(t, true, 4, &count);
       return answer(rc, std::to_string(count).c_str());
     },
     "0|0"},
    {"Sfx2Apk",
     [](const char* t) {
       int key = -9;
       // The empty suffix is a valid input: the call returns 1 and stores key 255, hence 1|255.
       const int rc = Sfx2Apk(t, &key);
       return answer(rc, std::to_string(key).c_str());
     },
     "1|255"},
    {"pz2s",
     [](const char* t) {
       zip_state_answer a;
       return answer(pz2s_service(t, &a));
     },
     "0|"},
    {"pctd", [](const char* t) { return browse(pctd, t); }, "-1|ERROR: See log."},
    {"pcty", [](const char* t) { return browse(pcty, t); }, "0|5\tC\tPOUGHKEEPSIE\r\n"},
    {"pzp5", [](const char* t) { return browse(pzp5, t); }, "0|"},
    {"prhc", [](const char* t) { return browse(prhc, t); }, "6|Error: No Rural Routes Match"},
    {"purb", [](const char* t) { return browse(purb, t); }, "0|"},
    {"pals", [](const char* t) { return browse(pals, t); }, "6|Error: No Street Alias Matches"},
    {"pbld", [](const char* t) { return browse(pbld, t); }, "6|Error: No Buildings Match"},
    {"pstr", [](const char* t) { return browse(pstr, t); }, "6|Error: No Streets Match"},
    {"firm_fetch",
     [](const char* t) {
       sql_statement s;
       // Finds one row, so the null text meets a fetch that has something to return. The three
       // NULL columns come out as empty fields.
       s.add("SELECT nam,NULL,NULL,NULL FROM fnm_0 WHERE fnm=1");
       int count = -9;
       const char* text = firm_fetch(s, t, &count);
       return answer(count, text);
     },
     "1|EMPIRE STATE REALTY\t\t\t\r\n"},
    {"eval_fetch",
     [](const char* t) {
       sql_statement s;
       s.add("SELECT nam FROM pnm WHERE pnm=3");
       int count = -9;
       const char* text = eval_fetch(s, "fx()", false, true, 0, t, 0, &count);
       return answer(count, text);
     },
     "1|BROADWAY\t100\t0\t0\t0\t\t\t\r\n"},
    {"ExecAMSII", [](const char* t) { return answer(ExecAMSII(t)); }, "1065|"},
};

class NullText : public NullTexts, public testing::WithParamInterface<NullCase> {
 protected:
  // The base constructor has already set the search when this body runs. Scorers not assigned here
  // keep the defaults of lookup_scorers.
  NullText() {
    lookup_scorers s;
    s.name_words = lookup_test::score_from_name;
    s.firm_name = lookup_test::firm_score_from_name;
    set_lookup_scorers(s);
  }
};

TEST_P(NullText, ReadsAsTheEmptyText) {
  const NullCase& c = GetParam();
  // Both runs share one fixture, null first, so whatever the null call leaves behind must not
  // change the answer to the empty text.
  EXPECT_EQ(c.run(nullptr), c.answer) << db_.log();
  EXPECT_EQ(c.run(""), c.answer);
}

INSTANTIATE_TEST_SUITE_P(Entries, NullText, testing::ValuesIn(kEntries),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
