// Cost of serving the page: building the context at start-up, and answering one request
// of the page's origin from the embedded table (lookup, Brotli decompression, content type);
// admitting a call by the access list; the asset protocol's checks and its file stream.
#include <fcntl.h>
#include <fstream>

#include <benchmark/benchmark.h>

#include "shell/asset_protocol.hpp"
#include "shell/asset_protocol_stream.hpp"
#include "shell/shell.hpp"
#include "support/temp_home.hpp"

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
    benchmark::DoNotOptimize(
        ardel::shell::document_policy(context->config.policy, context->assets.script_hashes()));
}
BENCHMARK(DocumentPolicy);

void AccessListAdmit(benchmark::State& state) {
  const auto context = ardel::shell::build_app_context();
  const ardel::shell::Caller page{"main", ardel::shell::CallContext::Local};
  for (auto _ : state) {
    benchmark::DoNotOptimize(context->access.admits("shell.window.toggle_maximize", page));
    benchmark::DoNotOptimize(context->access.admits("shell.dialog.save", page));
  }
}
BENCHMARK(AccessListAdmit);

// A scope of 50 course folders, and a file four folders deep in the last of them.
struct AssetFixture {
  AssetFixture() {
    for (int i = 0; i < 50; ++i) {
      const auto folder = home.root() / ("course " + std::to_string(i));
      std::filesystem::create_directories(folder / "week 1/slides/extra");
      scope.allow(folder);
    }
    file = home.root() / "course 49/week 1/slides/extra/notes.pdf";
    std::ofstream(file, std::ios::binary) << std::string(8 << 20, 'x');
  }
  ardel::testing::TempHome home;
  ardel::shell::AssetScope scope;
  std::filesystem::path file;
};

void AssetOpen(benchmark::State& state) {
  AssetFixture fixture;
  const auto uri_path = "/" + fixture.file.native();
  for (auto _ : state) {
    auto path = ardel::shell::asset_file_path(uri_path);
    benchmark::DoNotOptimize(fixture.scope.open(*path));
  }
}
BENCHMARK(AssetOpen);

void PlanRange(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ardel::shell::plan_range("bytes=1048576-2097151", 8 << 20));
}
BENCHMARK(PlanRange);

// Reading an 8 MiB file whole through the range stream, as WebKit does, in 64 KiB reads.
void AssetStream(benchmark::State& state) {
  AssetFixture fixture;
  std::string buffer(64 << 10, '\0');
  for (auto _ : state) {
    auto stream = ardel::shell::file_range_stream(
        ardel::shell::UniqueFd(::open(fixture.file.c_str(), O_RDONLY | O_CLOEXEC)), 0, 8 << 20);
    while (g_input_stream_read(stream.get(), buffer.data(), buffer.size(), nullptr, nullptr) > 0) {
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * (8 << 20));
}
BENCHMARK(AssetStream);

}  // namespace
