// Plain-text decoding of a 50 MB file against ICU's conversion alone of the same bytes, in the
// same run (the counter "ratio"): a Russian text in Windows-1251, a French one in Windows-1252
// and a Japanese one in Shift_JIS, found by guessing, and English UTF-8 with one stray Windows
// byte or with ten stray sequences of several kinds, against a UTF-8 to UTF-8 conversion; each
// decoded whole (as the Files tab's reader does with its first megabyte) and to the text kept
// (as the document reader does). And what is mostly no text: notes with a tail of NULs, and
// compressed data, to the text kept.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include <unicode/ucnv.h>

#include "files/files.hpp"
#include "ratio.hpp"

namespace {

constexpr std::size_t kFileBytes = 50 * 1024 * 1024;

struct Sample {
  const char* name;
  const char* encoding;  // ICU's name
  std::string_view paragraph;
  std::size_t strays = 0;  // in UTF-8: stray sequences put in, spread over the text
};

// Windows punctuation (a quote, an ellipsis), a byte Windows-1252 leaves undefined, a lone
// continuation byte, characters cut short, an overlong form, a surrogate and bytes no UTF-8
// holds.
constexpr std::array<std::string_view, 10> kStrays{"It\x92s",   "\x85",     "\x81",         "\xA9",     "\xC3 ",
                                                   "\xE2\x80 ", "\xC0\xAF", "\xED\xA0\x80", "\xF5\x80", "\xFF"};

constexpr std::string_view kEnglish =
    "Week 3 covers sorting: merge sort, quick sort and heap sort, with their running times "
    "and the proofs that go with them. Bring the café receipts — we split them.\n";

constexpr std::array<Sample, 7> kSamples{{
    {"windows-1251", "windows-1251",
     "Этот курс знакомит студентов с основами алгоритмов и структур данных. Домашние задания "
     "сдаются каждую пятницу до полуночи, а экзамен проходит в конце семестра.\n"},
    {"windows-1252", "windows-1252",
     "L’élève doit rendre son œuvre « complète » avant la fête de Noël. À bientôt, chère "
     "équipe — le professeur lira chaque synthèse à la fin du trimestre.\n"},
    {"Shift_JIS", "Shift_JIS",
     "日本語の授業では、毎週ひらがなとカタカナの練習をします。宿題は金曜日までに提出してください。\n"},
    {"UTF-8", "UTF-8", kEnglish, 1},
    {"UTF-8, 10 strays", "UTF-8", kEnglish, kStrays.size()},
    {"NUL tail", "UTF-8", "Week 3 covers sorting: merge sort, quick sort and heap sort.\n"},
    {"compressed", "windows-1252", ""},
}};

// Converts with ICU, each unmappable or ill-formed sequence as the converter's substitute.
std::string convert(std::string_view bytes, const char* to, const char* from) {
  UErrorCode status = U_ZERO_ERROR;
  std::string out(bytes.size() * 3 + 16, '\0');
  const std::int32_t length = ucnv_convert(to, from, out.data(), static_cast<std::int32_t>(out.size()),
                                           bytes.data(), static_cast<std::int32_t>(bytes.size()), &status);
  if (U_FAILURE(status)) return {};
  out.resize(static_cast<std::size_t>(length));
  return out;
}

std::string sample_bytes(const Sample& sample) {
  const std::string_view name = sample.name;
  if (name == "compressed") {
    std::string data;
    data.reserve(kFileBytes);
    for (std::uint32_t state = 1; data.size() < kFileBytes;) {
      state = state * 1664525U + 1013904223U;
      data.push_back(static_cast<char>(state >> 24U));
    }
    return data;
  }
  std::string text;
  const std::size_t text_bytes = name == "NUL tail" ? kFileBytes / 50 : kFileBytes;
  while (text.size() < text_bytes) text += sample.paragraph;
  if (name == "NUL tail") return text + std::string(kFileBytes - text.size(), '\0');
  if (sample.strays > 0) {
    // Each between two characters, from the last so that the earlier places stay.
    for (std::size_t index = sample.strays; index-- > 0;) {
      std::size_t at = text.size() * (index + 1) / (sample.strays + 1);
      while ((static_cast<unsigned char>(text[at]) & 0xC0U) == 0x80U) --at;
      text.insert(at, kStrays[index]);
    }
    return text;
  }
  return convert(text, sample.encoding, "UTF-8");
}

void run(benchmark::State& state, std::size_t keep_chars) {
  const Sample& sample = kSamples[static_cast<std::size_t>(state.range(0))];
  const std::string bytes = sample_bytes(sample);
  bool read = true;
  ardel::bench::run_against(
      state,
      [&] {
        ardel::DecodedText decoded = ardel::decode_plain_text(bytes, ardel::TextEnding::Whole, keep_chars);
        read = read && !decoded.text.empty();
        benchmark::DoNotOptimize(decoded);
      },
      [&] {
        std::string text = convert(bytes, "UTF-8", sample.encoding);
        read = read && !text.empty();
        benchmark::DoNotOptimize(text);
      });
  if (!read) state.SkipWithError("text not decoded");
  state.SetLabel(sample.name);
  state.counters["bytes"] = static_cast<double>(bytes.size());
}

void BM_PlainTextWholeAgainstIcu(benchmark::State& state) { run(state, ardel::kWholeText); }
void BM_PlainTextKeptAgainstIcu(benchmark::State& state) { run(state, ardel::kMaxDocumentTextChars); }

BENCHMARK(BM_PlainTextWholeAgainstIcu)
    ->ArgName("sample")
    ->DenseRange(0, 4)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(2);
// The text kept takes a few milliseconds beside ICU's whole second: a few iterations say it.
BENCHMARK(BM_PlainTextKeptAgainstIcu)
    ->ArgName("sample")
    ->DenseRange(0, static_cast<int>(kSamples.size()) - 1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

}  // namespace
