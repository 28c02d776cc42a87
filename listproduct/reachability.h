// Server reachability and raw requests: the library's target (host and
// port, set by orvxNet; default localhost:7500), an echo to the target
// host, one raw request to the target's TCP service, and the decoding of
// one kind of status reply.
//
// Thread-safety: none; one caller at a time. The socket is closed before
// each export returns.
#pragma once

#include <cstdint>

#include "common/export.h"

constexpr int kTargetHostMax = 256;
// The reply buffer of orvxNetRqst, also holding its error texts.
constexpr int kNetReplySize = 262144;
// The text buffer of orvxDecodeInitConflict holds at least this many bytes.
constexpr int kInitConflictTextSize = 256;

// Sets the target: a host of 1 to 256 characters and a port written in C
// notation (decimal, 0x hexadecimal, leading-0 octal) from 1 to 65535 with
// nothing after it. 0, or -1 with the previous target kept.
NUV_EXPORT int32_t orvxNet(const char* host, const char* port);

// Whether the target host (a dotted IPv4 address, or a name, which is
// resolved first) answers the platform's host probe (platform/host_probe.h:
// an ICMP echo, or where no ICMP socket may be opened a TCP connection to
// the target port): the elapsed time in milliseconds, or -1 when no answer
// came within 2500 ms or the name does not resolve.
NUV_EXPORT int32_t orvxPing(void);

// Sends the request to the target and returns its reply without the
// terminator "<<FIN>>", or the TCP client's error text.
NUV_EXPORT const char* orvxNetRqst(const char* request);

// Decodes "Ctext\tN1/N2/N3/N4/N5": the class letter into class_letter (a
// text of 2 bytes), the text into text (cut to kInitConflictTextSize), the
// five numbers; returns the class name, or "CORRUPT RESPONSE".
NUV_EXPORT const char* orvxDecodeInitConflict(const char* reply, char* class_letter, char* text, int32_t* n1,
                                              int32_t* n2, int32_t* n3, int32_t* n4, int32_t* n5);
