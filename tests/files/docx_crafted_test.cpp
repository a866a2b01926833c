// Word files crafted to make the reader write, keep or walk without end, one for each
// construct that writes text or repeats: each is read through the reading helper, as the
// program reads it, under a 200 MB address space, in a few times the processor time of walking
// one part at its cap, and the program goes on after every one.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>

#include "files/case_name.hpp"
#include "files/document_fixtures.hpp"
#include "files/files.hpp"
#include "support/temp_home.hpp"

namespace ardel {
namespace {

constexpr std::uint64_t kMemoryBytes = 200'000'000;
// Each file is held to this many times the processor time of a walk of one part at its cap
// (empty paragraphs), read just before it: a loaded machine stretches both alike (processor
// time too, by up to two thirds where a core's other thread is busy), and a cost that grows
// with a value or a chain is hundreds of times the walk. The costliest construct now takes
// about three walks (bench/docx_memory.sh prints each file's time in a release build).
constexpr double kWalksAllowed = 8.0;
constexpr std::string_view kWalk = "empty_paragraphs";
constexpr std::string_view kTooComplex = "This document is too complex to read";

struct ConstructCase {
  const char* name;
  std::string start;  // of the text (when it is read), or the note (when it cannot be)
  bool readable = true;
};

double seconds_of(const timeval& time) {
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) * 1e-6;
}

// The processor time of the children reaped so far.
double children_seconds() {
  rusage usage{};
  ::getrusage(RUSAGE_CHILDREN, &usage);
  return seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime);
}

class DocxConstructTest : public ::testing::TestWithParam<ConstructCase> {};

TEST_P(DocxConstructTest, IsReadWithinTheLimits) {
  const ConstructCase& expected = GetParam();
  const auto files = ardel::testing::crafted_docx_constructs();
  const auto crafted =
      std::find_if(files.begin(), files.end(), [&](const auto& file) { return file.name == expected.name; });
  ASSERT_NE(crafted, files.end());
  const auto walk = std::find_if(files.begin(), files.end(), [](const auto& file) { return file.name == kWalk; });
  ASSERT_NE(walk, files.end());
  ardel::testing::TempHome home;
  const auto path = home.root() / (crafted->name + ".docx");
  crafted->write(path);
  const auto walk_path = home.root() / "walk.docx";
  walk->write(walk_path);

  ReadingHelper helper = default_reading_helper();
  helper.memory_bytes = kMemoryBytes;
  // The processor time is what is held to; a loaded machine may stretch the wall clock. A
  // file that cannot be read meets the limits themselves.
  helper.time_limit = expected.readable ? std::chrono::milliseconds(60'000) : std::chrono::milliseconds(2'000);
  const double before_walk = children_seconds();
  ASSERT_TRUE(read_docx_text(walk_path, helper).has_value());
  const double before = children_seconds();
  const auto result = read_docx_text(path, helper);
  const double spent = children_seconds() - before;
  const double walk_spent = before - before_walk;
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_LT(spent, kWalksAllowed * walk_spent) << "a walk of one part took " << walk_spent << " s";
  if (expected.readable) {
    EXPECT_EQ(result->status, TextStatus::ok) << result->note.value_or("");
    EXPECT_EQ(result->text.substr(0, expected.start.size()), expected.start);
  } else {
    EXPECT_EQ(result->status, TextStatus::error);
    EXPECT_EQ(result->note, kTooComplex);
  }
  // The program reads on after it.
  ardel::testing::write_docx(path, ardel::testing::docx_part("<w:p><w:r><w:t>next</w:t></w:r></w:p>"));
  EXPECT_EQ(read_docx_text(path, helper).value().text, "next");
}

INSTANTIATE_TEST_SUITE_P(
    Constructs, DocxConstructTest,
    ::testing::Values(
        ConstructCase{"separator_delimiter", "(" + std::string(253, '|')},
        ConstructCase{"delimiter_characters", std::string(253, '(') + "x" + std::string(253, ')')},
        ConstructCase{"operator_characters", std::string(253, 'x') + " x"},
        ConstructCase{"accent_characters", "x" + std::string(253, 'x')}, ConstructCase{"equation_parts", "(||||"},
        ConstructCase{"equation_text", "xxxx"}, ConstructCase{"equation_rows", "x\nx\nx\n"},
        ConstructCase{"tab_level_text", ""}, ConstructCase{"empty_paragraphs", ""}, ConstructCase{"tabs", ""},
        ConstructCase{"breaks", ""}, ConstructCase{"hyphens", "----"}, ConstructCase{"symbols", "\u2022\u2022"},
        ConstructCase{"symbol_font", "AAAA"}, ConstructCase{"text_runs", "xxxx"},
        ConstructCase{"note_references", "[1][2][3]"}, ConstructCase{"notes", "[1] note\n[2] note\n"},
        ConstructCase{"table_cells", ""}, ConstructCase{"table_rows", ""}, ConstructCase{"text_boxes", ""},
        ConstructCase{"alternatives", "aaaa"}, ConstructCase{"style_name", "1. x\n2. x\n"},
        ConstructCase{"style_chain", "1. x\n2. x\n"}, ConstructCase{"style_cycle", "1. x\n2. x\n"},
        ConstructCase{"styles", ""}, ConstructCase{"list_definitions", ""}, ConstructCase{"list_instances", ""},
        ConstructCase{"all_parts_at_cap", "[1] note\n"}, ConstructCase{"ruby_readings", "a\nxxxx"},
        ConstructCase{"moved_text", "a"}, ConstructCase{"removed_rows", "a\nb"},
        ConstructCase{"list_style_links", "x\nx\n"}, ConstructCase{"relationships", "x"},
        ConstructCase{"many_attributes", std::string(kTooComplex), false}),
    ardel::testing::CaseName());

}  // namespace
}  // namespace ardel
