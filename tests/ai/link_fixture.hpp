/*
 * Gives the tests options that they can adjust before moving them into an `AiProcess`, and a
 * helper that unwraps the failure of a call they expect to fail.
 */
#pragma once
// A link to the scripted stand-in, with a memory keychain and short stop graces.

#include <chrono>
#include <memory>

#include <gtest/gtest.h>

#include "ai/ai.hpp"
#include "ai/run_async.hpp"
#include "support/standin.hpp"
#include "support/temp_home.hpp"

namespace ardel::testing {

using namespace std::chrono_literals;

inline AiOptions standin_options(std::chrono::milliseconds reply_limit = 20s) {
  AiOptions options;
  options.credentials = std::make_unique<MemoryCredentialStore>();
  options.component = StandIn::executable();
  options.reply_limit = reply_limit;
  options.stop_grace = 300ms;
  options.term_grace = 300ms;
  return options;
}

inline AiError error_of(const Expected<Json, AiError>& outcome) {
  // The streamed text is evaluated only when the check fails, so value() is not called on an
  // error.
  EXPECT_FALSE(outcome.has_value()) << "unexpected success: " << outcome.value().dump();
  return outcome.has_value() ? AiError{} : outcome.error();
}

}  // namespace ardel::testing
