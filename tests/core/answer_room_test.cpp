// The room shared by the answers being received at once: the earliest keep it.

#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <thread>

#include "core/answer_room.hpp"

namespace ardel::core {
namespace {

using namespace std::chrono_literals;

const std::atomic<bool> kGoOn{false};

// Waits (generously) for an answer to be refused.
bool refused_soon(const AnswerRoom::Share& share) {
  for (auto until = std::chrono::steady_clock::now() + 30s; std::chrono::steady_clock::now() < until;
       std::this_thread::sleep_for(1ms))
    if (share.refused()) return true;
  return false;
}

TEST(AnswerRoom, ThePieceThatWouldPassTheCapRefusesTheLatestAnswerOnly) {
  AnswerRoom room(100);
  AnswerRoom::Share first(room);
  AnswerRoom::Share second(room);
  std::optional<AnswerRoom::Share> third(room);
  ASSERT_TRUE(first.grow(40, kGoOn));
  ASSERT_TRUE(second.grow(40, kGoOn));
  ASSERT_TRUE(third->grow(15, kGoOn));

  // The second's piece refuses the third and waits for its room.
  auto grown = std::async(std::launch::async, [&] { return second.grow(10, kGoOn); });
  EXPECT_TRUE(refused_soon(*third));
  EXPECT_FALSE(first.refused());
  EXPECT_FALSE(second.refused());
  third.reset();  // the refused answer ends and gives its room back
  EXPECT_TRUE(grown.get());
  EXPECT_FALSE(first.refused());
}

TEST(AnswerRoom, TheLatestAnswerIsRefusedWhenNoAnswerCameAfterIt) {
  AnswerRoom room(100);
  AnswerRoom::Share first(room);
  AnswerRoom::Share second(room);
  ASSERT_TRUE(first.grow(50, kGoOn));
  ASSERT_TRUE(second.grow(45, kGoOn));
  EXPECT_FALSE(second.grow(10, kGoOn));
  EXPECT_TRUE(second.refused());
  EXPECT_FALSE(second.grow(1, kGoOn));  // refused for good
  // Its room came back at once.
  AnswerRoom::Share third(room);
  EXPECT_TRUE(third.grow(50, kGoOn));
  EXPECT_FALSE(first.refused());
}

TEST(AnswerRoom, AnAnswerAdmittedAfterAnEndedOneGoesLast) {
  AnswerRoom room(100);
  std::optional<AnswerRoom::Share> ended(room);
  AnswerRoom::Share kept(room);
  ASSERT_TRUE(ended->grow(30, kGoOn));
  ended.reset();
  AnswerRoom::Share later(room);
  ASSERT_TRUE(later.grow(50, kGoOn));
  ASSERT_TRUE(kept.grow(40, kGoOn));
  EXPECT_FALSE(later.refused());
  auto grown = std::async(std::launch::async, [&] { return kept.grow(20, kGoOn); });
  EXPECT_TRUE(refused_soon(later));
  EXPECT_FALSE(later.grow(1, kGoOn));  // gives its room back, as a refused answer's next piece does
  EXPECT_TRUE(grown.get());
}

}  // namespace
}  // namespace ardel::core
