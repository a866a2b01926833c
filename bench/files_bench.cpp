// Document text against the system's own tool on the same files, in the same run:
// PDF text of a generated 200-page PDF beside `pdftotext` (same poppler), a peek's read of a
// slow PDF against `pdftotext -l 1` alternately (the counter "ratio"), DOCX text of a
// generated document with a 5 MB main part, beside a plain walk over the same part that only
// collects the w:t text (the least any DOCX reader does), and the DOCX files of a folder
// (ARDEL_DOCX_FOLDER: bench/docx_fidelity.py --speed makes the fidelity set's) read through
// the reading helper, as the program reads them, against the Word reader run in process.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <libxml/xmlreader.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include "files/document_fixtures.hpp"
#include "files/docx/reader.hpp"
#include "files/file_bytes.hpp"
#include "files/files.hpp"
#include "ratio.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int kPdfPages = 200;
constexpr int kLinesPerPage = 48;
constexpr std::size_t kDocxPartBytes = 5 * 1024 * 1024;

// The benchmark's files live in a temporary folder removed at exit.
class BenchFolder {
 public:
  BenchFolder() : path_(fs::temp_directory_path() / ("ardel-files-bench-" + std::to_string(::getpid()))) {
    fs::create_directories(path_);
  }
  ~BenchFolder() {
    std::error_code ignored;  // a leftover temporary folder is harmless
    fs::remove_all(path_, ignored);
  }
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

const fs::path& bench_folder() {
  static const BenchFolder folder;
  return folder.path();
}

std::string sentence(int page, int line) {
  return "Page " + std::to_string(page) + " line " + std::to_string(line) +
         ": the mitochondrion is the powerhouse of the cell, and (x + y) = 42.";
}

const fs::path& pdf_file() {
  static const fs::path path = [] {
    std::vector<std::vector<std::string>> pages(kPdfPages);
    for (int page = 0; page < kPdfPages; ++page)
      for (int line = 0; line < kLinesPerPage; ++line) pages[page].push_back(sentence(page, line));
    fs::path file = bench_folder() / "long.pdf";
    ardel::testing::write_file(file, ardel::testing::make_pdf(pages));
    return file;
  }();
  return path;
}

const fs::path& docx_file() {
  static const fs::path path = [] {
    std::string body;
    for (int row = 0; body.size() < kDocxPartBytes; ++row) {
      if (row % 10 == 0) {
        body += "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>cell " + std::to_string(row) +
                "</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>value</w:t></w:r></w:p></w:tc>"
                "</w:tr></w:tbl>";
      }
      body += "<w:p><w:pPr><w:pStyle w:val=\"Normal\"/></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t>" +
              sentence(row, 0) + "</w:t></w:r><w:r><w:tab/><w:t xml:space=\"preserve\"> and " +
              "R&amp;D</w:t></w:r></w:p>";
    }
    fs::path file = bench_folder() / "big.docx";
    ardel::testing::write_docx(file, ardel::testing::docx_part(body));
    return file;
  }();
  return path;
}

// A document whose text stays under the text limit in a body as large as the one above:
// each paragraph numbered through its style and heavy with run properties, an equation in
// every tenth; the styles and the numbering beside it.
const fs::path& styled_docx_file() {
  static const fs::path path = [] {
    const std::string properties =
        "<w:rPr><w:rFonts w:ascii=\"Calibri\" w:hAnsi=\"Calibri\" w:cs=\"Calibri\"/><w:b/><w:i/>"
        "<w:color w:val=\"1F3864\"/><w:sz w:val=\"24\"/><w:szCs w:val=\"24\"/><w:lang w:val=\"en-GB\"/></w:rPr>";
    std::string body;
    for (int row = 0; body.size() < kDocxPartBytes; ++row) {
      body += "<w:p><w:pPr><w:pStyle w:val=\"Steps\"/><w:spacing w:after=\"120\"/></w:pPr>";
      for (int piece = 0; piece < 12; ++piece)
        body += "<w:r>" + properties + "<w:t>w" + std::to_string(piece) + "</w:t></w:r>";
      if (row % 10 == 0) {
        body +=
            "<m:oMath><m:f><m:num><m:r><m:t>a+b</m:t></m:r></m:num><m:den><m:r><m:t>2</m:t></m:r></m:den></m:f>"
            "<m:sSup><m:e><m:r><m:t>x</m:t></m:r></m:e><m:sup><m:r><m:t>2</m:t></m:r></m:sup></m:sSup></m:oMath>";
      }
      body += "</w:p>";
    }
    const std::string styles = ardel::testing::wordml_part(
        "styles",
        "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"/>"
        "<w:style w:type=\"paragraph\" w:styleId=\"ListNumber\"><w:basedOn w:val=\"Normal\"/><w:pPr><w:numPr>"
        "<w:numId w:val=\"1\"/></w:numPr></w:pPr></w:style>"
        "<w:style w:type=\"paragraph\" w:styleId=\"Steps\"><w:basedOn w:val=\"ListNumber\"/></w:style>");
    const std::string numbering =
        ardel::testing::wordml_part("numbering",
                                    "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:start "
                                    "w:val=\"1\"/><w:numFmt w:val=\"decimal\"/>"
                                    "<w:lvlText w:val=\"%1.\"/></w:lvl></w:abstractNum><w:num "
                                    "w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>");
    fs::path file = bench_folder() / "styled.docx";
    ardel::testing::write_docx_parts(
        file, {{"word/document.xml", ardel::testing::wordml_part("document", "<w:body>" + body + "</w:body>")},
               {"word/styles.xml", styles},
               {"word/numbering.xml", numbering}});
    return file;
  }();
  return path;
}

void BM_PdfText(benchmark::State& state) {
  const fs::path& file = pdf_file();
  for (auto _ : state) {
    ardel::DocumentText text = ardel::read_document_text(file, "pdf");
    if (text.status != ardel::TextStatus::ok) state.SkipWithError("PDF not read");
    benchmark::DoNotOptimize(text);
  }
  state.counters["pages"] = kPdfPages;
  state.counters["bytes"] = static_cast<double>(fs::file_size(file));
}

void BM_Pdftotext(benchmark::State& state) {
  const std::string command = "pdftotext -q '" + pdf_file().string() + "' - > /dev/null";
  for (auto _ : state) {
    const int status = std::system(command.c_str());
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("pdftotext failed");
  }
}

// Slow PDFs: pages that each draw one content stream of kHeavyBytes, full of short words
// (about 2,000 letters a page), which poppler takes long over; without (range 0) and with
// (range 1) a first page of 2,800 letters of plain text before them.
constexpr std::size_t kHeavyBytes = 1'000'000;
constexpr int kHeavyPages = 3;
constexpr std::size_t kPeekChars = 2'500;

const fs::path& slow_pdf(bool text_first) {
  static const fs::path paths[2] = {
      [] {
        fs::path file = bench_folder() / "slow.pdf";
        ardel::testing::write_file(file, ardel::testing::make_heavy_pdf({}, kHeavyPages, kHeavyBytes));
        return file;
      }(),
      [] {
        std::vector<std::string> lines(40);
        for (int line = 0; line < 40; ++line) lines[static_cast<std::size_t>(line)] = sentence(0, line);
        fs::path file = bench_folder() / "slow-after-text.pdf";
        ardel::testing::write_file(file, ardel::testing::make_heavy_pdf({lines}, kHeavyPages, kHeavyBytes));
        return file;
      }(),
  };
  return paths[text_first ? 1 : 0];
}

void run_pdftotext(benchmark::State& state, const std::string& command) {
  const int status = std::system(command.c_str());
  if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("pdftotext failed");
}

// A peek's read of the slow PDF (`peek` 1: the 2,500 characters a peek wants; 0: the whole
// cut, as every read had it before), timed in turn with `pdftotext -l 1` (the counter
// "ratio") and `pdftotext -l 2` ("ratio_two_pages": the heavy pages hold 2,000 letters each,
// so a peek of them needs two).
void BM_PdfPeekVsPdftotext(benchmark::State& state) {
  const fs::path& file = slow_pdf(state.range(0) == 1);
  ardel::ReadingHelper reader = ardel::default_reading_helper();
  reader.text_chars = state.range(1) == 1 ? kPeekChars : ardel::kMaxDocumentTextChars;
  const std::string first_page = "pdftotext -q -l 1 '" + file.string() + "' - > /dev/null";
  const std::string two_pages = "pdftotext -q -l 2 '" + file.string() + "' - > /dev/null";
  using Clock = std::chrono::steady_clock;
  const auto seconds_of = [](const auto& run) {
    const auto started = Clock::now();
    run();
    return std::chrono::duration<double>(Clock::now() - started).count();
  };
  std::vector<double> peek_times;
  std::vector<double> first_page_times;
  std::vector<double> two_page_times;
  for (auto _ : state) {
    first_page_times.push_back(seconds_of([&] { run_pdftotext(state, first_page); }));
    two_page_times.push_back(seconds_of([&] { run_pdftotext(state, two_pages); }));
    peek_times.push_back(seconds_of([&] {
      const ardel::DocumentText text = ardel::read_pdf_text(file, reader);
      if (text.status != ardel::TextStatus::ok) state.SkipWithError("PDF not read");
      benchmark::DoNotOptimize(text);
    }));
    state.SetIterationTime(peek_times.back());
  }
  const double peek = ardel::bench::median(peek_times);
  const double one = ardel::bench::median(first_page_times);
  const double two = ardel::bench::median(two_page_times);
  state.counters["pdftotext_l1_ms"] = one * 1000;
  state.counters["ratio"] = one > 0 ? peek / one : 0;
  state.counters["ratio_two_pages"] = two > 0 ? peek / two : 0;
}
BENCHMARK(BM_PdfPeekVsPdftotext)
    ->ArgNames({"text_first", "peek"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_DocxText(benchmark::State& state) {
  const fs::path& file = docx_file();
  for (auto _ : state) {
    ardel::DocumentText text = ardel::read_document_text(file, "docx");
    if (text.status != ardel::TextStatus::ok) state.SkipWithError("DOCX not read");
    benchmark::DoNotOptimize(text);
  }
  state.counters["file_bytes"] = static_cast<double>(fs::file_size(file));
}

// The text of every w:t element of the main part, read with libzip and xmlTextReader.
std::string plain_docx_walk(const fs::path& file) {
  int error = 0;
  const std::unique_ptr<zip_t, decltype(&zip_discard)> archive(zip_open(file.c_str(), ZIP_RDONLY, &error),
                                                               &zip_discard);
  if (!archive) return {};
  const std::unique_ptr<zip_file_t, decltype(&zip_fclose)> entry(zip_fopen(archive.get(), "word/document.xml", 0),
                                                                 &zip_fclose);
  if (!entry) return {};
  std::string part;
  char chunk[1 << 16];
  for (zip_int64_t got = 0; (got = zip_fread(entry.get(), chunk, sizeof chunk)) > 0;)
    part.append(chunk, static_cast<std::size_t>(got));
  const std::unique_ptr<xmlTextReader, decltype(&xmlFreeTextReader)> reader(
      xmlReaderForMemory(part.data(), static_cast<int>(part.size()), nullptr, "UTF-8", XML_PARSE_NONET),
      &xmlFreeTextReader);
  std::string text;
  bool in_text = false;
  while (reader && xmlTextReaderRead(reader.get()) == 1) {
    const int type = xmlTextReaderNodeType(reader.get());
    const xmlChar* name = xmlTextReaderConstName(reader.get());
    const bool is_text_element = name != nullptr && std::string_view(reinterpret_cast<const char*>(name)) == "w:t";
    if (type == XML_READER_TYPE_ELEMENT && is_text_element && xmlTextReaderIsEmptyElement(reader.get()) == 0) {
      in_text = true;
    } else if (type == XML_READER_TYPE_END_ELEMENT && is_text_element) {
      in_text = false;
      text.push_back(' ');
    } else if (type == XML_READER_TYPE_TEXT && in_text) {
      text += reinterpret_cast<const char*>(xmlTextReaderConstValue(reader.get()));
    }
  }
  return text;
}

// The reader's time over the plain walk's on the same file, as the counter "ratio": the
// large document, and the styled one whose text is read whole.
void BM_DocxTextAgainstPlainWalk(benchmark::State& state) {
  const fs::path& file = state.range(0) == 0 ? docx_file() : styled_docx_file();
  bool read = true;
  ardel::bench::run_against(
      state,
      [&] {
        ardel::DocumentText text = ardel::read_document_text(file, "docx");
        read = read && text.status == ardel::TextStatus::ok;
        benchmark::DoNotOptimize(text);
      },
      [&] {
        std::string text = plain_docx_walk(file);
        read = read && !text.empty();
        benchmark::DoNotOptimize(text);
      });
  if (!read) state.SkipWithError("DOCX not read");
}

// The DOCX files of ARDEL_DOCX_FOLDER (else the two generated ones), all read through the
// reading helper (its spawn included) against all read in process from their bytes: the
// counter "ratio" is the helper's time over the in-process time.
std::vector<fs::path> docx_files() {
  std::vector<fs::path> files;
  if (const char* folder = std::getenv("ARDEL_DOCX_FOLDER")) {
    for (const auto& entry : fs::recursive_directory_iterator(folder))
      if (entry.path().extension() == ".docx") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
  } else {
    files = {docx_file(), styled_docx_file()};
  }
  return files;
}

void BM_DocxHelperAgainstInProcess(benchmark::State& state) {
  const std::vector<fs::path> files = docx_files();
  bool same = true;
  ardel::bench::run_against(
      state,
      [&] {
        for (const fs::path& file : files) {
          auto text = ardel::read_docx_text(file);
          same = same && text.has_value();
          benchmark::DoNotOptimize(text);
        }
      },
      [&] {
        for (const fs::path& file : files) {
          auto bytes = ardel::files::read_file_bytes(file, ardel::kMaxDocumentFileBytes);
          auto text = ardel::docx_text_from_bytes(bytes.value().bytes);
          same = same && text.has_value();
          benchmark::DoNotOptimize(text);
        }
      });
  state.counters["files"] = static_cast<double>(files.size());
  if (!same) state.SkipWithError("DOCX not read");
}

BENCHMARK(BM_PdfText)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Pdftotext)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DocxText)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DocxTextAgainstPlainWalk)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3);
BENCHMARK(BM_DocxHelperAgainstInProcess)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3);

}  // namespace
