/*
 * Finds the code that answers a call by its name. The constructor gathers the core, window, event
 * and plugin operations into one sorted table; route sends names with the shell prefix through the
 * access list to that table, and other names to the dispatch hook. A call that finds no taker is
 * answered here with an error.
 */
#include <algorithm>

#include <nlohmann/json.hpp>

#include "shell/shell.hpp"
#include "shell/window_controls.hpp"

namespace ardel::shell {
namespace {

constexpr std::string_view kNotSupported = "not supported";

std::string error_json(const std::string& text) {
  // A command name in the text comes from the caller, so invalid UTF-8 is replaced; a plain dump()
  // would throw.
  return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void answer_version(OperationContext& context, Invocation& call) {
  call.responder.respond(Answer::json(nlohmann::json(context.app.config.version).dump()));
}

// The shell's own operations, before those of the plugins.
constexpr Operation kCoreOperations[] = {
    {"shell.app.version", answer_version},
};

}  // namespace

Router::Router(const AppContext& app, Host& host, std::span<const Plugin> plugins, DispatchHook dispatch,
               WindowPort* window)
    : context_{app, host, window}, dispatch_(std::move(dispatch)) {
  operations_.assign(std::begin(kCoreOperations), std::end(kCoreOperations));
  for (auto rows : {window_operations(), event_operations()})
    operations_.insert(operations_.end(), rows.begin(), rows.end());
  for (const auto& plugin : plugins)
    operations_.insert(operations_.end(), plugin.operations.begin(), plugin.operations.end());
  // Stable, so of two rows with one name the earlier comes first and lower_bound in route picks
  // it: a plugin cannot replace a core operation.
  std::stable_sort(operations_.begin(), operations_.end(),
                   [](const Operation& a, const Operation& b) { return a.name < b.name; });
}

void Router::route(Invocation call, const Caller& caller) {
  if (call.command.starts_with(kShellOperationPrefix)) {
    // Asked before the lookup, so an operation off the list gets the same answer whether or not it
    // exists.
    if (!context_.app.access.admits(call.command, caller)) {
      call.responder.respond(Answer::error(error_json("Command " + call.command + " not allowed by ACL")));
      return;
    }
    const auto it = std::lower_bound(operations_.begin(), operations_.end(), call.command,
                                     [](const Operation& op, const std::string& name) { return op.name < name; });
    if (it != operations_.end() && it->name == call.command) {
      it->run(context_, call);
    } else {
      // Allowed by the list, but not an operation the page uses.
      call.responder.respond(Answer::error(error_json(std::string(kNotSupported))));
    }
    return;
  }
  // A hook that returns false must leave the name and responder in place, since the error below
  // uses both.
  if (dispatch_ && dispatch_(call)) return;
  call.responder.respond(Answer::error(error_json("Command " + call.command + " not found")));
}

}  // namespace ardel::shell
