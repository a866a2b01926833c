#include <gtest/gtest.h>

#include "intake/intake.hpp"
#include "intake_fixture.hpp"

namespace ardel::intake {
namespace {

using testing::IntakeTest;

class PhotoTest : public IntakeTest {};

TEST_F(PhotoTest, ReadsPicturesByExtension) {
  for (const char* name : {"Scan.PNG", "shot.webp", "a.jpeg", "b.JPG", "c.gif", "d.bmp"}) {
    auto bytes = read_photo_file(put(course() / name, std::string("\0pic", 4)).string());
    ASSERT_TRUE(bytes.has_value()) << name;
    EXPECT_EQ(*bytes, std::string("\0pic", 4));
  }
}

TEST_F(PhotoTest, Refusals) {
  const std::string missing = (course() / "gone.jpg").string();
  const std::vector<std::pair<std::string, std::string>> cases{
      {put(course() / "photo.heic").string(),
       "photo.heic isn't a picture Ardel can read. Use a JPEG, PNG or screenshot."},
      {put(course() / "noext").string(), "noext isn't a picture Ardel can read. Use a JPEG, PNG or screenshot."},
      {(course() / "x.txt").string(), "x.txt isn't a picture Ardel can read. Use a JPEG, PNG or screenshot."},
      {(course() / "bad.\xff").string(),
       "bad.\xef\xbf\xbd isn't a picture Ardel can read. Use a JPEG, PNG or screenshot."},
      {missing, "Can't open gone.jpg: No such file or directory"},
      {sized(course() / "big.jpg", kMaxPhotoFileBytes + 1).string(), "big.jpg is too large (30 MB)."},
      {sized(course() / "huge.png", 52'428'800).string(), "huge.png is too large (50 MB)."},
      {(course() / "folder.png").string(), "Can't read folder.png: Is a directory"},
  };
  std::filesystem::create_directories(course() / "folder.png");
  for (const auto& [path, message] : cases) {
    auto result = read_photo_file(path);
    ASSERT_FALSE(result.has_value()) << path;
    EXPECT_EQ(result.error(), message);
  }
  EXPECT_TRUE(read_photo_file(sized(course() / "limit.jpg", kMaxPhotoFileBytes).string()).has_value());
}

}  // namespace
}  // namespace ardel::intake
