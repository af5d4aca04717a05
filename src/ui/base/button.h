#pragma once
// The small button class of the title menu and the shop. A picture button
// is an animated image with a glowing label band; a list button is a line of
// text with up to two numbers after it (the shop's entries).
#include <array>
#include <span>

#include "core/types.h"
#include "gfx/image_formats.h"

namespace velqara {

inline constexpr u16 kPictureButton = 1;
inline constexpr u16 kListButton = 2;

// List buttons: how a button shows.
inline constexpr u32 kButtonEnabled = 0;
inline constexpr u32 kButtonGreyed = 1;
inline constexpr u32 kButtonHidden = 2;

// Button states: 0 normal, 1 a further look of picture buttons, 2 under the
// mouse.
inline constexpr u16 kButtonNormal = 0;
inline constexpr u16 kButtonAlternate = 1;
inline constexpr u16 kButtonHot = 2;

struct Button {
  u32 lastTick = 0, nowTick = 0;  // animation timer
  u16 picture = 0;                // picture index drawn last
  u16 frame = 0;                  // animation frame within the state
  u32 id = 0;                     // the owner's number for the button
  std::array<char, 84> label{};   // Big5, NUL-terminated
  u16 x = 0, y = 0;               // top-left, screen coordinates
  u16 width = 0, height = 0;      // hit-test size
  u16 kind = 0;                   // kPictureButton or kListButton
  u32 availability = 0;           // list buttons: enabled, greyed or hidden
  u32 reserved = 0;
  u16 state = 0;
  u32 visible = 0;                // list buttons: drawn only when non-zero
  u32 value1 = 0, value2 = 0;     // list buttons: numbers after the label
  std::array<u8, 4> stateFrames{};  // [1..3]: frames of states 0, 1, 2
  ImageSet pictures;              // the button's image file
};

// Both ticks now, hidden, picture, frame, state, visible and values 0.
void ResetButton(Button& button);
// "ui\btdNNNNN": the picture file; false (with its debug line) when missing.
bool LoadButtonImages(Button& button, u32 n);
// "ui\aniNNNNN": the animation list; false (with its debug line) when
// missing.
bool LoadButtonAnimation(Button& button, u32 n);
// The first four values of an animation list into stateFrames (the rest 0).
void SetButtonStateFrames(Button& button, std::span<const u8> values);
// Steps a picture button's animation every 120 ms; a frame that reaches its
// state's count (0 counting as 1) starts again from 0.
void AnimateButton(Button& button);
// Draws the button at (x, y) of the screen window `pagePixels` (pitch 1280):
// pictures and rectangles there, and the texts through the text printers at
// the same place of the window, wherever it lies in the current draw page
// (none when the window is not in that page). A missing picture file, or a
// picture index past the set, leaves the picture out.
void DrawButton(Button& button, i32 x, i32 y, u16* pagePixels);
// The index of the first button under (mx, my), which becomes hot, or -1;
// every other button goes back to normal. Null entries are skipped.
i32 HitTestButtons(Button* const* buttons, u32 count, i32 mx, i32 my);
void FreeButton(Button& button);

}  // namespace velqara
