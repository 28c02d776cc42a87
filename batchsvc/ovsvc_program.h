// The batch list service program: codes one whole address list through
// address servers and reports over its message pipe.
//
// Start, in order; each failure writes its pipe message (when the pipe is
// open), logs and ends with exit code 1:
//   | step                 | pipe message                              | exit reason                      |
//   |----------------------|-------------------------------------------|----------------------------------|
//   | switches             | none (pipe not open yet)                  | usage text                       |
//   | pipe "orvalis"       | none                                      | "IPC Failure"                    |
//   | job directory        | "-abort- Could Not Create Job Directory"  | "Could Not Create Job Directory" |
//   | change directory     | "-abort- Change Directory Failure"        | "Change Directory Failure"       |
//   | account (-a)         | "-abort- No Account Number"               | "No Account Number"              |
//   | configuration        | "-abort- ReadConfig()"                    | "ReadConfig()"                   |
//   | server list (-s)     | "-abort- set_servers()"                   | "set_servers()"                  |
//   | no -s                | "-abort- no servers"                      | "set_config_server()"            |
//   | description (-d)     | "-abort- read_OVD()"                      | "read_OVD()"                     |
//   | QA mode (-q)         | "-abort- import_open_qa()"                | "import_open_qa()"               |
//   | import (-i)          | "-abort- import_open()"                   | "import_open()"                  |
//   | outputs              | "-abort- auto_open()"                     | "auto_open()"                    |
//   | threads (-t)         | "-abort- No Threads"                      | "NO THREADS"                     |
// Then: "-wait- Importing... N" every 100,000 imported records, "%d" per
// merged block, "-wait-" while the next block is out, "-offline-" while
// no server is up, and last "-done-" (exit 0) or "-abort- Network
// Failure", "-abort- Toxic Data (ORDER.BLOCK.HOST)", "-abort- Write Failure
// (FILE)", "-abort- Inconsistent AMS-II Rev Levels", "-abort- signal_trap
// signal=(N)" for SIGTERM and SIGINT (exit 1). Outputs are whole or
// absent (coded_outputs.h): a normal end has put a_list.csv, the category
// files and ps3553.dat (and psr.dat in an NCOALink job) in place before
// "-done-"; any other end leaves none of them.
//
// Quality-assurance run (-q): pipe "orvalis_qa", log "ovqa.log", one
// thread, one sample block (list_import.h), no file written; it ends with
// "1", "QA cnt=N unq=N nam=N crt=N zp4=N" and "-done-".
//
// Settings beyond the configuration file (environment):
//   NUV_OVSVC_CLIENT  the client address text of every block (default
//                     "127.0.0.1")
//   NUV_CLOCK_RATE    job seconds per real second of the network-failure
//                     wait (default 1; tests run it faster)
//   NUV_OVSVC_BLOCK_SECONDS    the block deadline: a server silent this
//                     long loses its block to another server (default 30)
//   NUV_OVSVC_OFFLINE_SECONDS  job seconds with no server up before the job
//                     ends with "-abort- Network Failure" (default 600)
#pragma once

namespace batchsvc {

// The whole program; does not return (it ends through the program shell).
[[noreturn]] void ovsvc_main(int argc, char** argv);

}  // namespace batchsvc
