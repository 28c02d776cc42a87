// The presort program ("ravov" in its log, usage line and exit entries):
// presorts a job's coded list for the one mail class of the configuration's
// CLASS and reports over the message pipe "ravuzid".
//
// Command line: presort -j JOB-DIR | -J JOB-DIR [-s BITMAP] [-f BITMAP]
// [-o FLAG] [-h] [-p TRACKING-ID]. -j reads JOB-DIR/a_list.csv, -J
// JOB-DIR/a_ddup.csv; the work directory, where every output is created, is
// JOB-DIR/presort. -p must be a tracking id: six digits, '.', six digits,
// '.', six digits (it names a table).
//
// Start-up, in order; a failure sends its message (when the pipe is open),
// closes the pipe and exits with code 1:
//   | step                         | pipe message                                  | exit reason                  |
//   |------------------------------|-----------------------------------------------|------------------------------|
//   | switches                     | none (the pipe is not open)                   | the usage line               |
//   | pipe "ravuzid"               | none; logs "ERROR: ipc_open(PATH) ERRNO TEXT" | "IPC Failure"                |
//   | make the work directory      | "-abort- ravov_init.fcmn_mk_scratch_dir()"    | "Scratch Directory Failure"  |
//   | change to it                 | "-abort- ravov_init.chdir()"                  | "Change Directory Failure"   |
//   | configuration                | "-abort- ravov_init.ReadConfig()"             | "ReadConfig() Failure"       |
//   | PRESORT_OVERRIDE             | "-abort- ravov_init.PresortPlan()"            | "PresortPlan() Failure"      |
//   | plan result 100 or more      | "-abort- Given Weight Ozs to high - function  | "PresortPlan() Failure"      |
//   |                              |  ravov_init.PresortPlan()"                    |                              |
//   | open the input list          | "-abort- ravov_init.list_open()"              | "list_open() Failure"        |
//   | pwiz.dat                     | "-abort- ravov_init.pwiz_open()"              | "pwiz_open() Failure"        |
//   | q_rprt.txt                   | "-abort- ravov_init.qrpt_open()"              | "pqrpt_open() Failure"       |
//   | labels.dat                   | "-abort- ravov_init.labels_open()"            | "labels_open() Failure"      |
//   | auto_list.csv                | "-abort- ravov_init.a_list_open()"            | "a_list_open() Failure"      |
//   | MAILERID not 0, 6 or 9 digits| "-abort- ravov_init(BAD MAILERID)"            | "a_list_open() Failure"      |
//   | -p: database connection      | "-abort- ravov_init.connect_project()"        | "connect_project() Failure"  |
//   | -p: tracking table           | "-abort- ravov_init.connect_project()"        | "create_tid_table() Failure" |
// Then the class title goes out and the class driver runs; the run ends as
// presort/ravov_classes.h tells. A CLASS outside the six ends with
// "-abort- Unknown presort CLASS (VALUE)".
//
// The log is ravov.log in the work directory; entries written before it is
// started (a pipe or switch failure) go to C:\NUV\log\ravov.log.
#pragma once

namespace presort {

// The whole program; does not return (it ends through the program shell).
[[noreturn]] void presort_main(int argc, char** argv);

}  // namespace presort
