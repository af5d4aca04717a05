// Picture and list buttons: the button files, the animation through each
// state's frames, the picture a state shows, the label band and texts in
// the screen window whichever draw page is current, list lines and their
// highlight, and the hit test.
#include "ui/base/button.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "content/images.h"
#include "core/clock.h"
#include "core/debug.h"
#include "gfx/draw_page.h"
#include "gfx/pixel_layout.h"
#include "font_fixtures.h"
#include "test_support.h"
#include "ui/data/fonts.h"

namespace velqara {
namespace {

using testing::NumberedFont;

// A virtual clock reading at which the label band is black (its pulse at 0).
constexpr u32 kDarkBandMs = 1024;

class Buttons : public ::testing::Test {
 protected:
  void SetUp() override {
    wasVirtual_ = VirtualClockActive();
    UseVirtualClock(kDarkBandMs);
    ClearDebugLines();
    DetectPixelLayout(0xF800, 0x07E0, 0x001F);
    // The game's draw pages: 1 the whole page (current), 0 the screen window.
    u8* pixels = reinterpret_cast<u8*>(page_.pixels().data());
    ASSERT_EQ(DefineDrawPage(1, pixels, 2560, 2560, 960), 1);
    ASSERT_EQ(DefineDrawPageView(1, 0, 480, 0, 640, 480), 1);
    ASSERT_EQ(SelectDrawPage(1), 1);
    ResetTextPrinters();
    for (const PrinterFonts& spec : kPrinterFonts) {
      TextPrinter& p = *PrinterForSize(spec.size);
      const u32 bits = spec.kind == 0 ? 1 : 4;
      ASSERT_EQ(LoadFontBytes(p, 0, NumberedFont(bits, spec.singleWidth, spec.singleHeight, 95), spec.singleWidth,
                              spec.singleHeight, spec.kind), 1);
      p.charSpacing = spec.charSpacing;
    }
  }
  void TearDown() override {
    ResetTextPrinters();
    FreeAllDrawPages();
    ResetPixelLayout();
    if (!wasVirtual_) UseRealClock();
  }

  u16 At(int x, int y) { return page_.window()[y * 1280 + x]; }
  // The glyph of the numbered fonts whose top-left lies at (x, y) of the
  // screen window, -1 for none.
  int GlyphAt(int x, int y, u32 w) {
    return testing::NumberedGlyphAt(x, y, w, [this](int i, int j) { return At(i, j) != 0; });
  }
  int InkedIn(int x, int y, int w, int h) {
    int n = 0;
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) n += At(i, j) != 0;
    return n;
  }

  static Button PictureButton(std::array<u8, 4> frames) {
    Button b;
    ResetButton(b);
    b.kind = kPictureButton;
    b.stateFrames = frames;
    return b;
  }
  static Button ListButton(const char* label, u32 value1, u32 value2) {
    Button b;
    ResetButton(b);
    b.kind = kListButton;
    b.x = 100;
    b.y = 200;
    b.width = 188;
    b.height = 24;
    b.visible = 1;
    b.availability = kButtonEnabled;
    std::strcpy(b.label.data(), label);
    b.value1 = value1;
    b.value2 = value2;
    return b;
  }

