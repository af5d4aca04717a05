// The demo's story: the opening scene that a new game plays in the village
// (script 1), the ambush in the pine wood's clearing (script 2, started by
// the wood's events), and the story picture the opening shows, a wanted
// notice for the bandit painted on a hanging scroll.
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "content/big5.h"
#include "content/script_files.h"
#include "content/story_pictures.h"
#include "demo/demo.h"
#include "demo/fonts.h"
#include "world/map.h"

namespace velqara::demo {
namespace {

// "px py", the map pixel of cell (x, y), for the commands that take pixels.
std::string At(u32 x, u32 y) {
  const MapPixel p = CellToPixel(x, y);
  return std::to_string(p.x) + " " + std::to_string(p.y);
}

constexpr u32 kAuntieWangSlot = 5;  // the village's people file
constexpr u32 kBanditSlot = 8;
constexpr u32 kWoodcutterSlot = 5;  // the wood's people file

// The opening. The party is off the map when a new game starts: the hero
// comes along the east road into the square, his companion joins him on the
// way, Auntie Wang comes over to greet them and they talk; then the ground shakes, the
// square bursts, and the bandit stands in the smoke, threatens, and
// vanishes; the scroll shows who he is. The view of a new game's first map
// stands off to one side for this scene (the leader low and to the right,
// the square above and left of him); when the scene is over, kOpeningDoneFlag
// starts script 3, which brings the party back to the square as on any
// arrival.
std::string OpeningText() {
  const std::string bandit = std::to_string(kBanditSlot);
  const std::string wang = std::to_string(kAuntieWangSlot);
  // The view follows the leader step for step wherever he is placed, as
  // long as he stands inside the map's follow band, so he keeps the place
  // on the screen where the first view put him.
  return "# The opening scene of a new game, in Bluestone Village.\n"
         "PlaceCharacter 0 " + At(264, 257) + "\n"  // the hero on the east road
         "HideCharacter " + bandit + "\n"            // the bandit keeps out of sight
         "FadeIn 0\n"
         "PrepareCaption\n"
         "TypeCaption text=\"春日清晨　青石村\"\n"
         "SetFlag " + std::to_string(kCompanionMeetsFlag) + "\n"  // the companion joins him
         "Walk 0 258 258 1\n"
         "Walk " + wang + " 257 256\n"
         "WaitWalks\n"
         "FaceCharacter " + wang + " 0\n"
         "FaceCharacter 0 " + wang + "\n"
         "ActionAndWait " + wang + " 3\n"  // she waves
         "LoadSay " + std::to_string(kOpeningSay) + "\n"  // and they talk
         "Talk\n"
         "SetWait\n"
         "Wait\n"
         "Shake\n"
         "PlaceBomb 255 252\n"
         "PlayBomb\n"
         "PrepareFlash\n"
         "Flash\n"
         "PlaceCharacter " + bandit + " " + At(255, 252) + "\n"  // in the smoke
         "FaceCharacter " + bandit + " 0\n"
         "FaceCharacter 0 " + bandit + "\n"
         "FaceCharacter " + wang + " " + bandit + "\n"
         "SetAction " + bandit + " 4\n"  // a strike at the air
         "SetWait\n"
         "Wait\n"
         "PlaceShow 255 252\n"
         "PlayShow\n"  // gone in a puff of smoke
         "PlaceCharacter " + bandit + " " + At(244, 264) + "\n"  // back in his fields
         "ShowPicture " + std::to_string(kWantedNotice) + " 3500 40 0\n"
         "WaitPicture\n"
         "SetFlag " + std::to_string(kOpeningDoneFlag) + "\n"  // script 3 takes over
         "EndScript\n";
}

// After the opening: to the square, as on arriving in the village.
std::string AfterOpeningText() {
  return "# After the opening: back to the square.\n"
         "ChangeMap " + std::to_string(kVillageMap) + " " + std::to_string(kVillageEntry) + "\n"
         "EndScript\n";
}

// The ambush in the wood: a shadow gathers on the path, bursts, and the
// blast throws the party down; the woodcutter hurries over.
std::string AmbushText() {
  const std::string woodcutter = std::to_string(kWoodcutterSlot);
  return "# The pine wood: the ambush at the clearing's edge.\n"
         "Walk 0 263 257 1\n"  // the party halts at the clearing's edge
         "WaitWalks\n"
         "PlaceShadow 260 259\n"
         "PlayShadow\n"
         "PlaceBigBomb 260 259\n"
         "PlayBigBomb\n"
         "Shake\n"
         "LoadBlood\n"
         "PlayPartyBlood\n"  // hurt, and up again
         "Walk " + woodcutter + " 262 256\n"
         "WaitWalks\n"
         "FaceCharacter " + woodcutter + " 0\n"
         "FaceCharacter 0 " + woodcutter + "\n"
         "ActionAndWait " + woodcutter + " 3\n"
         "PrepareCaption\n"
         "TypeCaption text=\"林中有人埋伏！\"\n"
         "EndScript\n";
}

content::Bytes PackScript(const std::string& text) {
  std::string error;
  const auto image = content::ScriptFromText(text, error);
  if (!image) throw std::logic_error("a demo script does not pack: " + error);
  return content::EncodeScriptImage(*image);
}

// ---- the wanted notice --------------------------------------------------

struct Canvas {
  u32 w, h;
  std::vector<float> r, g, b, a;  // 0..1
  Canvas(u32 width, u32 height)
      : w(width), h(height), r(std::size_t{width} * height), g(r), b(r), a(r) {}
  void Blend(int x, int y, float cr, float cg, float cb, float alpha) {
    if (x < 0 || y < 0 || x >= static_cast<int>(w) || y >= static_cast<int>(h) || alpha <= 0) return;
    const std::size_t i = static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x);
    alpha = std::min(alpha, 1.0f);
    const float out = alpha + a[i] * (1 - alpha);
    auto mix = [&](float& d, float s) { d = out > 0 ? (s * alpha + d * a[i] * (1 - alpha)) / out : 0; };
    mix(r[i], cr);
    mix(g[i], cg);
    mix(b[i], cb);
    a[i] = out;
  }
};

float Hash(int x, int y) {
  u32 v = static_cast<u32>(x) * 73856093u ^ static_cast<u32>(y) * 19349663u;
  v ^= v >> 13;
  v *= 0x5bd1e995u;
  v ^= v >> 15;
  return static_cast<float>(v & 0xFFFF) / 65535.0f;
}

constexpr float kInk[3] = {0.16f, 0.11f, 0.08f};
constexpr float kPaper[3] = {0.89f, 0.81f, 0.63f};

void Glyph(Canvas& c, const char* utf8, u32 size, int x, int y, const float (&colour)[3]) {
  const std::vector<u8> cover = DrawGlyph(utf8, size);
  for (u32 v = 0; v < size; ++v)
    for (u32 u = 0; u < size; ++u)
      c.Blend(x + static_cast<int>(u), y + static_cast<int>(v), colour[0], colour[1], colour[2],
              static_cast<float>(cover[std::size_t{v} * size + u]) / 255.0f);
}

content::Bytes WantedNotice() {
  constexpr u32 kW = 220, kH = 300;
  constexpr int kShadow = 5;  // the scroll's shadow falls right and down
  Canvas c(kW + kShadow, kH + kShadow);
  // The shadow first, translucent.
  for (int y = kShadow; y < static_cast<int>(kH) + kShadow; ++y)
    for (int x = kShadow; x < static_cast<int>(kW) + kShadow; ++x) c.Blend(x, y, 0, 0, 0, 0.45f);
  // The paper: warm, faintly mottled, darker towards its edges.
  const int left = 8, right = kW - 9, top = 10, bottom = kH - 11;
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) {
      const float edge = std::min({x - left, right - x, y - top, bottom - y}) / 14.0f;
      const float shade = 0.86f + 0.14f * std::min(edge, 1.0f) - 0.05f * Hash(x / 3, y / 3) - 0.03f * Hash(x, y);
      c.Blend(x, y, kPaper[0] * shade, kPaper[1] * shade, kPaper[2] * shade, 1);
    }
  // The rods at top and bottom, rounded wood with knobs past the paper.
  for (const int rodTop : {0, static_cast<int>(kH) - 14})
    for (int y = rodTop; y < rodTop + 14; ++y)
      for (int x = 0; x < static_cast<int>(kW); ++x) {
        const float t = static_cast<float>(y - rodTop) / 13.0f;
        const float round = 0.55f + 0.45f * std::sin(t * 3.14159f);
        const bool knob = x < 6 || x >= static_cast<int>(kW) - 6;
        const float base = knob ? 0.32f : 0.45f;
        c.Blend(x, y, base * round + 0.05f * Hash(x, 7), base * 0.62f * round, base * 0.36f * round, 1);
      }
  // The heading: 懸賞, wanted.
  Glyph(c, "懸", 50, 58, 22, kInk);
  Glyph(c, "賞", 50, 112, 22, kInk);
  // The portrait in a ruled frame: the bandit, printed in ink tones.
  const int fx0 = 46, fy0 = 80, fx1 = kW - 47, fy1 = 216;
  for (int y = fy0; y <= fy1; ++y)
    for (int x = fx0; x <= fx1; ++x) {
      const bool rule = x - fx0 < 2 || fx1 - x < 2 || y - fy0 < 2 || fy1 - y < 2;
      if (rule) c.Blend(x, y, kInk[0], kInk[1], kInk[2], 0.9f);
    }
  const CharacterFrame face = RenderCharacterFrame(kBanditShape, 4, 0, 0);
  // A bust: the figure's top rows, three times their size, the head near
  // the frame's top.
  u32 headTop = face.image.height, minX = face.image.width, maxX = 0;
  for (u32 v = 0; v < face.image.height; ++v)
    for (u32 u = 0; u < face.image.width; ++u)
      if (const u8 i = face.image.at(u, v); i != 0 && i < 252) {
        headTop = std::min(headTop, v);
        minX = std::min(minX, u);
        maxX = std::max(maxX, u);
      }
  constexpr int kScale = 3;
  const int px = (fx0 + fx1) / 2 - static_cast<int>(minX + maxX + 1) * kScale / 2, py = fy0 + 10 - static_cast<int>(headTop) * kScale;
  for (u32 v = 0; v < face.image.height; ++v)
    for (u32 u = 0; u < face.image.width; ++u) {
      const u8 i = face.image.at(u, v);
      if (i == 0 || i >= 252) continue;  // nothing, or the shadow under the feet
      const u16 s = face.palette[i];
      const float lum = (0.30f * static_cast<float>((s >> 10) & 31) + 0.59f * static_cast<float>((s >> 5) & 31) +
                         0.11f * static_cast<float>(s & 31)) / 31.0f;
      const float t = std::clamp(lum * 1.25f, 0.0f, 1.0f);
      for (int dy = 0; dy < kScale; ++dy)
        for (int dx = 0; dx < kScale; ++dx) {
          const int x = px + static_cast<int>(u) * kScale + dx, y = py + static_cast<int>(v) * kScale + dy;
          if (x <= fx0 + 2 || x >= fx1 - 2 || y <= fy0 + 2 || y >= fy1 - 2) continue;
          c.Blend(x, y, kInk[0] + (kPaper[0] - kInk[0]) * t, kInk[1] + (kPaper[1] - kInk[1]) * t,
                  kInk[2] + (kPaper[2] - kInk[2]) * t, 1);
        }
    }
  // The reward: 白銀五十兩, fifty taels of silver.
  const char* const reward[] = {"白", "銀", "五", "十", "兩"};
  for (int k = 0; k < 5; ++k) Glyph(c, reward[k], 26, 38 + 29 * k, 226, kInk);
  // The magistrate's seal, red, with 官 cut out of it.
  constexpr float kSeal[3] = {0.72f, 0.12f, 0.10f};
  const int sx = kW - 58, sy = 256;
  for (int y = sy; y < sy + 30; ++y)
    for (int x = sx; x < sx + 30; ++x) c.Blend(x, y, kSeal[0], kSeal[1], kSeal[2], 0.85f + 0.15f * Hash(x, y));
  Glyph(c, "官", 26, sx + 2, sy + 2, kPaper);

