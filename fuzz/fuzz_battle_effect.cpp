// An effect animation from any table and data bytes: started for a fighter,
// placed, and played frame by frame into the battle field until it ends.
// Nothing may be read or written outside the effect's buffers or the field.
//
// Input: byte 0 the actor slot and bits for the target, bytes 1..2 the
// table's length, then the table, then the data.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "battle/battle_effects.h"
#include "battle/battle_field.h"
#include "battle/battle_setup.h"
#include "core/bytes.h"
#include "gfx/blend_tables.h"
#include "gfx/image_formats.h"
#include "gfx/sprite.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velqara;
  if (size < 3) return 0;
  static std::vector<u8> tables = [] {
    std::vector<u8> t(kBlendBlockSize);
    SetSpriteLayout(kLayout565);
    BuildBlendTables(t.data(), t.data() + kScaleTableSize);
    return t;
  }();
  static std::vector<u16> field(kFieldWidth * kFieldHeight);
  battleField.swap(field);
  for (u32 k = 0; k < kFighterSlots; ++k) {
    fighterMotion[k] = FighterMotion{};
    fighterMotion[k].x = 400 + 300 * k;
    fighterMotion[k].y = 880;
    fighterMotion[k].target = static_cast<u8>((data[0] >> (2 + k)) & 3);
  }
  const std::size_t tableBytes = std::min<std::size_t>(LoadU16(data + 1), size - 3);
  std::vector<u8> table(data + 3, data + 3 + tableBytes);
  std::vector<u8> bytes(data + 3 + tableBytes, data + size);
  DrawIntoField();
  StartEffect(std::move(table), std::move(bytes), data[0] & 3);
  if (effectPhase == kEffectWaiting) {
    effectPhase = kEffectPlaying;
    for (int frame = 0; frame < 10000 && effectPhase == kEffectPlaying; ++frame) PlayEffectFrame();
    if (effectPhase != kEffectEnded) std::abort();
  }
  FreeEffect();
  effectPhase = 0;
  noApproachEffect = 0;
  battleField.swap(field);
  SetSpriteBlock(nullptr, nullptr);
  return 0;
}
