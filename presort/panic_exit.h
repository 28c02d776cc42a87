// The presort program's PANIC EXIT: the presorted list writer could not
// create a group file. The program, which owns the pipe and the exit,
// sends "-abort- " followed by the writer's text ("PANIC EXIT ERROR:
// auto_open() errno=E on group_N.csv"), closes the pipe and ends with exit
// code 99, logged as an abnormal shutdown with the reason "PANIC EXIT".
//
// Thread-safety: as pgm_exit; called on the run's thread.
#pragma once

#include <string>

#include "presort/core/upd_list.h"

namespace presort {

inline constexpr int kPanicExitCode = 99;

[[noreturn]] void panic_exit(const std::string& message);

// The writer's sink that ends the program through panic_exit.
presorted_list_sink panic_exit_sink();

}  // namespace presort
