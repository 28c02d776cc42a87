// Requests to the remote list service (OV_HOST:OV_PORT), one connection
// each. Every reply ends with "<<FIN>>" on the wire and holds at most 512
// bytes; each wait for it lasts up to 7 seconds.
//
//   | request                         | when                               | reply relied on |
//   |---------------------------------|------------------------------------|-----------------|
//   | "<m0\tBLOCKS\tORDER>"           | first merge step, not local-only   | "OK"            |
//   | "<tp\tHOST>"                    | a block failed on a live server    | "OK" clears it  |
//   | "<time>"                        | NCOALink reports                   | MM/DD/YYYY hh:mm:ss |
//   | "<m2\tORDER\t..."               | NCOALink statistics                | "OK"            |
//
// A failed exchange never stops the job: it is logged and the caller goes on.
//
// Thread-safety: any thread; each call has its own connection.
#pragma once

#include <string>
#include <string_view>

namespace batchsvc {

// Sends request and returns true with the reply (its marker removed), or
// false with the reason in *reply, logged under "orvxNetRqst()".
bool list_service_request(std::string_view request, std::string* reply);

}  // namespace batchsvc
