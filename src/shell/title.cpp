#include "shell/title.h"

#include "core/clock.h"
#include "core/debug.h"
#include "gfx/panels.h"
#include "gfx/pixel_layout.h"
#include "gfx/screen.h"
#include "gfx/sprite.h"
#include "gfx/text.h"
#include "media/sound.h"
#include "shell/app.h"
#include "game/game_state.h"
#include "game/input.h"
#include "shell/game_modes.h"
#include "game/modes.h"
#include "world/world_cursor.h"
#include "ui/data/tables.h"
#include "ui/base/interface.h"
#include "ui/data/text_samples.h"
#include "world/effects.h"
#include "world/map.h"
#include "world/save_game.h"
#include "ui/game/menu_common.h"

namespace velqara {
namespace {

i32 startLoadSlot = 0;

void PlaceholderFrame() {
  if (pagePixels == nullptr) return;
  u16* window = pagePixels + kScreenWindowOffset / 2;
  const u32 t = TimeGetTime();
  // A diagonal gradient from deep blue to warm orange.
  for (u32 y = 0; y < kScreenHeight; ++y) {
    u16* row = window + y * (kPagePitch / 2);
    for (u32 x = 0; x < kScreenWidth; ++x) {
      const u32 k = (x + y) * 255 / (kScreenWidth + kScreenHeight - 2);
      row[x] = static_cast<u16>(PackColour(32 + k * 3 / 4, 24 + k / 2, 96 - k * 80 / 255));
    }
  }
  // A band that sweeps down once every four seconds.
  const u32 band = (t / 16) % kScreenHeight;
  for (u32 y = band; y < band + 8 && y < kScreenHeight; ++y) {
    u16* row = window + y * (kPagePitch / 2);
    for (u32 x = 0; x < kScreenWidth; ++x) row[x] = static_cast<u16>(PackColour(240, 220, 160));
  }
  // A panel with the built-in text, and the loading bar as the game start
  // draws it, filling and starting over, with its percentage beside it.
  DrawPanel(150, 150, 340, 150, window, kPageWidth, 12, 10, 30, 0);
  DrawText(188, 170, "Velqara", window, kPageWidth);
  DrawTextColour(188, 196, "engine foundation: frames run", window, kPageWidth, 63, 60, 40);
  static u32 progress = 0;
  progress = progress >= 150 ? 2 : progress + 2;
  const ByteSpan frame = LoadingBarFrame();
  if (!frame.empty()) DrawPaletteSpriteAt(242, 242, frame, window, kPageWidth);
  DrawBevelBar(245, 245, static_cast<i32>(progress), 20, window, kPageWidth, 32, 30, 60);
  DrawDigitsSmall(400, 247, progress * 100 / 150, window, kPageWidth, 0xFAFAAA);
  DrawText(400 + (progress * 100 / 150 >= 100 ? 24 : progress * 100 / 150 >= 10 ? 16 : 8), 247, "%",
           window, kPageWidth);

  DrawPrinterSamples();

  // A cross-hair marker under the mouse, drawn inside the screen window.
  const u16 white = static_cast<u16>(PackColour(255, 255, 255));
  const u16 red = static_cast<u16>(PackColour(220, 30, 30));
  for (i32 d = -12; d <= 12; ++d) {
    for (i32 w = -1; w <= 1; ++w) {
      const u16 c = (w == 0) ? red : white;
      const i32 hx = cursorPointX + d, hy = cursorPointY + w;
      const i32 vx = cursorPointX + w, vy = cursorPointY + d;
      if (hx >= 0 && hx < 640 && hy >= 0 && hy < 480) window[hy * 1280 + hx] = c;
      if (vx >= 0 && vx < 640 && vy >= 0 && vy < 480) window[vy * 1280 + vx] = c;
    }
  }
  // Last, the interface: an open form and its cursor on top.
  InterfaceFrame();
}

}  // namespace


void TitleSetUp() {
  LoadWorldCursor();
  LoadStageNames();
  LoadTables(0);
  // The sounds load once a run: a return to the title comes back here with
  // its music already playing.
  if (!Sounds().enabled) {
    LoadAllSounds();
    EnableSounds();
    DebugPrint("Sound Volume = %d\n", GetSlotVolume(0));
  }
  LoadEffectSet(EffectSet::Shadow);
  LoadLoadingBarSet();
  LoadEffectSet(EffectSet::RotatingLight);
  LoadEffectSet(EffectSet::RotatingFigure);
}

void StartOnMap() {
  newGameChoice = 1;
  TitleSetUp();
  frameCallback = &GameStart;
  GameStart();
}

void StartFromSave() {
  TitleSetUp();
  newGameFlag = 0;
  if (ReadSaveHeader(startLoadSlot) == 0) {
    // The slot was checked at start-up; a file gone since starts the title.
    newGameFlag = 1;
    TitleInit();
    return;
  }
  loadSlot = startLoadSlot;
  ApplySettings();
  frameCallback = &GameStart;
  GameStart();
}

void SetStartLoadSlot(i32 slot) { startLoadSlot = slot; }

void TitleInit() {
  static const bool named = (RegisterModeName(&PlaceholderFrame, "Placeholder"), true);
  (void)named;
  TitleSetUp();
  frameCallback = &PlaceholderFrame;
  PlaceholderFrame();
}

void ReleaseTitleMenu() {}

}  // namespace velqara
