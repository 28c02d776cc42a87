/*
 * Describes the configuration record as a table, so that a field can be found by its name at run
 * time and shown as text without code for each member. A lookup by name yields a table row; the
 * formatter adds the row's offset to the address of a record and reads the bytes there as the
 * row's kind says. The table is constant and holds no values, so one row serves any record of this
 * type.
 */
#include "common/config_fields.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {
using R = nuv_config_record;
}  // namespace

// Offset and size come from the compiler and follow a change of the record, but the kind is
// written by hand and must match the member's type: int32 on a one-byte flag would make the
// formatter read four bytes. PH_PERMIT, the first member, gets offset 0 and size 6, its NUL
// included.
#define FIELD(name, kind) \
  { #name, config_field_kind::kind, offsetof(R, name), sizeof(R::name) }

// Columns: name, kind (offset and size follow from the record).
constinit const config_field config_fields[] = {
    FIELD(PH_PERMIT, text),
    FIELD(PH_NAM, text),
    FIELD(PH_CONTACT, text),
    FIELD(PH_ADD, text),
    FIELD(PH_POB, text),
    FIELD(PH_CTY, text),
    FIELD(PH_STC, text),
    FIELD(PH_ZIP, text),
    FIELD(PH_TEL, text),
    FIELD(MA_NAM, text),
    FIELD(MA_CONTACT, text),
    FIELD(MA_ADD, text),
    FIELD(MA_CTY, text),
    FIELD(MA_STC, text),
    FIELD(MA_ZIP, text),
    FIELD(MA_TEL, text),
    FIELD(CUS_NAM, text),
    FIELD(CUS_CONTACT, text),
    FIELD(CUS_ADD, text),
    FIELD(CUS_CTY, text),
    FIELD(CUS_STC, text),
    FIELD(CUS_ZIP, text),
    FIELD(PIN_FED, flag),
    FIELD(CMD_OVERWRITE, flag),
    FIELD(CMD_PDF, flag),
    FIELD(ORIGIN, text),
    FIELD(reserved, reserved),
    FIELD(PRESORT_TEXT, text),
    FIELD(COUNTY, text),
    FIELD(COUNTY_STATE, text),
    FIELD(COUNTY_NUMBER, int32),
    FIELD(COUNTY_NAME_OPTION, flag),
    FIELD(CLASS, text),
    FIELD(PERMIT_TYPE, text),
    FIELD(MAILID, text),
    FIELD(PUBNAM, text),
    FIELD(PUBNUM, text),
    FIELD(PUBEDT, text),
    FIELD(GHOSTNUM, text),
    FIELD(PER_TRAY, int32),
    FIELD(WSP_LBS, float64),
    FIELD(WSP_10000THS, int32),
    FIELD(HEIGHT, float32),
    FIELD(WIDTH, float32),
    FIELD(THICKNESS, float32),
    FIELD(SACK_MAX, int32),
    FIELD(CARDS, flag),
    FIELD(CRIS_SORT, flag),
    FIELD(NON_AUTO, flag),
    FIELD(NON_PROFIT, flag),
    FIELD(NEWS, flag),
    FIELD(NONMACHINABLE, flag),
    FIELD(DFLD_QUAL, character),
    FIELD(DFLD_DELIM, character),
    FIELD(SPC_DELIM, int32),
    FIELD(SPC_FSPEC, text),
    FIELD(EMM_TRAY, flag),
    FIELD(SCF_DISCOUNT, flag),
    FIELD(ADC_DISCOUNT, flag),
    FIELD(MAILERID, text),
    FIELD(IMB_DATA, flag),
    FIELD(OEL_1ST_ONLY, flag),
    FIELD(EDIT_CASE, byte),
    FIELD(XTRA_NAD_DATA, text),
    FIELD(PRESORT_OVERRIDE, text),
    FIELD(CRID, text),
    FIELD(CRID2, text),
    FIELD(CUSTOMIZE_STIDS, text),
    FIELD(STID_FCM, text),
    FIELD(STID_STD, text),
    FIELD(STID_PER, text),
    FIELD(SVC_ENABLE, int32),
    FIELD(POOL_THREADS, int32),
    FIELD(PERS_THREADS, int32),
    FIELD(PERS_TIMEOUT, int32),
    FIELD(SVC_HOST, text),
    FIELD(SVC_PORT, text),
    FIELD(PMB_FORMAT, byte),
    FIELD(FIRM_AT, flag),
    FIELD(PR_BLDG, flag),
    FIELD(PR_RR_SHD, flag),
    FIELD(PR_PO_SHD, flag),
    FIELD(PHY_MARKUP, flag),
    FIELD(DEL_LIMIT, byte),
    FIELD(Z4_DPV_CACHE, int32),
    FIELD(LOAD_KEYS, int32),
    FIELD(ZP4_PATH, text),
    FIELD(DPV_PATH, text),
    FIELD(LAX_PATH, text),
    FIELD(LOT_PATH, text),
    FIELD(PSQL_TIMEOUT, int32),
    FIELD(REQ_DEADLINE, int32),
    FIELD(PEER_SLOTS, int32),
    FIELD(AMS_CACHE_MB, int32),
};

#undef FIELD

// Compares the exact name, case included, row by row; name must not be null. The result points
// into the static table, so it stays valid and is not to be freed; nullptr means no row matches.
const config_field* config_field_find(const char* name) {
  for (const config_field& f : config_fields) {
    if (std::strcmp(f.name, name) == 0) return &f;
  }
  return nullptr;
}

std::string config_field_text(const config_field& field, const nuv_config_record& record) {
  const char* at = reinterpret_cast<const char*>(&record) + field.offset;
  char number[64];
  switch (field.kind) {
    case config_field_kind::text:
      // The bound matters for a text that fills its array without a NUL, as 16 characters in
      // PRESORT_TEXT would.
      return std::string(at, strnlen(at, field.size));
    case config_field_kind::int32: {
      int32_t v;
      std::memcpy(&v, at, sizeof v);
      std::snprintf(number, sizeof number, "%d", v);
      return number;
    }
    case config_field_kind::flag:
    case config_field_kind::byte:
      return std::to_string(static_cast<unsigned char>(*at));
    case config_field_kind::character:
      // Gives the character's code, not the character: a comma becomes "44". Going through
      // unsigned char keeps codes above 127 from turning negative.
      return std::to_string(static_cast<int>(static_cast<unsigned char>(*at)));
    case config_field_kind::float32: {
      float v;
      std::memcpy(&v, at, sizeof v);
      return std::to_string(v);  // "%f"
    }
    case config_field_kind::float64: {
      double v;
      std::memcpy(&v, at, sizeof v);
      // Six decimals are kept, so the default WSP_LBS of 0.0625 reads "0.062500" and smaller
      // differences are lost.
      return std::to_string(v);  // "%f"
    }
    case config_field_kind::reserved:
      break;
  }
  // Reserved bytes give the same result as an empty text field.
  return "";
}
