// The asset protocol's scope, addresses, byte ranges and headers, and the range stream.
#include <fcntl.h>
#include <sys/stat.h>
#include <fstream>

#include <gtest/gtest.h>

#include "shell/asset_protocol.hpp"
#include "shell/asset_protocol_stream.hpp"
#include "support/temp_home.hpp"

namespace ardel::shell {
namespace {
namespace fs = std::filesystem;

// Follows a local file from address to bytes: an address decodes to an absolute path, a scope of
// allowed folders opens it, a Range header becomes a plan, the plan yields status and headers, and
// a stream reads the planned bytes from a descriptor. Each step is tested alone on its own input,
// so no test depends on another's result. The scope tests share a fixture that builds a fresh
// folder tree for each test. Table-driven tests print the failing input, so a new rule can be
// added as one more row.
TEST(AssetFilePath, TheAddressDecodesToAnAbsolutePathWithoutDotComponents) {
  // The address's own leading slash is dropped when the decoded path brings one: "/%2Fhome"
  // decodes to "//home" and must come out as "/home", while "/home" stays as it is. Dot components
  // are judged after decoding, so "%2E%2E" is refused like "..". A NUL byte, a bad escape such as
  // "%zz" and an escape cut short such as "%2" refuse the whole address.
  const std::pair<std::string_view, std::optional<std::string_view>> cases[] = {
      {"/%2Fhome%2Fme%2FBio%201%2Fnotes.pdf", "/home/me/Bio 1/notes.pdf"},
      {"/home/me/notes.pdf", "/home/me/notes.pdf"},
      {"/%2Fhome%2Fme%2F%C3%A9t%C3%A9.txt", "/home/me/\xC3\xA9t\xC3\xA9.txt"},
      {"/%2Fhome%2Fme%2F..%2F..%2Fetc%2Fpasswd", std::nullopt},
      {"/home/me/%2E%2E/x", std::nullopt},
      {"/home/./me", std::nullopt},
      {"/%2Fhome%2Fme%00.txt", std::nullopt},
      {"/%2Fhome%2Fme%zz", std::nullopt},
      {"/%2Fhome%2", std::nullopt},
      {"/%", std::nullopt},
      {"/%2E%2Fetc", std::nullopt},
      {"relative/path", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [uri_path, expected] : cases) {
    const auto path = asset_file_path(uri_path);
    // Fatal on a mismatch, because the branch below dereferences the path whenever one is
    // expected.
    ASSERT_EQ(path.has_value(), expected.has_value()) << uri_path;
    if (expected) {
      EXPECT_EQ(path->native(), *expected) << uri_path;
    }
  }
}

// The stream is a temporary, so it is flushed and closed before the function returns and the file
// can be read at once. An existing file is replaced.
void write_file(const fs::path& path, std::string_view bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// A course folder, a sibling whose name starts with the course's, a folder outside, and
// links leading in and out.
class AssetScopeTest : public ::testing::Test {
 protected:
  // The root is made canonical because opened files report canonical paths, which the tests
  // compare with paths under root_. If the temporary folder were itself reached through a link,
  // the plain root would not match.
  AssetScopeTest() : root_(fs::canonical(home_.root())) {
    for (const char* folder : {"course/sub", "course-secret", "outside"}) fs::create_directories(root_ / folder);
    write_file(root_ / "course/a.txt", "hello");
    write_file(root_ / "course/sub/b.pdf", "%PDF-1.7");
    write_file(root_ / "course-secret/c.txt", "secret");
    write_file(root_ / "outside/d.txt", "outside");
    // Link targets are relative to the folder holding the link, so "../outside/d.txt" inside
    // course leads to outside/d.txt under the root.
    fs::create_symlink("../outside/d.txt", root_ / "course/link-out");
    fs::create_symlink("../outside", root_ / "course/dir-out");
    fs::create_symlink("sub/b.pdf", root_ / "course/link-in");
    fs::create_symlink("course", root_ / "alias");
    // A plain read-only open of a pipe waits for a writer, so a scope that opened before checking
    // the kind of file could hang here.
    mkfifo((root_ / "course/pipe").c_str(), 0600);
  }

  // Declared first because root_ is initialised from it; the folder also outlives the scope on
  // destruction.
  testing::TempHome home_;
  fs::path root_;
  AssetScope scope_;
};

TEST_F(AssetScopeTest, OnlyRegularFilesWhoseCanonicalPathLiesInsideAreOpened) {
  ASSERT_TRUE(scope_.allow(root_ / "course"));
  struct Case {
    const char* requested;
    std::optional<const char*> canonical;  // none: refused
    // Refused rows that name no reason expect Outside. Served rows put {} here only to reach the
    // size, and their refusal is not compared.
    AssetRefusal refusal = AssetRefusal::Outside;
    std::uint64_t size = 0;
  };
  // The decision falls on the path after links and ".." are resolved: link-in reports its target
  // sub/b.pdf, while link-out is refused although it sits in course. The sibling course-secret
  // shows that a shared name prefix is not containment. Folders and the pipe count as Outside, but
  // a path that does not exist is Missing even where no folder was allowed, as with nowhere/x.
  const Case cases[] = {
      {"course/a.txt", "course/a.txt", {}, 5},
      {"course/sub/b.pdf", "course/sub/b.pdf", {}, 8},
      {"course/link-in", "course/sub/b.pdf", {}, 8},
      {"alias/a.txt", "course/a.txt", {}, 5},
      {"course/../outside/d.txt", std::nullopt},
      {"course-secret/c.txt", std::nullopt},
      {"course/link-out", std::nullopt},
      {"course/dir-out/d.txt", std::nullopt},
      {"course", std::nullopt},
      {"course/sub", std::nullopt},
      {"course/pipe", std::nullopt},
      {"outside/d.txt", std::nullopt},
      {"course/missing.txt", std::nullopt, AssetRefusal::Missing},
      {"nowhere/x", std::nullopt, AssetRefusal::Missing},
  };
  for (const auto& c : cases) {
    const auto file = scope_.open(root_ / c.requested);
    ASSERT_EQ(file.has_value(), c.canonical.has_value()) << c.requested;
    if (c.canonical) {
      EXPECT_EQ(file->path, root_ / *c.canonical) << c.requested;
      EXPECT_EQ(file->size, c.size) << c.requested;
      EXPECT_GE(file->fd.get(), 0);
    } else {
      EXPECT_EQ(file.error(), c.refusal) << c.requested;
    }
  }
  EXPECT_FALSE(scope_.open("course/a.txt")) << "a relative path was served";
}

TEST_F(AssetScopeTest, TheScopeGrowsAndShrinksByFolder) {
  EXPECT_FALSE(scope_.open(root_ / "course/a.txt")) << "the empty scope served a file";
  EXPECT_FALSE(scope_.allow(root_ / "missing"));
  EXPECT_FALSE(scope_.allow(root_ / "course/a.txt"));
  // Allowing a link allows the folder it leads to, which is why course/a.txt opens below under its
  // real name.
  ASSERT_TRUE(scope_.allow(root_ / "alias/"));
  ASSERT_TRUE(scope_.allow(root_ / "outside"));
  EXPECT_TRUE(scope_.open(root_ / "course/a.txt"));
  scope_.forbid(root_ / "alias");  // named as allowed, less the trailing slash
  EXPECT_FALSE(scope_.open(root_ / "course/a.txt"));
  EXPECT_TRUE(scope_.open(root_ / "outside/d.txt"));
  // The link lies in the folder just forbidden, but its target is in outside, and the target
  // decides.
  EXPECT_TRUE(scope_.open(root_ / "course/link-out")) << "a link into another allowed folder";

  // A folder deleted after it was allowed is still forbidden by the name it was given.
  ASSERT_TRUE(scope_.allow(root_ / "course-secret"));
  // The folder is gone before it is forbidden, so its name can no longer be resolved on disk. It
  // is then recreated because opening a missing file would fail anyway and prove nothing about the
  // scope.
  fs::remove_all(root_ / "course-secret");
  scope_.forbid(root_ / "course-secret");
  fs::create_directories(root_ / "course-secret");
  write_file(root_ / "course-secret/c.txt", "new");
  EXPECT_FALSE(scope_.open(root_ / "course-secret/c.txt"));
}

TEST(PlanRange, RangesOfOneFile) {
  using Kind = RangePlan::Kind;
  struct Case {
    std::optional<std::string_view> header;
    std::uint64_t size;
    RangePlan plan;
  };
  // A plan holds its kind, first byte and length. An end past the file is cut: 900-5000 of 1000
  // bytes gives 100 bytes from 900. A suffix counts from the end: -10 starts at 990, and -5000
  // covers everything yet stays a Part. A well-formed range that touches no byte is Unsatisfiable;
  // a reversed, multiple, malformed or overflowing one is ignored and the file is sent Whole.
  const Case cases[] = {
      {std::nullopt, 1000, {Kind::Whole, 0, 1000}},
      {"bytes=0-99", 1000, {Kind::Part, 0, 100}},
      {"bytes=900-", 1000, {Kind::Part, 900, 100}},
      {"bytes=900-5000", 1000, {Kind::Part, 900, 100}},
      {"bytes=999-999", 1000, {Kind::Part, 999, 1}},
      {"bytes=-10", 1000, {Kind::Part, 990, 10}},
      {"bytes=-5000", 1000, {Kind::Part, 0, 1000}},
      {" Bytes=5 - 9 ", 1000, {Kind::Part, 5, 5}},
      {"bytes=1000-", 1000, {Kind::Unsatisfiable, 0, 0}},
      {"bytes=5000-6000", 1000, {Kind::Unsatisfiable, 0, 0}},
      {"bytes=-0", 1000, {Kind::Unsatisfiable, 0, 0}},
      {"bytes=0-", 0, {Kind::Unsatisfiable, 0, 0}},
      {"bytes=-1", 0, {Kind::Unsatisfiable, 0, 0}},
      {"bytes=9-5", 1000, {Kind::Whole, 0, 1000}},
      {"bytes=0-1,5-6", 1000, {Kind::Whole, 0, 1000}},
      {"bytes=a-b", 1000, {Kind::Whole, 0, 1000}},
      {"bytes=-", 1000, {Kind::Whole, 0, 1000}},
      {"bytes=+1-2", 1000, {Kind::Whole, 0, 1000}},
      {"bytes=99999999999999999999-", 1000, {Kind::Whole, 0, 1000}},
      {"items=0-1", 1000, {Kind::Whole, 0, 1000}},
      {"", 1000, {Kind::Whole, 0, 1000}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(plan_range(c.header, c.size), c.plan) << (c.header ? *c.header : "(none)") << " of " << c.size;
}

// Names match by exact case and the first match wins. The value is returned as a copy because
// callers pass temporary lists.
std::optional<std::string> header(const HeaderList& headers, std::string_view name) {
  for (const auto& [key, value] : headers)
    if (key == name) return value;
  return std::nullopt;
}

TEST(AssetHeaders, EveryAnswerIsUnsniffedAndSandboxedAndRangesNameTheirBytes) {
  for (const char* type :
       {"text/html", "image/svg+xml", "text/plain", "application/octet-stream", "application/pdf"}) {
    const HeaderList base = asset_base_headers(type);
    EXPECT_EQ(header(base, "X-Content-Type-Options"), "nosniff") << type;
    const auto policy = header(base, "Content-Security-Policy");
    ASSERT_TRUE(policy) << type;
    EXPECT_EQ(policy->find("allow-scripts"), std::string::npos) << *policy;
    EXPECT_NE(policy->find("default-src 'none'"), std::string::npos) << *policy;
    // Only the PDF type goes without the leading sandbox directive; the other checks in the loop
    // hold for it too.
    EXPECT_EQ(policy->starts_with("sandbox;"), std::string_view(type) != "application/pdf") << type;
  }

  const RangePlan part{RangePlan::Kind::Part, 900, 100}, none{RangePlan::Kind::Unsatisfiable, 0, 0},
      whole{RangePlan::Kind::Whole, 0, 1000};
  EXPECT_EQ(range_status(part), 206);
  EXPECT_EQ(range_status(none), 416);
  EXPECT_EQ(range_status(whole), 200);
  // The last byte is inclusive: 900 + 100 - 1 = 999.
  EXPECT_EQ(header(range_headers(part, 1000), "Content-Range"), "bytes 900-999/1000");
  EXPECT_EQ(header(range_headers(none, 1000), "Content-Range"), "bytes */1000");
  EXPECT_EQ(header(range_headers(whole, 1000), "Content-Range"), std::nullopt);
  EXPECT_EQ(header(range_headers(whole, 1000), "Accept-Ranges"), "bytes");
}

// A read that returns less than a full chunk marks the end. A length of 50000 takes twelve chunks
// of 4096 and one of 848; an exact multiple would end on a read of zero bytes.
std::string read_all(GInputStream* stream) {
  std::string out, chunk(4096, '\0');
  for (;;) {
    gsize got = 0;
    EXPECT_TRUE(g_input_stream_read_all(stream, chunk.data(), chunk.size(), &got, nullptr, nullptr));
    out.append(chunk.data(), got);
    if (got < chunk.size()) return out;
  }
}

TEST(FileRangeStream, ReadsExactlyItsRangeAndEndsEarlyAtTheFilesEnd) {
  testing::TempHome home;
  std::string bytes;
  // A repeating alphabet makes a wrong offset visible, unless it is off by a multiple of 26.
  for (int i = 0; i < 100000; ++i) bytes += static_cast<char>('a' + i % 26);
  const fs::path file = home.root() / "big.bin";
  write_file(file, bytes);
  // Each stream gets a descriptor of its own, so no two share a file position.
  const auto open_file = [&] { return UniqueFd(::open(file.c_str(), O_RDONLY | O_CLOEXEC)); };

  auto middle = file_range_stream(open_file(), 12345, 50000);
  EXPECT_EQ(read_all(middle.get()), bytes.substr(12345, 50000));
  // Only ten bytes remain after 99990, so the stream ends early without an error though 100 were
  // asked for.
  auto past_end = file_range_stream(open_file(), 99990, 100);
  EXPECT_EQ(read_all(past_end.get()), bytes.substr(99990));
  auto nothing = file_range_stream(open_file(), 0, 0);
  EXPECT_EQ(read_all(nothing.get()), "");
}

}  // namespace
}  // namespace ardel::shell
