/*
 * Builds the button files: each picture becomes a palette sprite drawn from its top-left pixel,
 * and the sprites are packed into a single-file image set. The animation list writes the three
 * state frame counts after their total, which is capped at one byte.
 */
#include "content/button_files.h"

#include <stdexcept>
#include <vector>

namespace velqara::content {

Bytes BuildButtonPictures(std::span<const ButtonPicture> pictures) {
  if (pictures.empty()) throw std::invalid_argument("a button needs at least one picture");
  if (pictures.size() > 0xFFFF) throw std::invalid_argument("a button's picture file holds at most 65535 pictures");
  std::vector<SetPicture> set;
  set.reserve(pictures.size());
  // The hot spot at the top-left pixel: the button is drawn from there.
  for (const ButtonPicture& p : pictures) set.push_back({EncodePaletteSprite(p.image, p.palette, 0, 0), false});
  return BuildImageSetSingle(set);
}

std::string EncodeButtonAnimation(const std::array<u8, kButtonStates>& stateFrames) {
  std::vector<u8> values(kButtonAnimationLines, 0);
  u32 total = 0;
  for (u32 s = 0; s < kButtonStates; ++s) {
    values[1 + s] = stateFrames[s];
    total += stateFrames[s];
  }
  // Counts 200, 50 and 10 sum to 260, which is written as 255.
  values[0] = static_cast<u8>(total > 255 ? 255 : total);
  return EncodeAnimationList(values);
}

}  // namespace velqara::content
