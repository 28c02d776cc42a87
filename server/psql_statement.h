// The statements that the psql command runs: one SELECT, which can neither
// change data nor write a file.
//
// | rule                                            | refusal text             |
// |-------------------------------------------------|--------------------------|
// | begins with the word SELECT (blanks before it   | kPsqlNotSelect           |
// | allowed, any letter case), holds no NUL byte    |                          |
// | no ';', but one that ends the statement,        | kPsqlSeveralStatements   |
// | followed by blanks only                         |                          |
// | none of the words INTO (INTO OUTFILE, INTO      | kPsqlWordRefused         |
// | DUMPFILE, INTO @variable) or LOAD_FILE, also    |                          |
// | inside literals and comments                    |                          |
//
// Blanks are space, TAB, CR and LF; words are runs of letters, digits, '_'
// and '$'. The server runs an accepted statement in a read-only
// transaction under a time limit (psql_command.cc).
//
// Thread-safety: pure; any thread.
#pragma once

#include <string_view>

inline constexpr const char* kPsqlNotSelect = "psql runs a SELECT statement only";
inline constexpr const char* kPsqlSeveralStatements = "psql runs one statement only: ';' refused";
inline constexpr const char* kPsqlWordRefused = "psql refuses INTO and LOAD_FILE";

// Checks a statement. Returns null when it may run, with *runnable set to
// the statement less its outer blanks and final ';'; else the refusal
// text (the table above).
const char* psql_refusal(std::string_view statement, std::string_view* runnable);
