// The files that describe a generated universe beside its data, under the
// output folder:
//
// | file         | holds                                                    |
// |--------------|----------------------------------------------------------|
// | config.svc   | the four data folders as "C:\NUV\<folder>" (NUV_ROOT set |
// |              | to the output folder), every service enabled, every file |
// |              | in memory                                                |
// | truth.tsv    | kTruthColumns, then one line per truth_line (truth.tsv.gz |
// |              | at national scale)                                       |
// | summary.txt  | "scale=%s seed=%d version=%s zips=%d csv_zips=%d         |
// |              | points=%d", then "<state> <kind> <count>" per state and  |
// |              | record kind, then "ALL <kind> <count>" for every kind    |
// | timings.txt  | "<phase> <seconds>" per phase and loaded table, "peak_rss_kib <n>" |
// | manifest.txt | "<size> <sha256> <path>" for every other file under the  |
// |              | folder but timings.txt, in path order; written last      |
//
// The configuration names its folders through the install root so that it
// is the same whichever folder the universe is built in: the manifest then
// depends only on the arguments and inputs.
//
// Thread-safety: each function writes its own file; any thread.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/refgen/scale_universe.h"

bool write_universe_config(const std::string& out_dir, std::string& error);

// truth.tsv written a state at a time: the header, then the lines given
// to append, numbered from 1 across the calls. Every function but the
// destructor returns false with error set; a file not closed is not whole.
class truth_file {
 public:
  truth_file() = default;
  truth_file(const truth_file&) = delete;
  truth_file& operator=(const truth_file&) = delete;
  ~truth_file();

  // gzip: write truth.tsv.gz instead of truth.tsv.
  bool open(const std::string& out_dir, bool gzip, std::string& error);
  // truth: lines as scale_state::truth holds them (without id), each ending in LF.
  bool append(const std::string& truth, std::string& error);
  bool close(std::string& error);

 private:
  bool flush(std::string& error);
  std::string path_;
  gzFile out_ = nullptr;
  std::string chunk_;  // written in chunks of 4 MiB
  int64_t id_ = 0;
};

bool write_summary(const scale_summary& s, universe_scale scale, uint64_t seed, const std::string& version,
                   const std::string& out_dir, std::string& error);

bool write_timings(const std::vector<std::pair<std::string, double>>& phases, long peak_rss_kib,
                   const std::string& out_dir, std::string& error);

// Hashes every file under out_dir but timings.txt and manifest.txt and
// writes manifest.txt. Returns false with error set.
bool write_manifest(const std::string& out_dir, std::string& error);
