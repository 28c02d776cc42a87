// presortgen: generated data of presort tests and demonstrations. Each
// subcommand is an entry function taking the arguments from its own name
// on (argv[0] is the subcommand's name) and returning the exit status:
// 0 done, 1 failed, 2 bad arguments.
#pragma once

// presortgen tables --zips FILE --root DIR [--seed N] [--states ST,ST,...]
int presortgen_tables(int argc, char** argv);

// presortgen pieces --zips FILE --job DIR --count N --seed S --origin ZIP5
//                   [--malformed P] [--stage FILE]
int presortgen_pieces(int argc, char** argv);
