#pragma once
// The world effects' image sets, drawn over the map and by the game start.
// So far the loading bar's frame: "Misc\LdBar.tbl" with "Misc\LdBar.dat",
// loaded at the title's set-up and prepared with the effects' shadow count.
#include "core/bytes.h"
#include "core/types.h"

namespace velqara {

inline constexpr u32 kEffectShadowCount = 4;

// Reads the loading bar's data file, then its table file, and prepares the
// set; a missing file writes its debug line and leaves no frame.
bool LoadLoadingBarSet();
// The frame picture: the start of the set's data block, a compact sprite
// drawn by its top-left corner; empty while the set is not loaded.
ByteSpan LoadingBarFrame();

// Tests: forget every effect set.
// Where the special arrival effect plays: a map exit stores the leader's map
// pixel here.
extern u32 arrivalPixelX, arrivalPixelY;
void SetArrivalPoint(u32 px, u32 py);

void ResetWorldEffects();

// The story's effects: the sets the script loads and plays, the shared 60 ms
// effect clock, the players (1 while running, 0 at the end) and the drawing
// at a map pixel.
enum class EffectSet : u8 { Shadow, LoadingBar, RotatingLight, RotatingFigure, Bomb, Blood, Show, BigBomb };
bool LoadEffectSet(EffectSet set);
void ResetEffectClock();
bool EffectTick();
u32 AdvanceBomb();
u32 AdvanceBlood();
u32 AdvanceShadow();
u32 AdvanceShow();  // also the big bomb's player
void DrawBomb(u32 ex, u32 ey);
void DrawBlood(u32 ex, u32 ey);
void DrawShow(u32 ex, u32 ey);
void DrawBigBomb(u32 ex, u32 ey);
void SetShadowCell(u32 x, u32 y);
void DrawShadow();

}  // namespace velqara
