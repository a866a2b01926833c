// The session token store, against the memory store and its injected failures.

#include <vector>

#include <gtest/gtest.h>

#include "ai/ai.hpp"

namespace ardel {
namespace {

// Saves, reads and deletes the session token in a memory store, first with every step working and
// then with injected failures. A missing token reads as an empty optional and not as an error, a
// second save replaces the first, and deleting twice still succeeds. The failure test is run once
// for each FailureCase, which names the store operations that fail and the exact error text
// expected from each function.
TEST(SessionKeyTest, SavingReadingAndDeletingFollowOneAnother) {
  MemoryCredentialStore store;
  EXPECT_EQ(read_session_key(store).value(), std::nullopt);
  ASSERT_TRUE(save_session_key(store, kSessionUser, "first"));
  ASSERT_TRUE(save_session_key(store, kSessionUser, "second"));
  EXPECT_EQ(read_session_key(store).value(), "second");
  EXPECT_TRUE(delete_session_key(store, kSessionUser));
  EXPECT_TRUE(delete_session_key(store, kSessionUser));
  EXPECT_EQ(read_session_key(store).value(), std::nullopt);
}

using Operation = MemoryCredentialStore::Operation;

struct FailureCase {
  const char* name;
  std::vector<Operation> failing;
  std::string read;
  std::string save;
  std::string remove;
};

class SessionKeyFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(SessionKeyFailureTest, WordsTheStoresFailure) {
  const FailureCase& c = GetParam();
  MemoryCredentialStore store;
  // Saved while the store still works, so the last read can show that neither the failed save nor
  // the failed delete touched it.
  ASSERT_TRUE(save_session_key(store, kSessionUser, "kept"));
  for (Operation operation : c.failing) store.fail(operation, "locked");
  EXPECT_EQ(read_session_key(store).error(), c.read);
  EXPECT_EQ(save_session_key(store, kSessionUser, "new").error(), c.save);
  EXPECT_EQ(delete_session_key(store, kSessionUser).error(), c.remove);
  // Passing nullopt lifts the injected failure.
  for (Operation operation : c.failing) store.fail(operation, std::nullopt);
  EXPECT_EQ(read_session_key(store).value(), "kept");  // a failure changes nothing
}

// A failure to open the entry reaches all three functions as the bare store text. Once it opens,
// reading and saving add their own prefix, but deleting does not.
INSTANTIATE_TEST_SUITE_P(
    Failures, SessionKeyFailureTest,
    ::testing::Values(FailureCase{"EntryCannotBeOpened", {Operation::Open}, "locked", "locked", "locked"},
                      FailureCase{"SecretCannotBeReached",
                                  {Operation::Read, Operation::Save, Operation::Delete},
                                  "Couldn't read the key from the system keychain: locked",
                                  "Couldn't save the key to the system keychain: locked",
                                  "locked"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace ardel
