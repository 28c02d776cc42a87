// Certification of a list against the address server: every record of the
// current input list (lists/list_files.h) is sent as a record-form address
// request to SVC_HOST:SVC_PORT, the reply's result fields are filled into
// the record (lists/certify_results.h), the record goes to the output list
// or, when the writer refuses it, to the exception list, and the results
// are counted for PS Form 3553. The counts grow over every run of the
// process; a run that reaches the end writes them to "ps3553.dat" in the
// current folder.
//
// Service methods: 1 a new connection per request ("<SOCKET>" server), 2 a
// kept connection to an inetd-style server ("<XINETD>"), 3 a persistent
// connection granted by "<cmd=pers>". A kept or persistent connection is
// closed at the end of a run.
//
// Thread-safety: one caller at a time (library state).
#pragma once

#include <cstdint>

#include "common/export.h"
#include "common/ps3553_counts.h"

// Results of CertifyList.
enum certify_rc : int {
  kCertifyOk = 0,
  kCertifyNoBuffer = -2,
  kCertifyPingFailed = -3,
  kCertifyBadPing = -4,
  kCertifyNoVersion = -5,
  kCertifyHeaderFailed = -6,
  kCertifyReadFailed = -7,
  kCertifyServerGone = -8,
  kCertifyBadReply = -9,
  // A record that the output writer failed to write without an error text
  // (a failed write of the output list): the run stops, since every later
  // record would fail the same way.
  kCertifyWriteFailed = -10,
  // The input, output or exception list is not open.
  kCertifyNoStreams = -11,
};

// Certifies the open input list; count is its number of records (for the
// messages and the progress), interactive prints progress on standard
// output and asks the operator before giving up on the server. Returns a
// certify_rc.
NUV_EXPORT int CertifyList(int count, int interactive);

// Asks the server at host and port for its AMS-II data version into
// version (5 bytes): "<cmd=amsv>", answered "<MMYY>". 0; -1 when
// connecting, sending or receiving fails, or the reply is not "<", four
// characters and ">".
NUV_EXPORT int AMSIIVersion(const char* host, const char* port, char* version);

// The counters of the runs of this process.
const ps3553_counts& certification_counters();
