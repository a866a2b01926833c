#include "lib/lib.hpp"

namespace ardel {

AppState::AppState(db::Database database, AiOptions ai_options)
    : db(std::move(database)), ai(std::move(ai_options)) {}

AppState::~AppState() {
  // The connection closes here, before the members go, so that it is released ahead of
  // the AI component as the release order asks.
  [[maybe_unused]] db::Database closing = std::move(db);
}

void allow_course_folder(shell::Host& host, std::string_view folder) {
  host.allow_asset_folder(std::filesystem::path(folder));
}

}  // namespace ardel
