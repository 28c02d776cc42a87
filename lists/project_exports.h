// The project exports of the list library for the desktop front end:
// opening, listing, creating and naming projects, and the list statistics
// and removal. Numbers come by pointer (int32_t*); each export is also
// exported with a leading underscore (NUVChangePrjPassword only under its
// plain name).
//
// Settings, read from the environment on every call (never logged):
//   NUV_PRJLIST_USER      "guest"  the project-list account of NUVPrjList
//   NUV_PRJLIST_PASSWORD  ""       its password
//
// Thread-safety: the front end calls them one at a time.
#pragma once

#include <cstdint>

#include "common/export.h"

// Connects both connections to the project database and adds the slk
// column to an older lists table. 0, or -1 (logged "connect_project()
// failure" with "radiz_spec=SPEC" under "open_project()").
NUV_EXPORT int NUVPrjOpen(const char* spec, const char* user, const char* password, const char* database);
// Connects with the project-list account to database prj and returns the
// text of the projects (rows of "number TAB name" with CR LF), or
// "Load Project Failure -- Service 'radiz' may not have been started."
NUV_EXPORT const char* NUVPrjList(const char* spec);
// On a connection of their own to database prj: insert the project
// (number, name) or rename project *number. 0; -1 connection failed; -2 the
// statement failed.
NUV_EXPORT int NUVInsertPrj(const char* spec, const char* user, const char* password, const char* name,
                            int32_t* number);
NUV_EXPORT int NUVRenamePrj(const char* spec, const char* user, const char* password, const char* name,
                            int32_t* number);
// Creates the project database (1-64 letters, digits or '_') and its lists
// table on the open connection. 0; -2 database; -5 table.
NUV_EXPORT int NUVPrjCreate(const void* unused1, const void* unused2, const void* unused3, const char* database);
// Runs the caller's statement (one statement) on the main connection: 0 or
// the MySQL error number.
NUV_EXPORT int NUVExecuteProject(const char* statement);
// Rows of stgi*list under the caller's where clause; the count or -2.
NUV_EXPORT int NUVGetListCount(int32_t* list, const char* where);
// Coded rows of stgi*list with an eLOT code in f30; the count or -2.
NUV_EXPORT int NUVGeteLOTStats(int32_t* list);
NUV_EXPORT int NUVUpdateListStats(int32_t* list, int32_t* unused);
NUV_EXPORT int NUVDropList(int32_t* list);
// Sets the password of the MySQL account `user` (host '%') to the decimal
// text of password. 0 or -1 (logged without the password).
NUV_EXPORT int NUVChangePrjPassword(const char* user, int32_t password);
