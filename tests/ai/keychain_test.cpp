// The session token in the real Secret Service keychain. Runs inside a private D-Bus
// session with a throwaway keyring (with_keyring.sh); without a session bus it skips.

#include <cstdlib>

#include <gtest/gtest.h>

#include "ai/ai.hpp"

namespace ardel {
namespace {

class KeychainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (bus == nullptr || *bus == '\0')
      GTEST_SKIP() << "No D-Bus session bus: run through tests/ai/with_keyring.sh to test the keychain.";
    keychain = make_system_keychain();
    // Clears what an earlier run may have left; deleting an absent entry succeeds, so a fresh
    // keyring passes.
    ASSERT_TRUE(delete_session_key(*keychain, kSessionUser));
  }
  void TearDown() override {
    // TearDown also runs after a skipped SetUp, when `keychain` is still null.
    if (keychain) (void)delete_session_key(*keychain, kSessionUser);
  }

  std::unique_ptr<CredentialStore> keychain;
};

TEST_F(KeychainTest, KeepsOneSessionTokenUntilItIsDeleted) {
  EXPECT_EQ(read_session_key(*keychain).value(), std::nullopt);
  ASSERT_TRUE(save_session_key(*keychain, kSessionUser, "tok-first"));
  // The second save replaces the first. Its two trailing bytes are one non-ASCII UTF-8 character
  // that must come back unchanged.
  ASSERT_TRUE(save_session_key(*keychain, kSessionUser, "tok-second \xc3\xa9"));
  EXPECT_EQ(read_session_key(*keychain).value(), "tok-second \xc3\xa9");
  EXPECT_TRUE(delete_session_key(*keychain, kSessionUser));
  // Nothing is left to delete this time, and that still counts as success.
  EXPECT_TRUE(delete_session_key(*keychain, kSessionUser));
  EXPECT_EQ(read_session_key(*keychain).value(), std::nullopt);
}

TEST_F(KeychainTest, EntriesOfOtherUsersAreApart) {
  ASSERT_TRUE(save_session_key(*keychain, kSessionUser, "mine"));
  ASSERT_TRUE(save_session_key(*keychain, "someone-else", "theirs"));
  // Deleted here as well because TearDown clears the session user alone.
  EXPECT_TRUE(delete_session_key(*keychain, "someone-else"));
  EXPECT_EQ(read_session_key(*keychain).value(), "mine");
}

TEST_F(KeychainTest, RefusesAUserNameItCannotHold) {
  EXPECT_FALSE(save_session_key(*keychain, "", "x"));
  // The byte 0xFF cannot occur in UTF-8 text.
  EXPECT_FALSE(save_session_key(*keychain, "\xff", "x"));
}

}  // namespace
}  // namespace ardel
