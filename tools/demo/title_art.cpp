// The title: its background (Misc\desk001, the mountain scene at dusk with
// the game's name in gilt on the left), its three buttons (ui\btd00001 ..
// 00003 with their animation lists: new game, load, quit) and the closing
// credits (Misc\Thanks.lst).
//
// The buttons stand at x 480 .. 600 on the calm right of the picture. Each
// is a lacquered tablet 120 x 50 with a gold rim and an emblem at its left
// end; the engine draws a pulsing band at (32, 16) .. (112, 36) of the
// tablet and prints the label on it, so the tablet leaves a dark recess
// there with a fine gold rule round it.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "content/big5.h"
#include "content/button_files.h"
#include "demo/demo.h"
#include "demo/menu_kit.h"
#include "demo/title_scene.h"

namespace velqara::demo {
namespace {

using menu::Box;
using menu::C;
using paint::Canvas;
using paint::Col;
using paint::Mix;

constexpr float kPi = 3.14159265f;

// ------------------------------------------------------------- background

void TitleLettering(Canvas& cv) {
  constexpr int kPx = 92, kPitch = 100;
  const float x = 42, y = 34;
  const auto characters = menu::Characters(kGameName);
  for (std::size_t i = 0; i < characters.size(); ++i)
    scene::GiltLettering(cv, scene::BrushGlyph(characters[i], kPx, 300 + static_cast<u32>(i)), kPx, x,
                         y + static_cast<float>(i * kPitch));
  // The seal under the name.
  menu::Seal(cv, x + kPx - 22, y + static_cast<float>(characters.size() * kPitch) - 2, 22, "俠");
}

// ---------------------------------------------------------------- buttons

constexpr int kButtonW = 120, kButtonH = 50;
// The recess the engine's band and label fill.
constexpr Box kRecess{30, 14, 114, 38};
// Frames of each state: at rest, the second look, under the mouse.
constexpr std::array<u8, content::kButtonStates> kTitleStateFrames = {8, 4, 6};

enum class Emblem { JadeDisc, Scroll, Moon };

struct Look {
  float glint = -1.0f;  // 0..1 across the tablet at rest; negative: none
  float glow = 0.0f;    // 0..1 under the mouse
  float ember = 0.0f;   // 0..1 the second look's red warmth
};

Look LookOf(int state, int frame) {
  Look l;
  const float f = static_cast<float>(frame);
  if (state == 0) {
    // Still most of the time; a glint runs along the rim in the last frames.
    if (frame >= 4) l.glint = (f - 4.0f + 0.5f) / 4.0f;
  } else if (state == 1) {
    l.ember = 0.5f + 0.5f * std::sin(2 * kPi * f / kTitleStateFrames[1]);
  } else {
    l.glow = 0.6f + 0.4f * (0.5f - 0.5f * std::cos(2 * kPi * f / kTitleStateFrames[2]));
  }
  return l;
}

// Gold with a glint crossing it: a bright band slanting over the tablet.
Col GlintGold(float x, float y, float t, const Look& l) {
  Col c = menu::kGold.At(t);
  if (l.glint >= 0) {
    const float band = (x + 1.6f * y) / (kButtonW + 1.6f * kButtonH) - l.glint;
    c = Mix(c, C(255, 250, 226), 0.85f * std::exp(-band * band / 0.004f));
  }
  return Mix(c, C(255, 240, 180), 0.6f * l.glow);
}

void Tablet(Canvas& cv, const Look& l) {
  const float x0 = 1.0f, y0 = 2.0f, x1 = kButtonW - 1.0f, y1 = kButtonH - 2.0f;
  auto outer = [=](float x, float y) { return paint::RoundedBox(x, y, x0, y0, x1, y1, 8.0f); };
  cv.Fill(cv.All(), [=](float x, float y) { return outer(x, y) - 0.8f; }, paint::Flat(paint::kInk));
  // The lacquer: lighter along the top, a faint grain.
  cv.Fill(cv.All(), [=](float x, float y) { return outer(x, y) + 1.0f; },
          [=](float x, float y) {
            const float t = 0.62f - 0.3f * (y - y0) / (y1 - y0) + 0.12f * l.glow;
            Col c = menu::LacquerAt(x, y, t, 5);
            return Mix(c, menu::kCinnabar.At(0.7f), 0.35f * l.ember);
          });
  // A gold rim and an inner rule.
  cv.Fill(cv.All(), [=](float x, float y) { return std::abs(outer(x, y) + 2.6f) - 0.9f; },
          [=](float x, float y) { return GlintGold(x, y, 0.85f - 0.5f * (y - y0) / (y1 - y0), l); });
  cv.Fill(cv.All(), [=](float x, float y) { return std::abs(paint::RoundedBox(x, y, x0 + 5.5f, y0 + 5.5f, x1 - 5.5f, y1 - 5.5f, 4.0f)) - 0.4f; },
          [=](float x, float y) { return GlintGold(x, y, 0.55f, l); }, 0.55f);
  // The recess for the band and the label, ringed in gold.
  const Box r = kRecess;
  cv.Fill(cv.All(), [=](float x, float y) { return paint::RoundedBox(x, y, r.x0 - 1.4f, r.y0 - 1.4f, r.x1 + 1.4f, r.y1 + 1.4f, 3.0f); },
          [=](float x, float y) { return GlintGold(x, y, 0.75f - 0.45f * (y - r.y0) / r.H(), l); });
  cv.Fill(cv.All(), [=](float x, float y) { return paint::RoundedBox(x, y, r.x0, r.y0, r.x1, r.y1, 2.0f); },
          [=](float, float y) { return Mix(C(10, 4, 6), C(34, 14, 14), (y - r.y0) / r.H()); });
  // Under the mouse a warm light wells up round the inside of the rim.
  if (l.glow > 0)
    cv.Fill(cv.All(), [=](float x, float y) { return std::abs(outer(x, y) + 5.0f) - 1.6f; }, paint::Flat(C(255, 200, 110)),
            0.35f * l.glow);
}

void JadeEmblem(Canvas& cv, const Look& l) {
  menu::JadeDisc(cv, 16.5f, 25.0f, 10.0f, 3.2f);
  if (l.glow > 0)
    cv.Fill(cv.All(), [](float x, float y) { return std::max(paint::Ellipse(x, y, 16.5f, 25, 9, 9), -paint::Ellipse(x, y, 16.5f, 25, 3.8f, 3.8f)); },
            paint::Flat(menu::kJade.light), 0.35f * l.glow);
}

// A rolled scroll lying aslant, tied with a red cord, gilt ends.
void ScrollEmblem(Canvas& cv, const Look& l) {
  const float ax = 8.0f, ay = 34.0f, bx = 25.0f, by = 16.0f;
  const float len = std::hypot(bx - ax, by - ay), ux = (bx - ax) / len, uy = (by - ay) / len;
  cv.Part(cv.All(), [=](float x, float y) { return paint::Segment(x, y, ax, ay, bx, by, 4.6f); },
          [=](float x, float y) {
            // Round: lit along its upper side.
            const float across = -(x - ax) * uy + (y - ay) * ux;  // -4.6 .. 4.6, negative toward the upper left
            const float t = 0.75f - 0.09f * across + 0.2f * l.glow;
            return menu::kPaper.At(t);
          },
          1.0f);
  // A seam where the paper's edge winds round, and the gilt end caps.
  cv.Fill(cv.All(), [=](float x, float y) { return paint::Segment(x, y, ax + 3 * ux - 2.5f * uy, ay + 3 * uy + 2.5f * ux, bx - 3 * ux - 2.5f * uy, by - 3 * uy + 2.5f * ux, 0.35f); },
          paint::Flat(menu::kPaper.dark), 0.8f);
  for (const float t : {0.0f, 1.0f}) {
    const float cx = ax + (bx - ax) * t, cy = ay + (by - ay) * t;
    cv.Part(cv.All(), [=](float x, float y) { return paint::Ellipse(x, y, cx, cy, 3.0f, 3.0f); },
            [=](float x, float y) { return GlintGold(x, y, 0.9f - 0.12f * (y - cy + x - cx), l); }, 0.8f);
  }
  // The cord round its middle, its ends hanging.
  const float mx = (ax + bx) / 2, my = (ay + by) / 2;
  const float cx = 4.2f * uy, cy = -4.2f * ux;  // across the scroll
  cv.Fill(cv.All(), [=](float x, float y) { return paint::Segment(x, y, mx + cx, my + cy, mx - cx, my - cy, 1.0f); },
          paint::Flat(menu::kCinnabar.mid));
  cv.Fill(cv.All(), [=](float x, float y) { return std::min(paint::Segment(x, y, mx + 3, my + 3, mx + 5, my + 9, 0.6f), paint::Segment(x, y, mx + 3, my + 3, mx + 1, my + 10, 0.6f)); },
          paint::Flat(menu::kCinnabar.At(0.6f + 0.3f * l.glow)));
}

// A gilt crescent moon over a curl of cloud: the night, the road home.
void MoonEmblem(Canvas& cv, const Look& l) {
  const float cx = 16.0f, cy = 22.0f;
  cv.Part(cv.All(), [=](float x, float y) { return std::max(paint::Ellipse(x, y, cx, cy, 9, 9), -paint::Ellipse(x, y, cx + 4.5f, cy - 2.5f, 7.5f, 7.5f)); },
          [=](float x, float y) { return GlintGold(x, y, 0.95f - 0.05f * (y - cy) + 0.1f * l.glow, l); }, 1.0f);
  menu::Curl(cv, 12.0f, 34.0f, 5.0f, 1.0f, 0.95f);
  menu::Curl(cv, 21.0f, 35.0f, 4.0f, -1.0f, 0.9f);
}

content::ButtonPicture DrawTitleButton(Emblem emblem, const Look& l) {
  Canvas cv(kButtonW, kButtonH);
  Tablet(cv, l);
  switch (emblem) {
    case Emblem::JadeDisc: JadeEmblem(cv, l); break;
    case Emblem::Scroll: ScrollEmblem(cv, l); break;
    case Emblem::Moon: MoonEmblem(cv, l); break;
  }
  const paint::Indexed q = paint::Quantise(cv, 255, 0.5f, false);
  return {q.image, q.palette};
}

// ---------------------------------------------------------------- credits

// The credits as they scroll, a line each, in groups; the engine shows them
// from x 160 with the 18-pixel printer (9 pixels a single-byte character,
// 18 a double-byte one), so each line is set in from the left by spaces to
// stand in the middle of the screen.
const char* const kCredits[] = {
    "江湖行",
    "",
    "Velqara 製作小組  出品",
    "",
    "",
    "【 遊 戲 引 擎 】",
    "Velqara 團隊",
    "",
    "【 製 作 工 具 】",
    "velqara-tool",
    "Velqara 團隊",
    "",
    "【 遊 戲 設 計 】",
    "【 劇 本 】",
    "Velqara 團隊",
    "",
    "【 地 圖 】",
    "【 人 物 造 型 】",
    "【 美 術 】",
    "示範資料產生器",
    "以程序逐點繪製",
    "",
    "【 動 畫 】",
    "示範資料產生器",
    "以程序逐格繪製",
    "",
    "【 音 樂 】",
    "【 音 效 】",
    "示範資料產生器",
    "以程序合成",
    "",
    "【 字 型 】",
    "AR PL Mingti2L Big5",
    "Noto Sans CJK",
    "",
    "",
    "【 特 別 感 謝 】",
    "",
    "SDL2",
    "FFmpeg",
    "LZO",
    "FreeType",
    "libpng",
    "nlohmann-json",
    "GoogleTest",
    "",
    "以及每一位",
    "為自由軟體付出的朋友",
    "",
    "",
    "",
    "【 演 出 】",
    "林逸風",
    "蘇晴  石虎",
    "",
    "青石村的鄉親",
    "村長  小蝶",
    "王大娘  李漁夫  小順子",
    "松林的老樵夫",
    "",
    "黑風寨主",
    "守門的嘍囉們",
    "以及村口的山賊",
    "",
    "",
    "",
    "",
    "感謝您的遊玩",
    "",
    "",
    "江湖路遠",
    "後會有期",
};

}  // namespace

DataFile BuildTitleBackground() {
  Canvas cv(640, 480, false);
  for (int k = 0; k < scene::kLayers; ++k) scene::PaintLayer(cv, static_cast<scene::Layer>(k), {1.0f, 0.0f});
  TitleLettering(cv);
  const std::vector<content::Rgb> pixels = cv.Opaque();
  return {"Misc/desk001", content::EncodeTga(640, 480, pixels)};
}

std::vector<DataFile> BuildTitleButtons() {
  const Emblem emblems[] = {Emblem::JadeDisc, Emblem::Scroll, Emblem::Moon};
  std::vector<DataFile> files;
  for (u32 k = 0; k < kTitleButtonFiles.size(); ++k) {
    const auto set = ButtonFileSet(kTitleButtonFiles[k], kTitleStateFrames, [&](int state, int frame) {
      return DrawTitleButton(emblems[k], LookOf(state, frame));
    });
    files.insert(files.end(), set.begin(), set.end());
  }
  return files;
}

std::vector<std::string> CreditsLines() {
  std::vector<std::string> lines;
  for (const char* text : kCredits) {
    const auto big5 = content::Utf8ToBig5(text);
    if (!big5) throw std::logic_error(std::string("a credits line has no Big5 form: ") + text);
    // Centred on the screen's middle (x 320) from the engine's x 160.
    const int width = static_cast<int>(big5->size()) * 9;
    const int spaces = std::max(0, (320 - 160 - width / 2) / 9);
    std::string line = std::string(static_cast<std::size_t>(spaces), ' ') + *big5;
    if (big5->empty()) line.clear();
    if (line.size() > kCreditsLineBytes) throw std::logic_error("a credits line is too long: " + std::string(text));
    lines.push_back(std::move(line));
  }
  if (lines.size() > kCreditsShownLines) throw std::logic_error("the credits run past the lines the ending shows");
  return lines;
}

DataFile BuildCredits() {
  std::string text;
  for (const std::string& line : CreditsLines()) text += line + "\n";
  return {"Misc/Thanks.lst", content::Bytes(text.begin(), text.end())};
}

std::string CreditsBig5Texts() {
  std::string all;
  for (const std::string& line : CreditsLines()) all += line;
  return all;
}

}  // namespace velqara::demo
