// The demo's story as scripts (the story in short is in story.h): the
// opening scene a new game plays in the village (script 1), the return to
// the square and the summons to the elder (3), the ambush in the pine wood
// (2), the elder's plea (4), the fort's gate, chief and rescue (6 .. 9), the
// homecoming (10) and the elder's thanks before the ending (11); and the
// story picture the opening shows, a wanted notice for the bandit painted on
// a hanging scroll.
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "content/big5.h"
#include "content/script_files.h"
#include "content/story_pictures.h"
#include "demo/demo.h"
#include "demo/fonts.h"
#include "demo/places.h"
#include "media/sound.h"
#include "demo/story.h"
#include "world/map.h"

namespace velqara::demo {
namespace {

// "px py", the map pixel of cell (x, y), for the commands that take pixels.
std::string At(int x, int y) {
  const MapPixel p = CellToPixel(static_cast<u32>(x), static_cast<u32>(y));
  return std::to_string(p.x) + " " + std::to_string(p.y);
}
std::string N(u32 v) { return std::to_string(v); }
std::string Cell(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }

// A talk from Say file `say`, and the scene goes on when it ends.
std::string Say(u32 say) { return "LoadSay " + N(say) + "\nTalk\n"; }
// Two people turn to each other.
std::string Face(u32 a, u32 b) { return "FaceCharacter " + N(a) + " " + N(b) + "\nFaceCharacter " + N(b) + " " + N(a) + "\n"; }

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
  const std::string bandit = N(kVillageBanditSlot);
  const std::string wang = N(kWangSlot);
  // The view follows the leader step for step wherever he is placed, as
  // long as he stands inside the map's follow band, so he keeps the place
  // on the screen where the first view put him.
  return "# The opening scene of a new game, in Bluestone Village.\n"
         "PlaceCharacter 0 " + At(264, 257) + "\n"  // the hero on the east road
         "HideCharacter " + bandit + "\n"            // the bandit keeps out of sight
         "FadeIn 0\n"
         "PrepareCaption\n"
         "TypeCaption text=\"春日清晨　青石村\"\n"
         "SetFlag " + N(kCompanionMeetsFlag) + "\n"  // the companion joins him
         "Walk 0 258 258 1\n"
         "Walk " + wang + " 257 256\n"
         "WaitWalks\n"
         "FaceCharacter " + wang + " 0\n"
         "FaceCharacter 0 " + wang + "\n"
         "ActionAndWait " + wang + " 3\n"  // she waves
         "LoadSay " + N(kOpeningSay) + "\n"  // and they talk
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
         "ShowPicture " + N(kWantedNotice) + " 3500 40 0\n"
         "WaitPicture\n"
         "SetFlag " + N(kOpeningDoneFlag) + "\n"  // script 3 takes over
         "EndScript\n";
}

// After the opening: to the square, as on arriving in the village; Auntie
// Wang comes over, tells who the bandit was and sends them to the elder.
std::string AfterOpeningText() {
  const std::string wang = N(kWangSlot);
  return "# After the opening: back to the square, and to the elder.\n"
         "ChangeMap " + N(kVillageMap) + " " + N(kVillageEntry) + "\n"
         "Walk " + wang + " 257 255\n"
         "WaitWalks\n" +
         Face(kWangSlot, 0) + Say(kSummonsSay) +
         "SetFlag " + N(kElderSummonsFlag) + "\n"
         "EndScript\n";
}

// The ambush in the wood: a shadow gathers on the path and bursts, and two
// bandits of the band stand in the smoke. After the fight 石虎 comes along
// the path from the east; one bandit has dropped the fort's token; 蘇晴
// goes back to guard the village and 石虎 goes on with the hero; the
// woodcutter hurries over and tells of the hidden north path.
std::string AmbushText() {
  const std::string a = N(kAmbusherSlots[0]), b = N(kAmbusherSlots[1]), shi = N(kShiHuPersonSlot);
  const std::string woodcutter = N(kWoodcutterPersonSlot);
  return "# The pine wood: the ambush at the clearing's edge.\n"
         "Walk 0 263 257 1\n"  // the party halts at the clearing's edge
         "WaitWalks\n"
         "PlaceShadow 260 259\n"
         "PlayShadow\n"
         "PlaceBigBomb 260 259\n"
         "PlayBigBomb\n"
         "Shake\n"
         "PlaceCharacter " + a + " " + At(261, 258) + "\n"  // in the smoke
         "PlaceCharacter " + b + " " + At(260, 260) + "\n" +
         Face(kAmbusherSlots[0], 0) + "FaceCharacter " + b + " 0\n" +
         Say(kAmbushSay) +
         "Battle 0 " + N(kSuQingSlot) + " " + a + " " + b + "\n"
         // The first is gone with the fight; the second runs off.
         "HideCharacter " + b + "\n"
         "PlaceCharacter " + shi + " " + At(268, 261) + "\n"
         "Walk " + shi + " 264 258\n"
         "WaitWalks\n" +
         Face(kShiHuPersonSlot, 0) + "SetAction " + shi + " 3\n" +  // a salute
         Say(kShiHuSay) +
         // 蘇晴 walks back east along the path and leaves; 石虎 joins.
         "Walk " + N(kSuQingSlot) + " 270 261\n"
         "WaitWalks\n"
         "SetFlag " + N(kSuQingGoesFlag) + "\n"
         "HideCharacter " + shi + "\n"
         "SetFlag " + N(kShiHuComesFlag) + "\n"
         "Walk " + woodcutter + " 261 257\n"
         "WaitWalks\n" +
         Face(kWoodcutterPersonSlot, 0) + Say(kNorthPathSay) +
         "SetFlag " + N(kNorthPathFlag) + "\n"
         "EndScript\n";
}

// The elder's hall, the first time the party comes in: the elder comes
// over and asks for help.
std::string PleaText() {
  return "# The elder's hall: the plea.\n"
         "Walk " + N(kElderSlot) + " " + Cell(kElderX, kElderY + 1) + "\n"
         "WaitWalks\n" +
         Face(kElderSlot, 0) + "SetAction " + N(kElderSlot) + " 3\n" + Say(kPleaSay) +
         "SetFlag " + N(kQuestFlag) + "\n"
         "EndScript\n";
}

// Before the fort's gate, the first time: 石虎 says to show the token.
std::string FortArrivalText() {
  return "# The fort: before the gate.\n" + Face(kShiHuSlot, 0) + Say(kFortArrivalSay) + "EndScript\n";
}

// The token shown: the gatekeeper lets them in and goes off into the camp.
std::string GateText() {
  const std::string keeper = N(kGatekeeperSlot);
  return "# The fort's gate opens.\n" + Face(kGatekeeperSlot, 0) + Say(kGateSay) +
         "Walk " + keeper + " " + Cell(kGatekeeperAwayX, kGatekeeperAwayY) + "\n"
         "WaitWalks\n"
         "HideCharacter " + keeper + "\n"
         "SetFlag " + N(kGatekeeperGoneFlag) + "\n"
         "EndScript\n";
}

// The chief, when the party steps up to him: words, and the fight.
std::string ChiefText() {
  return "# The fort: the chief.\n" + Face(kChiefSlot, 0) + Say(kChiefSay) +
         "Battle 0 " + N(kShiHuSlot) + " " + N(kChiefSlot) + " 255\n"
         "EndScript\n";
}

// The chief beaten (whether the scene or a touch began the fight): he begs
// and runs; 小蝶 comes out of her cage; they take her home.
std::string ChiefAftermathText() {
  const std::string chief = N(kChiefSlot), girl = N(kFortXiaodieSlot);
  return "# The fort: the chief beaten, 小蝶 free.\n"
         "ShowCharacter " + chief + "\n" + Face(kChiefSlot, 0) + Say(kChiefBeatenSay) +
         "Walk " + chief + " " + Cell(kChiefDoorX, kChiefDoorY) + "\n"
         "WaitWalks\n"
         "HideCharacter " + chief + "\n"
         "PlaceCharacter " + girl + " " + At(kCageDoorX, kCageDoorY) + "\n"
         "Walk " + girl + " " + Cell(kChiefX - 1, kChiefY + 1) + "\n"
         "WaitWalks\n" +
         Face(kFortXiaodieSlot, 0) + Say(kXiaodieFreedSay) +
         "FadeOut 1\n"
         "SetFlag " + N(kRescuedFlag) + "\n"
         "ChangeMap " + N(kVillageMap) + " " + N(kVillageWestEntry) + "\n"
         "EndScript\n";
}

// Home: 蘇晴 runs over from her watch; 石虎 teaches the hero and goes home
// along the west road; 蘇晴 joins again.
std::string HomecomingText() {
  const std::string su = N(kSuQingGuardSlot);
  return "# The village: the homecoming.\n"
         "MapViewOn\n"
         "NameDisplayOn\n"
         "FadeIn 0\n"
         "Walk " + su + " 240 255\n"
         "WaitWalks\n" +
         Face(kSuQingGuardSlot, 0) + "FaceCharacter " + N(kShiHuSlot) + " " + su + "\n" + Say(kHomecomingSay) +
         "SetFlag " + N(kShiHuTeachesFlag) + "\n"
         "SetWait\n"
         "Wait\n" +
         Say(kFarewellSay) +
         "Walk " + N(kShiHuSlot) + " 236 256\n"
         "WaitWalks\n"
         "SetFlag " + N(kShiHuGoesFlag) + "\n"
         "HideCharacter " + su + "\n"
         "SetFlag " + N(kSuQingBackFlag) + "\n"
         "EndScript\n";
}

// The elder's thanks; the music stops and the ending plays.
std::string FinaleText() {
  return "# The elder's hall: the thanks, and the ending.\n"
         "Walk " + N(kElderSlot) + " " + Cell(kElderX, kElderY + 1) + "\n"
         "WaitWalks\n" +
         Face(kElderSlot, 0) + "FaceCharacter " + N(kHallXiaodieSlot) + " 0\n" + Say(kFinaleSay) +
         "StopSound " + N(kMusicSlot) + "\n"
         "FadeOut 1\n"
         "Ending\n";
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
  files.scripts = {{1, PackScript(OpeningText())},
                   {kAmbushScript, PackScript(AmbushText())},
                   {kAfterOpeningScript, PackScript(AfterOpeningText())},
                   {kPleaScript, PackScript(PleaText())},
                   {kFortArrivalScript, PackScript(FortArrivalText())},
                   {kGateScript, PackScript(GateText())},
                   {kChiefScript, PackScript(ChiefText())},
                   {kChiefAftermathScript, PackScript(ChiefAftermathText())},
                   {kHomecomingScript, PackScript(HomecomingText())},
                   {kFinaleScript, PackScript(FinaleText())}};
  // The notice hangs in the upper middle of the screen when it is not centred.
  const content::PictureListLine line{kWantedNotice, 210, 40};
  files.pictureList = content::EncodePictureList(std::span(&line, 1));
  files.pictures = {WantedNotice()};
  return files;
}

std::string StoryBig5Texts() {
  std::string all;
  for (const char* caption : {"春日清晨　青石村"})
    if (auto big5 = content::Utf8ToBig5(caption)) all += *big5;
  return all;
}

}  // namespace velqara::demo
