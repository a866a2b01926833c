/*
 * Turns a request's method name into the function that answers it, through one fixed table; the
 * request loop reports a null result as a bad request.
 */
#include <array>
#include <utility>

#include "core/methods.hpp"

namespace ardel::core {
namespace {

// The program's question whether the component still answers at all.
Expected<Json, AiError> health(RequestContext&, const Json&) { return Json::object(); }

// The count has to change with the rows: one too small does not compile, one too large leaves
// blank entries at the end.
constexpr std::array<std::pair<std::string_view, Method>, 17> kMethods{{
    {"health", health},
    {"readSyllabus", read_syllabus},
    {"readAssignment", read_assignment},
    {"pickDoodles", pick_doodles},
    {"generateLesson", generate_lesson},
    {"setupQuestions", setup_questions},
    {"planAssignment", plan_assignment},
    {"reviewWork", review_work},
    {"directorStep", director_step},
    {"tidyNotebook", tidy_notebook},
    {"reflect", reflect},
    {"authStart", auth_start},
    {"authVerify", auth_verify},
    {"account", account},
    {"signOut", sign_out},
    {"feedback", feedback},
    {"transcribe", transcribe},
}};

}  // namespace

// The match is exact, case included.
Method find_method(std::string_view name) {
  for (const auto& [method_name, method] : kMethods)
    if (method_name == name) return method;
  return nullptr;
}

}  // namespace ardel::core
