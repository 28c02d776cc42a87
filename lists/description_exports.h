// The description and message exports of the list management library, for
// the desktop front end. Numbers come by pointer (int32_t*). Each is also
// exported with a leading underscore, except SetNuvNote_, ReadDescription_
// and WriteDescription_, which keep their one name.
//
// Thread-safety: the front end calls them one at a time.
#pragma once

#include <cstdint>

#include "common/export.h"

NUV_EXPORT int NUVResetFileDescription(void);
NUV_EXPORT int NUVResetListDescription(void);
// ReadDescription of path into the file description: its type, or a
// negative code.
NUV_EXPORT int NUVReadFileDescription(const char* path);
// Parses text verbosely into a scratch record (the kept descriptions stay);
// 0 when it parses, -1 with *bad_line set otherwise.
NUV_EXPORT int NUVTestDescription(const char* text, int32_t* bad_line);
// Parses a stored list description quietly into the list description. A
// text holding "<hdr=" ends at the LF before it; the header line after it
// (less its closing '>') is kept as the delimited header. The parse code
// when negative, -4 when the header cannot be kept, else the type.
NUV_EXPORT int NUVLoadListDescription(const char* text);
// Appends to the note buffer one line per attribute of the file
// description that the list description lacks, marks the user flags and
// user-defined fields the list has, and adds the lines written to *count
// (which runs on across calls). 1.
NUV_EXPORT int NUVAttributeAvailability(int32_t* count);
NUV_EXPORT int NUVAttributeCompatability(void);
NUV_EXPORT int NUVGetValidImport(void);
NUV_EXPORT int NUVGetStageITestStatus(void);
NUV_EXPORT int NUVGetFieldCount(void);
NUV_EXPORT int NUVMirrorDescription(void);
NUV_EXPORT int NUVSetBaseline(int32_t* value);
NUV_EXPORT int NUVInitLog(const char* name, int32_t* echo);
// Sets DFLD_DELIM, DFLD_QUAL, SPC_DELIM and SPC_FSPEC (cut to its 256
// characters). 1.
NUV_EXPORT int NUVSetDelimControls(const char* delimiter, const char* qualifier, int32_t* longest,
                                   const char* xlate_file);
// The display name of the field that text names ("l3": general line 3;
// any other letter then the id, "x25"), or of *id when text is empty or
// null. "" for an unknown id.
NUV_EXPORT const char* NUVGetColumnName(const char* text, int32_t* id);
NUV_EXPORT int NUVMsg(int32_t* size, char* buffer);
NUV_EXPORT int NUVNote(int32_t* size, char* buffer);
NUV_EXPORT int SetNuvNote_(int size, char* buffer);
NUV_EXPORT int ReadDescription_(const char* path, const char* copy_path);
NUV_EXPORT int WriteDescription_(const char* path, const char* text);
NUV_EXPORT int ImpOpen_(const char* path, uint8_t count_records, int32_t* count, char* header);
NUV_EXPORT int AutoOpen_(const char* path);
NUV_EXPORT int ExceptionOpen_(const char* path);
