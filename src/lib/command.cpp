/*
 * Turns an exception that ended a command into its error answer: the Value form carries an
 * AiError, with database failures converted separately, and otherwise just the message is sent.
 */
#include "lib/lib.hpp"

namespace ardel {

shell::Answer aborted_answer(ErrorForm form, const std::exception& failure) {
  const auto* database_failure = dynamic_cast<const db::Error*>(&failure);
  if (form == ErrorForm::Value) {
    AiError error = database_failure != nullptr ? ai_error_from_sql(*database_failure)
                                                : new_ai_error("server", failure.what());
    return shell::Answer::error(ai_error_to_ipc(std::move(error)));
  }
  return shell::Answer::error(text_error_to_ipc(failure.what()));
}

}  // namespace ardel
