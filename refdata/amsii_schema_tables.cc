// The tables of the AMS-II data, one per row.
// Columns: table name; scope; column definitions; index definitions.
// Keys of other tables are INT; 16-bit word keys SMALLINT; phonetic keys
// INT UNSIGNED; flag bytes TINYINT UNSIGNED; a column that a lookup tests
// with IS NULL is nullable.
// Indexes: a lookup that selects by two columns within a state (a word key
// within a ZIP or a city group, a non-postal name of a ZIP) has an index on
// both, so it reads only the rows it returns (with one index per column
// the server reads every row of the state that has the key and
// intersects). They follow the one-column indexes, which stay: a lookup
// without ORDER BY that selects by one column keeps the row order that
// index gives.
#include "refdata/amsii_schema_tables.h"

namespace {
using enum table_scope;
}  // namespace

const amsii_table_def kAmsiiTables[] = {
    {"zp5", per_state, "zp5 INT NOT NULL, apz INT NOT NULL, apc INT NOT NULL, fno INT NOT NULL, cnty SMALLINT NULL, svc TINYINT UNSIGNED NOT NULL, rng INT NULL, grt SMALLINT NULL", "PRIMARY KEY (apz), KEY (zp5), KEY (apc), KEY (fno)"},
    {"cty", per_state, "apc INT NOT NULL, cnm INT NOT NULL, apg INT NOT NULL, abr INT NULL, sx1 INT UNSIGNED NOT NULL, sx2 INT UNSIGNED NOT NULL, key1 SMALLINT NULL, key2 SMALLINT NULL", "PRIMARY KEY (apc), KEY (cnm), KEY (apg), KEY (sx1), KEY (sx2), KEY (key1), KEY (key2)"},
    {"npc", per_state, "apn INT NOT NULL, apz INT NOT NULL, cnm INT NOT NULL, svc TINYINT UNSIGNED NOT NULL, sx1 INT UNSIGNED NOT NULL, sx2 INT UNSIGNED NOT NULL, key1 SMALLINT NULL, key2 SMALLINT NULL", "KEY (apn), KEY (apz), KEY (cnm), KEY (sx1), KEY (sx2), KEY (key1), KEY (key2), KEY apz_cnm (apz, cnm)"},
    {"str", per_state, "aps INT NOT NULL, apz INT NOT NULL, apg INT NOT NULL, pnm INT NOT NULL, sfx TINYINT UNSIGNED NULL, sdr TINYINT UNSIGNED NULL, apu SMALLINT UNSIGNED NULL, rng INT NULL, svc TINYINT UNSIGNED NOT NULL, sx1 INT UNSIGNED NOT NULL, sx2 INT UNSIGNED NOT NULL, key1 SMALLINT NULL, key2 SMALLINT NULL", "PRIMARY KEY (aps), KEY (apz), KEY (apg), KEY (pnm), KEY (apu), KEY (sx1), KEY (sx2), KEY (key1), KEY (key2), KEY key1_apg (key1, apg), KEY key2_apg (key2, apg), KEY key1_apz (key1, apz), KEY key2_apz (key2, apz)"},
    {"hgr", per_state, "apg INT NOT NULL, aps INT NOT NULL, apz INT NOT NULL, sno VARCHAR(12) NULL, uty TINYINT UNSIGNED NULL, pnm INT NULL, fnm INT NULL, svc TINYINT UNSIGNED NOT NULL, def BIGINT NULL, rng INT NULL, sx1 INT UNSIGNED NOT NULL, sx2 INT UNSIGNED NOT NULL, key1 SMALLINT NULL, key2 SMALLINT NULL", "KEY (apg, aps), KEY (aps), KEY (apz), KEY (pnm), KEY (fnm), KEY (sx1), KEY (sx2), KEY (key1), KEY (key2)"},
    {"fnm", per_state, "fnm INT NOT NULL, nam VARCHAR(40) NOT NULL", "PRIMARY KEY (fnm), KEY (nam)"},
    {"als", per_state, "apz INT NOT NULL, pnm INT NOT NULL, sfx TINYINT UNSIGNED NULL, sdr TINYINT UNSIGNED NULL, anm INT NOT NULL, asf TINYINT UNSIGNED NULL, adr TINYINT UNSIGNED NULL, typ CHAR(1) NOT NULL, low VARCHAR(10) NULL, high VARCHAR(10) NULL, oec CHAR(1) NULL", "KEY (apz), KEY (pnm), KEY (anm)"},
    {"zmv", per_state, "zp5 INT NOT NULL, znm INT NOT NULL, sfx TINYINT UNSIGNED NULL, sdr TINYINT UNSIGNED NULL, apz INT NOT NULL, prl VARCHAR(10) NULL, prh VARCHAR(10) NULL, poe CHAR(1) NULL", "KEY (zp5), KEY (znm)"},
    {"unq", per_state, "apz INT NOT NULL, z4l CHAR(4) NOT NULL, z4h CHAR(4) NOT NULL, crt SMALLINT UNSIGNED NOT NULL, typ CHAR(1) NOT NULL, aps INT NULL, def TINYINT UNSIGNED NOT NULL, fnm INT NULL", "KEY (apz, z4l)"},
    {"rhc", per_state, "apz INT NOT NULL, rnm SMALLINT UNSIGNED NOT NULL, rng INT NULL", "KEY (apz), KEY (rnm)"},
    {"ahg", per_state, "apz INT NOT NULL, aps INT NOT NULL, sno VARCHAR(12) NULL, baps INT NOT NULL, bsno VARCHAR(12) NULL", "KEY (apz, aps)"},
    {"cnm", national, "cnm INT NOT NULL, nam VARCHAR(28) NOT NULL", "PRIMARY KEY (cnm), KEY (nam)"},
    {"pnm", national, "pnm INT NOT NULL, nam VARCHAR(40) NOT NULL", "PRIMARY KEY (pnm), KEY (nam)"},
    {"county", national, "cod CHAR(5) NOT NULL, nam VARCHAR(25) NOT NULL", "PRIMARY KEY (cod)"},
    {"frm", national, "aps INT NOT NULL, apz INT NOT NULL, sno VARCHAR(12) NULL, z4l CHAR(4) NOT NULL, z4h CHAR(4) NOT NULL, crt SMALLINT UNSIGNED NOT NULL", "KEY (aps, apz)"},
    {"urb", national, "apu SMALLINT UNSIGNED NOT NULL, apz INT NOT NULL, unm INT NOT NULL, svc TINYINT UNSIGNED NOT NULL, key1 SMALLINT NULL, key2 SMALLINT NULL", "KEY (apu), KEY (apz), KEY (unm), KEY (key1), KEY (key2)"},
    {"unm", national, "unm INT NOT NULL, nam VARCHAR(40) NOT NULL", "PRIMARY KEY (unm), KEY (nam)"},
    {"sfx", national, "apk TINYINT UNSIGNED NOT NULL, sfx VARCHAR(4) NOT NULL", "PRIMARY KEY (apk), KEY (sfx)"},
    {"uty", national, "apk TINYINT UNSIGNED NOT NULL, uty VARCHAR(4) NOT NULL", "PRIMARY KEY (apk), KEY (uty)"},
    {"congress", national, "zip INT NOT NULL, low SMALLINT NOT NULL, high SMALLINT NOT NULL, district VARCHAR(4) NOT NULL", "KEY (zip)"},
    {"sl1", national, "raw VARCHAR(40) NOT NULL, xlt VARCHAR(40) NOT NULL", "KEY (raw)"},
    {"sl2", national, "raw VARCHAR(40) NOT NULL", "KEY (raw)"},
    {"sl9", national, "zp9 INT NOT NULL", "KEY (zp9)"},
    {"qezub", national, "version CHAR(4) NOT NULL", ""},
};

const std::size_t kAmsiiTableCount = std::size(kAmsiiTables);
