#pragma once
// The files of the small picture buttons (the title's and the shop's):
// "ui\btdNNNNN", the pictures (a u16 count, that many u32 offsets from the
// file's start, then palette sprites drawn by their top-left pixel), and
// "ui\aniNNNNN", the animation list (eight lines: a first value the game
// keeps but does not use, then the frame counts of states 0, 1 and 2; the
// pictures hold state 0's frames first, then state 1's, then state 2's).
#include <array>
#include <span>
#include <string>

#include "content/images.h"

namespace velqara::content {

inline constexpr u32 kButtonAnimationLines = 8;
inline constexpr u32 kButtonStates = 3;

struct ButtonPicture {
  IndexedImage image;  // index 0 transparent
  Palette555 palette{};
};

// The picture file; at least one picture. Throws std::invalid_argument for
// none, more than 65535, or a picture a palette sprite cannot hold.
Bytes BuildButtonPictures(std::span<const ButtonPicture> pictures);

// The animation list for the frame counts of states 0, 1 and 2: their total
// first, the three counts, then zeros, one number a line.
std::string EncodeButtonAnimation(const std::array<u8, kButtonStates>& stateFrames);

}  // namespace velqara::content
