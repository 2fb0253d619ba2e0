/*
 * Hands the command line to ExecutaPrograma and returns its result as the exit code.
 */
#include "shell/app/untPrograma.h"

int main(int argc, char* argv[]) {
    return ExecutaPrograma(argc, argv);
}
