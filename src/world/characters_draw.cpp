/*
 * Draws the on-map characters whose map pixel lies inside the given rectangle, converting each map
 * pixel to a page point. Slots run from the last set-up slot down to 0, so lower slots are drawn
 * later, on top of higher ones.
 */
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
    const PagePoint at = MapPixelToPage(r.pixelX, r.pixelY);
    DrawCharacter(r, static_cast<i32>(at.x), static_cast<i32>(at.y), pagePixels);
  }
}

}  // namespace velqara
