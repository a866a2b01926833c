// Cost of serving the page: building the context at start-up, and answering one request
// of the page's origin from the embedded table (lookup, Brotli decompression, content type).
#include <benchmark/benchmark.h>

#include "shell/shell.hpp"

namespace {

void BuildAppContext(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ardel::shell::build_app_context());
}
BENCHMARK(BuildAppContext);

void ResolveDocument(benchmark::State& state) {
  const auto context = ardel::shell::build_app_context();
  for (auto _ : state) benchmark::DoNotOptimize(context->assets.resolve("/"));
}
BENCHMARK(ResolveDocument);

// The largest script module: the front end's entry.
void ResolveLargestScript(benchmark::State& state) {
  const auto context = ardel::shell::build_app_context();
  const auto document = context->assets.resolve("/");
  const auto start = document->bytes.find("src=\"") + 5;
  const std::string key = document->bytes.substr(start, document->bytes.find('"', start) - start);
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto asset = context->assets.resolve(key);
    bytes += asset->bytes.size();
    benchmark::DoNotOptimize(asset);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(ResolveLargestScript);

void DocumentPolicy(benchmark::State& state) {
  const auto context = ardel::shell::build_app_context();
  for (auto _ : state)
    benchmark::DoNotOptimize(ardel::shell::document_policy(context->config.policy, context->assets.script_hashes()));
}
BENCHMARK(DocumentPolicy);

}  // namespace
