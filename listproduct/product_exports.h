// The product database exports of the list-processing library (C names;
// numbers by pointer as 32-bit integers).
//
// Returned texts are the library's own static texts, valid until the next
// call of the same export. Every export runs on the process's one
// connection (product_db.h): one caller at a time.
#pragma once

#include <cstdint>

#include "common/export.h"

// Opens the connection: host ("HOST" or "HOST:PORT"; no port or port 0 is
// 7502), user, password; the fourth argument is not used. Makes the product
// database with its tables on a project database server that has none.
// Returns "OK" or the error text.
NUV_EXPORT const char* orvxPrjOpen(const char* host, const char* user, const char* password, const char* unused);

// Loads a coded list of *columns columns into ov_<apr> with its catalogue
// row. Returns the number of records, -1 table not made, -2 the records
// are not all in (the table is left empty), -3 catalogue row not inserted.
NUV_EXPORT int32_t orvxLoadCsv(const int32_t* apr, const int32_t* oid, const int32_t* ov_key,
                               const int32_t* broker_owner, const int32_t* svcs, const char* path,
                               const char* name, const char* ps3553, const char* psr, const int32_t* columns);

// Writes the list's files into its order directory: 0, or -1 .. -12.
NUV_EXPORT int32_t orvxFetchCsv(const int32_t* apr, const int32_t* oid);

// Writes $NUV_ROOT/tmp/universal_list.csv: 0, or -10 .. -12.
NUV_EXPORT int32_t orvxFetchUniversal(const int32_t* apr, const int32_t* oid);

// The lists of an account and broker or owner, newest order first: one row
// "apr\toid\tcount\tsvcs\tname\tdate\tage in days" per list, each ended by CR LF.
NUV_EXPORT const char* orvxLoadTables(const int32_t* ov_key, const int32_t* broker_owner);

// The next project key, or -1 .. -5.
NUV_EXPORT int32_t orvxUniquePrjKey(void);

// Renames a list: 0, -1 statement failed, -2 not exactly one row changed.
NUV_EXPORT int32_t orvxUpdateName(const int32_t* apr, const char* name);

// Drops a list: 0, -1 table not dropped, -2 row not deleted, -3 not one row.
NUV_EXPORT int32_t orvxDeleteList(const int32_t* apr);

// 0 when no list has the order id, else the apr of one; -1 .. -4 failures.
NUV_EXPORT int32_t orvxServiceTable(const int32_t* oid);

// The server's time "YYYY-MM-DD HH:MM:SS", or "ERROR: TIMESTAMP".
NUV_EXPORT const char* orvxCurrentTimestamp(void);

// The services of a mask given as decimal text, e.g. "CASS/DPV NCOA eLOT ".
NUV_EXPORT const char* orvxDecodeSvcs(const char* mask);
