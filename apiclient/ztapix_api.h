// The exports of the client library ztapix (each also under "_NAME").
//
// Numbers by pointer; texts NUL-terminated. Reply outs: NUVPing and NUVStat
// write at most 256 bytes, NUVapin, NUVapigen and NUVapigen2 at most 4,097.
// The accessors' outs are sized as apiclient/label_records.h lists;
// indexes are 1-based records of the last NUVapigen2 result, and an index
// outside them gives -1 (the line, city-state-ZIP and key accessors empty
// their outs first; NUVgen2dpv leaves them untouched). One caller at a time.
#pragma once

#include <cstdint>

#include "common/export.h"

// 0, or -1 with nothing stored (ztapix_set_service).
NUV_EXPORT std::int32_t NUVService(const char* host, const char* port);
// Sets the keep-open flag to *flag, closing a kept connection first when
// the flag was set. Returns 0.
NUV_EXPORT std::int32_t NUVproxy(const std::uint8_t* flag);
// "<cmd=ping>": 0 with the answer in reply, or -1 with the error text.
NUV_EXPORT std::int32_t NUVPing(char* reply);
// "<cmd=stat>": the free persistent slots (0 without persistent slots), or
// -1 when the exchange failed or the status holds no sound numbers.
NUV_EXPORT std::int32_t NUVStat(char* reply);
// A label-form request: the number of addresses (CR LF pairs / lines per
// address), 0 (no candidate, or lines per address 0: the reply as it is),
// or -1 with an error text in reply.
NUV_EXPORT std::int32_t NUVapin(char* reply, const char* request, const std::int32_t* lines_per_address);
NUV_EXPORT std::int32_t NUVapigen(char* reply, const char* request);
NUV_EXPORT std::int32_t NUVapigen2(char* reply, const char* request);
NUV_EXPORT std::int32_t NUVgen2lines(const std::int32_t* index, char* l1, char* l2, char* l3, char* l4, char* l5);
NUV_EXPORT std::int32_t NUVgen2csz(const std::int32_t* index, char* city, char* state, char* zip);
NUV_EXPORT std::int32_t NUVgen2keys(const std::int32_t* index, char* rel, char* aqf, char* crt, char* dpv, char* elot,
                                    char* cnty);
NUV_EXPORT std::int32_t NUVgen2dpv(const std::int32_t* index, char* footnote, char* c1, char* c2, char* c3, char* c4);
