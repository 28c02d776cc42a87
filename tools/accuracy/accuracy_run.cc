/*
 * Fetches a burst result line for each record, either by calling the matching engine on local
 * threads or by sending blocks to a server. Both ways first size lines and failed to the record
 * list with every record marked failed, and a thread clears a mark only once it has stored a line.
 * An atomic counter hands out the work, by record in process and by block over the network, so
 * each slot has one writer and needs no lock. The threads share first_error, which note_error
 * guards with a mutex.
 */
#include "tools/accuracy/accuracy_run.h"

#include <atomic>
#include <mutex>
#include <thread>

#include "common/burst_block.h"
#include "common/log.h"
#include "matching/engine_start.h"
#include "matching/match_entry.h"
#include "matching/request_flags.h"
#include "matching/thread_record.h"
#include "refdata/amsii_connect.h"
#include "refdata/amsii_context.h"
#include "refdata/configured_open.h"
#include "refdata/refdata_open.h"
#include "server/reply_forms.h"
#include "tools/burst_client/address_list.h"
#include "tools/burst_client/burst_client.h"

const unsigned kAccuracyMask = MASK_LACSLINK | MASK_RDI | MASK_SUITELINK;

namespace {

constexpr std::string_view kClientText = "accuracy";

std::string joined(const std::vector<std::string>& lines, const char* between) {
  std::string out;
  for (const std::string& l : lines) out += (out.empty() ? "" : between) + l;
  return out;
}

// The first caller to get the lock sets the text; later errors are dropped, so the log shows one
// cause.
void note_error(std::mutex& mutex, run_results* out, const std::string& error) {
  std::lock_guard<std::mutex> lock(mutex);
  if (out->first_error.empty()) out->first_error = error;
}

// One thread of the in-process run: records taken in turn from `next`.
void match_records(const std::vector<accuracy_record>& records, std::atomic<std::size_t>& next, std::mutex& mutex,
                   run_results* out) {
  thread_record* r = current_record();
  bool connected_here = false;
  // Connects only when the thread has no connection yet and remembers doing so. The calling thread
  // of run_in_process runs this function too, and a connection it already had must survive the
  // close at the end.
  if (r != nullptr && !thread_amsii_context().connected) connected_here = connect_ams_db_thread() == 0;
  const bool ready = r != nullptr && thread_amsii_context().connected;
  if (!ready) note_error(mutex, out, "no thread record or AMS-II connection, see the engine's log");
  char line[kBurstLineMax];
  // fetch_add gives each index to exactly one thread; an index past the end finishes the loop.
  for (std::size_t i; (i = next.fetch_add(1)) < records.size();) {
    if (!ready) continue;  // stays failed
    std::string address = joined(records[i].lines, "\n");
    // The name part splits at its first "::" as the burst service splits it.
    const std::string& part = records[i].name;
    // "ACME::JOHN DOE" gives the name "ACME" and the second name "JOHN DOE"; without "::" the
    // whole part is the name.
    const std::size_t split = part.find("::");
    std::string name = part.substr(0, split);
    std::string name2 = split != std::string::npos ? part.substr(split + 2) : std::string();
    // As a burst connection's thread sets them: batch, no diagnostic words.
    set_request_flags(r->request, RECORD_FORM, kAccuracyMask, current_service_bytes());
    r->request.batch = 1;
    r->request.diagnostic = 0;
    // Gets this thread's own copies, so the shared records stay unchanged. A null second name says
    // there was no "::", which differs from an empty text after one.
    match_address(address.data(), name.data(), split != std::string::npos ? name2.data() : nullptr);
    // Takes only the buffer, so the line comes from what the match just before left behind; keep
    // the two calls together. The length counts the LF, and zero or less leaves the record failed.
    const int length = format_burst_line(line, sizeof line);
    if (length <= 0) {
      note_error(mutex, out, "record " + records[i].id + ": no burst result line");
      continue;
    }
    out->lines[i].assign(line, static_cast<std::size_t>(length - 1));  // without its LF
    out->failed[i] = 0;
  }
  if (connected_here) (void)close_ams_db();
}

}  // namespace

