// The menus' pictures under Forms: the main menu, the status screen (with
// and without a companion) and its element-bar marker, the items screen with
// its category tabs, the save and load screen, the settings, the two
// pop-ups, the object list's scroll thumb and buttons.
//
// Every place where the engine prints a text or draws a highlight, a gauge,
// a slider or a bar is a calm dark well, laid out on the places the forms
// use (left, top = the form's corner):
// - main menu (238 x 241): rows (73, 13 + 37 k), 92 x 25, k = 0 .. 5;
// - settings (387 x 241): rows (73, 14 + 37 k), 87 x 25, sliders of ten
//   cells 14 apart from (161, 23 + 37 k), the OK button (138, 200), 112 x 24;
// - save and load (463 x 336): slots (104, 12 + 29 k), 256 x 25, k = 0 .. 9,
//   three buttons 85 apart from (104, 302), 85 x 25;
// - object actions (138 x 195): rows (6, 11 + 37 k), 126 x 25, k = 0 .. 4;
//   confirmation (122 x 83): rows (5, 10 + 37 k), 112 x 25;
// - status (640 x 480): the leader's portrait at (20, 24), panel (190, 30),
//   element bars (436, 76 + 37 i) 168 long, name (470, 36); the companion's
//   portrait (469, 235), panel (284, 241), bars (81, 286 + 37 i), name
//   (38, 247); the back button (258, 434)-(382, 463);
// - items (640 x 480): the header (33, 11) .. (283, 27), the member's strip
//   at (294, 10), five category tabs 52 wide every 53 from (26, 34), moves
//   (34 + 162 c, 92 + 24 r), the quick objects and the object list at
//   x 430 .. 580 (rows 17 + 28 k and 179 + 28 k), the scroll bar at
//   x 585 .. 620, y 169 .. 469, the description box (45, 311)-(338, 417), the
//   name tabs (50 + 106 m, 442) and the close button (262, 442), 80 x 28.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "content/ui_files.h"
#include "demo/demo.h"
#include "demo/menu_kit.h"

