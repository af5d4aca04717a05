#include "world/characters_draw.h"

#include "gfx/screen.h"
#include "game/display_handles.h"
#include "world/character_images.h"
#include "world/characters.h"
#include "world/view.h"

namespace velqara {

void DrawCharactersInBand(u32 pxMin, u32 pxMax, u32 pyMin, u32 pyMax) {
  if (pagePixels == nullptr) return;
  const u32 count = characterCount < kCharacterSlots ? characterCount : kCharacterSlots;
  for (u32 s = count; s-- > 0;) {
    CharacterRecord& r = characters[s];
    if (!OnMap(r)) continue;
    if (r.pixelX < pxMin || r.pixelX > pxMax || r.pixelY < pyMin || r.pixelY > pyMax) continue;
    const i64 x = static_cast<i64>(r.pixelX) - (static_cast<i64>(viewX) + viewY) * 32 + 704 + scrollX;
    const i64 y = static_cast<i64>(r.pixelY) - (static_cast<i64>(viewY) + 1024 - viewX) * 16 + 48 + scrollY;
    DrawCharacter(r, static_cast<i32>(x), static_cast<i32>(y), pagePixels);
  }
}

}  // namespace velqara
