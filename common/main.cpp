// The one `main` of every program; what differs is this_program().
#include "entry.h"

int main(int argc, char** argv) { return run_program(argc, argv, this_program()); }
