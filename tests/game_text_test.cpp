// The game's own texts on the world page: the loading bar's text, the event
// messages and the map-name label, printed with the 18-pixel printer in
// screen-window coordinates (page row = screen row + 480); and where the
// map-exit tooltip goes.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "content/big5.h"
#include "core/clock.h"
#include "font_fixtures.h"
#include "gfx/draw_page.h"
#include "gfx/pixel_layout.h"
#include "shell/app.h"
#include "shell/game_modes.h"
#include "game/game_state.h"
#include "ui/data/fonts.h"
#include "world/map.h"
#include "world/view.h"

namespace velqara {
namespace {

void NoPresent() {}

class GameText : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGameState();
    ResetShell();
    UseVirtualClock(10000);
    SetPresentHook(&NoPresent);
    DetectPixelLayout(0xF800, 0x07E0, 0x001F);
    pagePixels = page_.data();
    ASSERT_EQ(DefineDrawPage(1, reinterpret_cast<u8*>(page_.data()), 2560, 1280, 960), 1);
    ASSERT_EQ(SelectDrawPage(1), 1);
    ResetTextPrinters();
    ASSERT_EQ(LoadFontBytes(printer18, 0, testing::NumberedFont(4, 9, 18, 95), 9, 18, 1), 1);
    ASSERT_EQ(LoadFontBytes(printer18, 1, testing::NumberedFont(4, 18, 18, 4000), 18, 18, 1), 1);
    SetShadow(printer18, 0, 1);
    colour_ = static_cast<u16>(PackColour(250, 250, 170));
  }
  void TearDown() override {
    ResetTextPrinters();
    FreeAllDrawPages();
    ResetPixelLayout();
    ResetGameModes();
    ResetGameState();
    ResetShell();
    ResetMapState();
    UseRealClock();
  }

  // The glyph drawn in the message colour at screen (x, y).
  int GlyphAt(int x, int y, u32 w) const {
    return testing::NumberedGlyphAt(x, y + 480, w, [this](int i, int j) {
      return page_[static_cast<std::size_t>(j) * 1280 + static_cast<std::size_t>(i)] == colour_;
    });
  }

  std::vector<u16> page_ = std::vector<u16>(1280 * 960, 0);
  u16 colour_ = 0;
};

TEST_F(GameText, LoadingBarPrintsItsTextAboveTheBar) {
  EXPECT_EQ(content::Big5ToUtf8(kLoadingText), "載入資料中....");
  loadProgress = 6;
  LoadingBarTo(1, 245, 100, 10, 20);
  EXPECT_EQ(GlyphAt(276, 180, 18), Big5FontGlyph(0xB8, 0xFC));  // 載
  EXPECT_EQ(GlyphAt(276 + 18 * 5, 180, 9), '.' - 32);
}

TEST_F(GameText, EventMessagesArePrintedWhileTheyLast) {
  eventMessagePending = 1;
  currentEventType = 5;  // objects received: 得到物品: + the text
  eventMessageText = "x";
  eventMessageTick = TimeGetTime();
  DispatchEventMessage();
  EXPECT_EQ(GlyphAt(240, 200, 18), Big5FontGlyph(0xB1, 0x6F));  // 得
  EXPECT_EQ(GlyphAt(240 + 4 * 18 + 9, 200, 9), 'x' - 32);
  EXPECT_EQ(eventMessagePending, 1u);
}

TEST_F(GameText, MapLabelPrintsTheMapsName) {
  currentMap = std::make_unique<MapRecord>();
  std::memcpy(currentMap->name.data(), "\xAB\x43" "A", 3);  // 青A
  currentMap->nameLength = 2;
  showMapLabel = 1;
  DrawMapLabel();
  EXPECT_EQ(GlyphAt(26, 40, 18), Big5FontGlyph(0xAB, 0x43));
  EXPECT_EQ(GlyphAt(44, 40, 9), 'A' - 32);
  // A name that fills its 18 bytes still ends there.
  std::memset(currentMap->name.data(), 'A', currentMap->name.size());
  DrawMapLabel();
  EXPECT_EQ(GlyphAt(26 + 17 * 9, 40, 9), 'A' - 32);
}

TEST(ExitTooltip, StaysInsideTheScreenWindow) {
  struct Case {
    i32 mx, my;
    u32 chars;
    i32 x, y;
  } cases[] = {
      {300, 200, 4, 280, 170},  // 20 left of and 30 above the mouse
      {630, 200, 4, 560, 170},  // would pass the right edge: ends at 640
      {5, 10, 4, 0, 0},         // raised to the window's corner
      {300, 479, 4, 280, 449},  // just fits above the bottom
      {100, 500, 2, 80, 450},   // would reach below 480: row 450
  };
  for (const Case& c : cases) {
    const TooltipPlace at = ExitTooltipPlace(c.mx, c.my, c.chars);
    EXPECT_EQ(at.x, c.x) << c.mx << "," << c.my;
    EXPECT_EQ(at.y, c.y) << c.mx << "," << c.my;
  }
}

}  // namespace
}  // namespace velqara
