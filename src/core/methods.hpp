#pragma once
// The component's methods: each takes the request's params and gives its result (the
// model methods add `calls` themselves through the request context).

#include <string_view>

#include "core/request.hpp"

namespace ardel::core {

using Method = Expected<Json, AiError> (*)(RequestContext& context, const Json& params);

//! The method of that name, or null.
Method find_method(std::string_view name);

// Model methods.
Expected<Json, AiError> read_syllabus(RequestContext& context, const Json& params);
Expected<Json, AiError> read_assignment(RequestContext& context, const Json& params);
Expected<Json, AiError> pick_doodles(RequestContext& context, const Json& params);
Expected<Json, AiError> generate_lesson(RequestContext& context, const Json& params);
Expected<Json, AiError> setup_questions(RequestContext& context, const Json& params);
Expected<Json, AiError> plan_assignment(RequestContext& context, const Json& params);
Expected<Json, AiError> review_work(RequestContext& context, const Json& params);
Expected<Json, AiError> director_step(RequestContext& context, const Json& params);
Expected<Json, AiError> tidy_notebook(RequestContext& context, const Json& params);
Expected<Json, AiError> reflect(RequestContext& context, const Json& params);

// The maker's account service.
Expected<Json, AiError> auth_start(RequestContext& context, const Json& params);
Expected<Json, AiError> auth_verify(RequestContext& context, const Json& params);
Expected<Json, AiError> account(RequestContext& context, const Json& params);
Expected<Json, AiError> sign_out(RequestContext& context, const Json& params);
Expected<Json, AiError> feedback(RequestContext& context, const Json& params);
Expected<Json, AiError> transcribe(RequestContext& context, const Json& params);

}  // namespace ardel::core
