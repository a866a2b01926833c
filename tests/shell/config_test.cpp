// The configuration as data, and the context the program is built with.
#include <fstream>
#include <iterator>

#include <glib.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "shell/shell.hpp"

namespace ardel::shell {
namespace {

// Reads the shipped configuration from the source tree, checks the parsed settings, then damages
// copies of it to check the error messages, and finally checks the context built for the program.
// The base64 and SHA-256 helpers use GLib directly, so keys and hashes are verified independently
// of the code under test. The expected settings are written out here, so a deliberate change to
// config/app.json needs the same change in these tests.
std::string config_text() {
  // A file that cannot be opened gives empty text, which is not valid JSON, so the tests that use
  // it fail when they parse it.
  std::ifstream in(std::string(ARDEL_SOURCE_DIR) + "/config/app.json");
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string base64_decoded(const std::string& text) {
  gsize size = 0;
  guchar* bytes = g_base64_decode(text.c_str(), &size);
  // Built with an explicit size because decoded key bytes may contain NUL. The buffer belongs to
  // the caller and is freed after the copy.
  std::string out(reinterpret_cast<const char*>(bytes), size);
  g_free(bytes);
  return out;
}

std::string sha256_source(const std::string& bytes) {
  GChecksum* sum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(sum, reinterpret_cast<const guchar*>(bytes.data()), static_cast<gssize>(bytes.size()));
  guint8 digest[32];
  // Holds the buffer's capacity going in and the digest's length coming out, which the encoding
  // then uses.
  gsize length = sizeof digest;
  g_checksum_get_digest(sum, digest, &length);
  g_checksum_free(sum);
  gchar* encoded = g_base64_encode(digest, length);
  // The single quotes are part of a hash source in a content security policy, so the result
  // compares directly with the listed hashes.
  std::string out = "'sha256-" + std::string(encoded) + "'";
  g_free(encoded);
  return out;
}

TEST(AppConfig, TheShippedConfigurationHoldsTheProductsSettings) {
  const auto config = parse_app_config(config_text());
  ASSERT_TRUE(config) << config.error();
  EXPECT_EQ(config->product_name, "Ardel");
  EXPECT_EQ(config->version, ARDEL_VERSION);  // the build's version and the page's agree
  EXPECT_EQ(config->identifier, "app.ardel.study");

  const WindowConfig& w = config->window;
  EXPECT_EQ(w.label, kMainWindowLabel);
  EXPECT_EQ(w.title, "Ardel");
  EXPECT_EQ(std::pair(w.width, w.height), std::pair(1280, 800));
  EXPECT_EQ(std::pair(w.min_width, w.min_height), std::pair(1024, 680));
  EXPECT_FALSE(w.decorations);
  // The setting is written as #RRGGBB, which carries no alpha, so the parsed colour is opaque.
  EXPECT_EQ(w.background, (Rgba{0x22, 0x38, 0x2F, 0xFF}));
  EXPECT_TRUE(w.resizable && w.closable && w.visible && w.focus && w.focusable);
  EXPECT_FALSE(w.fullscreen || w.maximized || w.transparent || w.always_on_top || w.incognito);

  // There is no script-src here: document_policy adds that directive when it is given script
  // hashes.
  EXPECT_EQ(policy_text(config->policy),
            "default-src 'self'; img-src 'self' asset: data: blob:; frame-src asset:; "
            "style-src 'self' 'unsafe-inline'; font-src 'self' data:");
  EXPECT_TRUE(config->asset_protocol);
  EXPECT_EQ(config->dev_url, "http://localhost:1420/");
  EXPECT_EQ(config->frontend_dist, "../dist");
}

TEST(AppConfig, TheUpdaterSettingsAreOneHttpsEndpointAndAMinisignKey) {
  const auto config = parse_app_config(config_text());
  ASSERT_TRUE(config);
  const UpdaterConfig& u = config->updater;
  ASSERT_EQ(u.endpoints.size(), 1u);
  EXPECT_TRUE(u.endpoints[0].starts_with("https://"));
  EXPECT_TRUE(u.endpoints[0].ends_with("/updates/{{target}}/{{arch}}/{{current_version}}"));
  EXPECT_EQ(u.install_mode, "passive");

  // The setting is a whole minisign key file in base64, so it is decoded twice: first to a comment
  // line and a key line, then the key line to raw bytes.
  ASSERT_EQ(u.public_key.size(), 152u);
  const std::string file = base64_decoded(u.public_key);
  const auto newline = file.find('\n');
  ASSERT_NE(newline, std::string::npos);
  EXPECT_TRUE(file.starts_with("untrusted comment: minisign public key "));
  // The 2 leaves out the newline after the comment and the one that ends the file.
  const std::string key_line = file.substr(newline + 1, file.size() - newline - 2);
  const std::string key = base64_decoded(key_line);
  // A minisign public key is a two-byte algorithm mark, an eight-byte key number and a 32-byte
  // Ed25519 key, 42 bytes in all.
  ASSERT_EQ(key.size(), 2u + 8u + 32u);
  EXPECT_EQ(key.substr(0, 2), "Ed");
}

TEST(AppConfig, BrokenSettingsAreNamed) {
  nlohmann::ordered_json good = nlohmann::ordered_json::parse(config_text());
  struct Case {
    std::function<void(nlohmann::ordered_json&)> damage;
    std::string_view error;
  };
  // Each error names the setting by its dotted path or states the broken rule. A width of 800 has
  // the right type but lies below the minimum of 1024, so this row reaches the check between
  // settings.
  const Case cases[] = {
      {[](auto& j) { j.erase("identifier"); }, "missing setting identifier"},
      {[](auto& j) { j["window"].erase("minWidth"); }, "missing setting window.minWidth"},
      {[](auto& j) { j["window"]["width"] = "wide"; }, "setting window.width has the wrong type"},
      {[](auto& j) { j["window"]["background"] = "green"; }, "window.background is not #RRGGBB"},
      {[](auto& j) { j["window"]["background"] = "#22zz2F"; }, "window.background is not #RRGGBB"},
      {[](auto& j) { j["window"]["width"] = 800; }, "window size is below its minimum size"},
      {[](auto& j) {
         // The number in first place keeps the JSON library from reading the pair as an object
         // member, so csp becomes an array and its entry has no name.
         j["security"]["csp"] = {{1, "x"}};
       },
       "security.csp holds a directive without a name"},
      {[](auto& j) { j["updater"] = 3; }, "updater is not an object"},
  };
  for (const auto& c : cases) {
    // A fresh copy for each case, so that damage does not add up.
    auto json = good;
    c.damage(json);
    const auto config = parse_app_config(json.dump());
    ASSERT_FALSE(config) << c.error;
    EXPECT_EQ(config.error(), c.error);
  }
  const auto not_json = parse_app_config("{");
  ASSERT_FALSE(not_json);
  EXPECT_TRUE(not_json.error().starts_with("configuration is not JSON"));
}

TEST(AppContext, EveryScriptModuleOfTheEmbeddedTableHasItsHash) {
  const auto context = build_app_context();
  ASSERT_TRUE(context) << context.error();
  const auto document = context->assets.resolve("/");
  ASSERT_TRUE(document);
  EXPECT_TRUE(document->document);

  // Every script the document loads is in the table, and its hash is listed.
  const std::string& html = document->bytes;
  std::size_t scripts = 0;
  for (auto at = html.find("src=\"/"); at != std::string::npos; at = html.find("src=\"/", at + 1)) {
    // Five characters, src=", come before the slash, so the key keeps it: src="/assets/a.js" gives
    // "/assets/a.js".
    const auto start = at + 5, end = html.find('"', start);
    const std::string key = html.substr(start, end - start);
    const auto module = context->assets.lookup(key);
    ASSERT_TRUE(module) << key;
    const auto& hashes = context->assets.script_hashes();
    // The hash is taken over the uncompressed module, since a browser hashes the script text it
    // runs.
    EXPECT_NE(std::find(hashes.begin(), hashes.end(), sha256_source(*module)), hashes.end()) << key;
    ++scripts;
  }
  // Without this, a document whose script tags no longer match the search would pass with nothing
  // checked.
  EXPECT_GE(scripts, 1u);
  // Sixteen by sixteen pixels of four bytes, 1024 in all.
  EXPECT_EQ(context->icon.rgba.size(), 16u * 16u * 4u);
}

}  // namespace
}  // namespace ardel::shell