  testing::DrawingPage page_;
  bool wasVirtual_ = false;
};

TEST_F(Buttons, AnimationStepsEvery120MsThroughTheStatesFrames) {
  // Under the mouse, frames (x, 4, 4, 6) show pictures 8..13, then 8 again.
  Button b = PictureButton({9, 4, 4, 6});
  b.state = kButtonHot;
  std::vector<u16> shown;
  for (int step = 0; step < 7; ++step) {
    DrawButton(b, 10, 10, page_.window());
    shown.push_back(b.picture);
    AdvanceVirtualClock(119);
    AnimateButton(b);
    ASSERT_EQ(b.picture, shown.back()) << "no step before 120 ms";
    AdvanceVirtualClock(1);
    AnimateButton(b);
  }
  EXPECT_EQ(shown, (std::vector<u16>{8, 9, 10, 11, 12, 13, 8}));

  // The other states: state 0 from picture 0, state 1 after state 0's.
  struct Case {
    u16 state;
    u16 frame;
    u16 picture;
  } cases[] = {{kButtonNormal, 3, 3}, {kButtonAlternate, 0, 4}, {kButtonAlternate, 3, 7}};
  for (const Case& c : cases) {
    b.state = c.state;
    b.frame = c.frame;
    DrawButton(b, 10, 10, page_.window());
    EXPECT_EQ(b.picture, c.picture) << c.state << " " << c.frame;
  }
}

TEST_F(Buttons, AFrameWrapsWhenItReachesOrHasPassedItsStatesCount) {
  struct Case {
    const char* what;
    std::array<u8, 4> frames;
    u16 state;
    u16 frame;
    u16 after;
  } cases[] = {
      {"a count of 0 counts as 1", {0, 0, 0, 0}, kButtonNormal, 0, 0},
      {"the last frame wraps", {0, 4, 4, 6}, kButtonNormal, 3, 0},
      {"a frame left over from a longer state", {0, 4, 4, 6}, kButtonNormal, 5, 0},
      {"a frame past a count of 0", {0, 4, 0, 6}, kButtonAlternate, 2, 0},
      {"a middle frame steps on", {0, 4, 4, 6}, kButtonHot, 4, 5},
  };
  for (const Case& c : cases) {
    Button b = PictureButton(c.frames);
    b.state = c.state;
    b.frame = c.frame;
    AdvanceVirtualClock(120);
    AnimateButton(b);
    EXPECT_EQ(b.frame, c.after) << c.what;
  }
  // List buttons do not animate.
  Button list = ListButton("A", 0, 0);
  list.stateFrames = {0, 4, 4, 4};
  AdvanceVirtualClock(120);
  AnimateButton(list);
  EXPECT_EQ(list.frame, 0);
}

TEST_F(Buttons, PicturesComeFromTheButtonFilesAndAMissingOneDrawsNone) {
  testing::ScratchDataDir dir("buttons");
  // Two 6 x 4 pictures in different colours; their animation list gives
  // state 0 three frames, so frame 2 names a picture the set lacks.
  const content::Palette555 palette =
      content::PaletteFromRgb(std::vector<content::Rgb>{{0, 0, 0}, {255, 0, 0}, {0, 255, 0}});
  std::vector<content::SetPicture> pictures;
  for (u8 index : {1, 2}) pictures.push_back({content::EncodePaletteSprite(content::IndexedImage(6, 4, index), palette, 0, 0)});
  dir.Write("ui/btd00006", content::BuildImageSetSingle(pictures));
  const std::vector<u8> frames = {7, 3, 1, 1, 5, 5, 5, 5};
  dir.WriteText("ui/ani00006", content::EncodeAnimationList(frames));

  Button b = PictureButton({});
  ASSERT_TRUE(LoadButtonImages(b, 6));
  ASSERT_TRUE(LoadButtonAnimation(b, 6));
  EXPECT_EQ(b.stateFrames, (std::array<u8, 4>{7, 3, 1, 1}));
  const u16 red = Convert555To565(content::To555({255, 0, 0}));
  const u16 green = Convert555To565(content::To555({0, 255, 0}));
  const u16 expected[] = {red, green, 0};
  for (u16 frame = 0; frame < 3; ++frame) {
    std::fill(page_.pixels().begin(), page_.pixels().end(), 0);
    b.frame = frame;
    DrawButton(b, 40, 40, page_.window());
    EXPECT_EQ(At(40, 40), expected[frame]) << frame;
    EXPECT_EQ(At(45, 43), expected[frame]) << frame;
    EXPECT_EQ(InkedIn(40, 40, 6, 4), frame < 2 ? 24 : 0) << frame;
  }

  // Without the files: the debug lines, no pictures, and drawing leaves the
  // picture out but still draws the band.
  Button missing = PictureButton({0, 2, 2, 2});
  EXPECT_FALSE(LoadButtonImages(missing, 7));
  EXPECT_FALSE(LoadButtonAnimation(missing, 7));
  EXPECT_TRUE(DebugHasLine("Open BUTTON Image Data File Error !"));
  EXPECT_TRUE(DebugHasLine("Open Animation File Error !"));
  EXPECT_EQ(missing.stateFrames, (std::array<u8, 4>{0, 2, 2, 2}));
  std::fill(page_.pixels().begin(), page_.pixels().end(), 0);
  AdvanceVirtualClock(300);  // the band is lit
  DrawButton(missing, 40, 40, page_.window());
  EXPECT_EQ(InkedIn(40, 40, 32, 16), 0);
  EXPECT_GT(InkedIn(72, 56, 80, 20), 0);
}

TEST_F(Buttons, TheLabelLandsInTheScreenWindowWhicheverPageIsCurrent) {
  Button b = PictureButton({0, 1, 1, 1});
  std::strcpy(b.label.data(), "AB");
  for (int page : {1, 0}) {
    ASSERT_EQ(SelectDrawPage(page), 1);
    std::fill(page_.pixels().begin(), page_.pixels().end(), 0);
    DrawButton(b, 100, 50, page_.window());
    EXPECT_EQ(GlyphAt(134, 67, 9), 'A' - 32) << "page " << page;
    EXPECT_EQ(GlyphAt(143, 67, 9), 'B' - 32) << "page " << page;
    // Nothing in the page's hidden rows above the window.
    EXPECT_TRUE(std::all_of(page_.pixels().begin(), page_.pixels().begin() + 1280 * 480, [](u16 p) { return p == 0; }));
  }
  // The label's colour follows the state: white, red, pink.
  struct Case {
    u16 state;
    u32 r, g, b;
  } cases[] = {{kButtonNormal, 255, 255, 255}, {kButtonAlternate, 255, 32, 32}, {kButtonHot, 250, 200, 250}};
  for (const Case& c : cases) {
    b.state = c.state;
    std::fill(page_.pixels().begin(), page_.pixels().end(), 0);
    DrawButton(b, 100, 50, page_.window());
    EXPECT_EQ(At(135, 67), PackColour(c.r, c.g, c.b)) << c.state;  // glyph 33 inks its second pixel
  }
}

TEST_F(Buttons, ListLinesShowTheirNumbersAndTheHighlight) {
  const u16 white = static_cast<u16>(PackColour(255, 255, 255));
  const u16 grey = static_cast<u16>(PackColour(200, 200, 220));
  const u16 yellow = static_cast<u16>(PackColour(255, 255, 16));
  const u16 purple = static_cast<u16>(PackColour(156, 69, 231));

  // A zero value leaves its place empty; the other is printed.
  Button b = ListButton("A", 0, 7);
  DrawButton(b, b.x, b.y, page_.window());
  EXPECT_EQ(GlyphAt(100, 200, 8), 'A' - 32);
  EXPECT_EQ(InkedIn(230, 200, 40, 16), 0);
  EXPECT_EQ(GlyphAt(280, 200, 8), '7' - 32);
  EXPECT_EQ(At(101, 200), white);  // glyph 33 inks its second pixel

  b.value1 = 30;
  b.value2 = 0;
  std::fill(page_.pixels().begin(), page_.pixels().end(), 0);
  DrawButton(b, b.x, b.y, page_.window());
  EXPECT_EQ(GlyphAt(230, 200, 8), '3' - 32);
  EXPECT_EQ(GlyphAt(239, 200, 8), '0' - 32);
  EXPECT_EQ(InkedIn(280, 200, 40, 16), 0);

  struct Case {
    const char* what;
    u32 availability;
    u16 state;
    u16 ink;
    int highlightX, highlightY, highlightW, highlightH;  // 0 width: none
  } cases[] = {
      {"greyed", kButtonGreyed, kButtonNormal, grey, 0, 0, 0, 0},
      {"hot", kButtonEnabled, kButtonHot, yellow, 98, 198, 192, 28},
      {"hot and greyed", kButtonGreyed, kButtonHot, grey, 80, 198, 188, 24},
  };
  for (const Case& c : cases) {
    std::fill(page_.pixels().begin(), page_.pixels().end(), 0);
    b.availability = c.availability;
    b.state = c.state;
    DrawButton(b, b.x, b.y, page_.window());
    EXPECT_EQ(At(101, 200), c.ink) << c.what;
    if (c.highlightW == 0) {
      EXPECT_EQ(At(99, 199), 0) << c.what;
      continue;
    }
    const int right = c.highlightX + c.highlightW - 1, bottom = c.highlightY + c.highlightH - 1;
    EXPECT_EQ(At(c.highlightX, c.highlightY), purple) << c.what;
    EXPECT_EQ(At(right, bottom), purple) << c.what;
    EXPECT_NE(At(right + 1, bottom), purple) << c.what;
    EXPECT_NE(At(right, bottom + 1), purple) << c.what;
  }

  // Not drawn: hidden, invisible, or in the state that only pictures have.
  struct Off {
    const char* what;
    u32 availability, visible;
    u16 state;
  } off[] = {{"hidden", kButtonHidden, 1, kButtonNormal},
             {"not visible", kButtonEnabled, 0, kButtonHot},
             {"state 1", kButtonEnabled, 1, kButtonAlternate}};
  for (const Off& o : off) {
    std::fill(page_.pixels().begin(), page_.pixels().end(), 0);
    b.availability = o.availability;
    b.visible = o.visible;
    b.state = o.state;
    DrawButton(b, b.x, b.y, page_.window());
    EXPECT_TRUE(std::all_of(page_.pixels().begin(), page_.pixels().end(), [](u16 p) { return p == 0; })) << o.what;
  }
}

TEST_F(Buttons, HitTestTakesTheEdgesAndLeavesOnlyTheHitButtonHot) {
  // Two buttons that overlap on x 40..50, and a gap (a null entry).
  Button a, b, c;
  for (Button* p : {&a, &b, &c}) ResetButton(*p);
  a.x = 10, a.y = 10, a.width = 40, a.height = 20;
  b.x = 40, b.y = 10, b.width = 40, b.height = 20;
  c.x = 200, c.y = 100, c.width = 18, c.height = 18;
  Button* buttons[] = {&a, nullptr, &b, &c};
  struct Case {
    i32 mx, my;
    i32 hit;
  } cases[] = {
      {10, 10, 0},   {50, 30, 0},  {45, 20, 0},    // a's corners and the overlap: a first
      {51, 30, 2},   {80, 30, 2},  {81, 30, -1},  // right edge of b inclusive, one past it not
      {218, 118, 3}, {218, 119, -1}, {9, 10, -1},
      {-1, 10, -1},  // a negative coordinate reads as a large one
  };
  for (const Case& k : cases) {
    // Every button starts hot: only the hit one may stay so.
    for (Button* p : {&a, &b, &c}) p->state = kButtonHot;
    EXPECT_EQ(HitTestButtons(buttons, 4, k.mx, k.my), k.hit) << k.mx << "," << k.my;
    const Button* hot[] = {&a, nullptr, &b, &c};
    for (int i = 0; i < 4; ++i)
      if (hot[i]) EXPECT_EQ(hot[i]->state, i == k.hit ? kButtonHot : kButtonNormal) << k.mx << "," << k.my << " #" << i;
  }
  EXPECT_EQ(HitTestButtons(nullptr, 4, 10, 10), -1);
}

}  // namespace
}  // namespace velqara
