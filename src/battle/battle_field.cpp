/*
 * Composes each battle frame in the field buffer and shows it on screen. Sprite requests go
 * through DrawListAdd into drawList, which is kept in y order. Their pictures wait in drawPictures
 * under the index held in each record's fourth word, and DrawDrawList paints the listed records
 * into the field in that order. ShowViews picks camera corners from the fighters' motion, approach
 * pairs and the running effect, which it shares through the first eight words of battleWork. It
 * then copies one full-width view or two half views into the screen window and records them in
 * lastViews. ClearDrawList must come before a frame's requests, since it also restarts the picture
 * indices.
 */
#include "battle/battle_field.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "battle/battle_results.h"
#include "battle/battle_setup.h"
#include "core/random.h"
#include "game/display_handles.h"
#include "gfx/blend_tables.h"
#include "gfx/panels.h"
#include "gfx/sprite.h"

namespace velqara {

std::array<DrawRecord, kDrawListSize> drawList{};
// Set elsewhere; while effectPhase is 2 to 4, ShowViews aims both cameras at this point.
u32 effectX = 0, effectY = 0;
ViewLayout lastViews;

namespace {

// The pictures of the frame's requests: a record's fourth word is an index
// here (the list's records are moved around by the sort).
std::vector<ByteSpan> drawPictures;
// Once 1024 pictures are held, DrawListAdd drops further requests; a request the sort drops still
// uses up its picture place.
constexpr std::size_t kDrawPictureLimit = 1024;

// The field row where the sprite bounds end; it equals GroupCameraY's largest y, 586, plus the 392
// view rows.
constexpr u32 kFieldSpriteBoundRow = 978;
constexpr i32 kFieldPitch = static_cast<i32>(kFieldWidth);
constexpr i32 kScreenPitch = static_cast<i32>(kPageWidth);

// Null unless the field buffer has exactly its full size; every drawing function here returns
// early on null, so a field not yet set up draws nothing.
u16* Field() { return battleField.size() == kFieldWidth * kFieldHeight ? battleField.data() : nullptr; }

// The field pixels from (x, y) to the buffer's end, or an empty span when that start lies past the
// end.
std::span<const u16> FieldFrom(u32 x, u32 y) {
  const std::size_t at = static_cast<std::size_t>(y) * kFieldWidth + x;
  if (at >= battleField.size()) return {};
  return std::span<const u16>(battleField).subspan(at);
}

// The camera points: two pairs of field points in the work buffer's first
// 32 bytes (a pair is unset while its first x is 0).
constexpr u32 kCameraPointBytes = 80;
// Zeroing leaves both pairs unset; a shorter work buffer is left alone.
void ClearCameraPoints() {
  if (battleWork.size() >= kCameraPointBytes) std::fill_n(battleWork.begin(), kCameraPointBytes, 0);
}
// Words 0..3 hold pair 0 as x1, y1, x2, y2 and words 4..7 hold pair 1; v starts at 0, the unset
// value.
u32 CameraPoint(u32 index) {
  u32 v = 0;
  ReadU32(battleWork, 4 * index, v);
  return v;
}
// Writes only when the work buffer holds that word.
void SetCameraPoint(u32 index, u32 v) {
  if (battleWork.size() >= 4 * index + 4) StoreU32(&battleWork[4 * index], v);
}
bool PairSet(u32 pair) { return CameraPoint(4 * pair) != 0; }
// Records a pair in the first free place of the two.
void RecordPair(u32 x1, u32 y1, u32 x2, u32 y2) {
  // After ClearCameraPoints, the first call fills pair 0 and the second fills pair 1; any further
  // call is dropped.
  for (u32 pair = 0; pair < 2; ++pair) {
    if (PairSet(pair)) continue;
    SetCameraPoint(4 * pair, x1);
    SetCameraPoint(4 * pair + 1, y1);
    SetCameraPoint(4 * pair + 2, x2);
    SetCameraPoint(4 * pair + 3, y2);
    return;
  }
}


// x and y stay kNoCamera only when neither slot of the side is on the field.
struct SideCamera {
  u32 x = kNoCamera, y = kNoCamera;
  bool magnified = false;
  bool burst = false;
};

// One side's camera over its two slots: the first fighter that dies,
// approaches or acts decides alone; otherwise the mean of the side.
SideCamera SideCameraFor(u32 first, bool opponents) {
  SideCamera cam;
  u64 sumX = 0, sumY = 0;
  u32 present = 0;
  for (u32 s = first; s < first + 2; ++s) {
    if (!OnField(s)) continue;
    const FighterMotion& m = fighterMotion[s];
    ++present;
    sumX += m.x;
    sumY += m.y;
    // A fighter decides when it is dying, in state 1 or in state 2; any other fighter only adds to
    // the mean.
    if (m.dying == 0 && m.state != 1 && m.state != 2) continue;
    // The zoom burst is only asked for by a dying opponent, so only the opponents' half gets it.
    if (opponents && m.dying != 0) cam.burst = true;
    if (m.state == 1 && fighterStats[s].acting != 0) cam.magnified = true;
    // State 2 records a pair from the fighter to its target; a target out of range or off the
    // field gives the point (0, 0).
    if (m.state == 2) {
      u32 tx = 0, ty = 0;
      if (m.target < kFighterSlots && OnField(m.target)) {
        tx = fighterMotion[m.target].x;
        ty = fighterMotion[m.target].y;
      }
      RecordPair(m.x, m.y, tx, ty);
    }
    // The deciding fighter's own point sets the camera; for example, x 1000 gives a camera x of
    // 840.
    cam.x = GroupCameraX(m.x);
    cam.y = GroupCameraY(m.y);
    return cam;
  }
  if (present == 0) return cam;
  // The mean of the present fighters: x 600 and 900 give 750, which gives a camera x of 590.
  cam.x = GroupCameraX(static_cast<u32>(sumX / present));
  cam.y = GroupCameraY(static_cast<u32>(sumY / present));
  return cam;
}

// A random row count by which a shaking view is raised; the callers never raise it above field row
// 478.
u32 ShakeRows() { return NextRandom() / 1638; }

// The half view of one side at screen x `left`.
void DrawHalfView(u16* screen, i32 left, u32 camX, u32 camY, u32 settle, bool magnified) {
  // Magnified, the 160 x 196 field area at (camX + 80, camY + 65) is stretched to 320 x 392, twice
  // its size each way.
  if (magnified) {
    StretchCopy(left, 0, FieldFrom(camX + 80, camY + 65), 320, kViewRows, screen, kScreenPitch, 160, 196,
                kFieldPitch);
  } else {
    // The settle counter lifts the view by that many rows, clamped at row 0; ShowViews counts it
    // down each frame, so the view sinks back row by row.
    const u32 y = camY >= settle ? camY - settle : 0;
    CopyRect(FieldFrom(camX, y), screen + left, 320, kViewRows, kFieldPitch, kScreenPitch * 2);
  }
}

// The blurred zoom over a half view: the half is grabbed into the page's
// hidden upper half, and three ever smaller centred parts of the grab are
// stretched back over it at half strength.
void DrawZoomBurst(u16* screen, i32 left, bool partySide) {
  if (!pagePixels) return;
  u8* const page = reinterpret_cast<u8*>(pagePixels);
  const std::size_t hidden = kScreenWindowOffset;
  // The grab is a 4-byte head followed by the pixels, which is why `grabbed` starts two u16 after
  // the page start; the smaller parts are cut into the hidden area behind the grab.
  constexpr std::size_t kGrabBytes = 4 + 320 * kViewRows * 2;
  const std::span<u8> first(page, kGrabBytes);
  const std::span<u8> second(page + kGrabBytes, hidden - kGrabBytes);
  const std::span<const u16> screenPixels(screen, kPageWidth * kScreenHeight);
  if (!CutPicture(left, 0, 320, kViewRows, first, screenPixels, kScreenPitch)) return;
  const std::span<const u16> grabbed(pagePixels + 2, 320 * kViewRows);
  for (i32 k = 1; k <= 3; ++k) {
    const i32 w = 320 - 50 * k;
    // For example, with k = 1 over the opponents' half, a centred 270 x 341 part is cut and
    // stretched back over the whole 320 x 392 half.
    const i32 h = static_cast<i32>(kViewRows) - (partySide ? 61 : 51) * k;
    // A part that cannot be cut is skipped, and the others are still drawn.
    if (!CutPicture((320 - w) / 2, (static_cast<i32>(kViewRows) - h) / 2, w, h, second, grabbed, 320)) continue;
    StretchPictureHalf(left, 0, second, 320, kViewRows, screen, kScreenPitch);
  }
}

void DrawDivider(u16* screen) {
  constexpr i32 kBottom = static_cast<i32>(kViewRows);
  // Seven columns from 317 to 323 are mirrored about the white column 320: added reddish columns
  // on the outside, solid grey ones beside the white.
  DrawLineAdd(317, 0, 317, kBottom, 0x200000, screen, kScreenPitch);
  DrawLineAdd(318, 0, 318, kBottom, 0x601010, screen, kScreenPitch);
  DrawLineSolid(319, 0, 319, kBottom, 0x404040, screen, kScreenPitch);
  DrawLineSolid(320, 0, 320, kBottom, 0xFFFFFF, screen, kScreenPitch);
  DrawLineSolid(321, 0, 321, kBottom, 0x404040, screen, kScreenPitch);
  DrawLineAdd(322, 0, 322, kBottom, 0x601010, screen, kScreenPitch);
  DrawLineAdd(323, 0, 323, kBottom, 0x200000, screen, kScreenPitch);
}

}  // namespace

// The corner of a view around the point. x is set 160 left of the point, clamped to 320..1280, and
// y is set 300 above it, clamped to 478..586. For example, x 300 gives 320, x 1000 gives 840 and x
// 1500 gives 1280, while y 900 gives 586.
u32 GroupCameraX(u32 x) { return x < 481 ? 320 : std::min<u32>(x - 160, 1280); }
u32 GroupCameraY(u32 y) { return y < 779 ? 478 : std::min<u32>(y - 300, 586); }

void DrawIntoField() {
  u16* const field = Field();
  if (!field) return;
  const u8* const bytes = reinterpret_cast<const u8*>(field);
  // The sprite bounds are byte addresses, at two bytes a pixel, from the field's start to row 978;
  // the block covers the whole field.
  SetSpriteBounds(nullptr, bytes + kFieldSpriteBoundRow * kFieldWidth * 2);
  SetSpriteBlock(field, field + battleField.size());
}

void DrawIntoPage() {
  if (!pagePixels) return;
  const u8* const page = reinterpret_cast<const u8*>(pagePixels);
  SetSpriteBounds(page, page + kPageSpriteBoundBytes);
  SetSpriteBlock(pagePixels, pagePixels + kPageWidth * kPageHeight);
}

void ClearDrawList() {
  std::memset(drawList.data(), 0xFF, sizeof drawList);
  // Also forgets the frame's pictures, so the next request gets picture index 0 again.
  drawPictures.clear();
}

void DrawListAdd(u32 key, u32 y, u32 mode, ByteSpan picture) {
  if (drawPictures.size() >= kDrawPictureLimit) return;
  DrawRecord& request = drawList[kDrawListSize - 1];
  request.word[0] = key;
  request.word[1] = y;
  request.word[2] = mode;
  request.word[3] = static_cast<u32>(drawPictures.size());
  drawPictures.push_back(picture);
  InsertDrawRecord(drawList);
  // Entry 99 only ever holds the request being prepared.
  std::memset(&drawList[kDrawListSize - 1], 0xFF, sizeof(DrawRecord));
}

void DrawDrawList() {
  u16* const field = Field();
  if (!field) return;
  // The last entry is never drawn, and the first empty key ends the list; a record whose picture
  // index is past this frame's pictures is skipped.
  for (u32 i = 0; i + 1 < kDrawListSize; ++i) {
    const DrawRecord& r = drawList[i];
    if (r.word[0] == kEmptyDrawKey) break;
    if (r.word[3] >= drawPictures.size()) continue;
    const ByteSpan picture = drawPictures[r.word[3]];
    // The key's top byte holds the fighter slot, so x is its low 24 bits; y drops the on-top bit,
    // which served only the sort.
    const i32 x = static_cast<i32>(r.word[0] & 0xFFFFFF);
    const i32 y = static_cast<i32>(r.word[1] & ~kDrawOnTop);
    const u32 mode = r.word[2];
    // Modes other than 0, 2, 10..79 and 80..149 draw nothing.
    if (mode == kDrawShadowed) {
      DrawPaletteSpriteShadowed(x, y, picture, field, kFieldPitch);
    } else if (mode == kDrawAdd) {
      DrawPaletteSpriteAdd(x, y, picture, field, kFieldPitch);
    } else if (mode >= kDrawAddLevelBase && mode < kDrawAlphaBase) {
      DrawPaletteSpriteAddLevel(x, y, picture, field, kFieldPitch, mode - kDrawAddLevelBase);
    } else if (mode >= kDrawAlphaBase && mode < kDrawAlphaBase + 70) {
      DrawPaletteSpriteAlpha(x, y, picture, field, kFieldPitch, mode - kDrawAlphaBase);
    }
  }
}

void AddFighterDrawRequests(u32 slot, u32 level) {
  if (slot >= kFighterSlots) return;
  const FighterMotion& m = fighterMotion[slot];
  // Slots below 2 use the party's sprite set.
  const SpriteSide& side = slot < 2 ? partySpriteSet : enemySpriteSet;
  const FrameSprites frame = FrameAt(side, m.frameTable, m.frame);
  if (frame.first.empty()) return;
  // For example, slot 2 at x 700 gives the key 0x020002BC.
  const u32 key = (m.x & 0xFFFFFF) | slot << 24;
  DrawListAdd(key, m.y, level, frame.first);
  if (!frame.second.empty()) DrawListAdd(key, m.y, kDrawAdd, frame.second);
  // An odd flash value draws the sprite a second time, added, which brightens it for this frame.
  if (m.flash & 1) DrawListAdd(key, m.y, kDrawAdd, frame.first);
}

void CopyBackgroundToField() {
  u16* const field = Field();
  // Skipped unless the background holds its full width times height; it lands at (320, 478), the
  // lowest corner the group cameras clamp to.
  if (!field || backgroundPicture.size() < kBackgroundWidth * kBackgroundHeight) return;
  CopyRect(backgroundPicture, field + kFieldVisibleY * kFieldWidth + kFieldVisibleX, kBackgroundWidth,
           kBackgroundHeight, kBackgroundWidth, kFieldPitch * 2);
}

void DrawForegroundOverlay() {
  u16* const field = Field();
  if (!field || foregroundOverlay.empty()) return;
  DrawPaletteSprite(static_cast<i32>(kFieldVisibleX), 977, foregroundOverlay, field, kFieldPitch);
}

void ShowViews() {
  u16* const screen = ScreenWindow();
  if (!screen || !Field()) return;
  ViewLayout views;

  // Without approach, the visible background is stretched into a 640 x 250 strip between black
  // bands at rows 0..67 and 316..385; cameras, outcome and settle counters are left untouched.
  if (noApproachEffect != 0) {
    FillRect(0, 0, 640, 68, 0, screen, kScreenPitch);
    FillRect(0, 316, 640, 70, 0, screen, kScreenPitch);
    StretchCopy(0, 68, FieldFrom(kFieldVisibleX, kFieldVisibleY), 640, 250, screen, kScreenPitch,
                kBackgroundWidth, kBackgroundHeight, kFieldPitch);
    views.overview = true;
    lastViews = views;
    return;
  }

  ClearCameraPoints();
  SideCamera party = SideCameraFor(0, false);
  // A side has no camera only when nobody of it is on the field. The party side sets outcome 0xF0,
  // while the opponents' side sets 0x0F and books rewards once, because later frames find 0x0F
  // already set. With both sides empty, 0x0F wins.
  if (party.x == kNoCamera) outcome = 0xF0;
  SideCamera enemy = SideCameraFor(2, true);
  if (enemy.x == kNoCamera && outcome != 0x0F) {
    outcome = 0x0F;
    BookRewards();
  }

  // While the effect plays, pair 0 gets both ends at the effect point and pair 1 is cleared, so
  // the shared camera below centres on the effect.
  if (effectPhase >= 2 && effectPhase <= 4) {
    for (u32 i = 0; i < 4; i += 2) {
      SetCameraPoint(i, effectX);
      SetCameraPoint(i + 1, effectY);
    }
    for (u32 i = 4; i < 8; ++i) SetCameraPoint(i, 0);
  }
  if (PairSet(0)) {
    const u32 mx = (CameraPoint(0) + CameraPoint(2)) / 2;
    const u32 my = (CameraPoint(1) + CameraPoint(3)) / 2;
    if (!PairSet(1)) {
      // With one pair, both sides share a 640-wide view centred on the midpoint, x 320..1280; for
      // example, a midpoint x of 1000 gives 680.
      const u32 cx = mx < 641 ? 320 : std::min<u32>(mx - 320, 1280);
      party.x = enemy.x = cx;
      party.y = enemy.y = GroupCameraY(my);
    } else {
      party.x = GroupCameraX(mx);
      party.y = GroupCameraY(my);
      enemy.x = GroupCameraX((CameraPoint(4) + CameraPoint(6)) / 2);
      enemy.y = GroupCameraY((CameraPoint(5) + CameraPoint(7)) / 2);
      // With two pairs, each side follows its own pair's midpoint, and both settle counters
      // restart at 0 so neither half view is lifted.
      settleCounters = {0, 0};
    }
  }
  if (party.x == kNoCamera && enemy.x == kNoCamera) {
    // Nobody on the field at all: a fixed camera over the homes.
    party.x = enemy.x = 640;
    party.y = enemy.y = 586;
  } else if (party.x == kNoCamera) {
    party.x = enemy.x;
    party.y = enemy.y;
  } else if (enemy.x == kNoCamera) {
    enemy.x = party.x;
    enemy.y = party.y;
  }
  // Cameras less than 160 apart share one full-width view at their mean, with x capped at 960;
  // otherwise each side gets a half view.
  const u32 d = enemy.x > party.x ? enemy.x - party.x : party.x - enemy.x;
  const bool partyShakes = (shake & 0xF0) != 0, enemyShakes = (shake & 0x0F) != 0;

  if (d < 160) {
    u32 cx = (party.x + enemy.x) / 2;
    u32 cy = (party.y + enemy.y) / 2;
    if (partyShakes || enemyShakes) {
      const u32 r = ShakeRows();
      cy = cy >= 478 + r ? cy - r : 478;
    }
    cx = std::min<u32>(cx, 960);
    // When battleParams[5] is nonzero, the 320 x 196 area at (cx + 160, cy + 100) is stretched to
    // the full 640 x 392, twice its size each way.
    if (battleParams[5] != 0) {
      StretchCopy(0, 0, FieldFrom(cx + 160, cy + 100), 640, kViewRows, screen, kScreenPitch, 320, 196,
                  kFieldPitch);
    } else {
      CopyRect(FieldFrom(cx, cy), screen, 640, kViewRows, kFieldPitch, kScreenPitch * 2);
    }
    views.partyX = views.enemyX = cx;
    views.partyY = views.enemyY = cy;
  } else {
    views.split = true;
    SideCamera* sides[2] = {&party, &enemy};
    for (u32 k = 0; k < 2; ++k) {
      SideCamera& cam = *sides[k];
      const bool shakes = k == 0 ? partyShakes : enemyShakes;
      if (shakes) {
        const u32 r = ShakeRows();
        cam.y = cam.y >= 478 + r ? cam.y - r : 478;
        // A shaking half view restarts its settle counter, so the view is not lifted on top of the
        // shake.
        settleCounters[k] = 0;
      }
      const i32 left = k == 0 ? 0 : 320;
      DrawHalfView(screen, left, cam.x, cam.y, settleCounters[k], cam.magnified);
      if (cam.burst) DrawZoomBurst(screen, left, k == 0);
    }
    DrawDivider(screen);
    views.partyX = party.x;
    views.partyY = party.y;
    views.enemyX = enemy.x;
    views.enemyY = enemy.y;
  }
  views.partyMagnified = party.magnified;
  views.enemyMagnified = enemy.magnified;
  views.partyBurst = party.burst;
  views.enemyBurst = enemy.burst;
  lastViews = views;
  // The counters count down every frame, stopping at 0, even when the single view does not use
  // them.
  for (u8& c : settleCounters)
    if (c != 0) --c;
}

void CountShakeDown() {
  // Each four-bit side counts down on its own and stops at 0: 0x31 becomes 0x20, then 0x10, then
  // 0x00.
  u8 partySide = shake >> 4, enemySide = shake & 0x0F;
  if (partySide != 0) --partySide;
  if (enemySide != 0) --enemySide;
  shake = static_cast<u8>(partySide << 4 | enemySide);
}

}  // namespace velqara
