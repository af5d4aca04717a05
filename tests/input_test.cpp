// The world input recorder and the key table.
#include <gtest/gtest.h>

#include "platform/messages.h"
#include "game/input.h"
#include "game/world_cursor_state.h"

namespace velqara {
namespace {

namespace vk = platform::vk;
using platform::kMsgKeyDown;
using platform::kMsgKeyUp;

class InputRecorder : public ::testing::Test {
 protected:
  void SetUp() override { ResetInput(); }
  void TearDown() override { ResetInput(); }
};

// Each case gives a key, the keyDown indexes a press sets to 1, and the indexes its release
// clears; indexes not listed under release stay at 1.
TEST_F(InputRecorder, KeyTableSetsAndClearsTheRightIndexes) {
  struct Case {
    u32 key;
    std::vector<int> setOnDown;
    std::vector<int> clearedOnUp;
  } cases[] = {
      {vk::kEscape, {1}, {}},
      {'1', {2}, {}},
      {'9', {10}, {}},
      {'0', {11}, {}},
      {vk::kSubtract, {12, 74}, {12}},
      {vk::kAdd, {13, 78}, {13}},
      {vk::kBack, {14}, {14}},
      {vk::kTab, {15}, {15}},
      {vk::kReturn, {28}, {28}},
      {vk::kControl, {29}, {}},
      {vk::kShift, {42, 54}, {}},
      {vk::kMenu, {56}, {56}},
      {vk::kSpace, {57}, {}},
      {vk::kF1, {59}, {}},
      {vk::kF1 + 4, {63}, {63}},
      {vk::kF1 + 5, {64}, {64}},
      {vk::kF1 + 9, {68}, {}},
      {vk::kHome, {71}, {}},
      {vk::kUp, {72}, {}},
      {vk::kPrior, {73}, {}},
      {vk::kLeft, {75}, {}},
      {vk::kNumpad5, {76}, {}},
      {vk::kRight, {77}, {}},
      {vk::kEnd, {79}, {}},
      {vk::kDown, {80}, {}},
      {vk::kNext, {81}, {}},
      {vk::kInsert, {82}, {82}},
      {vk::kDelete, {83}, {83}},
      {vk::kF1 + 10, {87}, {}},
      {vk::kF1 + 11, {88}, {88}},
      {'A', {}, {}},
      {7, {}, {}},
      {124, {}, {}},
  };
  // ResetInput before every case, so each one starts from an all-zero table and earlier keys
  // cannot leak in.
  for (const auto& c : cases) {
    ResetInput();
    HandleInput(kMsgKeyDown, c.key, 1);
    std::array<u32, 256> expected{};
    for (int i : c.setOnDown) expected[i] = 1;
    // The whole 256-entry table is compared, so any extra index set by the key also fails the
    // case.
    EXPECT_EQ(keyDown, expected) << "key down " << c.key;
    HandleInput(kMsgKeyUp, c.key, 0xC0000001);
    // Only the listed indexes are cleared. For example, kSubtract sets 12 and 74, and its release
    // clears only 12, so 74 is still expected to be 1.
    for (int i : c.clearedOnUp) expected[i] = 0;
    EXPECT_EQ(keyDown, expected) << "key up " << c.key;
  }
}

TEST_F(InputRecorder, MouseMessagesSetTheFlags) {
  // The position packed here must come back unchanged as mouseX 639 and mouseY 479, with
  // mouseMoved set to 1.
  HandleInput(platform::kMsgMouseMove, 0, platform::MakeMouseLParam(639, 479));
  EXPECT_EQ(mouseMoved, 1u);
  EXPECT_EQ(mouseX, 639);
  EXPECT_EQ(mouseY, 479);
  HandleInput(platform::kMsgLButtonDown, 1, 0);
  EXPECT_EQ(leftDown, 1u);
  EXPECT_EQ(leftUp, 0u);
  HandleInput(platform::kMsgLButtonUp, 0, 0);
  EXPECT_EQ(leftDown, 0u);
  EXPECT_EQ(leftUp, 1u);
  HandleInput(platform::kMsgRButtonDown, 2, 0);
  EXPECT_EQ(rightDown, 1u);
  // A double click's second press is no press for the world.
  leftUp = 0;
  // leftUp is zeroed first, so the check after the double click isolates leftDown, which must stay
  // 0.
  HandleInput(platform::kMsgLButtonDblClk, 1, 0);
  EXPECT_EQ(leftDown, 0u);
}

// The same right press is dropped while cursorShape is 6 and counted when it is 5.
TEST_F(InputRecorder, RightClickIgnoredAtShape6) {
  cursorShape = 6;
  HandleInput(platform::kMsgRButtonDown, 2, 0);
  EXPECT_EQ(rightDown, 0u);
  cursorShape = 5;
  HandleInput(platform::kMsgRButtonDown, 2, 0);
  EXPECT_EQ(rightDown, 1u);
}

// After presses and a move, ClearKeys must zero every key entry, and ResetMouse must leave leftUp
// at 1 with the other mouse flags at 0.
TEST_F(InputRecorder, ClearKeysAndResetMouse) {
  HandleInput(kMsgKeyDown, vk::kShift, 1);
  HandleInput(platform::kMsgLButtonDown, 1, 0);
  HandleInput(platform::kMsgRButtonDown, 2, 0);
  HandleInput(platform::kMsgMouseMove, 0, 0);
  ClearKeys();
  EXPECT_EQ(keyDown, (std::array<u32, 256>{}));
  ResetMouse();
  EXPECT_EQ(leftUp, 1u);
  EXPECT_EQ(leftDown, 0u);
  EXPECT_EQ(rightDown, 0u);
  EXPECT_EQ(mouseMoved, 0u);
}

}  // namespace
}  // namespace velqara
