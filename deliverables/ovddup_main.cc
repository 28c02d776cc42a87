// The ovddup program: duplicate detection (dedupe/ovddup_program.h).
#include "dedupe/ovddup_program.h"

int main(int argc, char** argv) { dedupe::ovddup_main(argc, argv); }
