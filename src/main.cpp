/*
 * Hands the command line to ardel::run and exits with its status.
 */
#include "lib/lib.hpp"

int main(int argc, char** argv) { return ardel::run(argc, argv); }
