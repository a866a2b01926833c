// The checks a folder passes to be an assignment's work folder, made when it is linked and
// again each time the linked folder is used.

#include "intake/intake.hpp"
#include "work/work.hpp"

namespace ardel::work {

std::optional<AiError> refuse_work_folder(const std::string& canonical) {
  if (canonical == "/") return new_ai_error("bad_request", kNotAWorkFolder);
  if (intake::refuse_broad_folder(canonical)) return new_ai_error("bad_request", kWorkFolderTooBroad);
  auto data_folder = db::app_data_folder();
  if (!data_folder) return std::nullopt;
  auto canonical_data = intake::canonical_text(data_folder->string());
  if (canonical_data && intake::lies_within(canonical, *canonical_data))
    return new_ai_error("bad_request", kWorkFolderTooBroad);
  return std::nullopt;
}

}  // namespace ardel::work
