// quorvel: prints the host system's event schedule as a text table.
// Command-line arguments are ignored.
#include "flow/program_flow.h"

int main() { RunProgram(); }
