// The statements that the psql command runs: one SELECT, which can neither
// change data nor read or write a file.
//
// The statement is read as tokens: quoted texts ('...', "...", `...`, with
// backslash escapes and doubled quotes), runs of word characters, and
// single other characters. The rules, in this order:
//
// | rule                                            | refusal text             |
// |-------------------------------------------------|--------------------------|
// | begins with the word SELECT (blanks before it   | kPsqlNotSelect           |
// | allowed, any letter case), holds no NUL byte    |                          |
// | no ';', but one that ends the statement,        | kPsqlSeveralStatements   |
// | followed by blanks only                         |                          |
// | no word token INTO, LOAD_FILE, OUTFILE or       | kPsqlWordRefused         |
// | DUMPFILE, also glued to a number before it      |                          |
// | ("1INTO") or quoted as an identifier            |                          |
// | no comment outside quoted texts: "/*" (also the | kPsqlComment             |
// | executable "/*!"), "--", "#"; no quoted text    |                          |
// | left open                                       |                          |
//
// Blanks are space, TAB, CR and LF; word characters are letters, digits,
// '_' and '$'. The server runs an accepted statement in a read-only
// transaction under a time limit (psql_command.cc); that transaction does
// not stop a file read or write, so the AMS-II account must not hold the
// FILE privilege.
//
// Thread-safety: pure; any thread.
#pragma once

#include <string_view>

inline constexpr const char* kPsqlNotSelect = "psql runs a SELECT statement only";
inline constexpr const char* kPsqlSeveralStatements = "psql runs one statement only: ';' refused";
inline constexpr const char* kPsqlWordRefused = "psql refuses INTO and LOAD_FILE";
inline constexpr const char* kPsqlComment = "psql refuses comments and open quotes";

// Checks a statement. Returns null when it may run, with *runnable set to
// the statement less its outer blanks and final ';'; else the refusal
// text (the table above).
const char* psql_refusal(std::string_view statement, std::string_view* runnable);
