/*
 * Holds one image set for each EffectSet, plus the frame counters and anchor points that play the
 * effects on the map. LoadEffectSet reads a set's table and data files and restarts its counter.
 * The Advance functions move their counters only on ticks of a shared effect clock, which ticks at
 * most once every kEffectStepMs. The Draw functions turn an anchor map pixel into a page point and
 * blend the current frame onto the page, added or shadowed. Show and BigBomb share one counter,
 * and the arrival effect runs two. ResetWorldEffects returns all of this to its start values.
 */
#include "world/effects.h"

#include <array>

#include "core/clock.h"
#include "core/debug.h"
#include "game/display_handles.h"
#include "gfx/image_formats.h"
#include "gfx/screen.h"
#include "gfx/sprite.h"
#include "world/map.h"
#include "world/view.h"
#include "world/world_release.h"

namespace velqara {
namespace {

// In the order of EffectSet.
constexpr std::array<EffectSetFiles, kEffectSetCount> kFiles = {{
    {"Misc\\ShadowT.dc", "Misc\\ShadowD.dc", "Open ShaData Image Data File Error !",
     "Open ShaTab Image Table File Error !"},
    {"Misc\\LdBar.tbl", "Misc\\LdBar.dat", "Open LdBarData Image Data File Error !",
     "Open LdBarTab Image Table File Error !"},
    {"Misc\\RotLight.tbl", "Misc\\RotLight.dat", "Open RotLightDat Image Data File Error !",
     "Open RotLightTab Image Table File Error !"},
    {"Misc\\RotRole.tbl", "Misc\\RotRole.dat", "Open RotRoleDat Image Data File Error !",
     "Open RotRoleTab Image Table File Error !"},
    {"Misc\\Bomb.tab", "Misc\\Bomb.dat", "Open BombDat Image Data File Error !",
     "Open BombTab Image Table File Error !"},
    {"Misc\\Blood.tab", "Misc\\Blood.dat", "Open BloodDat Image Data File Error !",
     "Open BloodTab Image Table File Error !"},
    {"Misc\\Show.tab", "Misc\\Show.dat", "Open ShowDat Image Data File Error !",
     "Open ShowTab Image Table File Error !"},
    {"Misc\\BigBomb.tab", "Misc\\Bigbomb.dat", "Open BigBombDat Image Data File Error !",
     "Open BigBombTab Image Table File Error !"},
}};

// Indexed by the EffectSet value, in the same order as kFiles.
std::array<ImageSet, kEffectSetCount> sets;

ImageSet& SetOf(EffectSet s) { return sets[static_cast<std::size_t>(s)]; }

// A point this far outside the page is not drawn at all: nothing of a
// sprite placed there can reach the page, and its row arithmetic stays small.
constexpr i64 kFarOff = i64{1} << 24;

enum class Blend { Add, Shadowed };

// Frame `frame` of the set with its reference point at map pixel (ex, ey).
void DrawEffectFrame(EffectSet s, u32 frame, u32 ex, u32 ey, Blend blend) {
  if (pagePixels == nullptr) return;
  bool plain = false;
  const ByteSpan picture = SetOf(s).Picture(frame, &plain);
  if (picture.empty() || plain) return;
  const PagePoint at = MapPixelToPage(ex, ey);
  if (at.x < -kFarOff || at.x > kFarOff || at.y < -kFarOff || at.y > kFarOff) return;
  // The bounds check above keeps both values within plus or minus 2^24, so they fit in i32.
  const i32 x = static_cast<i32>(at.x), y = static_cast<i32>(at.y);
  if (blend == Blend::Shadowed) DrawPaletteSpriteShadowed(x, y, picture, pagePixels, kPageWidth);
  else DrawPaletteSpriteAdd(x, y, picture, pagePixels, kPageWidth);
}

// The player's step: the counter moves on an effect tick, then its end:
// at `frames` it goes back to `restart` and the effect reports its end.
bool Step(u8& counter, u8 frames, u8 restart) {
  // When a tick is due the counter moves by one, and only once per call.
  if (EffectTick()) counter = static_cast<u8>(counter + 1);
  if (counter < frames) return true;
  // Bomb, Shadow and Show restart at 0 and loop. Blood restarts at kBloodFrames, so after its end
  // it keeps returning false until it is reloaded.
  counter = restart;
  return false;
}

}  // namespace

u8 shadowFrame = 0, lightFrame = 0, figureFrame = 0, bombFrame = 0, bloodFrame = 0, showFrame = 0;
u32 effectClockLast = 0, effectClockNow = 0;
u32 shadowPixelX = 0, shadowPixelY = 0;
u32 arrivalPixelX = 0, arrivalPixelY = 0;

const EffectSetFiles& FilesOfEffectSet(EffectSet set) {
  // The modulo keeps any value inside kFiles.
  return kFiles[static_cast<std::size_t>(set) % kEffectSetCount];
}

bool LoadEffectSet(EffectSet set) {
  // A value outside the enum loads nothing.
  if (static_cast<u32>(set) >= kEffectSetCount) return false;
  const EffectSetFiles& f = FilesOfEffectSet(set);
  const ImageSetLoad r = LoadImageSetPair(SetOf(set), f.data, f.table, pixelLayoutFlag, kEffectShadowCount);
  if (r == ImageSetLoad::NoData) DebugPrint("%s", f.missingData);
  if (r == ImageSetLoad::NoTable) DebugPrint("%s", f.missingTable);
  // A set loaded again plays again from its first frame.
  switch (set) {
    case EffectSet::Shadow: shadowFrame = 0; break;
    case EffectSet::LoadingBar: break;
    case EffectSet::RotatingLight: lightFrame = 0; break;
    case EffectSet::RotatingFigure: figureFrame = 0; break;
    case EffectSet::Bomb: bombFrame = 0; break;
    case EffectSet::Blood: bloodFrame = 0; break;
    case EffectSet::Show:
    case EffectSet::BigBomb: showFrame = 0; break;
  }
  // The counter restarts even when loading fails; the result is true only when both files loaded.
  return r == ImageSetLoad::Ok;
}

void FreeEffectSets() {
  for (ImageSet& s : sets) s.Clear();
}

void ReleaseWorldEffects() { FreeEffectSets(); }

bool LoadLoadingBarSet() { return LoadEffectSet(EffectSet::LoadingBar); }

ByteSpan LoadingBarFrame() {
  const ImageSet& bar = SetOf(EffectSet::LoadingBar);
  // When the set is not ready the span is empty.
  return bar.ready ? ByteSpan(bar.data) : ByteSpan();
}

void ResetEffectClock() { effectClockLast = effectClockNow = TimeGetTime(); }

bool EffectTick() {
  effectClockNow = ClockReading(effectClockLast, TimeGetTime());
  // The last reading moves only on a tick, so time builds up across calls until a step is due.
  if (effectClockNow - effectClockLast < kEffectStepMs) return false;
  effectClockLast = effectClockNow;
  return true;
}

bool AdvanceBomb() { return Step(bombFrame, kBombFrames, 0); }
bool AdvanceBlood() { return Step(bloodFrame, kBloodFrames, kBloodFrames); }
bool AdvanceShadow() { return Step(shadowFrame, kShadowFrames, 0); }
bool AdvanceShow() { return Step(showFrame, kShowFrames, 0); }

void DrawBomb(u32 ex, u32 ey) { DrawEffectFrame(EffectSet::Bomb, bombFrame, ex, ey, Blend::Add); }
void DrawBlood(u32 ex, u32 ey) { DrawEffectFrame(EffectSet::Blood, bloodFrame, ex, ey, Blend::Add); }
void DrawShow(u32 ex, u32 ey) { DrawEffectFrame(EffectSet::Show, showFrame, ex, ey, Blend::Shadowed); }
// BigBomb draws with showFrame, so it moves only when AdvanceShow is called.
void DrawBigBomb(u32 ex, u32 ey) { DrawEffectFrame(EffectSet::BigBomb, showFrame, ex, ey, Blend::Add); }

void SetShadowCell(u32 x, u32 y) {
  const MapPixel p = CellToPixel(x, y);
  shadowPixelX = p.x;
  shadowPixelY = p.y;
  // A new shadow position plays the shadow again from frame 0.
  shadowFrame = 0;
}

void DrawShadow() { DrawEffectFrame(EffectSet::Shadow, shadowFrame, shadowPixelX, shadowPixelY, Blend::Add); }

void SetArrivalPoint(u32 px, u32 py) {
  arrivalPixelX = px;
  arrivalPixelY = py;
  lightFrame = figureFrame = 0;
}

void DrawArrival() {
  DrawEffectFrame(EffectSet::RotatingFigure, figureFrame, arrivalPixelX, arrivalPixelY, Blend::Add);
  DrawEffectFrame(EffectSet::RotatingLight, lightFrame, arrivalPixelX, arrivalPixelY, Blend::Add);
}

bool AdvanceArrival() {
  if (EffectTick()) {
    figureFrame = static_cast<u8>(figureFrame + 1);
    lightFrame = static_cast<u8>(lightFrame + 1);
  }
  // The figure loops by itself. Only the light's wrap ends the arrival, and both counters return
  // to 0 at that point.
  if (figureFrame >= kArrivalFrames) figureFrame = 0;
  if (lightFrame < kArrivalFrames) return true;
  lightFrame = 0;
  return false;
}

void ResetWorldEffects() {
  // Unlike FreeEffectSets, each set is replaced by a new default-constructed one.
  for (ImageSet& s : sets) s = ImageSet();
  shadowFrame = lightFrame = figureFrame = bombFrame = bloodFrame = showFrame = 0;
  effectClockLast = effectClockNow = 0;
  shadowPixelX = shadowPixelY = 0;
  arrivalPixelX = arrivalPixelY = 0;
}

}  // namespace velqara