namespace velqara::demo {
namespace {

using namespace menu;
using paint::Distance;
using paint::Ellipse;
using paint::Flat;
using paint::Mix;
using paint::RoundedBox;
using paint::Segment;

constexpr float kPi = 3.14159265f;

content::Bytes Compressed(const content::Bytes& bytes) { return content::PackLzo(bytes); }

// ------------------------------------------------------------------ emblems

// A dark round socket with a gold rim.
void Medallion(Canvas& cv, float cx, float cy, float r) {
  const Area a = Near({cx - r, cy - r, cx + r, cy + r}, 3);
  cv.Fill(a, [=](float x, float y) { return Ellipse(x, y, cx, cy, r + 1, r + 1); }, Flat(paint::kInk), 0.9f);
  cv.Fill(a, [=](float x, float y) { return Ellipse(x, y, cx, cy, r, r); }, Gilt(cy - r, cy + r));
  cv.Fill(a, [=](float x, float y) { return Ellipse(x, y, cx, cy, r - 1.6f, r - 1.6f); },
          [=](float, float y) { return Mix(C(14, 8, 8), C(40, 20, 18), (y - cy + r) / (2 * r)); });
}

// The four elements of the status screen's bars, in bar order: a sun, a
// flame, a drop of water and a crescent moon (the sun and moon, the fire
// and water being the two pairs of opposites).
void ElementEmblem(Canvas& cv, int element, float cx, float cy) {
  constexpr float r = 9.0f;
  Medallion(cv, cx, cy, r);
  const Area a = Near({cx - r, cy - r, cx + r, cy + r});
  switch (element) {
    case 0:  // sun
      cv.Fill(a, [=](float x, float y) {
                const float d = std::hypot(x - cx, y - cy), ang = std::atan2(y - cy, x - cx);
                const float rays = std::max(d - 6.0f, std::abs(std::fmod(ang + 2 * kPi + kPi / 8, kPi / 4) - kPi / 8) * d - 0.8f);
                return std::min(d - 3.4f, std::max(rays, 4.6f - d));
              },
              [=](float x, float y) { return kGold.At(1.0f - 0.08f * std::hypot(x - cx, y - cy)); });
      break;
    case 1: {  // flame
      const std::vector<std::pair<float, float>> pts = {{0, -6.5f}, {1.4f, -3.2f}, {3.2f, -4.0f}, {3.6f, -0.6f}, {4.2f, 2.2f},
                                                        {2.4f, 5.0f}, {0, 5.6f}, {-2.4f, 5.0f}, {-4.2f, 2.2f}, {-3.6f, -0.4f},
                                                        {-2.2f, -3.2f}, {-1.2f, -1.6f}};
      std::vector<std::pair<float, float>> at;
      for (auto [x, y] : pts) at.push_back({cx + x, cy + y});
      cv.Fill(a, [=](float x, float y) { return paint::Polygon(x, y, at); },
              [=](float, float y) { return Mix(C(255, 226, 120), C(214, 46, 26), std::clamp((cy + 5 - y) / 10.0f, 0.0f, 1.0f)); });
      cv.Fill(a, [=](float x, float y) { return Ellipse(x, y, cx, cy + 2.4f, 1.8f, 2.6f); }, Flat(C(255, 244, 190)), 0.9f);
      break;
    }
    case 2:  // water
      cv.Fill(a, [=](float x, float y) {
                const float body = Ellipse(x, y, cx, cy + 1.8f, 4.2f, 4.2f);
                const float tip = std::max(std::abs(x - cx) * 1.25f - (y - (cy - 6.5f)) * 0.52f, y - (cy + 1.8f));
                return std::min(body, tip);
              },
              [=](float x, float y) { return Mix(C(170, 220, 250), C(30, 90, 190), std::clamp((x - cx + y - cy + 6) / 12.0f, 0.0f, 1.0f)); });
      cv.Fill(a, [=](float x, float y) { return Ellipse(x, y, cx - 1.6f, cy + 0.6f, 0.9f, 1.6f); }, Flat(C(240, 250, 255)), 0.85f);
      break;
    default:  // moon
      cv.Fill(a, [=](float x, float y) { return std::max(Ellipse(x, y, cx, cy, 5.6f, 5.6f), -Ellipse(x, y, cx + 2.8f, cy - 1.6f, 4.6f, 4.6f)); },
              [=](float x, float y) { return Mix(C(250, 250, 240), C(150, 160, 190), std::clamp((x - cx + 6) / 10.0f, 0.0f, 1.0f)); });
      break;
  }
}

// A hilted sword hanging in its scabbard, pommel up, centred on x.
void HangingSword(Canvas& cv, float x, float top, float bottom) {
  const Area a = Near({x - 16, top - 2, x + 16, bottom + 2});
  // The cord it hangs by and a tassel off the pommel.
  Tassel(cv, x - 11, top + 8, top + 22, 26);
  cv.Fill(a, [=](float px, float py) { return Segment(px, py, x, top + 5, x - 11, top + 8, 0.8f); }, Flat(kCinnabar.mid));
  // Scabbard: black lacquer, gilt mounts at the mouth, the middle and the tip.
  const float mouth = top + 44;
  cv.Part(a, [=](float px, float py) {
            const float v = std::clamp((py - mouth) / (bottom - mouth), 0.0f, 1.0f);
            return std::max(std::abs(px - x) - (5.2f - 1.2f * v), std::max(mouth - py, py - bottom + 4));
          },
          [=](float px, float) { return Mix(C(60, 52, 50), C(14, 10, 10), std::clamp((px - x + 5) / 10.0f, 0.0f, 1.0f)); }, 1.2f);
  for (const float y : {mouth, mouth + (bottom - mouth) * 0.45f}) {
    cv.Part(Near({x - 8, y - 4, x + 8, y + 6}), [=](float px, float py) { return paint::Box(px, py, x - 6.2f, y, x + 6.2f, y + 5); },
            Gilt(y, y + 5), 0.9f);
  }
  cv.Part(Near({x - 6, bottom - 14, x + 6, bottom + 2}),
          [=](float px, float py) { return std::max(std::abs(px - x) - 4.8f + (py - (bottom - 12)) * 0.2f, std::max(bottom - 12 - py, py - bottom)); },
          Gilt(bottom - 12, bottom), 1.0f);
  // Guard, grip bound in cord, pommel ring.
  cv.Part(Near({x - 14, mouth - 8, x + 14, mouth}),
          [=](float px, float py) { return std::abs(px - x) * 0.42f + std::abs(py - (mouth - 3.5f)) - 5.0f; }, Gilt(mouth - 8, mouth), 1.2f);
  cv.Part(Near({x - 4, top + 9, x + 4, mouth - 5}),
          [=](float px, float py) { return paint::Box(px, py, x - 2.8f, top + 10, x + 2.8f, mouth - 6); },
          [=](float, float py) { return kCinnabar.At(0.25f + 0.35f * (0.5f + 0.5f * std::sin(py * 1.6f))); }, 1.0f);
  cv.Part(Near({x - 6, top, x + 6, top + 12}),
          [=](float px, float py) { return std::max(Ellipse(px, py, x, top + 5.5f, 4.5f, 4.5f), -Ellipse(px, py, x, top + 5.5f, 2.0f, 2.0f)); },
          Gilt(top, top + 11), 1.0f);
}

// An ink stone with a resting brush.
void InkStone(Canvas& cv, float cx, float cy) {
  cv.Part(Near({cx - 26, cy - 12, cx + 26, cy + 14}), [=](float x, float y) { return RoundedBox(x, y, cx - 24, cy - 10, cx + 24, cy + 12, 5); },
          [=](float x, float y) { return Mix(C(84, 84, 90), C(30, 30, 36), std::clamp((x - cx + y - cy + 30) / 60.0f, 0.0f, 1.0f)); }, 1.2f);
  cv.Fill(Near({cx - 22, cy - 8, cx + 22, cy + 10}), [=](float x, float y) { return RoundedBox(x, y, cx - 19, cy - 6, cx + 12, cy + 8, 4); },
          Flat(C(14, 14, 18)));
  cv.Fill(Near({cx - 22, cy - 8, cx + 22, cy + 10}), [=](float x, float y) { return Ellipse(x, y, cx - 8, cy, 7, 3.5f); },
          Flat(C(40, 40, 52)), 0.7f);
  // The brush across it: a bamboo handle, a gilt ferrule and an inked tip.
  const float x0 = cx - 30, y0 = cy - 20, x1 = cx + 22, y1 = cy + 6;
  cv.Part(Near({x0, y0, x1, y1}, 6), [=](float x, float y) { return Segment(x, y, x0, y0, x1 - 10, y1 - 5, 2.2f); },
          [=](float x, float y) { return kWood.At(0.9f - 0.03f * (y - y0) + 0.1f * std::sin((x + y) * 0.8f)); }, 1.0f);
  cv.Part(Near({x1 - 14, y1 - 10, x1, y1}, 4), [=](float x, float y) { return Segment(x, y, x1 - 12, y1 - 6, x1 - 8, y1 - 4, 2.6f); },
          Gilt(y1 - 10, y1), 0.8f);
  cv.Part(Near({x1 - 10, y1 - 8, x1 + 6, y1 + 6}, 4),
          [=](float x, float y) { return Segment(x, y, x1 - 7, y1 - 3.5f, x1 + 2, y1 + 1, 2.6f - 0.2f * std::max(0.0f, x - x1 + 7)); },
          Flat(C(20, 18, 18)), 1.0f);
}

// A gold lozenge on a well's left end: the pop-ups' row bullets.
void Bullet(Canvas& cv, float cx, float cy) {
  cv.Part(Near({cx - 5, cy - 5, cx + 5, cy + 5}), [=](float x, float y) { return std::abs(x - cx) + std::abs(y - cy) * 1.3f - 4.0f; },
          Gilt(cy - 4, cy + 4), 1.0f);
  cv.Fill(Near({cx - 2, cy - 2, cx + 2, cy + 2}), [=](float x, float y) { return Ellipse(x, y, cx, cy, 1.3f, 1.3f); }, Flat(kJade.At(0.6f)));
}

Paint Ink() { return Flat(C(22, 18, 18)); }

// ------------------------------------------------------------------ forms

content::Bytes MainMenu() {
  Canvas cv(238, 241);
  FormFrame(cv, {0, 0, 238, 241}, 12, 6);
  // The entries.
  for (int k = 0; k < 6; ++k) Well(cv, {73, 13.0f + 37 * k, 165, 38.0f + 37 * k}, 4);
  // The left: a scroll with the game's name and a seal, a jade disc below.
  const Box paper = HangingScroll(cv, {17, 16, 55, 180});
  VerticalText(cv, "江湖行", static_cast<int>(paper.x0) + 3, static_cast<int>(paper.y0) + 6, 32, 38, Ink(), 0.0f);
  Seal(cv, paper.x0 + 10, paper.y0 + 124, 17, "俠");
  cv.Fill(Near({35, 183, 37, 197}), [](float x, float y) { return Segment(x, y, 36, 184, 36, 196, 0.8f); }, Flat(kCinnabar.mid));
  JadeDisc(cv, 36, 203, 8, 2.8f);
  Tassel(cv, 36, 211, 212, 9);
  // The right: a sword hung on the wall.
  HangingSword(cv, 202, 12, 226);
  return Compressed(content::EncodeUiRunBitmap(ToRunBitmap(cv, paint::kInk)));
}

content::Bytes Settings() {
  Canvas cv(387, 241);
  FormFrame(cv, {0, 0, 387, 241}, 12, 6);
  for (int k = 0; k < 5; ++k) {
    const float y = 14.0f + 37 * k;
    Well(cv, {71, y, 156, y + 25}, 4);
    // The slider's groove: a wooden inlay the ten cells sit in.
    const Box groove{158, y + 6, 305, y + 20};
    Well(cv, groove, 3, kWood.At(0.32f));
    cv.Each(Near(groove, 0), [&](int x, int yy, Col& c, float&) {
      if (x < groove.x0 + 1 || x >= groove.x1 - 1 || yy < groove.y0 + 1 || yy >= groove.y1 - 1) return;
      c = Mix(c, kWood.At(0.45f), 0.35f * Noise(static_cast<float>(x) / 20.0f, static_cast<float>(yy) / 1.5f, 61));
    });
  }
  Well(cv, {138, 200, 250, 224}, 4);
  Curl(cv, 232, 212, 6, 1, 0.9f);
  // The left: the form's name on a scroll; the right: a plum branch.
  const Box paper = HangingScroll(cv, {17, 16, 55, 196});
  VerticalText(cv, "系統設定", static_cast<int>(paper.x0) + 4, static_cast<int>(paper.y0) + 3, 30, 36, Ink(), 0.0f);
  Seal(cv, paper.x0 + 12, paper.y0 + 149, 14, "心");
  JadeDisc(cv, 36, 212, 8, 2.8f);
  cv.Fill(Near({35, 198, 37, 205}), [](float x, float y) { return Segment(x, y, 36, 199, 36, 204, 0.8f); }, Flat(kCinnabar.mid));
  const Box plum = HangingScroll(cv, {316, 16, 370, 226});
  PaintPlum(cv, plum, 7);
  Seal(cv, plum.x1 - 15, plum.y1 - 18, 11, "梅");
  return Compressed(content::EncodeUiRunBitmap(ToRunBitmap(cv, paint::kInk)));
}

content::Bytes SaveLoad() {
  Canvas cv(463, 336);
  FormFrame(cv, {0, 0, 463, 336}, 12, 6);
  for (int k = 0; k < 10; ++k) Well(cv, {104, 12.0f + 29 * k, 360, 37.0f + 29 * k}, 4);
  for (int b = 0; b < 3; ++b) Well(cv, {105.0f + 85 * b, 302, 188.0f + 85 * b, 327}, 4);
  // The left: the form's name on a scroll, an ink stone and brush below.
  const Box paper = HangingScroll(cv, {22, 16, 66, 232});
  VerticalText(cv, "存檔讀檔", static_cast<int>(paper.x0) + 4, static_cast<int>(paper.y0) + 8, 36, 44, Ink(), 0.0f);
  Seal(cv, paper.x0 + 13, paper.y1 - 24, 17, "記");
  InkStone(cv, 48, 292);
  // The right: bamboo.
  const Box bamboo = HangingScroll(cv, {378, 16, 446, 318});
  PaintBamboo(cv, bamboo, 5);
  Seal(cv, bamboo.x1 - 16, bamboo.y1 - 20, 12, "竹");
  return Compressed(content::EncodeUiRunBitmap(ToRunBitmap(cv, paint::kInk)));
}

// A pop-up: rows of `rowWidth` x 25 at (x, top + 37 k) with a bullet each.
content::Bytes PopUp(int width, int height, int rows, float x, float top, float rowWidth, float bulletX) {
  Canvas cv(width, height);
  cv.Fill(cv.All(), [](float, float) { return -10.0f; }, Flat(paint::kInk));
  FormFrame(cv, {0, 0, static_cast<float>(width), static_cast<float>(height)}, 6, 4);
  for (int k = 0; k < rows; ++k) {
    const float y = top + 37.0f * static_cast<float>(k);
    Well(cv, {x, y, x + rowWidth, y + 25}, 4);
    Bullet(cv, bulletX, y + 12.5f);
  }
  return Compressed(content::EncodeUiBitmap(ToBitmap(cv, paint::kInk)));
}

// ------------------------------------------------------------------ status

// The portrait's niche: a moon gate washed in jade, lit behind the head.
void PortraitNiche(Canvas& cv, const Box& b) {
  const float r = b.W() / 2;
  const Distance arch = [=](float x, float y) {
    return std::min(paint::Box(x, y, b.x0, b.y0 + r, b.x1, b.y1), Ellipse(x, y, b.Cx(), b.y0 + r, r, r));
  };
  const Area a = Near(b, 4);
  cv.Fill(a, [=](float x, float y) { return arch(x, y) - 2.6f; }, Flat(paint::kInk), 0.95f);
  cv.Fill(a, [=](float x, float y) { return arch(x, y) - 1.6f; }, Gilt(b.y0, b.y1));
  const float hx = b.Cx(), hy = b.y0 + b.H() * 0.42f;
  cv.Fill(a, arch, [=](float x, float y) {
    const float d = std::hypot((x - hx) / b.W(), (y - hy) / b.H()) * 1.6f;
    return Mix(kJade.At(0.62f), kJade.At(0.05f), std::clamp(d, 0.0f, 1.0f));
  });
  // A faint lattice of clouds in the wash.
  for (int k = 0; k < 4; ++k)
    Curl(cv, b.x0 + 22 + static_cast<float>(k % 2) * (b.W() - 44), b.y1 - 30 - static_cast<float>(k / 2) * 46, 9, k % 2 ? -1.0f : 1.0f, 0.25f);
}

// A name plaque: a sunken board with a curl at each end.
void NamePlaque(Canvas& cv, const Box& b) {
  Well(cv, b, 5);
  Curl(cv, b.x0 - 8, b.Cy(), 6, -1, 0.9f);
  Curl(cv, b.x1 + 8, b.Cy(), 6, 1, 0.9f);
}

// The four element bars of one member, bars at (x, y + 37 i): a groove
// for each, its emblem to the left of the marker's place.
void ElementBars(Canvas& cv, float x, float y) {
  Well(cv, {x - 34, y - 12, x + 182, y + 3 * 37 + 18}, 5);
  for (int i = 0; i < 4; ++i) {
    const float by = y + 37.0f * static_cast<float>(i);
    Well(cv, {x - 1, by - 2, x + 171, by + 8}, 2, C(12, 6, 6));
    ElementEmblem(cv, i, x - 24, by + 2.5f);
  }
}

// The statistics panel at (x, y): labels to the left of a fine gilt line.
void StatusPanel(Canvas& cv, float x, float y) {
  Well(cv, {x - 6, y - 6, x + 206, y + 182}, 5);
  cv.Fill(Near({x + 40, y, x + 42, y + 176}), [=](float px, float py) { return Segment(px, py, x + 41, y + 2, x + 41, y + 174, 0.4f); },
          Flat(kGold.At(0.4f)), 0.6f);
}

content::Bytes StatusScreen(bool companion) {
  Canvas cv(640, 480);
  ScreenBoard(cv);
  // The leader's half.
  Panel(cv, {14, 15, 626, 220}, 8);
  PortraitNiche(cv, {20, 24, 178, 216});
  StatusPanel(cv, 190, 30);
  NamePlaque(cv, {462, 29, 602, 59});
  ElementBars(cv, 436, 76);
  // The companion's half, or a painting where it would be.
  if (companion) {
    Panel(cv, {14, 224, 626, 428}, 8);
    PortraitNiche(cv, {469, 235, 627, 427});
    StatusPanel(cv, 284, 241);
    NamePlaque(cv, {30, 240, 170, 270});
    ElementBars(cv, 81, 286);
  } else {
    Panel(cv, {14, 224, 626, 428}, 8);
    const Box art{24, 233, 616, 419};
    cv.Fill(Near(art, 2), [=](float x, float y) { return paint::Box(x, y, art.x0 - 1, art.y0 - 1, art.x1 + 1, art.y1 + 1); }, Flat(paint::kInk));
    PaintLandscape(cv, art, 17);
    VerticalText(cv, "江湖夜雨十年燈", 586, 248, 18, 21, Ink(), 0.0f);
    Seal(cv, 587, 398, 14, "行");
  }
  // The back button, a return arrow beside its label, gilt scrolls along the rail.
  Well(cv, {258, 434, 383, 464}, 5);
  cv.Fill(Near({346, 438, 372, 460}),
          [](float x, float y) {
            const float ring = std::abs(std::hypot(x - 360, y - 449) - 7.0f) - 1.3f;
            const float arc = std::max(ring, std::min(360 - x, y - 449));
            const std::vector<std::pair<float, float>> head = {{348.5f, 448}, {357.5f, 448}, {353, 455}};
            return std::min(arc, paint::Polygon(x, y, head));
          },
          Gilt(440, 458));
  for (float side : {-1.0f, 1.0f}) {
    const float x0 = side < 0 ? 32.0f : 400.0f, x1 = side < 0 ? 240.0f : 608.0f;
    cv.Fill(Near({x0, 446, x1, 452}), [=](float x, float y) { return Segment(x, y, x0 + 10, 449, x1 - 10, 449, 0.5f); }, Flat(kGold.At(0.5f)), 0.8f);
    Curl(cv, x0 + 4, 449, 6, -1, 0.9f);
    Curl(cv, x1 - 4, 449, 6, 1, 0.9f);
  }
  return Compressed(content::EncodeUiBitmap(ToBitmap(cv, paint::kInk)));
}

// The element bar's marker: a small gilt plaque with a jade lozenge, filling
// its picture so that it sits as well on the plain well as on a hovered half.
content::Bytes BarMarker() {
  Canvas cv(9, 12);
  cv.Fill(cv.All(), [](float x, float y) { return paint::Box(x, y, 0, 0, 9, 12); }, Flat(paint::kInk));
  cv.Fill(cv.All(), [](float x, float y) { return RoundedBox(x, y, 0.8f, 0.8f, 8.2f, 11.2f, 1.5f); }, Gilt(1, 11));
  cv.Fill(cv.All(), [](float x, float y) { return RoundedBox(x, y, 2.0f, 2.0f, 7.0f, 10.0f, 1.0f); }, Flat(kWell));
  cv.Fill(cv.All(), [](float x, float y) { return std::abs(x - 4.5f) * 1.2f + std::abs(y - 6.0f) * 0.75f - 2.6f; },
          [](float x, float y) { return kJade.At(0.9f - 0.08f * (x + y)); });
  return content::EncodeUiBitmap(ToBitmap(cv, paint::kInk));
}

// ------------------------------------------------------------------ items

constexpr int kTabX = 23, kTabY = 34, kTabW = 270, kTabH = 54;
const char* const kTabGlyphs[] = {"拳", "劍", "刀", "掌", "功"};

void Tabs(Canvas& cv, int current) {
  // The tabs behind stand a little lower, in plain lacquer.
  for (int t = 0; t < 5; ++t) {
    if (t == current) continue;
    const float x0 = 26.0f + 53 * t;
    const Box b{x0, 38, x0 + 52, 90};
    Area near = Near(b);
    near.y1 = kTabY + kTabH;  // the page covers the rest
    cv.Fill(near, [=](float x, float y) { return RoundedBox(x, y, b.x0, b.y0, b.x1, b.y1, 6) - 1.0f; }, Flat(paint::kInk), 0.9f);
    cv.Fill(near, [=](float x, float y) { return RoundedBox(x, y, b.x0, b.y0, b.x1, b.y1, 6); },
            [=](float x, float y) { return LacquerAt(x, y, 0.5f - 0.25f * (y - b.y0) / b.H(), 81); });
    cv.Fill(near, [=](float x, float y) { return std::abs(RoundedBox(x, y, b.x0 + 1.5f, b.y0 + 1.5f, b.x1 - 1.5f, b.y1 - 1.5f, 5)) - 0.4f; },
            Gilt(b.y0, b.y1), 0.6f);
    Glyph(cv, kTabGlyphs[t], static_cast<int>(x0) + 12, 46, 28, Flat(kGold.At(0.42f)), 0.8f);
  }
  // The moves' page, which the current tab opens onto.
  const Box page{28, 87, 358, 289};
  Well(cv, page, 6);
  const float x0 = 26.0f + 53 * current;
  const Box tab{x0 - 1, 35, x0 + 53, 92};
  // Only within the tab pictures' rows: below them the page is the same
  // whichever tab is in front.
  Area near = Near(tab);
  near.y1 = kTabY + kTabH;
  cv.Fill(near, [=](float x, float y) { return RoundedBox(x, y, tab.x0, tab.y0, tab.x1, tab.y1 + 8, 7) - 1.0f; }, Flat(paint::kInk), 0.9f);
  cv.Fill(near, [=](float x, float y) { return RoundedBox(x, y, tab.x0, tab.y0, tab.x1, tab.y1 + 8, 7); },
          [=](float, float y) { return Mix(kJade.At(0.3f), kWell, std::clamp((y - tab.y0) / tab.H(), 0.0f, 1.0f)); });
  cv.Fill(near, [=](float x, float y) {
            return std::max(std::abs(RoundedBox(x, y, tab.x0 + 1.5f, tab.y0 + 1.5f, tab.x1 - 1.5f, tab.y1 + 8, 6)) - 0.6f, y - 86.0f);
          },
          Gilt(tab.y0, tab.y1));
  Glyph(cv, kTabGlyphs[current], static_cast<int>(x0) + 11, 42, 30, Gilt(42, 72), 0.9f);
  // The page's own rules: the two columns and a faint line under each row.
  cv.Fill(Near({192, 92, 195, 284}), [](float x, float y) { return Segment(x, y, 193.5f, 94, 193.5f, 282, 0.45f); }, Flat(kGold.At(0.4f)), 0.6f);
  for (int c = 0; c < 2; ++c)
    for (int r = 0; r < 7; ++r) {
      const float x = 34.0f + 162 * c, y = 92.0f + 24 * r + 23.0f;
      cv.Fill(Near({x, y - 1, x + 154, y + 1}, 1),
              [=](float px, float py) { return std::max(Segment(px, py, x + 4, y, x + 150, y, 0.35f), std::abs(std::fmod(px, 4.0f) - 2.0f) - 1.2f); },
              Flat(kGold.At(0.35f)), 0.45f);
    }
}

Canvas ItemsCanvas(int currentTab) {
  Canvas cv(640, 480);
  ScreenBoard(cv);
  // The header: level, hp and ie with their gauges.
  Well(cv, {26, 4, 289, 32}, 5);
  for (const float x : {124.0f, 203.0f})
    cv.Fill(Near({x - 1, 8, x + 1, 28}), [=](float px, float py) { return Segment(px, py, x, 9, x, 27, 0.4f); }, Flat(kGold.At(0.4f)), 0.6f);
  // The member's strip in a gilt frame.
  const Box strip{294, 10, 414, 82};
  cv.Fill(Near(strip, 5), [=](float x, float y) { return RoundedBox(x, y, strip.x0 - 4, strip.y0 - 4, strip.x1 + 4, strip.y1 + 4, 4); },
          Flat(paint::kInk));
  cv.Fill(Near(strip, 5), [=](float x, float y) { return std::abs(RoundedBox(x, y, strip.x0 - 2.5f, strip.y0 - 2.5f, strip.x1 + 2.5f, strip.y1 + 2.5f, 3)) - 1.0f; },
          Gilt(strip.y0 - 3, strip.y1 + 3));
  cv.Fill(Near(strip), [=](float x, float y) { return paint::Box(x, y, strip.x0, strip.y0, strip.x1, strip.y1); }, Flat(kWell));
  Tabs(cv, currentTab);
  // The quick objects: five numbered slots.
  Panel(cv, {412, 6, 588, 162}, 6, 0.3f);
  for (int k = 0; k < 5; ++k) {
    const float y = 17.0f + 28 * k;
    Well(cv, {419, y, 583, y + 24}, 4);
    static const char* const kNumbers[] = {"一", "二", "三", "四", "五"};
    Glyph(cv, kNumbers[k], 565, static_cast<int>(y) + 5, 14, Flat(kGold.At(0.3f)), 0.0f);
  }
  // The object list and its scroll bar.
  Panel(cv, {412, 168, 624, 474}, 6, 0.3f);
  Well(cv, {418, 174, 583, 462}, 4);
  for (int k = 0; k < 9; ++k) {
    const float y = 179.0f + 28 * k + 26.0f;
    cv.Fill(Near({422, y - 1, 580, y + 1}, 1),
            [=](float px, float py) { return std::max(Segment(px, py, 424, y, 578, y, 0.35f), std::abs(std::fmod(px, 4.0f) - 2.0f) - 1.2f); },
            Flat(kGold.At(0.35f)), 0.45f);
  }
  Well(cv, {593, 186, 612, 453}, 4, C(16, 8, 8));
  cv.Fill(Near({601, 190, 604, 450}), [](float x, float y) { return Segment(x, y, 602.5f, 192, 602.5f, 447, 0.5f); }, Flat(kGold.At(0.3f)), 0.5f);
  // The description: a dark slate in a double gilt frame.
  Panel(cv, {34, 299, 350, 429}, 6, 0.3f);
  Well(cv, {41, 306, 343, 422}, 4);
  // A jade pendant hung between the description and the lists.
  cv.Fill(Near({378, 292, 382, 326}), [](float x, float y) { return Segment(x, y, 380, 296, 380, 322, 0.9f); }, Flat(kCinnabar.mid));
  cv.Part(Near({374, 288, 386, 300}), [](float x, float y) { return std::max(Ellipse(x, y, 380, 294, 4, 4), -Ellipse(x, y, 380, 294, 2, 2)); },
          Gilt(290, 298), 1.0f);
  JadeDisc(cv, 380, 343, 20, 6.5f);
  Tassel(cv, 380, 364, 376, 38);
  // The name tabs and the close button on the bottom rail.
  cv.Fill(Near({30, 438, 360, 474}), [](float x, float y) { return Segment(x, y, 36, 456, 354, 456, 0.5f); }, Flat(kGold.At(0.5f)), 0.7f);
  Curl(cv, 30, 456, 6, -1, 0.9f);
  for (const float x : {50.0f, 156.0f, 262.0f}) Well(cv, {x, 442, x + 80, 470}, 5);
  Curl(cv, 327, 456, 5, 1, 0.8f);
  return cv;
}

// ------------------------------------------------------------------ scroll bar

// The thumb: a jade bead in a gilt mount with three grip lines.
content::Bytes Thumb() {
  Canvas cv(25, 23);
  const Box b{0.5f, 0.5f, 24.5f, 22.5f};
  cv.Fill(cv.All(), [=](float x, float y) { return RoundedBox(x, y, b.x0, b.y0, b.x1, b.y1, 5); }, Flat(paint::kInk));
  cv.Fill(cv.All(), [=](float x, float y) { return RoundedBox(x, y, b.x0 + 1, b.y0 + 1, b.x1 - 1, b.y1 - 1, 4); }, Gilt(1, 22));
  cv.Fill(cv.All(), [=](float x, float y) { return RoundedBox(x, y, b.x0 + 3, b.y0 + 3, b.x1 - 3, b.y1 - 3, 3); },
          [](float x, float y) {
            const float l = std::clamp(1.0f - (x + y) / 40.0f, 0.0f, 1.0f);
            return kJade.At(0.2f + 0.7f * l);
          });
  for (int k = -1; k <= 1; ++k)
    cv.Fill(cv.All(), [=](float x, float y) { return Segment(x, y, 8, 11.5f + 4.0f * k, 17, 11.5f + 4.0f * k, 0.6f); }, Flat(kJade.dark), 0.8f);
  return content::EncodeUiRunBitmap(ToRunBitmap(cv, paint::kInk));
}

// The scroll buttons, 33 x 16: a lacquer plate with a gilt arrow, lit
// with jade under the pointer.
content::Bytes ScrollButton(bool up, bool lit) {
  Canvas cv(33, 16);
  const Box b{0.5f, 0.5f, 32.5f, 15.5f};
  cv.Fill(cv.All(), [=](float x, float y) { return RoundedBox(x, y, b.x0, b.y0, b.x1, b.y1, 4); }, Flat(paint::kInk));
  cv.Fill(cv.All(), [=](float x, float y) { return RoundedBox(x, y, b.x0 + 1, b.y0 + 1, b.x1 - 1, b.y1 - 1, 3); },
          [=](float x, float y) { return lit ? kJade.At(0.55f - 0.03f * y) : LacquerAt(x, y, 0.6f - 0.03f * y, 91); });
  cv.Fill(cv.All(), [=](float x, float y) { return std::abs(RoundedBox(x, y, b.x0 + 1.5f, b.y0 + 1.5f, b.x1 - 1.5f, b.y1 - 1.5f, 3)) - 0.5f; },
          Gilt(0, 16), 0.9f);
  const float tip = up ? 3.5f : 12.5f, base = up ? 11.5f : 4.5f;
  const std::vector<std::pair<float, float>> arrow = {{16.5f, tip}, {23.5f, base}, {9.5f, base}};
  cv.Fill(cv.All(), [&](float x, float y) { return paint::Polygon(x, y, arrow) - 0.6f; }, Flat(paint::kInk), 0.8f);
  cv.Fill(cv.All(), [&](float x, float y) { return paint::Polygon(x, y, arrow); },
          lit ? Flat(kGold.light) : Gilt(std::min(tip, base), std::max(tip, base)));
  return content::EncodeUiRunBitmap(ToRunBitmap(cv, paint::kInk));
}

}  // namespace

std::vector<DataFile> BuildMenuArt() {
  std::vector<DataFile> files;
  files.push_back({"Forms/Form00.bin", MainMenu()});
  files.push_back({"Forms/Form01A.bin", StatusScreen(false)});
  files.push_back({"Forms/Form01B.bin", StatusScreen(true)});
  files.push_back({"Forms/0001.bin", BarMarker()});
  const content::UiPicture items = ToBitmap(ItemsCanvas(0), paint::kInk);
  files.push_back({"Forms/Form02.bin", Compressed(content::EncodeUiBitmap(items))});
  for (int t = 1; t <= 4; ++t) {
    const Canvas other = ItemsCanvas(t);
    // The tab picture alone must turn the screen into tab t's.
    const content::UiPicture whole = ToBitmap(other, paint::kInk);
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        const bool inTabs = x >= kTabX && x < kTabX + kTabW && y >= kTabY && y < kTabY + kTabH;
        const std::size_t k = static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x);
        if (!inTabs && whole.pixels[k] != items.pixels[k])
          throw std::logic_error("the items screen with tab " + std::to_string(t) + " differs outside the tab picture at " +
                                 std::to_string(x) + "," + std::to_string(y));
      }
    char name[24];
    std::snprintf(name, sizeof name, "Forms/T%02d.bin", t);
    files.push_back({name, Compressed(content::EncodeUiBitmap(CropBitmap(other, kTabX, kTabY, kTabW, kTabH, paint::kInk)))});
  }
  files.push_back({"Forms/Form03.bin", SaveLoad()});
  files.push_back({"Forms/Form04.bin", Settings()});
  files.push_back({"Forms/Form05.bin", PopUp(138, 195, 5, 6, 11, 126, 18)});
  files.push_back({"Forms/Form06.bin", PopUp(122, 83, 2, 5, 10, 112, 16)});
  files.push_back({"Forms/1000.rle", Thumb()});
  files.push_back({"Forms/1001u.rle", ScrollButton(true, false)});
  files.push_back({"Forms/1001v.rle", ScrollButton(true, true)});
  files.push_back({"Forms/1002u.rle", ScrollButton(false, false)});
  files.push_back({"Forms/1002v.rle", ScrollButton(false, true)});
  return files;
}

}  // namespace velqara::demo
