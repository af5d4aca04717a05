/*
 * Darkens, clears and mixes over the screen window through the sprite library's FadeRect and
 * DrawPlainPictureAlpha, and drives the game's fades one pass at a time. The caller keeps the
 * level (and, for a flash, the step) between passes and calls again each frame. The map, battle
 * and title steps answer true while the fade goes on; the script and flash steps answer true once
 * it is done.
 */
#include "gfx/transitions.h"

#include <cstring>

#include "gfx/screen.h"
#include "gfx/sprite.h"

namespace velqara {
namespace {
// The window offset is counted in bytes, so it is halved to index 16-bit pixels.
u16* Window(u16* page) { return page + kScreenWindowOffset / 2; }
}  // namespace

void DarkenScreenWindow(u16* page, u32 level) {
  if (page == nullptr) return;
  FadeRect(0, 0, kScreenWidth, kScreenHeight, Window(page), kPageWidth, level);
}

void ClearScreenWindow(u16* page) {
  if (page == nullptr) return;
  std::memset(Window(page), 0, kScreenWindowOffset);
}

void MixOverScreenWindow(u16* page, ByteSpan picture, u32 level) {
  if (page == nullptr) return;
  DrawPlainPictureAlpha(0, 0, picture, Window(page), kPageWidth, level);
}

bool StepMapChangeFade(u16* page, i32& fadeLevel) {
  fadeLevel += 3;
  if (fadeLevel >= 41) return false;
  DarkenScreenWindow(page, static_cast<u32>(fadeLevel));
  return true;
}

bool StepBattleFade(u16* page, i32& fadeLevel) {
  fadeLevel += 3;
  if (fadeLevel > 40) return false;
  DarkenScreenWindow(page, static_cast<u32>(fadeLevel));
  return true;
}

bool StepTitleFade(u16* page, i32& level) {
  level += 2;
  if (level >= 41) return false;
  DarkenScreenWindow(page, static_cast<u32>(level));
  return true;
}

void RunGameStartFadeIn(u16* page, const std::function<void()>& drawWorld,
                        const std::function<void()>& present) {
  // Twenty passes; even the first, at 60, leaves only 4/64 of each channel.
  for (i32 level = 60; level >= 3; level -= 3) {
    if (drawWorld) drawWorld();
    DarkenScreenWindow(page, static_cast<u32>(level));
    if (present) present();
  }
}

bool StepScriptFadeIn(u16* page, i32& level) {
  if (level > 0) DarkenScreenWindow(page, static_cast<u32>(level));
  // From 50 the window is darkened at 50, 48, ..., 2; the pass that brings the level to 0, the
  // 25th, answers true.
  level -= 2;
  if (level > 0) return false;
  level = 0;
  return true;
}

bool StepScriptFadeOut(u16* page, i32& level) {
  if (level > 0) DarkenScreenWindow(page, static_cast<u32>(level));
  level += 1;
  if (level < 50) return false;
  ClearScreenWindow(page);
  level = 0;
  return true;
}

bool StepFlash(u16* page, ByteSpan picture, u8& level, u8& step) {
  // Starting from step 0 and level 0, the level runs 1, 3, 6, 10, ..., 55, 66, so the eleventh
  // pass ends the flash.
  step = static_cast<u8>(step + 1);
  level = static_cast<u8>(level + step);
  MixOverScreenWindow(page, picture, level);
  return level >= 63;
}

}  // namespace velqara