  std::vector<u8> rgba(std::size_t{c.w} * c.h * 4);
  for (std::size_t i = 0; i < c.r.size(); ++i) {
    auto byte = [](float v) { return static_cast<u8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    rgba[i * 4] = byte(c.r[i]);
    rgba[i * 4 + 1] = byte(c.g[i]);
    rgba[i * 4 + 2] = byte(c.b[i]);
    rgba[i * 4 + 3] = byte(c.a[i]);
  }
  return content::EncodeStoryPicture(content::StoryPictureFromRgba(c.w, c.h, rgba));
}

}  // namespace

StoryFiles BuildStory() {
  StoryFiles files;
  files.scripts = {{1, PackScript(OpeningText())}, {kAmbushScript, PackScript(AmbushText())},
                   {kAfterOpeningScript, PackScript(AfterOpeningText())}};
  // The notice hangs in the upper middle of the screen when it is not centred.
  const content::PictureListLine line{kWantedNotice, 210, 40};
  files.pictureList = content::EncodePictureList(std::span(&line, 1));
  files.pictures = {WantedNotice()};
  return files;
}

std::string StoryBig5Texts() {
  std::string all;
  for (const char* caption : {"春日清晨　青石村", "林中有人埋伏！"})
    if (auto big5 = content::Utf8ToBig5(caption)) all += *big5;
  return all;
}

}  // namespace velqara::demo
