// Job control exports of the list-processing library: starting the batch
// programs on a job and reading their pipe messages (C names; numbers by
// pointer as 32-bit integers).
//
// Each start export listens on its message pipe (platform/message_pipe.h)
// in the run folder, starts the program from an argument vector
// (listproduct/job_arguments.h) and returns once the program has connected:
//   orvxSvc, orvxDdup  the service pipe "orvalis" ("orvalis_qa" for a
//                      quality-assurance orvxSvc run)
//   orvxSort           the presort pipe "ravuzid"
// Start results: 0 the program runs and has connected; -1 the pipe was not
// made (also while the pipe's previous run is still being read); -2 the
// program did not start, or a caller's text holds a refused character;
// -3 the program did not connect: it ended first (its exit status is in
// the text) or kJobConnectTimeoutUs passed. Every failed start closes the
// pipe, so the next start works. On failure msg holds the error text and
// the log an entry titled "ABNORMAL EXIT".
//
// msg: the caller's buffer of kPipeMessageMax (1,024) bytes; it carries the
// input value (QA mark, duplicate level, tracking id) and receives the
// error text.
//
// orvxMsg and raVovMsg read one message of the service or presort pipe into
// msg (1,024 bytes), waiting for it. 0: a message is in msg; a message that
// begins "-done-" or "-abort-" closes the pipe. 1: the read failed (or no
// pipe is open); msg holds "ERROR: svc_ipc_read %d %s" (presort:
// "srt_ipc_read") and the pipe is closed.
//
// Thread-safety: one caller at a time (the front end's thread).
#pragma once

#include <cstdint>

#include "common/export.h"

// How long a start waits for the program to connect.
inline constexpr int64_t kJobConnectTimeoutUs = 30'000'000;  // decision: 30 s, far above a program's start-up

NUV_EXPORT int32_t orvxSvc(char* msg, const char* account, const char* description, const char* input,
                           const char* job_dir, const char* servers, const int32_t* threads,
                           const int32_t* order_id);
NUV_EXPORT int32_t orvxDdup(char* msg, const char* job_dir);
NUV_EXPORT int32_t orvxSort(char* msg, const char* job_dir, const int32_t* services, const int32_t* filter,
                            const int32_t* force_oel, const int32_t* header);
NUV_EXPORT int32_t orvxMsg(char* msg);
NUV_EXPORT int32_t raVovMsg(char* msg);
