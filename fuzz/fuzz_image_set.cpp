// Image sets from any bytes, in either packaging, prepared for either layout
// and shadow count, then every entry drawn with every sprite operation at a
// few places (some far outside the page) into a page with guard bands on
// both sides. Any write outside the page aborts.
//
// Input: byte 0 chooses packaging (bit 0: single file), layout (bit 1: 565)
// and shadow count (bit 2: 4); bytes 1..2 the table length of a pair; byte 3
// a blend level; bytes 4..7 a reference point (two i16); the rest the set.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gfx/blend_tables.h"
#include "gfx/image_formats.h"
#include "gfx/sprite.h"

namespace {

using namespace velqara;

constexpr i32 kPageWidth = 320;
constexpr i32 kPageHeight = 200;
constexpr std::size_t kPageBytes = kPageWidth * kPageHeight * 2;
constexpr std::size_t kGuardBytes = 8192;
constexpr u8 kGuard = 0xA5;
constexpr u32 kMaxEntries = 64;

u8 blendBlock[kBlendBlockSize];

bool GuardsIntact(const std::vector<u8>& buffer) {
  for (std::size_t i = 0; i < kGuardBytes; ++i)
    if (buffer[i] != kGuard || buffer[kGuardBytes + kPageBytes + i] != kGuard) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 8) return 0;
  const bool single = (data[0] & 1) != 0;
  const u32 layout = (data[0] & 2) ? kLayout565 : kLayout555;
  const u32 shadow = (data[0] & 4) ? 4 : 0;
  const u32 split = static_cast<u32>(data[1] | data[2] << 8);
  const u32 level = data[3];
  const i32 inX = static_cast<std::int16_t>(data[4] | data[5] << 8);
  const i32 inY = static_cast<std::int16_t>(data[6] | data[7] << 8);
  const u8* rest = data + 8;
  const std::size_t restSize = size - 8;

  ImageSet set;
  if (single) {
    AdoptImageSetSingle(set, std::vector<u8>(rest, rest + restSize), layout, shadow);
  } else {
    const std::size_t tableBytes = std::min<std::size_t>(split, restSize);
    AdoptImageSet(set, std::vector<u8>(rest, rest + tableBytes),
                  std::vector<u8>(rest + tableBytes, rest + restSize), layout, shadow);
  }

  std::vector<u8> buffer(kGuardBytes * 2 + kPageBytes, kGuard);
  u8* page = buffer.data() + kGuardBytes;
  u16* dest = reinterpret_cast<u16*>(page);
  SetSpriteLayout(layout);
  BuildBlendTables(blendBlock, blendBlock + kScaleTableSize);
  SetShadowCount(4);
  SetSpriteBounds(page, page + kPageBytes - 1600);
  SetSpriteBlock(page, page + kPageBytes);

  struct Point {
    i32 x, y;
  };
  const Point points[] = {
      {0, 0}, {inX, inY}, {kPageWidth / 2, kPageHeight / 2}, {kPageWidth - 1, kPageHeight - 1},
      {-1000000, -1000000}, {1000000, 1000000}, {inX * 97, -inY * 89},
  };

  const u32 count = std::min(set.Count(), kMaxEntries);
  for (u32 k = 0; k < count; ++k) {
    const ByteSpan pic = set.Picture(k);
    for (const Point& p : points) {
      DrawPaletteSprite(p.x, p.y, pic, dest, kPageWidth);
      DrawPaletteSpriteAt(p.x, p.y, pic, dest, kPageWidth);
      DrawPaletteSpriteHalf(p.x, p.y, pic, dest, kPageWidth);
      DrawPaletteSpriteHalfAt(p.x, p.y, pic, dest, kPageWidth);
      DrawPaletteSpriteAdd(p.x, p.y, pic, dest, kPageWidth);
      DrawPaletteSpriteAddAt(p.x, p.y, pic, dest, kPageWidth);
      DrawPaletteSpriteAddLevel(p.x, p.y, pic, dest, kPageWidth, level);
      DrawPaletteSpriteAlpha(p.x, p.y, pic, dest, kPageWidth, level);
      DrawPaletteSpriteShadowed(p.x, p.y, pic, dest, kPageWidth);
      DrawPlainPicture(p.x, p.y, pic, dest, kPageWidth);
      DrawPlainPictureAlpha(p.x, p.y, pic, dest, kPageWidth, level);
    }
  }
  if (!GuardsIntact(buffer)) std::abort();

  // Nothing may be drawn once the destination block is gone.
  SetSpriteBlock(nullptr, nullptr);
  return 0;
}
