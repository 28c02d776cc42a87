// The duplicate detection program: reads a job's coded list a_list.csv,
// finds the duplicates and splits the list into the kept records
// (a_ddup.csv) and the removed ones (x_ddup.csv), reporting over the
// message pipe "orvalis".
//
// Command line: ovddup -j JOB-DIR [-s LEVEL] (level: dup_level, 0 when
// absent). Start, in order; each failure ends with exit code 1:
//   | step                | pipe message                        | exit reason                |
//   |---------------------|-------------------------------------|----------------------------|
//   | switches            | none (pipe not open yet)            | usage text                 |
//   | pipe "orvalis"      | none                                | "IPC Failure"              |
//   | change to job dir   | "-abort- ovddup_init.chdir()"       | "Change Directory Failure" |
//   | configuration       | "-abort- ovddup_init.ReadConfig()"  | "ReadConfig() Failure"     |
//   | open a_list.csv     | "-abort- ovddup_init.svc_open()"    | "svc_open() Failure"       |
//   | create a_ddup.csv   | "-abort- ovddup_init.ddp_open()"    | "ddp_open() Failure"       |
//   | create x_ddup.csv   | "-abort- ovddup_init.aka_open()"    | "aka_open() Failure"       |
// Then "-wait- Sorting...", "-wait- Sorting... N" every 500 sorted records,
// "-wait- Linking...", "-wait- Finding duplicates...", "-wait- Finding
// duplicates... addresses=N  duplicates=D" every 500 decided records,
// "-wait- Saving..." and last "-done- duplicates=D" (exit 0). A list that
// cannot be read or parsed ends with "-abort- ovddup.svc_load()"; a write,
// flush or close of an output that fails ends with "-abort-
// ovddup.save_records()"; both leave a_ddup.csv and x_ddup.csv empty and
// exit 1. The log is vovar.log in the job directory.
//
// Output lines are byte-for-byte copies of the input lines, line ends
// included (a last line without one gets CR LF): a_ddup.csv holds the
// category-1 lines in list order, written as they are read, then the kept
// records of category 2, category 3 and the automation categories, each in
// sort order; x_ddup.csv the duplicates in the same order. Only the match
// records are held in memory; the lines are read back by offset to be
// saved.
#pragma once

namespace dedupe {

// The whole program; does not return (it ends through the program shell).
[[noreturn]] void ovddup_main(int argc, char** argv);

}  // namespace dedupe
