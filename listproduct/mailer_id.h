// Mailer ID tables: one table per Mailer ID (named by the ID, 6 or 9
// digits) with one row per mailing, its reserved serial range, dates,
// parameters, status and tracking id; and the exports that reserve, read
// and change a mailing.
//
// Table (MyISAM, latin1, AUTO_INCREMENT from 10):
//   | column          | type                          | content                    |
//   |-----------------|-------------------------------|----------------------------|
//   | mail_id         | int(6) unsigned AUTO_INCREMENT| mailing number (unique)    |
//   | lists_apr       | int(6) unsigned               | list number of the mailing |
//   | tracking_id     | char(22)                      | tracking_id.h              |
//   | create_date     | date                          | day the row was made       |
//   | mail_date       | date                          | planned mailing day        |
//   | state_timestamp | timestamp, on update now      | last change                |
//   | seq_start       | int(9) unsigned               | first serial               |
//   | seq_end         | int(9) unsigned               | last serial (below         |
//   |                 |                               | seq_start when it wraps)   |
//   | mailer_parms    | varchar(1024)                 | front-end text             |
//   | presort_parms   | varchar(1024)                 | front-end text             |
//   | status          | enum Planned, Abort, Cancel,  | mailing state              |
//   |                 | Ready, Mailed, FAS .. FFR     |                            |
//   | error_code      | varchar(10) NULL              | last electronic step's     |
//   | error_text      | varchar(2048) NULL            | error                      |
//   | cqr_id          | varchar(128) NULL             | documentation identifier   |
//   | lastmailclass   | varchar(64)                   | mail class of the last run |
//
// A Mailer ID that is not 6 or 9 digits is refused before any statement
// (each export's first failure code). The reservation holds a write lock on
// the table and its alias t2 (the window queries read the table twice), so
// reservations of several processes never overlap; every failure after the
// lock unlocks before it returns.
//
// Thread-safety: none (the process's one connection).
#pragma once

#include <cstdint>

#include "common/export.h"

// Out buffers: a tracking id buffer holds at least 23 bytes; the value
// buffer of orvxReadMailTabParms at least 513.
constexpr int kMailTabValueSize = 513;

NUV_EXPORT int32_t orvxCreateMID(const char* mid);
NUV_EXPORT int32_t orvxClearMID(const char* mid);

// Reserves `*required` serials for a new mailing (or one of the given
// *mail_id when not 0). tracking_id: in, empty or the id to use; out, the id
// used. Returns 0; -1 bad Mailer ID or lock failed; -2 no tracking id (time
// unreadable, or apr outside 0 to 999,999); -3 window inconsistent or its
// query failed; -4 .. -6 not enough serials (serial_range.h); -7, -8 insert
// failed; -9 .. -11 the new mail_id unreadable.
NUV_EXPORT int32_t orvxInsertMID(const char* mid, const char* mailer_parms, const char* presort_parms,
                                 const char* mail_date, const int32_t* apr, const char* class_text,
                                 const int32_t* mail_id, const int32_t* required, const char* lastmailclass,
                                 char* tracking_id);

// Free serials; -1 no such table (or bad Mailer ID), -2 statement failed,
// -3 no result, -4 inconsistent window.
NUV_EXPORT int32_t orvxRangeMID(const char* mid);

NUV_EXPORT int32_t orvxRowcountMID(const char* mid, int32_t mail_id);
NUV_EXPORT int32_t orvxFindRestart(const char* mid, const int32_t* apr);
NUV_EXPORT int32_t orvxRestartMID(const char* mid, const char* mailer_parms, const char* presort_parms,
                                  const char* mail_date, const int32_t* apr, const char* class_text,
                                  const int32_t* mail_id, const char* lastmailclass, char* tracking_id);
NUV_EXPORT int32_t orvxUpdateMID(const char* mid, const char* mailer_parms, const char* presort_parms,
                                 const char* mail_date, const int32_t* apr, const char* class_text,
                                 const int32_t* mail_id, const char* lastmailclass, char* tracking_id);

// column_value: in, a column name (cut at a blank followed by a blank or
// the end); out, its value (at most 512 characters) or an error text.
NUV_EXPORT int32_t orvxReadMailTabParms(const char* mid, char* column_value, int32_t mail_id);
NUV_EXPORT int32_t orvxChangeMailTabParms(const char* mid, const char* column, const char* value, int32_t mail_id);
NUV_EXPORT int32_t orvxStartPostalOne(const char* mid, const char* tracking_id);
NUV_EXPORT const char* orvxAssignMID(const char* mid, const char*, const char*, const char*, const char*);
