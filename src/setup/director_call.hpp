#pragma once
// The setup bodies' calls to the director. Private to the setup module.

#include <string>
#include <string_view>

#include <asio/awaitable.hpp>

#include "ai/ai.hpp"
#include "db/db.hpp"
#include "records/records.hpp"

namespace ardel::setup {

inline constexpr std::string_view kDirectorRoute = "director";
inline constexpr std::string_view kSetupPurpose = "setup";

//! Sends `method` to the AI component. A failed reply's calls are recorded before its error
//! is answered; a successful reply's are left to the caller's own section.
asio::awaitable<Expected<Json, AiError>> director_call(db::Database& database, AiProcess& ai, std::string method,
                                                       Json params);

}  // namespace ardel::setup
