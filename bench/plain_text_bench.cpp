// Plain-text decoding of a multi-megabyte text against ICU's conversion alone of the same
// bytes, in the same run (the counter "ratio"): a Russian text in Windows-1251, a French one
// in Windows-1252, both found by guessing, and English UTF-8 with one stray Windows byte,
// against a UTF-8 to UTF-8 conversion that replaces it.

#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <string_view>

#include <unicode/ucnv.h>

#include "files/files.hpp"
#include "ratio.hpp"

namespace {

constexpr std::size_t kTextBytes = 8 * 1024 * 1024;

struct Sample {
  const char* encoding;  // ICU's name
  std::string_view paragraph;
};

constexpr std::array<Sample, 3> kSamples{{
    {"windows-1251",
     "Этот курс знакомит студентов с основами алгоритмов и структур данных. Домашние задания "
     "сдаются каждую пятницу до полуночи, а экзамен проходит в конце семестра.\n"},
    {"windows-1252",
     "L’élève doit rendre son œuvre « complète » avant la fête de Noël. À bientôt, chère "
     "équipe — le professeur lira chaque synthèse à la fin du trimestre.\n"},
    {"UTF-8",
     "Week 3 covers sorting: merge sort, quick sort and heap sort, with their running times "
     "and the proofs that go with them. Bring the café receipts — we split them.\n"},
}};

// Converts with ICU, each unmappable or ill-formed sequence as the converter's substitute.
std::string convert(std::string_view bytes, const char* to, const char* from) {
  UErrorCode status = U_ZERO_ERROR;
  std::string out(bytes.size() * 2 + 16, '\0');
  const std::int32_t length = ucnv_convert(to, from, out.data(), static_cast<std::int32_t>(out.size()),
                                           bytes.data(), static_cast<std::int32_t>(bytes.size()), &status);
  if (U_FAILURE(status)) return {};
  out.resize(static_cast<std::size_t>(length));
  return out;
}

std::string sample_bytes(const Sample& sample) {
  std::string text;
  while (text.size() < kTextBytes) text += sample.paragraph;
  if (std::string_view(sample.encoding) == "UTF-8") {
    text.insert(text.size() / 2, "It\x92s");
    return text;
  }
  return convert(text, sample.encoding, "UTF-8");
}

void BM_PlainTextAgainstIcu(benchmark::State& state) {
  const Sample& sample = kSamples[static_cast<std::size_t>(state.range(0))];
  const std::string bytes = sample_bytes(sample);
  bool read = true;
  ardel::bench::run_against(
      state,
      [&] {
        std::string text = ardel::decode_text_bytes(bytes);
        read = read && text.size() >= bytes.size();
        benchmark::DoNotOptimize(text);
      },
      [&] {
        std::string text = convert(bytes, "UTF-8", sample.encoding);
        read = read && !text.empty();
        benchmark::DoNotOptimize(text);
      });
  if (!read) state.SkipWithError("text not decoded");
  state.SetLabel(sample.encoding);
  state.counters["bytes"] = static_cast<double>(bytes.size());
}

BENCHMARK(BM_PlainTextAgainstIcu)
    ->ArgName("sample")
    ->DenseRange(0, static_cast<int>(kSamples.size()) - 1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(2);

}  // namespace
