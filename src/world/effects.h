#pragma once
// The world effects: short sprite animations drawn over the map (a shadow,
// explosions, blood, a show effect, the rotating light and figure of the
// special arrival), and the image set holding the loading bar's frame.
//
// Each effect is one image set (a table file with a data file, prepared
// with the effects' shadow count) and a frame counter; every counter steps
// on one shared 60 ms effect clock. The show and the big bomb step one
// counter between them. The story script places the effects and calls their
// players each frame until they report the end; the map change drives the
// arrival.
#include "core/bytes.h"
#include "core/types.h"

namespace velqara {

inline constexpr u32 kEffectShadowCount = 4;
inline constexpr u32 kEffectStepMs = 60;

enum class EffectSet : u8 { Shadow, LoadingBar, RotatingLight, RotatingFigure, Bomb, Blood, Show, BigBomb };
inline constexpr u32 kEffectSetCount = 8;

// Where a set's two files live and the debug lines their absence writes.
struct EffectSetFiles {
  const char* table;
  const char* data;
  const char* missingData;
  const char* missingTable;
};
const EffectSetFiles& FilesOfEffectSet(EffectSet set);

// The number of steps each player runs before it reports its end.
inline constexpr u8 kShadowFrames = 27;       // then back to 0
inline constexpr u8 kArrivalFrames = 17;      // the light's end ends the arrival; the figure cycles
inline constexpr u8 kBombFrames = 25;         // then back to 0
inline constexpr u8 kBloodFrames = 30;        // then stays on 30
inline constexpr u8 kShowFrames = 20;         // show and big bomb, then back to 0

// The frame counters (the show's serves the big bomb too).
extern u8 shadowFrame, lightFrame, figureFrame, bombFrame, bloodFrame, showFrame;
// The shared effect clock, in clock milliseconds.
extern u32 effectClockLast, effectClockNow;
// Where the shadow and the arrival are drawn, in map pixels.
extern u32 shadowPixelX, shadowPixelY;
extern u32 arrivalPixelX, arrivalPixelY;

// Reads the set's data file, then its table file, and prepares the set; a
// missing file writes its debug line and leaves the set empty (nothing of it
// is drawn). Either way the set's effect starts again from its first frame.
bool LoadEffectSet(EffectSet set);
// At shutdown: frees every set's table and data.
void FreeEffectSets();

// The loading bar's set, loaded at the title's set-up.
bool LoadLoadingBarSet();
// The frame picture: the start of the set's data block, a compact sprite
// drawn by its top-left corner; empty while the set is not loaded.
ByteSpan LoadingBarFrame();

// Both clock fields = now.
void ResetEffectClock();
// True, restarting the clock, once 60 ms have passed since the last step; a
// clock reading below the stored time counts as no time passed.
bool EffectTick();

// The players: on an effect tick the counter steps; then its end test.
// True while the effect runs, false at its end.
bool AdvanceBomb();
bool AdvanceBlood();
bool AdvanceShadow();
bool AdvanceShow();  // the big bomb's player too

// Draw the current frame at map pixel (ex, ey), placed as characters are.
void DrawBomb(u32 ex, u32 ey);
void DrawBlood(u32 ex, u32 ey);
void DrawShow(u32 ex, u32 ey);
void DrawBigBomb(u32 ex, u32 ey);

// Places the shadow on a cell; it starts again from its first frame.
void SetShadowCell(u32 x, u32 y);
void DrawShadow();

// Where the arrival plays, in map pixels; a new arrival starts from the
// first frames of the light and the figure.
void SetArrivalPoint(u32 px, u32 py);
// The rotating figure's frame, then the rotating light's, at the arrival point.
void DrawArrival();
// On an effect tick both frames step, the figure cycling; false (and the
// light back on 0) when the light has shown its 17 frames.
bool AdvanceArrival();

// Tests: forget every effect set, counter and position.
void ResetWorldEffects();

}  // namespace velqara
