#include "shell/operation_args.hpp"
#include "shell/shell.hpp"

namespace ardel::shell {
namespace {

constexpr std::string_view kNotAvailable = "The updater is not available yet.";

void not_available(OperationContext&, Invocation& call) { answer_error_text(call, kNotAvailable); }

constexpr Operation kUpdaterOperations[] = {
    {"shell.updater.check", not_available},
    {"shell.updater.download_and_install", not_available},
};

}  // namespace

Plugin updater_plugin() { return {"updater", kUpdaterOperations}; }

}  // namespace ardel::shell
