/*
 * Turns window messages into flags that frame code reads. HandleInput sends each message to the
 * form recorder while an interface form is open and to the world recorder otherwise. The world
 * recorder maps virtual keys to scan-code indexes through KeyTableEntry and tracks mouse position
 * and buttons. The form recorder keeps only the latest key or mouse message, overwriting any
 * earlier one. Key indexes stay set until a key-up that is allowed to clear them, or ClearKeys.
 */
#include "game/input.h"

#include "game/world_cursor_state.h"
#include "platform/messages.h"
#include "ui/base/interface.h"

namespace velqara {

std::array<u32, 256> keyDown{};
u32 leftDown = 0;
u32 leftUp = 0;
u32 rightDown = 0;
u32 mouseMoved = 0;
u16 mouseX = 0;
u16 mouseY = 0;

namespace {

namespace vk = platform::vk;

void WorldRecorder(u32 message, u32 wParam, u32 lParam) {
  switch (message) {
    case platform::kMsgKeyDown: {
      const KeyIndexes k = KeyTableEntry(wParam);
      if (k.first) keyDown[k.first] = 1;
      // Keys with two indexes set both: Shift sets 42 and 54.
      if (k.second) keyDown[k.second] = 1;
      break;
    }
    case platform::kMsgKeyUp: {
      const KeyIndexes k = KeyTableEntry(wParam);
      // Only the first index is cleared: releasing Subtract clears 12 but leaves 74 set.
      if (k.first && k.clearedOnKeyUp) keyDown[k.first] = 0;
      break;
    }
    case platform::kMsgMouseMove:
      mouseMoved = 1;
      // The low 16 bits of lParam carry x and the high 16 carry y.
      mouseX = static_cast<u16>(lParam & 0xFFFF);
      mouseY = static_cast<u16>(lParam >> 16);
      break;
    case platform::kMsgLButtonDown:
      // Down and up are kept mutually exclusive.
      leftDown = 1;
      leftUp = 0;
      break;
    case platform::kMsgLButtonUp:
      leftUp = 1;
      leftDown = 0;
      break;
    case platform::kMsgRButtonDown:
      // Ignored while cursorShape is 6; no message here clears rightDown, which only ResetMouse or
      // ResetInput resets.
      if (cursorShape != 6) rightDown = 1;
      break;
    default:
      break;
  }
}

void FormRecorder(u32 message, u32 wParam, u32 lParam) {
  const bool key = message == platform::kMsgKeyDown || message == platform::kMsgKeyUp;
  // Only messages 512 to 518 count as mouse messages here; any other message leaves the form
  // values as they were.
  const bool mouse = message >= 512 && message <= 518;
  if (!key && !mouse) return;
  formMessage = message;
  formWParam = wParam;
  formLParam = lParam;
}

}  // namespace

KeyIndexes KeyTableEntry(u32 v) {
  // Codes below 8 or above 123 are not looked at.
  if (v < 8 || v > 123) return {};
  // '1' to '9' map to 2 to 10, so '5' gives 6, while '0' gives 11.
  if (v >= '1' && v <= '9') return {static_cast<u8>(2 + (v - '1')), 0, false};
  if (v >= vk::kF1 && v <= vk::kF1 + 9) {
    const u8 index = static_cast<u8>(59 + (v - vk::kF1));
    // F1 to F10 map to 59 to 68, and only 63 and 64 (F5 and F6) are cleared on key-up.
    return {index, 0, index == 63 || index == 64};
  }
  switch (v) {
    case vk::kEscape: return {1, 0, false};
    case '0': return {11, 0, false};
    case vk::kSubtract: return {12, 74, true};
    case vk::kAdd: return {13, 78, true};
    case vk::kBack: return {14, 0, true};
    case vk::kTab: return {15, 0, true};
    case vk::kReturn: return {28, 0, true};
    case vk::kControl: return {29, 0, false};
    case vk::kShift: return {42, 54, false};
    case vk::kMenu: return {56, 0, true};
    case vk::kSpace: return {57, 0, false};
    case vk::kHome: return {71, 0, false};
    case vk::kUp: return {72, 0, false};
    case vk::kPrior: return {73, 0, false};
    case vk::kLeft: return {75, 0, false};
    case vk::kNumpad5: return {76, 0, false};
    case vk::kRight: return {77, 0, false};
    case vk::kEnd: return {79, 0, false};
    case vk::kDown: return {80, 0, false};
    case vk::kNext: return {81, 0, false};
    case vk::kInsert: return {82, 0, true};
    case vk::kDelete: return {83, 0, true};
    case vk::kF1 + 10: return {87, 0, false};  // F11
    case vk::kF1 + 11: return {88, 0, true};   // F12
    default: return {};
  }
}

void HandleInput(u32 message, u32 wParam, u32 lParam) {
  if (InterfaceFormOpen()) FormRecorder(message, wParam, lParam);
  else WorldRecorder(message, wParam, lParam);
}

void ClearKeys() { keyDown.fill(0); }

void ResetMouse() {
  // Leaves the left button counted as released, unlike ResetInput, which sets leftUp to 0.
  leftUp = 1;
  leftDown = 0;
  rightDown = 0;
  mouseMoved = 0;
}


void ResetInput() {
  ClearKeys();
  leftDown = leftUp = rightDown = mouseMoved = 0;
  mouseX = mouseY = 0;
  // Also clears the interface-owned form values and the cursor state.
  formMessage = formWParam = formLParam = 0;
  cursorPointX = cursorPointY = 0;
  cursorShape = 0;
}

}  // namespace velqara
