#include "core/core.hpp"
#include "core/resources.hpp"

namespace ardel::core {

std::optional<double> call_cost_usd(std::string_view model, const TokenUsage& usage) {
  const Json& table = resource_json("prices.json");
  if (!table.is_object() || !table.contains("models")) return std::nullopt;
  const Json& models = table["models"];
  auto row = models.find(std::string(model));
  if (row == models.end() || !row->is_object()) return std::nullopt;
  auto rate = [&](const char* key) {
    auto value = row->find(key);
    return value != row->end() && value->is_number() ? value->get<double>() : 0.0;
  };
  const double cost = static_cast<double>(usage.input) * rate("input") +
                      static_cast<double>(usage.output) * rate("output") +
                      static_cast<double>(usage.cache_read) * rate("cacheRead") +
                      static_cast<double>(usage.cache_write) * rate("cacheWrite");
  return cost / 1'000'000.0;
}

// Each effort's largest answer, written at the slowest rate counted on, fits the request's
// deadline with time to spare for the first token: 14,000 tokens take 280 s at 50 a second.
OutputBudget budget_for_effort(std::string_view effort) {
  if (effort == "medium") return {12'000, 4'000};
  if (effort == "high") return {14'000, 8'000};
  return {8'192, 0};
}

}  // namespace ardel::core
