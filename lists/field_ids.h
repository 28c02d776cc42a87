// Field ids of file descriptions: what each line of a description declares.
//
// Every id has a class letter and a display name; all but 0, 7, 105 and 106
// also have a keyword, which the header translation file uses. The class of
// an id follows from the id alone (field_type); ids outside every range
// have no class and are an unknown field type.
//
// Thread-safety: constant tables; any thread may call these functions.
#pragma once

#include <cstdint>

// Class letters of field ids.
enum : char {
  kClassNone = 0,
  kClassEndOrSkip = 'Z',  // 0 END of a fixed-field record, -1000 SKIP column
  kClassGeneral = 'G',    // -4 to -1 general address lines
  kClassUser = 'U',       // 1, 2, 13, 14, 34
  kClassInput = 'I',      // 3 to 15 other than 13 and 14
  kClassCass = 'C',       // 16 to 46 other than 34 and 39
  kClassFlags = 'F',      // 39, one line per user flag
  kClassDpv = 'D',        // 101 to 106
  kClassLacs = 'L',       // 201, 202
  kClassPave = 'P',       // 301 to 399
  kClassUdf = 'X',        // 1000, one line per user-defined field
};

// Named field ids used by the code.
enum field_id : int32_t {
  kIdSkip = -1000,
  kIdEnd = 0,
  kIdClientKey = 1,
  kIdFirm = 2,
  kIdUrbanization = 3,
  kIdStreetNumber = 4,
  kIdStreetName = 5,
  kIdUnitType = 6,
  kIdOelSequence = 7,
  kIdUnitNumber = 8,
  kIdDeliveryLine = 9,
  kIdCity = 10,
  kIdState = 11,
  kIdZip = 12,
  kIdFirstName = 13,
  kIdLastName = 14,
  kIdLastLine = 15,
  kIdCassUrbanization = 16,
  kIdCassStreetNumber = 17,
  kIdCassStreetName = 18,
  kIdCassUnitType = 19,
  kIdCassBuilding = 20,
  kIdCassUnitNumber = 21,
  kIdCassDeliveryLine = 22,
  kIdCassCity = 23,
  kIdCassState = 24,
  kIdCassZip = 25,
  kIdCassZip4 = 26,
  kIdCassCarrierRoute = 27,
  kIdCassLastLine = 28,
  kIdCassDeliveryPoint = 29,
  kIdCassCheckDigit = 30,
  kIdCassFirm = 31,
  kIdCassBarcode = 32,
  kIdCassErrorCode = 33,
  kIdPmb = 34,
  kIdCassLacs = 35,
  kIdCassDefault = 36,
  kIdCassAddressType = 37,
  kIdCassDeliveryLine2 = 38,
  kIdUserFlags = 39,
  kIdCassFlags = 40,
  kIdLotAscDesc = 41,
  kIdLotSequence = 42,
  kIdCassEws = 43,
  kIdCountyCode = 44,
  kIdCassRdi = 45,
  kIdCassSuiteLink = 46,
  kIdFirstFlag = 50,  // the n-th user flag is 50 + n inside a record
  kIdFirstDpv = 101,
  kIdDpvFootnotes = 104,
  kIdFirstLacs = 201,
  kIdFirstPave = 326,
  kIdPaveOel = 348,
  kIdLastPave = 357,
  kIdUdf = 1000,  // the n-th user-defined field is 1000 + n
};

// One row of the field table: an id, its keyword ("" for none), its
// display name and class letter.
struct field_row {
  int32_t id;
  const char* keyword;
  const char* name;
  char type;
};

// The field table in rising id order, and its size.
extern const field_row kFieldRows[];
extern const int kFieldRowCount;

// One row of the keyword table; the table ends with a row whose keyword is
// empty.
struct field_keyword_row {
  const char* keyword;
  int32_t id;
};
extern const field_keyword_row field_keyword_table[];

// The display name of an id, or "" for an id of no row.
const char* field_name(int32_t id);
// The class letter of an id, or kClassNone.
char field_type(int32_t id);
// The keyword of the first keyword row with this id, or "".
const char* field_keyword(int32_t id);
// The id of the keyword row whose keyword equals the text exactly
// (case-sensitive), or 0.
int32_t keyword_field_id(const char* keyword);
