// The raw bytes of a catalogued DOCX file for the page's preview.

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "course/course.hpp"
#include "support/temp_home.hpp"

namespace ardel::course {
namespace {

class PreviewBytesTest : public ::testing::Test {
 protected:
  testing::TempHome home;
  std::filesystem::path folder = home.root() / "course";

  PreviewBytesTest() { std::filesystem::create_directories(folder); }

  // The display name is the last part of the path, so "out/secret.docx" is shown as "secret.docx".
  // The extension is passed separately and is not taken from the path.
  PreviewFile file(const std::string& rel_path, std::string ext = "docx") {
    return PreviewFile{std::filesystem::path(rel_path).filename().string(), std::move(ext), folder.string(),
                       rel_path};
  }
  std::string sized(const std::string& rel_path, std::uintmax_t size) {
    // The file has to exist before it can be resized, and the temporary stream closes it at the
    // end of this statement.
    std::ofstream(folder / rel_path).put('x');
    std::filesystem::resize_file(folder / rel_path, size);  // sparse: nothing is written
    return (folder / rel_path).string();
  }
};

TEST_F(PreviewBytesTest, ReturnsTheBytesUnchanged) {
  // The length is given because the text contains a zero byte, where a plain C string would end:
  // six leading bytes plus the seven of " binary" make 13.
  const std::string bytes("PK\x03\x04\0\xff binary", 13);
  std::ofstream(folder / "a.docx", std::ios::binary) << bytes;
  EXPECT_EQ(read_preview_bytes(file("a.docx")).value(), bytes);
}

TEST_F(PreviewBytesTest, OtherKindsAreRefusedWithoutTouchingTheDisk) {
  // No such file exists, yet the answer is about its kind, which shows that the kind is checked
  // first.
  EXPECT_EQ(read_preview_bytes(file("missing.pdf", "pdf")).error(), "missing.pdf can't be previewed here");
  // The extension is matched with case, so "DOCX" is not taken for "docx".
  EXPECT_EQ(read_preview_bytes(file("notes.DOCX", "DOCX")).error(), "notes.DOCX can't be previewed here");
}

TEST_F(PreviewBytesTest, TheSizeLimitIsThirtyMegabytes) {
  sized("exact.docx", kMaxPreviewBytes);
  // A file of exactly the limit is still returned in full.
  EXPECT_EQ(read_preview_bytes(file("exact.docx")).value().size(), kMaxPreviewBytes);
  // 52,428,800 is 50 times 1,048,576, so the message counts binary megabytes. One byte over the
  // limit still shows 30, without a fraction.
  const struct {
    const char* name;
    std::uintmax_t size;
    const char* megabytes;
  } cases[] = {{"over.docx", kMaxPreviewBytes + 1, "30"}, {"fifty.docx", 52'428'800, "50"}};
  for (const auto& c : cases) {
    const std::string path = sized(c.name, c.size);
    EXPECT_EQ(read_preview_bytes(file(c.name)).error(),
              path + " is too large to preview (" + c.megabytes + " MB). Open it from its folder.");
  }
}

TEST_F(PreviewBytesTest, FilesThatCannotBeReadSayWhy) {
  std::filesystem::create_directories(folder / "folder.docx");
  EXPECT_EQ(read_preview_bytes(file("folder.docx")).error(),
            "folder.docx is a folder, not a file, so there's nothing to show.");
  EXPECT_EQ(read_preview_bytes(file("gone.docx")).error(), "gone.docx has moved or been deleted");
  // The link lies inside the course folder but leads to its parent, so the check must judge where
  // a path really ends and not how it is spelled. The target exists, which rules out the "moved or
  // been deleted" answer.
  std::filesystem::create_symlink(home.root(), folder / "out");
  std::ofstream(home.root() / "secret.docx") << "x";
  EXPECT_EQ(read_preview_bytes(file("out/secret.docx")).error(), "That file is outside the course folder");
}

}  // namespace
}  // namespace ardel::course
