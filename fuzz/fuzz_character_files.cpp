// A character's three files from any bytes: the animation list, the image
// table and the image data, then every facing, action and frame drawn at a
// few places (some far outside) into a page of pitch 1280 with guard bands
// on both sides, and the animation stepped. Any write outside aborts.
//
// Input: bytes 0..1 the length of the animation list, bytes 2..3 the
// length of the table; the list, the table, then the data.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/clock.h"
#include "gfx/blend_tables.h"
#include "gfx/image_formats.h"
#include "gfx/sprite.h"
#include "world/character_images.h"
#include "world/characters.h"

namespace {

using namespace velqara;

constexpr i32 kPitch = 1280;
constexpr i32 kRows = 120;
constexpr std::size_t kPageBytes = kPitch * kRows * 2;
constexpr std::size_t kGuardBytes = 8192;
constexpr u8 kGuard = 0xA5;

u8 blendBlock[kBlendBlockSize];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  std::size_t at = 4;
  const std::size_t listBytes = std::min<std::size_t>(data[0] | data[1] << 8, size - at);
  const ByteSpan list(data + at, listBytes);
  at += listBytes;
  const std::size_t tableBytes = std::min<std::size_t>(data[2] | data[3] << 8, size - at);
  std::vector<u8> table(data + at, data + at + tableBytes);
  at += tableBytes;
  std::vector<u8> images(data + at, data + size);

  static CharacterRecord r;  // big: kept off the stack
  r = CharacterRecord{};
  const std::vector<u8> values = ParseCharacterAnimation(list);
  if (values.size() > kAnimationLines) std::abort();
  for (std::size_t k = 0; k < r.actionFrames.size(); ++k) r.actionFrames[k] = k < values.size() ? values[k] : 0;
  AdoptImageSet(r.images, std::move(table), std::move(images), kLayout565, 4);
  SetSpriteFields(r, r.images.data);

  std::vector<u8> buffer(kGuardBytes * 2 + kPageBytes, kGuard);
  u8* page = buffer.data() + kGuardBytes;
  SetSpriteLayout(kLayout565);
  BuildBlendTables(blendBlock, blendBlock + kScaleTableSize);
  SetShadowCount(4);
  SetSpriteBounds(page, page + kPageBytes - 1600);
  SetSpriteBlock(page, page + kPageBytes);
  const struct {
    i32 x, y;
  } points[] = {{0, 0}, {640, 60}, {1279, 119}, {-100000, 50}, {500, -100000}};
  UseVirtualClock(0);
  for (u8 action = 0; action < 6; ++action) {
    for (u8 facing = 0; facing < 9; ++facing) {
      r.action = action;
      r.facing = facing;
      r.frameTick = 0;
      r.walkFrameMs = r.runFrameMs = 0;
      for (u32 step = 0; step < 4; ++step) {
        for (const auto& p : points) DrawCharacter(r, p.x, p.y, reinterpret_cast<u16*>(page));
        if (r.frame != PictureIndex(r)) std::abort();
        AdvanceFrame(r);
      }
    }
  }
  UseRealClock();
  for (std::size_t i = 0; i < kGuardBytes; ++i)
    if (buffer[i] != kGuard || buffer[kGuardBytes + kPageBytes + i] != kGuard) std::abort();
  SetSpriteBlock(nullptr, nullptr);
  SetSpriteBounds(nullptr, nullptr);
  r.images.Clear();
  return 0;
}
