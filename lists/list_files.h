// The streams of one import, export or certification run, and the record
// calls that go through them. Output lists are written with CR LF line ends;
// the readers accept LF and CR LF.
#pragma once

#include <cstdint>
#include <string>

#include "common/export.h"

// Opens the input list (closing the one before, dropping the delimited
// header). With count_records and count: counts the records (delimited:
// each is also checked, and with SPC_FSPEC set the first record is the
// header) into *count and rewinds. 0; -1 cannot open; -2 cannot rewind;
// minus the number of bad records. header: kept for the front end's
// signature; the header line is kept in the library (delimited_header).
NUV_EXPORT int ImpOpen(const char* path, uint8_t count_records, int32_t* count, char* header);
// Opens the output list ("wb"); a delimited header line, when kept, is its
// first line. 0; -1; -5 the header line cannot be written.
NUV_EXPORT int AutoOpen(const char* path);
NUV_EXPORT int ExceptionOpen(const char* path);
int udf_open(const char* path, int mode);
NUV_EXPORT int ImpClose(void);
NUV_EXPORT int AutoClose(void);
NUV_EXPORT int ExceptionClose(void);
int udf_close(void);

// Reads the next record through the file description (fixed-field or
// delimited) and normalises it. A fixed-field record always brings its
// PAVE fields; a delimited one only with pave_fields. 0; -99 for another
// kind of description; else the reader's code.
[[nodiscard]] int read_address_record(uint32_t record_number, bool join_flags, bool pave_fields = false);

// Builds the output record and writes it to the output list with CR LF.
// 0; -99 for another kind; -1 a failed write; else the builder's code with
// its text in out.
[[nodiscard]] int write_address_record(std::string& out);

// Writes one line with CR LF to the exception list. 0 or -1.
[[nodiscard]] int write_exception(const std::string& line);

// Reads one line of the input list (read_natural) or of the
// user-defined-field file (read_natural_udf). The length; -1 read error;
// -9999 end of file.
[[nodiscard]] int read_natural(uint32_t record_number, std::string& line);
[[nodiscard]] int read_natural_udf(uint32_t record_number, std::string& line);

// A list's path: "DIR/NAME" when ext is empty, "DIR/NAMEext" when it starts
// with '.', else "DIR/NAME.ext".
std::string list_path(const std::string& dir, const std::string& name, const std::string& ext);
