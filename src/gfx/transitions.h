#pragma once
// Whole-screen operations on the screen window of the virtual page
// (1280 x 960 pixels, pitch 1280; the window is columns 0..639 of rows
// 480..959): darkening by a level, clearing to black, mixing a full-screen
// picture over it, and the steps of the fades that the game modes drive.
#include <functional>

#include "core/bytes.h"
#include "core/types.h"

namespace velqara {

// Darkens the screen window: every channel x (64 - level)/64, rounded down.
void DarkenScreenWindow(u16* page, u32 level);
// Sets rows 480..959 of the page to 0 over their whole 1280-pixel width.
void ClearScreenWindow(u16* page);
// Mixes a plain picture over the screen window at (0, 0) by the alpha rule
// with level & 63.
void MixOverScreenWindow(u16* page, ByteSpan picture, u32 level);

// One pass of the fade-out before a map change: the level rises by 3; below
// 41 the window is darkened to it and the fade goes on (true); the pass that
// reaches 41 darkens nothing and ends it (false). Levels 3, 6, ..., 39.
bool StepMapChangeFade(u16* page, i32& fadeLevel);
// One pass of the fade-out before a battle: +3, darkened while at most 40.
bool StepBattleFade(u16* page, i32& fadeLevel);
// One pass of the title's fade-out: +2, darkened while below 41 (levels
// 2, 4, ..., 40; the 21st pass ends it).
bool StepTitleFade(u16* page, i32& level);
// The blocking fade-in of a game start: for levels 60, 57, ..., 3 the world
// is drawn, darkened to the level and presented.
void RunGameStartFadeIn(u16* page, const std::function<void()>& drawWorld,
                        const std::function<void()>& present);
// One pass of the script's fade-in: darken by the level, then 2 less; true
// (and the level 0) once it is 0 or less. It starts at 50.
bool StepScriptFadeIn(u16* page, i32& level);
// One pass of the script's fade-out: darken by the level, then 1 more; when
// it reaches 50 the window is cleared, the level is 0 and the fade is done.
bool StepScriptFadeOut(u16* page, i32& level);
// One pass of a flash: the step grows by one and the level by the step
// (both bytes, as the script keeps them); the picture is mixed at the level;
// true once the level is 63 or more (the caller drops the picture).
bool StepFlash(u16* page, ByteSpan picture, u8& level, u8& step);

}  // namespace velqara
