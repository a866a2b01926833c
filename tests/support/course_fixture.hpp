#pragma once
// The course the reading tests read, MATH 101 Calculus: its syllabus and assignments as the
// model answers them, and the stand-in's rules that answer with them.

#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

namespace ardel::testing {

//! One model call as the AI component reports it, on `route` when given.
inline nlohmann::json call_json(std::optional<std::string> route = std::nullopt) {
  nlohmann::json call{
      {"providerId", "ardel"}, {"model", "m"},         {"mode", "text"},        {"inputTokens", 10},
      {"outputTokens", 20},    {"cacheReadTokens", 0}, {"cacheWriteTokens", 0}, {"costUsd", 0.5},
      {"latencyMs", 7},        {"ok", true},           {"error", nullptr}};
  if (route) call["route"] = *route;
  return call;
}

//! A unit of the syllabus without dates, on one concept.
inline nlohmann::json syllabus_unit(const std::string& title, const std::string& concept_name,
                                    const std::string& summary = "s") {
  return {{"title", title},
          {"starts", nullptr},
          {"ends", nullptr},
          {"summary", summary},
          {"concepts", nlohmann::json::array({concept_name})}};
}

//! The syllabus as the model reads it: no term, `units`, and an essay on Limits due on `due`.
inline nlohmann::json calculus_syllabus(const std::string& due, nlohmann::json units) {
  return {{"title", "Calculus"},
          {"code", "MATH 101"},
          {"term", nullptr},
          {"units", std::move(units)},
          {"assessments", nlohmann::json::array({{{"title", "Essay"},
                                                  {"kind", "essay"},
                                                  {"due", due},
                                                  {"weight", "30%"},
                                                  {"units", nlohmann::json::array({"Limits"})}}})}};
}

//! The syllabus with the one unit Limits.
inline nlohmann::json calculus_syllabus(const std::string& due) {
  return calculus_syllabus(due, nlohmann::json::array({syllabus_unit("Limits", "continuity")}));
}

//! An assignment as the model reads it: titled "t", with no due date, matched to the
//! syllabus's assessment `matches` (none when empty).
inline nlohmann::json assignment_reading(const std::string& summary, std::optional<std::string> matches,
                                         nlohmann::json questions = nlohmann::json::array()) {
  return {{"title", "t"},
          {"summary", summary},
          {"due", nullptr},
          {"matches", matches ? nlohmann::json(*matches) : nlohmann::json()},
          {"questions", std::move(questions)}};
}

//! A stand-in rule answering `method` with `data`, the model's `notes` and one call.
inline nlohmann::json reading_rule(const std::string& method, nlohmann::json data,
                                   nlohmann::json notes = nlohmann::json::array()) {
  return {{"method", method},
          {"result", {{"data", std::move(data)}, {"notes", std::move(notes)}, {"calls", {call_json()}}}}};
}

}  // namespace ardel::testing
