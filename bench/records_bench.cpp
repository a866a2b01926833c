// Writing replies and reading records at the sizes the commands meet.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ratio.hpp"
#include "records/file_list_text.hpp"
#include "records/records.hpp"

namespace ardel {
namespace {

constexpr int kCatalogueFiles = 2000;  // the folder scan's file limit
constexpr int kBoardItems = 200;
constexpr int kReplyCalls = 100;
constexpr int kStoredQuestions = 50;

// Every third file has no value in the optional field, the others i / 10, and each folder holds 20
// files. File 44 gets 4 and "Week 2/notes 44.pdf"; file 45 gets none and the same folder. Only
// file 0 has the last flag set.
std::vector<File> catalogue() {
  std::vector<File> files;
  files.reserve(kCatalogueFiles);
  for (int i = 0; i < kCatalogueFiles; ++i) {
    files.push_back(File{i, 1, i % 3 == 0 ? std::optional<std::int64_t>{} : i / 10,
                         "Week " + std::to_string(i / 20) + "/notes " + std::to_string(i) + ".pdf",
                         "notes " + std::to_string(i) + ".pdf", "pdf", "pdf", 123456 + i, 1700000000 + i, i == 0});
  }
  return files;
}

// Each round both builds the JSON value from the records and writes it. WriteBuiltFileList times
// the writing alone, so the difference between the two is roughly the cost of building.
void WriteFileList(benchmark::State& state) {
  const auto files = catalogue();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = to_json_text(OrderedJson(files));
    // Kept outside the loop because the text is gone after each round; the counter reports the
    // size of the last one.
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.counters["reply_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(WriteFileList)->Unit(benchmark::kMillisecond);

// The file list written straight (as `list_files` answers), against the value built and
// written, alternately (the counter "ratio").
void WriteFileListStraightVsValue(benchmark::State& state) {
  const auto files = catalogue();
  // The straight writer is the subject and the value route the baseline, so a ratio below 1 means
  // that writing straight is faster.
  bench::run_against(
      state, [&] { benchmark::DoNotOptimize(files_json_text(files)); },
      [&] { benchmark::DoNotOptimize(to_json_text(OrderedJson(files))); });
}
// run_against sets each iteration's time itself, to the subject's alone; without manual time the
// baseline would be counted as well.
BENCHMARK(WriteFileListStraightVsValue)->UseManualTime()->Unit(benchmark::kMillisecond);

// The writer alone, on a value already built.
void WriteBuiltFileList(benchmark::State& state) {
  const OrderedJson value(catalogue());
  for (auto _ : state) {
    std::string text = to_json_text(value);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(WriteBuiltFileList)->Unit(benchmark::kMillisecond);

// nlohmann's own dump of the same value, for comparison with the system's writer.
void DumpFileListWithLibrary(benchmark::State& state) {
  const OrderedJson value(catalogue());
  for (auto _ : state) {
    // -1 writes everything on one line, which leaves the indent character unused; false keeps
    // non-ASCII text unescaped; `replace` puts U+FFFD for invalid UTF-8 where the default would
    // throw.
    std::string text = value.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(DumpFileListWithLibrary)->Unit(benchmark::kMillisecond);

std::string blocks_text() {
  // The adjacent raw strings join into one JSON array with a text, a quiz and a flashcard block,
  // so each board item carries all three kinds.
  return R"([{"type":"text","id":"b1","md":"Loops repeat a body while a condition holds. )"
         R"(We will look at for and while."},{"type":"quiz","id":"b2","question":"Which loop?",)"
         R"("choices":["for","while","do"],"answer":1,"why":"It checks first."},)"
         R"({"type":"flashcard","id":"card-1","front":"for","back":"counted loop"}])";
}

void ReadAndWriteSessionBoard(benchmark::State& state) {
  const std::string blocks = blocks_text();
  const std::string move = R"({"action":"explain","reply":"Sure","doneTitle":null,"tryQuestion":"Why?"})";
  for (auto _ : state) {
    // A fresh view for each round; reusing one would add another 200 items every time and the text
    // would keep growing.
    SessionView view{1, 1, 2, "assignment", {}, false, 100, {}, nullptr, {}};
    for (int i = 0; i < kBoardItems; ++i) {
      // Blocks and move go in as text, as a stored row has them, so the time covers reading 200
      // items as well as writing the whole view. Only the key and the number differ between items.
      view.items.push_back(board_item_from_row({"k" + std::to_string(i), "Say", blocks, move, i}));
    }
    std::string text = to_json_text(OrderedJson(view));
    benchmark::DoNotOptimize(text);
  }
  // Makes the reported rate one per board item: 10 iterations count as 2,000 items.
  state.SetItemsProcessed(state.iterations() * kBoardItems);
}
BENCHMARK(ReadAndWriteSessionBoard)->Unit(benchmark::kMillisecond);

void DecodeReplyCalls(benchmark::State& state) {
  Json calls = Json::array();
  for (int i = 0; i < kReplyCalls; ++i) {
    // Parsed here, before the loop, so only the step from JSON values to records is timed. All 100
    // calls are alike.
    calls.push_back(Json::parse(R"({"route":"director","providerId":"ardel","model":"m1",)"
                                R"("mode":"chat","inputTokens":1200,"outputTokens":300,)"
                                R"("cacheReadTokens":1000,"cacheWriteTokens":0,"costUsd":0.0123,)"
                                R"("latencyMs":812,"ok":true,"error":null})"));
  }
  for (auto _ : state) {
    auto decoded = call_records_from_json(calls);
    benchmark::DoNotOptimize(decoded);
  }
  state.SetItemsProcessed(state.iterations() * kReplyCalls);
}
BENCHMARK(DecodeReplyCalls)->Unit(benchmark::kMicrosecond);

void DecodeStoredSetupQuestions(benchmark::State& state) {
  std::vector<Question> questions;
  questions.reserve(kStoredQuestions);
  for (int i = 0; i < kStoredQuestions; ++i) {
    // The last flag alternates, true for even numbers, so 25 of the 50 questions have it set.
    questions.push_back(Question{"q" + std::to_string(i),
                                 "Which part will you do first?",
                                 "choice",
                                 {"The parser", "The tests", "The report"},
                                 i % 2 == 0});
  }
  // Written by the same writer that the reply benchmarks use. The loop starts from this text, so
  // parsing is timed here, unlike in DecodeReplyCalls.
  const std::string text = to_json_text(OrderedJson(questions));
  for (auto _ : state) {
    auto decoded = setup_questions_from_text(text);
    benchmark::DoNotOptimize(decoded);
  }
  // Reports bytes per second over the stored text, so the rate stays comparable if the number of
  // questions changes.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(DecodeStoredSetupQuestions)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ardel
