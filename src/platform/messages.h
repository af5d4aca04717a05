#pragma once
// Window message numbers and virtual-key codes. The shell's window procedure
// and the input recorders take messages in the numbering of the platform the
// game was written for; the back ends translate their events into these.
#include "core/types.h"

namespace velqara::platform {

inline constexpr u32 kMsgCreate = 0x0001;
inline constexpr u32 kMsgDestroy = 0x0002;
inline constexpr u32 kMsgClose = 0x0010;
inline constexpr u32 kMsgQuit = 0x0012;
inline constexpr u32 kMsgActivateApp = 0x001C;
inline constexpr u32 kMsgSetCursor = 0x0020;
inline constexpr u32 kMsgKeyDown = 0x0100;
inline constexpr u32 kMsgKeyUp = 0x0101;
inline constexpr u32 kMsgChar = 0x0102;
inline constexpr u32 kMsgMouseMove = 0x0200;
inline constexpr u32 kMsgLButtonDown = 0x0201;
inline constexpr u32 kMsgLButtonUp = 0x0202;
inline constexpr u32 kMsgLButtonDblClk = 0x0203;
inline constexpr u32 kMsgRButtonDown = 0x0204;
inline constexpr u32 kMsgRButtonUp = 0x0205;
inline constexpr u32 kMsgRButtonDblClk = 0x0206;

// The position argument of mouse messages.
inline constexpr u32 MakeMouseLParam(i32 x, i32 y) {
  return (static_cast<u32>(y) & 0xFFFF) << 16 | (static_cast<u32>(x) & 0xFFFF);
}
inline constexpr i32 MouseX(u32 lParam) { return static_cast<i16>(lParam & 0xFFFF); }
inline constexpr i32 MouseY(u32 lParam) { return static_cast<i16>(lParam >> 16); }

inline constexpr bool IsInputMessage(u32 m) {
  return m == kMsgKeyDown || m == kMsgKeyUp || (m >= kMsgMouseMove && m <= kMsgRButtonDblClk);
}

// Virtual-key codes.
namespace vk {
inline constexpr u32 kBack = 0x08;
inline constexpr u32 kTab = 0x09;
inline constexpr u32 kReturn = 0x0D;
inline constexpr u32 kShift = 0x10;
inline constexpr u32 kControl = 0x11;
inline constexpr u32 kMenu = 0x12;  // Alt
inline constexpr u32 kEscape = 0x1B;
inline constexpr u32 kSpace = 0x20;
inline constexpr u32 kPrior = 0x21;  // Page Up
inline constexpr u32 kNext = 0x22;   // Page Down
inline constexpr u32 kEnd = 0x23;
inline constexpr u32 kHome = 0x24;
inline constexpr u32 kLeft = 0x25;
inline constexpr u32 kUp = 0x26;
inline constexpr u32 kRight = 0x27;
inline constexpr u32 kDown = 0x28;
inline constexpr u32 kInsert = 0x2D;
inline constexpr u32 kDelete = 0x2E;
inline constexpr u32 k0 = 0x30;  // '0'..'9' are 0x30..0x39
inline constexpr u32 kA = 0x41;  // 'A'..'Z' are 0x41..0x5A
inline constexpr u32 kNumpad5 = 0x65;
inline constexpr u32 kAdd = 0x6B;
inline constexpr u32 kSubtract = 0x6D;
inline constexpr u32 kF1 = 0x70;  // F1..F12 are 0x70..0x7B
}  // namespace vk

}  // namespace velqara::platform
