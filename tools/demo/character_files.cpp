// The character files: the image set of every facing and action, and the
// animation list that says how the pictures are arranged.
#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>

#include "demo/demo.h"

namespace velqara::demo {
namespace {

// Turns one character shape into its image set and animation text. BuildCharacter walks the eight
// facings, the five actions and each action's frames. It calls RenderCharacterFrame only when
// PoseKey yields a (facing, action, pose) it has not seen, then crops the result with CropTo and
// encodes it once. Every frame then appends the bytes of its pose, so the pictures run facing by
// facing, then action by action, then frame by frame.
struct Box {
  int x0, y0, x1, y1;  // inclusive
};

// The drawn pixels' box, grown to hold `include` when given.
content::IndexedImage CropTo(const content::IndexedImage& image, const Box* include, int& left, int& top) {
  // Starting inverted (low edges at the size, high edges at -1) lets the first drawn pixel set all
  // four edges; with no drawn pixel x1 stays below x0.
  Box b{static_cast<int>(image.width), static_cast<int>(image.height), -1, -1};
  for (u32 y = 0; y < image.height; ++y)
    for (u32 x = 0; x < image.width; ++x)
      if (image.at(x, y) != 0) {
        b.x0 = std::min(b.x0, static_cast<int>(x));
        b.y0 = std::min(b.y0, static_cast<int>(y));
        b.x1 = std::max(b.x1, static_cast<int>(x));
        b.y1 = std::max(b.y1, static_cast<int>(y));
      }
  if (include) {
    b.x0 = std::min(b.x0, include->x0);
    b.y0 = std::min(b.y0, include->y0);
    b.x1 = std::max(b.x1, include->x1);
    b.y1 = std::max(b.y1, include->y1);
  }
  // Nothing drawn and nothing to include gives a 1x1 crop of the top-left pixel.
  if (b.x1 < b.x0) b = {0, 0, 0, 0};
  // The included box may reach past the image, so the box is clipped back to it.
  b.x0 = std::max(b.x0, 0);
  b.y0 = std::max(b.y0, 0);
  b.x1 = std::min(b.x1, static_cast<int>(image.width) - 1);
  b.y1 = std::min(b.y1, static_cast<int>(image.height) - 1);
  content::IndexedImage out(static_cast<u32>(b.x1 - b.x0 + 1), static_cast<u32>(b.y1 - b.y0 + 1));
  for (int y = b.y0; y <= b.y1; ++y)
    for (int x = b.x0; x <= b.x1; ++x)
      out.at(static_cast<u32>(x - b.x0), static_cast<u32>(y - b.y0)) = image.at(static_cast<u32>(x), static_cast<u32>(y));
  left = b.x0;
  top = b.y0;
  return out;
}

// Frames that show the same pose share one rendering (each still gets its
// own copy in the set).
int PoseKey(int action, int frame) {
  // n[1] is the stand count, 64, so stand frames 0-7 map to 0, 8-15 to 1 and so on, matching the
  // eight held poses in RenderCharacterFrame.
  const std::array<u8, 6> n = CharacterActionFrames();
  switch (action) {
    case 0: return frame * 8 / n[1];
    // Gesture and strike render frame / 2 * 2, so frames 4 and 5 show one pose.
    case 3:
    case 4: return frame / 2;
    default: return frame;
  }
}

}  // namespace

CharacterFiles BuildCharacter(u32 shape) {
  const std::array<u8, 6> counts = CharacterActionFrames();
  std::vector<content::SetPicture> pictures;
  std::map<std::tuple<int, int, int>, content::Bytes> rendered;
  for (int facing = 0; facing < 8; ++facing)
    for (int action = 0; action < 5; ++action)
      for (int frame = 0; frame < counts[static_cast<std::size_t>(action + 1)]; ++frame) {
        const auto key = std::make_tuple(facing, action, PoseKey(action, frame));
        auto it = rendered.find(key);
        if (it == rendered.end()) {
          const CharacterFrame f = RenderCharacterFrame(shape, facing, action, frame);
          const int refX = f.feetX - kFeetFromPixelX, refY = f.feetY - kFeetFromPixelY;
          // Only the first picture's crop is widened to this one-row span of 2 * kFeetFromPixelX
          // pixels at the reference point. Later crops hold only drawn pixels, so their reference
          // point may lie outside them.
          const Box cell{refX, refY, refX + 2 * kFeetFromPixelX - 1, refY};
          int left = 0, top = 0;
          const content::IndexedImage image = CropTo(f.image, pictures.empty() ? &cell : nullptr, left, top);
          // The offsets give the reference point in the cropped image's own coordinates.
          it = rendered.emplace(key, content::EncodePaletteSprite(image, f.palette, refX - left, refY - top)).first;
        }
        pictures.push_back({it->second, false});
      }
  CharacterFiles files;
  // With 136 frames per facing (64+8+8+32+24), there are 1088 pictures, and facing f starts at
  // picture f * 136.
  files.images = content::BuildImageSetPair(pictures);
  // Twelve lines are read, each at most 20 characters: short comments.
  files.animations = "; people " + std::to_string(shape) + "\n; block\n" + std::to_string(counts[0]) +
                     "\n; stand walk run\n" + std::to_string(counts[1]) + "\n" + std::to_string(counts[2]) + "\n" +
                     std::to_string(counts[3]) + "\n; greet strike\n" + std::to_string(counts[4]) + "\n" +
                     std::to_string(counts[5]) + "\n";
  return files;
}

}  // namespace velqara::demo