std::string run_in_process(const std::string& config, const std::string& host, int threads,
                           const std::vector<accuracy_record>& records, run_results* out) {
  out->lines.assign(records.size(), "");
  out->failed.assign(records.size(), 1);
  NUVLogInit("C:\\NUV\\accuracy.log", "accuracy", 0);
  if (current_record() == nullptr) return "no thread record";
  const configured_open opened = open_configured_data(config, host);
  if (!opened.opened()) {
    return "cannot open the reference data of " + config + ": " + opened.config_message +
           "ZtOpen rc=" + std::to_string(opened.open_rc) + ", log " + nuv_log_path();
  }
  engine_start();
  NUVLogMultiThread();
  std::atomic<std::size_t> next{0};
  std::mutex mutex;
  std::vector<std::thread> pool;
  // The calling thread matches as well, so 4 threads means 3 started here, and 1 starts none.
  // std::thread copies its arguments, hence the cref and ref wrappers for the shared objects.
  for (int t = 1; t < threads; ++t) pool.emplace_back(match_records, std::cref(records), std::ref(next),
                                                      std::ref(mutex), out);
  match_records(records, next, mutex, out);
  // The threads use the reference data and this function's counter and mutex, so all must have
  // ended before the data is closed and the function returns.
  for (std::thread& t : pool) t.join();
  (void)ZtClose();
  return "";
}

void run_on_server(const std::string& host, const std::string& port, int connections,
                   const std::vector<accuracy_record>& records, run_results* out) {
  out->lines.assign(records.size(), "");
  out->failed.assign(records.size(), 1);
  std::vector<list_record> list;
  // The size is taken before the record is added, so numbering starts at 1.
  for (const accuracy_record& r : records) list.push_back({static_cast<int>(list.size()) + 1, r.name, r.lines});
  std::vector<block_body> blocks;
  // When packing fails nothing is sent: every record stays failed and first_error holds the
  // reason.
  if (const std::string wrong = pack_blocks("list", list, kBurstRecordsMax, &blocks); !wrong.empty()) {
    out->first_error = wrong;
    return;
  }
  std::vector<std::size_t> first(blocks.size() + 1, 0);  // each block's first record
  // Running sums of the block counts: 512, 512 and 100 give 0, 512, 1024 and 1124, so block b
  // covers the records from first[b] up to but not including first[b + 1].
  for (std::size_t b = 0; b < blocks.size(); ++b) first[b + 1] = first[b] + static_cast<std::size_t>(blocks[b].count);
  std::atomic<std::size_t> next{0};
  std::mutex mutex;
  const auto connection = [&](int order_id) {
    burst_connection c;
    burst_header header;
    header.service = kAccuracyMask;
    kClientText.copy(header.client, kClientText.size());
    for (std::size_t b; (b = next.fetch_add(1)) < blocks.size();) {
      header.index = static_cast<int>(b);
      header.count = blocks[b].count;
      burst_block_result result;
      // A failed open uses up one of the two attempts, just as a failed block does. A connection
      // still open from the previous block is used again.
      for (int attempt = 0; attempt < 2 && !result.ok; ++attempt) {
        std::string error;
        if (!c.is_open() && !c.open(host, port, order_id, kClientText, &error)) {
          result.error = error;
          continue;
        }
        result = c.run_block(header, blocks[b].body);
      }
      if (!result.ok) {
        note_error(mutex, out, "block " + std::to_string(b) + ": " + result.error_step + " " + result.error);
        continue;
      }
      std::string_view lines = result.result_lines;
      // Lines belong to records by position: the first line goes to record first[b], the next to
      // the one after. The view is cut past each LF as it goes.
      for (std::size_t i = first[b]; i < first[b + 1]; ++i) {
        const std::size_t end = lines.find('\n');
        out->lines[i] = lines.substr(0, end);
        out->failed[i] = 0;
        lines.remove_prefix(end + 1);
      }
    }
    std::string error;
    // A failed close of the session is noted as an error, but the lines already stored remain
    // valid.
    if (c.is_open() && !c.done(&error)) note_error(mutex, out, error);
  };
  std::vector<std::thread> pool;
  for (int t = 0; t < connections; ++t) pool.emplace_back(connection, t + 1);
  for (std::thread& t : pool) t.join();
}
