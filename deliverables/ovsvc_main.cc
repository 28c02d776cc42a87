// The ovsvc program: the batch list service (batchsvc/ovsvc_program.h).
#include "batchsvc/ovsvc_program.h"

int main(int argc, char** argv) { batchsvc::ovsvc_main(argc, argv); }
