/*
 * Checks the two gates a picture passes: reading a picked file from disk, and accepting the photos
 * sent with a request. The file tests write real files under a temporary course folder and compare
 * either the bytes read or the exact refusal. The request tests build Photo values in memory,
 * check which message wins when several problems apply, and then how photos become data URLs.
 * Limits come from the constants in use, so boundary cases move with them, while the expected
 * messages spell out sizes in MB.
 */
#include <gtest/gtest.h>

#include "intake/intake.hpp"
#include "intake_fixture.hpp"

namespace ardel::intake {
namespace {

using testing::IntakeTest;

class PhotoTest : public IntakeTest {};

TEST_F(PhotoTest, ReadsPicturesByExtension) {
  for (const char* name : {"Scan.PNG", "shot.webp", "a.jpeg", "b.JPG", "c.gif", "d.bmp"}) {
    // The explicit length of 4 keeps the leading NUL; built from the literal alone, the string
    // would be empty and the test could not show that bytes pass through unchanged.
    auto bytes = read_photo_file(put(course() / name, std::string("\0pic", 4)).string());
    ASSERT_TRUE(bytes.has_value()) << name;
    EXPECT_EQ(*bytes, std::string("\0pic", 4));
  }
}

// x.txt and the \xff name are never created, yet they get the "isn't a picture" answer, so the
// extension is judged before the file is opened. Sizes are shown in units of 1,048,576 bytes:
// 52,428,800 gives 50 MB.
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
      {(course() / "folder.png").string(), "folder.png is a folder, not a picture. Pick the picture itself."},
  };
  // Made after the table is built but before the loop reads it; without it, folder.png would be
  // answered as a missing file.
  std::filesystem::create_directories(course() / "folder.png");
  for (const auto& [path, message] : cases) {
    auto result = read_photo_file(path);
    ASSERT_FALSE(result.has_value()) << path;
    EXPECT_EQ(result.error(), message);
  }
  // The limit is inclusive: a file of exactly this size is read, and one byte more is refused
  // above.
  EXPECT_TRUE(read_photo_file(sized(course() / "limit.jpg", kMaxPhotoFileBytes).string()).has_value());
}

Photo photo(std::string media_type, std::string data) { return Photo{std::move(media_type), std::move(data)}; }

// The count is checked before the photos themselves, so a bad fourth photo still gives the "up to
// 3" message. Type comes before size and size before content. Empty data shares the "too large"
// message, and the URL-safe characters - and _ are refused as unreadable.
TEST(RequestPhotos, FirstProblemWins) {
  const std::string type = "That picture type isn't supported. Try a JPEG or PNG.";
  const std::string large = "That photo is too large. Try a smaller picture.";
  const std::string unreadable = "That photo couldn't be read. Try again.";
  const Photo good = photo("image/png", "iVBO+/==");
  struct Case {
    std::vector<Photo> photos;
    std::optional<std::string> message;
  };
  std::string accented;  // two-byte characters: counted as characters, refused as data
  for (int i = 0; i < 1'500'000; ++i) accented += "\xc3\xa9";
  const std::vector<Case> cases{
      {{}, std::nullopt},
      {{good, good, good}, std::nullopt},
      {{photo("image/jpeg", std::string(kMaxPhotoDataChars, 'A'))}, std::nullopt},
      {{good, good, good, photo("bad", "")}, "Send up to 3 photos at a time."},
      {{photo("image/JPEG", "AAAA")}, type},
      {{photo("image/jpg", "AAAA")}, type},
      {{photo("image/webp", "")}, large},
      {{photo("image/gif", std::string(kMaxPhotoDataChars + 1, 'A'))}, large},
      {{photo("image/png", accented)}, unreadable},
      {{photo("image/png", "AA\nAA")}, unreadable},
      {{photo("image/png", "AA AA")}, unreadable},
      {{photo("image/png", "AA-_")}, unreadable},
      {{photo("image/tiff", "AAAA"), photo("image/png", "!!")}, type},
      {{good, photo("image/png", "!!")}, unreadable},
  };
  for (const auto& c : cases) EXPECT_EQ(check_request_photos(c.photos), c.message) << c.photos.size();
}

// The media type and data are joined as they stand, one URL for each photo, in the order given.
TEST(RequestPhotos, DataUrls) {
  EXPECT_EQ(photo_data_urls({photo("image/png", "iVBO"), photo("image/gif", "R0lG")}),
            (std::vector<std::string>{"data:image/png;base64,iVBO", "data:image/gif;base64,R0lG"}));
}

}  // namespace
}  // namespace ardel::intake
