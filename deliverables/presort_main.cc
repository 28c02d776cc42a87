// The presort program (presort/ravov_program.h).
#include "presort/ravov_program.h"

int main(int argc, char** argv) { presort::presort_main(argc, argv); }
