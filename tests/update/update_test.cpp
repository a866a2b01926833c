/*
 * Exercises the updater in the order an update runs: compare versions, check signatures, read the
 * release record, unpack and install, with the downloads tested last. Archives, keys and the HTTPS
 * server are made on the spot, so the tests need no outside service. Most failure cases compare
 * the exact message, which tells one refusal from another. Many also look at the disk afterwards,
 * because a refused archive or download must leave nothing behind. Each test that writes files has
 * a temporary home of its own.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <limits>

#include "support/temp_home.hpp"
#include "update/archive_builder.hpp"
#include "update/https_server.hpp"
#include "update/signer.hpp"
#include "update/update.hpp"

namespace ardel::update {
namespace {

namespace fs = std::filesystem;
using testing::ArchiveEntry;
using testing::Signer;

// ---- versions ------------------------------------------------------------------------------

struct Ordering {
  // Each pair is listed with the earlier version first; the test relies on that order.
  const char* lower;
  const char* higher;
};

class VersionOrder : public ::testing::TestWithParam<Ordering> {};

TEST_P(VersionOrder, SortsBySemanticPrecedence) {
  auto lower = parse_version(GetParam().lower), higher = parse_version(GetParam().higher);
  // Both must parse before they are dereferenced below, so a failure here ends the case.
  ASSERT_TRUE(lower && higher);
  // Comparing both ways round catches a comparison that gives the same sign whichever side comes
  // first.
  EXPECT_LT(compare_versions(*lower, *higher), 0);
  EXPECT_GT(compare_versions(*higher, *lower), 0);
}

// Numbers compare as numbers, so 0.2.9 comes before 0.10.0 and alpha.2 before alpha.10. A
// pre-release comes before its release, a shorter list of identifiers before a longer one that
// extends it, and a numeric identifier before a word. The last pair shows that a leading "v" is
// accepted.
INSTANTIATE_TEST_SUITE_P(Table, VersionOrder,
                         ::testing::Values(Ordering{"0.2.1", "0.2.2"}, Ordering{"0.2.9", "0.10.0"},
                                           Ordering{"0.9.9", "1.0.0"}, Ordering{"1.0.0-rc.1", "1.0.0"},
                                           Ordering{"1.0.0-alpha", "1.0.0-alpha.1"},
                                           Ordering{"1.0.0-alpha.2", "1.0.0-alpha.10"},
                                           Ordering{"1.0.0-2", "1.0.0-alpha"}, Ordering{"0.2.1", "v0.2.2"}));

TEST(Versions, EqualIgnoringBuildMetadataAndRefusingNonsense) {
  // Build metadata after the plus sign has no part in precedence, so the two versions are equal
  // and neither is an update of the other.
  EXPECT_EQ(compare_versions(*parse_version("1.2.3+build.7"), *parse_version("1.2.3")), 0);
  // Covers missing and extra parts, leading zeros in the version and in a numeric pre-release
  // identifier, empty identifiers and a sign. The last one has twenty nines, more than a 64-bit
  // integer can hold, and must be refused instead of wrapping round.
  for (const char* bad : {"", "1.2", "1.2.3.4", "01.2.3", "1.2.x", "1.2.3-", "1.2.3-a..b", "-1.2.3", "1.2.3-01",
                          "99999999999999999999.0.0"})
    EXPECT_FALSE(parse_version(bad)) << bad;
}

// ---- signatures ----------------------------------------------------------------------------

TEST(Signatures, AcceptTheRightKeyInBothModes) {
  Signer signer;
  auto key = decode_public_key(signer.configured_key());
  ASSERT_TRUE(key) << key.error();
  // One public key has to serve both modes, since the mode is named in the signature and not in
  // the key.
  for (auto mode : {Signer::Mode::Pure, Signer::Mode::Prehashed}) {
    auto checked = verify_signature(*key, "the archive", signer.sign("the archive", mode, "v0.3.0"));
    ASSERT_TRUE(checked) << checked.error();
    // A successful check returns the trusted comment, so a caller can use text that the signature
    // covers.
    EXPECT_EQ(*checked, "v0.3.0");
  }
}

TEST(Signatures, RefuseEveryKindOfMismatch) {
  // The stranger has its own key pair and its own random key id.
  Signer signer, stranger;
  auto key = *decode_public_key(signer.configured_key());
  const std::string data = "the archive bytes";
  const std::string good = signer.sign(data);

  // The trusted comment altered after signing.
  auto file = [&] {
    // Base64 text is longer than what it encodes, so the encoded length is enough room; the string
    // is then cut to the decoded length.
    std::string decoded(good.size(), '\0');
    std::size_t length = 0;
    sodium_base642bin(reinterpret_cast<unsigned char*>(decoded.data()), decoded.size(), good.data(), good.size(),
                      nullptr, &length, nullptr, sodium_base64_VARIANT_ORIGINAL);
    decoded.resize(length);
    return decoded;
  }();
  std::string altered = file;
  // The digit changes and the length does not, so the file keeps its layout and the signature over
  // the data stays valid. The signature over the comment is then the one thing left to fail.
  altered.replace(altered.find("timestamp:1"), 11, "timestamp:2");

  // Each case spoils one thing and names the message it must give. Altered and truncated data
  // share a message, as do the two unreadable forms, while a foreign key and a changed comment
  // each have their own.
  struct Case {
    const char* name;
    std::string data;
    std::string signature;
    const char* message;
  } cases[] = {
      {"another key", data, stranger.sign(data), "The update was signed with another key."},
      {"altered data", data + "!", good, "The update's signature doesn't match the download."},
      {"truncated data", data.substr(0, 5), good, "The update's signature doesn't match the download."},
      {"altered comment", data, testing::base64(altered), "The update's signature comment was altered."},
      {"not base64", data, "%%%", "The update's signature is not readable."},
      {"too few lines", data, testing::base64("untrusted comment: x\n"),
       "The update's signature is not readable."},
  };
  for (const auto& c : cases) {
    auto checked = verify_signature(key, c.data, c.signature);
    ASSERT_FALSE(checked) << c.name;
    EXPECT_EQ(checked.error(), c.message) << c.name;
  }
}

TEST(Signatures, TheConfiguredDevelopmentKeyDecodes) {
  auto key = decode_public_key(
      "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgMjg2NTkxNjBENUY5ODdGNQpSV1QxaC9uVllKRmxLTmpUekRJTURLc1N"
      "Ycklnd2ZQQ1JEMXZRaDUvaU8yTldsVmJlUW1WNmIvRAo=");
  // This checks that the key can be read; no signature is verified with it.
  EXPECT_TRUE(key);
  EXPECT_FALSE(decode_public_key("bm90IGEga2V5"));
}

// ---- release records -----------------------------------------------------------------------

TEST(Releases, OfferOnlyStrictlyNewerVersions) {
  // The Windows entry comes first and has its own address, so taking the first platform instead of
  // the Linux one would show up in the url check below.
  const std::string newer = R"({"version":"0.3.0","notes":"- faster\n- calmer","pub_date":"2026-12-01T00:00:00Z",)"
                            R"("platforms":{"windows-x86_64":{"url":"https://x/w","signature":"w"},)"
                            R"("linux-x86_64-tar":{"url":"https://x/l","signature":"s"}}})";
  auto found = read_release(newer, "0.2.1");
  // The result has two layers: the outer one says whether the record could be read, the inner one
  // whether it offers an update.
  ASSERT_TRUE(found && *found);
  EXPECT_EQ((*found)->version, "0.3.0");
  EXPECT_EQ((*found)->url, "https://x/l");
  EXPECT_EQ((*found)->notes, "- faster\n- calmer");
  EXPECT_EQ((*found)->date, "2026-12-01T00:00:00Z");
  // A record without a size is still accepted, and the missing size stays distinct from zero.
  EXPECT_EQ((*found)->size, std::nullopt);
  // The other accepted shape has the address and signature at the top level, with no platforms
  // map.
  auto sized = read_release(R"({"version":"0.3.0","url":"https://x","signature":"s","size":3500000})", "0.2.1");
  ASSERT_TRUE(sized && *sized);
  EXPECT_EQ((*sized)->size, 3500000u);

  // The pre-release 0.2.1-rc.1 comes before 0.2.1, so a user of the finished release is not
  // offered it.
  for (const char* same_or_older : {"0.2.1", "0.2.0", "0.2.1-rc.1"}) {
    auto none = read_release(
        std::string(R"({"version":")") + same_or_older + R"(","url":"https://x","signature":"s"})", "0.2.1");
    // Nothing newer is a successful answer with no release in it, not an error.
    ASSERT_TRUE(none) << same_or_older;
    EXPECT_FALSE(*none) << same_or_older;
  }
}

TEST(Releases, RefuseRecordsWithoutALinuxDownloadOrThatDoNotRead) {
  // The record itself reads well, so the user is told that Linux has no download and not that the
  // answer was unreadable.
  EXPECT_EQ(
      read_release(R"({"version":"0.3.0","platforms":{"windows-x86_64":{"url":"u","signature":"s"}}})", "0.2.1")
          .error(),
      "This update has no download for Linux.");
  // A hundred opening brackets and nothing else: a deeply nested body that must end in an ordinary
  // refusal.
  std::string deep(100, '[');
  for (const std::string& body :
       {std::string("not json"), std::string(R"({"version":3})"), std::string(R"({"version":"x.y"})"), deep,
        std::string(R"({"version":"0.3.0","url":"u","signature":"s","size":-1})"),
        std::string(R"({"version":"0.3.0","url":"u","signature":"s","size":0})"),
        std::string(R"({"version":"0.3.0","url":"u","signature":"s","size":"big"})")})
    EXPECT_FALSE(read_release(body, "0.2.1")) << body;
  // A size beyond the largest download an update may be does not read: it could only raise the cap.
  const auto sized = [](std::uint64_t size) {
    return R"({"version":"0.3.0","url":"u","signature":"s","size":)" + std::to_string(size) + "}";
  };
  // One byte over the limit tests the boundary, and the largest 64-bit value tests that a huge
  // size is not mistaken for a small or negative one.
  for (std::uint64_t beyond : {kMaxDownloadBytes + 1, std::numeric_limits<std::uint64_t>::max()})
    EXPECT_EQ(read_release(sized(beyond), "0.2.1").error(), kUnreadableAnswer) << beyond;
  // The limit itself is allowed, so the comparison has to be "greater than".
  auto largest = read_release(sized(kMaxDownloadBytes), "0.2.1");
  ASSERT_TRUE(largest && *largest);
  EXPECT_EQ((*largest)->size, kMaxDownloadBytes);
  // All three placeholders are filled in; the version is the running one, not the one on offer.
  EXPECT_EQ(endpoint_url("https://u/updates/{{target}}/{{arch}}/{{current_version}}", "0.2.1"),
            "https://u/updates/linux/x86_64/0.2.1");
}

// ---- archives and installing ---------------------------------------------------------------

std::string good_archive(const std::string& marker = "new") {
  // The set-user-id bit in 04755 and the write bits in 0666 are there on purpose: the unpacking
  // test checks that they are gone afterwards. The link points to a neighbour in the same folder,
  // which is allowed.
  return testing::make_archive({
      testing::folder("bin"),
      testing::file("bin/ardel", "#!/bin/sh\necho " + marker + "\n", 04755),
      testing::file("bin/ardel-core", "core", 0755),
      testing::file("share/ardel.txt", "text", 0666),
      testing::link("bin/ardel-link", "ardel"),
  });
}

TEST(Archives, UnpackAGoodArchiveWithoutSetIdOrWorldWritableModes) {
  testing::TempHome home;
  fs::path target = home.root() / "out";
  ASSERT_TRUE(unpack_archive(good_archive(), target));
  EXPECT_TRUE(fs::is_regular_file(target / "bin/ardel"));
  EXPECT_TRUE(fs::is_symlink(target / "bin/ardel-link"));
  struct stat info {};
  ASSERT_EQ(stat((target / "bin/ardel").c_str(), &info), 0);
  // The mask drops the file type but keeps the set-id and sticky bits, so a surviving 04000 would
  // fail the comparison. Here 04755 has to become 0755.
  EXPECT_EQ(info.st_mode & 07777, 0755u);
  ASSERT_EQ(stat((target / "share/ardel.txt").c_str(), &info), 0);
  // Write permission for group and others is removed: 0666 becomes 0644.
  EXPECT_EQ(info.st_mode & 07777, 0644u);
}

TEST(Archives, RefuseEntriesThatLeaveTheFolderAndLeaveNothing) {
  testing::TempHome home;
  // The first case puts a good file before the bad one, so an unpacker that stops halfway without
  // clearing up would be caught. In the nested case "bin/.." returns to the target and the second
  // ".." leaves it. A link is judged from its own folder: from bin, "../../x" is one level above
  // the target.
  struct Case {
    const char* name;
    std::vector<ArchiveEntry> entries;
    const char* message;
  } cases[] = {
      {"dot dot",
       {testing::file("bin/ardel", "x"), testing::file("../evil", "x")},
       "The update archive has a file outside its folder."},
      {"nested dot dot",
       {testing::file("bin/../../evil", "x")},
       "The update archive has a file outside its folder."},
      {"absolute", {testing::file("/tmp/evil", "x")}, "The update archive has a file outside its folder."},
      {"absolute link", {testing::link("bin/l", "/etc")}, "The update archive links outside its folder."},
      {"climbing link", {testing::link("bin/l", "../../x")}, "The update archive links outside its folder."},
      {"device", {testing::device("dev")}, "The update archive holds something that is not a file or a folder."},
  };
  for (const auto& c : cases) {
    // The target sits directly under the temporary root, so "../evil" would land in that root,
    // where the check after the loop looks for it.
    fs::path target = home.root() / c.name;
    auto unpacked = unpack_archive(testing::make_archive(c.entries), target);
    ASSERT_FALSE(unpacked) << c.name;
    EXPECT_EQ(unpacked.error(), c.message) << c.name;
    // The target folder itself must be gone too, not just emptied.
    EXPECT_FALSE(fs::exists(target)) << c.name;
  }
  EXPECT_FALSE(fs::exists(home.root() / "evil"));
  std::string noise(64 * 1024, '\0');
  randombytes_buf(noise.data(), noise.size());  // does not compress: half the archive cuts the file
  std::string archive = testing::make_archive({testing::file("bin/ardel", noise)});
  // A download cut in half has a valid beginning, so the damage shows only while the file's data
  // is being read.
  EXPECT_FALSE(unpack_archive(archive.substr(0, archive.size() / 2), home.root() / "half"));
  EXPECT_FALSE(fs::exists(home.root() / "half"));
}

// A per-user install of 0.2.1 in a temporary home.
InstallLayout per_user_install(const fs::path& root) {
  fs::create_directories(root / "versions/0.2.1/bin");
  std::ofstream(root / "versions/0.2.1/bin/ardel") << "old";
  // The link target is relative to the folder that holds the link, so it resolves to
  // versions/0.2.1 beside it.
  fs::create_directory_symlink("versions/0.2.1", root / "current");
  return {root, "0.2.1"};
}

TEST(Installing, SwitchesCurrentToTheNewVersionAndKeepsTheOld) {
  testing::TempHome home;
  InstallLayout layout = per_user_install(home.root() / "ardel");

  // The path goes through the current link, so the version can be learned only by following it to
  // versions/0.2.1.
  auto found = installation_of(layout.root / "current/bin/ardel");
  EXPECT_EQ(found.kind, InstallKind::PerUser);
  // Compared in canonical form, because the temporary folder may itself be reached through a link.
  EXPECT_EQ(found.layout.root, fs::canonical(layout.root));
  EXPECT_EQ(found.layout.running_version, "0.2.1");
  EXPECT_EQ(installation_of("/usr/bin/ardel").kind, InstallKind::System);
  // Nothing exists at this path; it still has to be classed as an unpacked copy.
  EXPECT_EQ(installation_of(home.root() / "build/bin/ardel").kind, InstallKind::Unpacked);

  auto program = install_release(layout, "0.3.0", good_archive());
  ASSERT_TRUE(program) << program.error();
  // The returned path names the version's own folder and does not go through current, so it stays
  // fixed when current moves on.
  EXPECT_EQ(*program, layout.root / "versions/0.3.0/bin/ardel");
  EXPECT_EQ(fs::read_symlink(layout.root / "current"), "versions/0.3.0");
  // The old version stays on disk after the switch.
  EXPECT_TRUE(fs::exists(layout.root / "versions/0.2.1/bin/ardel"));

  // A release archive with one top-level folder, as the release build packs it.
  auto nested = install_release(
      layout, "0.3.1", testing::make_archive({testing::file("ardel-0.3.1-linux-x86_64/bin/ardel", "x", 0755)}));
  ASSERT_TRUE(nested) << nested.error();
  // The top-level folder is dropped: bin ends up directly under versions/0.3.1, where the current
  // link expects it.
  EXPECT_TRUE(fs::is_regular_file(layout.root / "versions/0.3.1/bin/ardel"));
  EXPECT_EQ(fs::read_symlink(layout.root / "current"), "versions/0.3.1");

  // A refused archive changes nothing.
  auto refused = install_release(layout, "0.4.0", testing::make_archive({testing::file("../x", "x")}));
  // The earlier installs have moved current to 0.3.1, so the checks below show that a failed
  // install leaves both the link and the versions folder as they were.
  EXPECT_FALSE(refused);
  EXPECT_EQ(fs::read_symlink(layout.root / "current"), "versions/0.3.1");
  EXPECT_FALSE(fs::exists(layout.root / "versions/0.4.0"));
  // The version becomes a folder name, so one that climbs out is refused even though the archive
  // is good.
  EXPECT_FALSE(install_release(layout, "../0.5.0", good_archive()));
  // This archive unpacks without trouble, but an install without a program could not be started.
  EXPECT_EQ(install_release(layout, "0.6.0", testing::make_archive({testing::file("readme", "x")})).error(),
            "The update archive has no program in bin/ardel.");
  // After three failed installs and two good ones, no folder with a dot name may remain among the
  // versions.
  for (const auto& entry : fs::directory_iterator(layout.root / "versions"))
    EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
}

// ---- downloads -----------------------------------------------------------------------------

TEST(Downloads, FetchOverTrustedHttpsOnly) {
  testing::TempHome home;
  testing::HttpsServer server(home.root());
  server.answer("/file", {200, "the bytes"});
  // Announces 4000 bytes, sends 2000 and closes.
  server.answer("/half", {200, std::string(4000, 'x'), true});

  HttpOptions trusted;
  trusted.ca_file = server.ca_file();
  // Generous, so that a busy machine does not turn an expected result into a stall.
  trusted.silence_seconds = 20;
  auto reply = https_get(server.url("/file"), trusted);
  ASSERT_TRUE(reply) << reply.error();
  EXPECT_EQ(reply->status, 200);
  EXPECT_EQ(reply->body, "the bytes");

  EXPECT_FALSE(https_get(server.url("/half"), trusted)) << "a truncated download";
  // The expected text is about the scheme, not about an unreachable service, so the address must
  // be refused for being plain http.
  EXPECT_EQ(https_get("http://127.0.0.1:1/file", trusted).error(), "Updates are only fetched over https.");

  HttpOptions small = trusted;
  // The body has nine bytes, so a cap of four is passed even by this small answer.
  small.max_bytes = 4;
  EXPECT_EQ(https_get(server.url("/file"), small).error(), "The download is larger than an update can be.");

  HttpOptions untrusted;  // the system's certificates only: the test certificate is refused
  untrusted.silence_seconds = 20;
  // The same address worked above; the trusted certificate is the one difference that matters. A
  // failed handshake is reported to the user as an unreachable service.
  auto refused = https_get(server.url("/file"), untrusted);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Couldn't reach the update service. Check your connection and try again.");
}

// Each way a request fails has its own sentence; libcurl's wording goes to the log alone.
TEST(Downloads, FailuresSayWhatWentWrongInTheirOwnWords) {
  testing::TempHome home;
  testing::HttpsServer server(home.root());
  server.answer("/to-http", {.status = 302, .body = "", .location = "http://127.0.0.1:1/file"});
  // Makes 312 filler lines, more than 311,000 bytes of headers in front of a one-byte body.
  server.answer("/big-headers", {.status = 200, .body = "x", .header_bytes = 312000});
  // The path redirects to itself, so the request can end only when the client gives up following.
  // The address is built at run time because the port is not known before.
  server.answer("/loop", {.status = 302, .body = "", .location = server.url("/loop")});
  HttpOptions options;
  options.ca_file = server.ca_file();
  options.silence_seconds = 20;
  // Nothing listens on this port, so the connection itself fails and no HTTP answer is involved.
  const std::string unreachable = "https://127.0.0.1:" + std::to_string(testing::closed_port()) + "/file";

  struct Case {
    std::string url;
    std::string_view text;
  };
  const Case cases[] = {
      {server.url("/to-http"),
       "The update service sent Ardel to an address that isn't safe, so Ardel didn't follow it. Try again later."},
      {server.url("/big-headers"), kUnreadableAnswer},
      {server.url("/loop"), kUnreadableAnswer},
      {unreachable, "Couldn't reach the update service. Check your connection and try again."},
  };
  for (const auto& c : cases) {
    ::testing::internal::CaptureStderr();
    auto failed = https_get(c.url, options);
    // The capture ends before the first assertion, since a failed ASSERT leaves the test and would
    // otherwise leave stderr captured. Capturing once per case also ties each log to its own
    // request.
    const std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_FALSE(failed) << c.url;
    EXPECT_EQ(failed.error(), c.text) << c.url;
    EXPECT_NE(log.find("Ardel updater: "), std::string::npos) << c.url << ": libcurl's reason is logged";
  }
  EXPECT_EQ(server.requests("/file"), 0) << "the plain http address is never fetched";
}

TEST(Downloads, StreamToAFileAndStopAtTheCap) {
  testing::TempHome home;
  testing::HttpsServer server(home.root());
  server.answer("/file", {200, std::string(300000, 'a')});
  server.answer("/endless", {.status = 200, .body = std::string(16384, 'e'), .endless = true});
  HttpOptions options;
  options.ca_file = server.ca_file();
  options.silence_seconds = 20;

  fs::path saved = home.root() / "saved";
  auto status = https_download(server.url("/file"), options, saved);
  ASSERT_TRUE(status) << status.error();
  EXPECT_EQ(*status, 200);
  auto mapped = MappedFile::open(saved);
  ASSERT_TRUE(mapped) << mapped.error();
  // Reads the file back through the mapping and compares every byte, so both the saving and the
  // mapping are checked.
  EXPECT_EQ(mapped->bytes(), std::string(300000, 'a'));
  EXPECT_FALSE(https_download(server.url("/file"), options, saved)) << "an existing file is never replaced";

  // A body without a length that never ends is refused once it passes the cap, and nothing is kept.
  options.max_bytes = 1 << 20;
  fs::path endless = home.root() / "endless";
  // The server repeats blocks of 16,384 bytes. The cap is 1,048,576, exactly 64 of them, so the
  // next block passes it. No length is announced, so the bytes have to be counted as they arrive.
  auto refused = https_download(server.url("/endless"), options, endless);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "The download is larger than an update can be.");
  EXPECT_FALSE(fs::exists(endless));
}

// The record's size lowers the cap and never raises it above the program's own.
TEST(Downloads, AReleaseIsCappedAtTheSmallerOfItsSizeAndTheMaximum) {
  testing::TempHome home;
  testing::HttpsServer server(home.root());
  server.answer("/archive", {200, std::string(300000, 'a')});
  struct Case {
    // With the size below it, this sets the limit that applies: the smaller of the two, or this
    // one alone when the record gives no size.
    std::uint64_t maximum;  // the program's own
    std::optional<std::uint64_t> size;
    bool fits;
  };
  // The body is always 300000 bytes. A size of exactly 300000 fits and 299999 is one byte too
  // small. A huge size beside a maximum of 200000 leaves the limit at 200000, so the download is
  // still refused.
  const Case cases[] = {
      {200000, std::nullopt, false}, {200000, std::numeric_limits<std::uint64_t>::max(), false},
      {200000, 300000, false},       {1 << 20, std::nullopt, true},
      {1 << 20, 300000, true},       {1 << 20, 299999, false},
      {1 << 20, 1000, false},
  };
  int n = 0;
  for (const auto& c : cases) {
    HttpOptions options;
    options.ca_file = server.ca_file();
    options.silence_seconds = 20;
    options.max_bytes = c.maximum;
    Release release;
    release.url = server.url("/archive");
    release.size = c.size;
    // A new name for each case, because a download does not replace an existing file and an
    // earlier success would make a later case fail.
    const fs::path saved = home.root() / ("saved-" + std::to_string(n++));
    const std::string what = std::to_string(c.maximum) + " / " + (c.size ? std::to_string(*c.size) : "no size");
    auto status = download_release(release, options, saved);
    // Stops here on a mismatch, so the branches below can rely on having a value or an error to
    // read.
    ASSERT_EQ(status.has_value(), c.fits) << what;
    if (c.fits) {
      EXPECT_EQ(fs::file_size(saved), 300000u) << what;
    } else {
      EXPECT_EQ(status.error(), "The download is larger than an update can be.") << what;
      EXPECT_FALSE(fs::exists(saved)) << what << ": nothing is kept of a refused download";
    }
  }
}

TEST(Downloads, ASlowLinkThatKeepsMovingFinishesAndASilentOneFails) {
  testing::TempHome home;
  testing::HttpsServer server(home.root());
  // Six pieces 400 ms apart: longer in all than the silence allowed, never silent that long.
  server.answer("/slow", {.status = 200, .body = std::string(6000, 's'), .piece_bytes = 1000, .pause_ms = 400});
  // Sends the first 1000 bytes, then stays silent for 4000 ms, well past the one second allowed
  // below.
  server.answer("/stalled",
                {.status = 200, .body = std::string(6000, 'x'), .piece_bytes = 1000, .stall_ms = 4000});
  HttpOptions options;
  options.ca_file = server.ca_file();
  // The limit applies to silence, not to the whole transfer: the slow answer has five pauses of
  // 400 ms, two seconds in all, yet no single gap reaches one second.
  options.silence_seconds = 1;

  auto slow = https_get(server.url("/slow"), options);
  ASSERT_TRUE(slow) << slow.error();
  // All six pieces must have arrived, so a transfer cut off early would not pass as a success.
  EXPECT_EQ(slow->body.size(), 6000u);

  fs::path stalled = home.root() / "stalled";
  auto refused = https_download(server.url("/stalled"), options, stalled);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "The download stalled before it was complete. Try again later.");
  // The first 1000 bytes did arrive, so this checks that a partial file is removed after a stall.
  EXPECT_FALSE(fs::exists(stalled));
}

}  // namespace
}  // namespace ardel::update
