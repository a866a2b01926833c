#pragma once
// The application core: start-up.

namespace ardel {

// Builds the shell from the application context and runs its event loop until the window
// closes; returns the process's exit status (101 for every start-up failure).
int run(int argc, char** argv);

}  // namespace ardel
