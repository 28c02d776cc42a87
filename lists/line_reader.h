// Reading lines of an input list whose line ends are CR LF, CR or LF alone,
// or a pair other than CR LF (LF CR, CR CR, LF LF).
#pragma once

#include <cstdint>
#include <cstdio>

// Line-end modes. A stream starts unlearned, and its first line read teaches
// the mode (kept by the caller, so reading needs no position query per line).
enum line_end_mode : uint8_t { kLineEndCrLf = 0, kLineEndSingle = 1, kLineEndPair = 2, kLineEndUnlearned = 3 };

// Reads one line of `in` into buffer (at most size-1 characters; the rest
// of a longer line is skipped), without its line end. Returns buffer, or
// nullptr at end of file. An empty line is returned as an empty text when
// a record follows it; empty lines at the end of the file are ignored.
// `mode` is the stream's line-end mode, learned while kLineEndUnlearned. *length (when
// given) receives the characters stored, NUL bytes among them.
char* ztgets(char* buffer, int size, std::FILE* in, uint8_t& mode, int* length = nullptr);
