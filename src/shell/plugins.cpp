#include "shell/shell.hpp"

namespace ardel::shell {

// The three plugins the program is built with. Their operations join the shell's table
// as each of them is built.
Plugin dialogs_plugin() { return {"dialogs", {}}; }
Plugin opener_plugin() { return {"opener", {}}; }
Plugin updater_plugin() { return {"updater", {}}; }

}  // namespace ardel::shell
