// The rows of a unique ZIP (unq_N): the ZIP+4 add-on ranges that a unique
// ZIP assigns, with their carrier routes, record types and firms.
//
// Both lookups write query_rows into the thread's scored-rows buffer and
// return it; *count is the number of rows or a failure code: -1 (statement
// failed or refused), -2 (no result set), -3 (the rows did not fit:
// "Buffer Overflow"), and the column-count code named below, each logged
// under "fx()".
//
// Thread-safety: the calling thread's connection and buffers only.
#pragma once

// The distinct crt, typ, z4l, def of the ZIP key's rows whose z4l is
// "0001", ordered by crt. A result without exactly 4 columns: -4 with
// "Column Count Error".
char* Apz2UniqueRows(int state_key, int zip_key, int* count);

// The distinct z4l, z4h, crt, typ, aps, def, fnm of the ZIP key's rows
// whose z4l equals the add-on or whose z4l and z4h enclose it (as texts).
// A result without exactly 7 columns: -3 with "Column Count Error".
char* Apz2UniqueZ4(int state_key, int zip_key, const char* addon, int* count);
