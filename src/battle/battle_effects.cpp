/*
 * Keeps the battle's visual extras: hit sparks, floating numbers and labels, afterimages, and the
 * one loaded effect animation. Sparks, marks and afterimages live in fixed tables where a sentinel
 * field marks a free slot, so adding to a full table does nothing. LoadEffect reads an effect and
 * StartEffect installs it as waiting for the slot recorded in effectOwner; Hit switches it to
 * playing. PlayEffectFrame then draws one picture per call until none are left, marks the effect
 * ended and frees it. Sparks and afterimages go into the draw list, while marks and effect
 * pictures are drawn straight into the battle field.
 */
#include "battle/battle_effects.h"

#include "core/big5.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "battle/battle_field.h"
#include "battle/battle_setup.h"
#include "core/random.h"
#include "game/display_handles.h"
#include "gfx/image_formats.h"
#include "gfx/picture_ops.h"
#include "gfx/sprite.h"
#include "gfx/text.h"

namespace velqara {

std::array<HitSpark, kSparkCount> hitSparks{};
std::array<FloatingMark, kMarkCount> floatingMarks{};
std::array<Afterimage, kAfterimageCount> afterimages{};
// Counts in quarters; the picture drawn is effectPos / 4.
u32 effectPos = 0;
u8 effectOwner = 0;

namespace {

ImageSet effectSet;
constexpr i32 kFieldPitch = static_cast<i32>(kFieldWidth);

// Null when the field buffer is not full size; callers then skip drawing.
u16* Field() { return battleField.size() == kFieldWidth * kFieldHeight ? battleField.data() : nullptr; }

// A fighter's place on the field, when it is on it.
bool FighterPoint(u32 slot, u32& x, u32& y) {
  if (!OnField(slot)) return false;
  x = fighterMotion[slot].x;
  y = fighterMotion[slot].y;
  return true;
}

// The first free spark, or none.
HitSpark* FreeSpark() {
  for (HitSpark& s : hitSparks)
    if (s.x == kNoPosition) return &s;
  return nullptr;
}

// A direction and a speed of 1..5: below 100 one way, above 100 the other.
u8 ScatterSpeed() {
  // A speed below 100 moves toward smaller coordinates and one above 100 moves by the excess
  // toward larger: 103 moves +3. Exactly 100 stands still.
  u8 v = static_cast<u8>(1 + NextRandom() / 6554);
  if (NextRandom() < 16384) v = static_cast<u8>(v + 100);
  return v;
}

// Starts a spark of animation 3 or 4 flying off (x, y); false when the
// table is full.
bool AddScatterSpark(u32 x, u32 y, u8 delayLimit, bool deathBurst) {
  HitSpark* s = FreeSpark();
  if (!s) return false;
  const u32 animation = 3 + NextRandom() / 16384;
  HitSpark spark;
  spark.x = x;
  spark.y = y;
  spark.repeat = 1;
  spark.delayLimit = delayLimit;
  spark.ticksPerFrame = 3;
  spark.vx = ScatterSpeed();
  spark.vy = deathBurst ? static_cast<u8>(2 + NextRandom() / 5462) : ScatterSpeed();
  // An animation the battle did not load makes no spark.
  if (animation >= hitEffectCount) return true;
  spark.first = spark.current = hitEffectRange[animation].first;
  spark.last = hitEffectRange[animation].last;
  *s = spark;
  return true;
}

void EndSpark(HitSpark& s) { s.x = kNoPosition; }

// Moves the spark one step; false when it has left.
bool MoveSpark(HitSpark& s) {
  if (s.vx < 100) {
    // Leaving the visible area ends the spark, and x <= vx ends it before the subtraction could
    // wrap. The kDrawOnTop flag in y is kept through the move.
    if (s.x <= s.vx) return false;
    s.x -= s.vx;
    if (s.x < kFieldVisibleX) return false;
  } else if (s.vx > 100) {
    s.x += s.vx - 100u;
    if (s.x > 1599) return false;
  }
  const u32 front = s.y & kDrawOnTop;
  u32 y = s.y & ~kDrawOnTop;
  if (s.vy < 100) {
    if (s.vy >= y) return false;
    y -= s.vy;
    if (y < kFieldVisibleY) return false;
  } else if (s.vy > 100) {
    y += s.vy - 100u;
    if (y > 977) return false;
  }
  s.y = y | front;
  return true;
}

// Plays the spark's frames; false when its last round is over.
bool AnimateSpark(HitSpark& s) {
  if (++s.tick < s.ticksPerFrame) return true;
  s.tick = 0;
  // Frames step by 4 because the picture index is current / 4. repeat 255 loops forever, and any
  // other value counts rounds, so repeat 1 plays once.
  s.current += 4;
  if (s.current <= s.last) return true;
  s.current = s.first;
  if (s.repeat == 255) return true;
  if (s.repeat == 0) return false;
  return --s.repeat != 0;
}

}  // namespace

std::string EffectTableName(u32 number) {
  char name[32];
  // number % 100 keeps the name to two digits.
  std::snprintf(name, sizeof name, "GW\\EFFECT\\EFFTAB%02u", number % 100);
  return name;
}

std::string EffectDataName(u32 number) {
  char name[32];
  std::snprintf(name, sizeof name, "GW\\EFFECT\\EFFDAT%02u", number % 100);
  return name;
}

bool EffectLoaded() { return effectSet.ready; }

void FreeEffect() { effectSet.Clear(); }

bool LoadEffect(u32 number, u32 actor) {
  const std::string tableName = EffectTableName(number), dataName = EffectDataName(number);
  const i64 tableSize = QueryFileSize(tableName);
  // A missing file leaves no effect yet returns true; only a failed allocation returns false. The
  // padded buffers are trimmed to the bytes actually read.
  if (tableSize < 0) return true;
  const i64 dataSize = QueryFileSize(dataName);
  if (dataSize < 0) return true;
  std::vector<u8> table, data;
  try {
    table.resize(static_cast<std::size_t>(tableSize) + 4);
    data.resize(static_cast<std::size_t>(dataSize) + 1024);
  } catch (const std::bad_alloc&) {
    return false;
  }
  const u32 dataRead = ReadFileRange(dataName, data, 0, static_cast<u32>(dataSize));
  const u32 tableRead = ReadFileRange(tableName, table, 0, static_cast<u32>(tableSize));
  data.resize(dataRead);
  table.resize(tableRead);
  StartEffect(std::move(table), std::move(data), actor);
  return true;
}

void StartEffect(std::vector<u8> table, std::vector<u8> data, u32 actor) {
  // An effect still loaded gives way to this one.
  FreeEffect();
  // The table is trimmed to whole 4-byte entries. Its first entry is a header holding the kind in
  // byte 0 and the no-approach flag in byte 2, and it is zeroed before the set is adopted.
  table.resize(table.size() / 4 * 4);
  if (table.empty() || data.empty()) return;
  const u8 kind = table[0];
  noApproachEffect = table[2];
  std::fill_n(table.begin(), 4, 0);
  effectPos = 0;
  AdoptImageSet(effectSet, std::move(table), std::move(data), pixelLayoutFlag, 0);

  actor %= kFighterSlots;
  const FighterMotion& a = fighterMotion[actor];
  const bool party = actor < 2;
  u32 placedAt = kNoPosition;
  // Kind 0 or 3 plays on the target. Kind 1 plays on the target for a party actor and on the actor
  // itself for an opponent; kind 2 is the reverse. A fighter off the field leaves effectX and
  // effectY unchanged.
  switch (kind) {
    case 0:
    case 3: placedAt = a.target; break;
    case 1: placedAt = party ? a.target : actor; break;
    case 2: placedAt = party ? actor : a.target; break;
    default: break;
  }
  u32 x = 0, y = 0;
  if (placedAt != kNoPosition && FighterPoint(placedAt, x, y)) {
    effectX = x;
    effectY = y;
  }
  effectPhase = kEffectWaiting;
  effectOwner = static_cast<u8>(actor);

  // A no-approach effect puts the fighter straight into its attack at home. When a picture is 480
  // or more tall, the effect is placed at the largest top offset found, skipping offsets of 5000
  // and above.
  if (noApproachEffect != 0) {
    u32 tallest = 0, top = 0;
    for (u32 k = 0; k < effectSet.Count(); ++k) {
      const auto h = ReadSpriteHeader(effectSet.Picture(k), false);
      if (!h) continue;
      tallest = std::max<u32>(tallest, h->height);
      if (h->yOffset < 5000) top = std::max<u32>(top, h->yOffset + kFieldVisibleY);
    }
    if (tallest >= 480) effectY = top;
    FighterMotion& m = fighterMotion[actor % kFighterSlots];
    m.state = 2;
    m.holdSteps = 1;
    m.pose = m.attackPose < kPoseCount ? m.attackPose : 0;
    m.frame = m.poseRanges[m.pose].first;
  }
}

void PlayEffectFrame() {
  if (effectPhase < 2 || effectPhase > 4) return;
  if (!effectSet.ready || effectPos / 4 >= effectSet.Count()) {
    effectPhase = kEffectEnded;
    FreeEffect();
    return;
  }
  if (u16* field = Field())
    DrawPaletteSpriteAdd(static_cast<i32>(effectX), static_cast<i32>(effectY), effectSet.Picture(effectPos / 4),
                         field, kFieldPitch);
  effectPos += 4;
}

void UpdateSparks(bool lastStep) {
  for (HitSpark& s : hitSparks) {
    if (s.x == kNoPosition) continue;
    // Each spark waits delayLimit updates before it appears, which staggers a burst.
    if (s.delay < s.delayLimit) {
      ++s.delay;
      continue;
    }
    // Sparks are drawn only in the frame's last step, but they move and animate in every step.
    if (lastStep) DrawListAdd(s.x, s.y, kDrawAdd, hitEffectSet.Picture(s.current / 4));
    if (!MoveSpark(s) || !AnimateSpark(s)) EndSpark(s);
  }
}

void AddHitSparks(u32 x, u32 y) {
  HitSpark* s = FreeSpark();
  if (!s) return;
  // A central spark of animation 1 or 2, drawn on top, is followed by up to 11 scatter sparks with
  // delays 0, 2 … 20. Adding stops when the table is full.
  const u32 animation = 1 + NextRandom() / 16384;
  if (animation < hitEffectCount) {
    HitSpark spark;
    spark.x = x;
    spark.y = y | kDrawOnTop;
    spark.first = spark.current = hitEffectRange[animation].first;
    spark.last = hitEffectRange[animation].last;
    spark.repeat = 1;
    spark.ticksPerFrame = 1;
    *s = spark;
  }
  for (u8 n = 0; n <= 10; ++n)
    if (!AddScatterSpark(x, y | kDrawOnTop, static_cast<u8>(2 * n), false)) break;
}

void AddDeathBurst(u32 x, u32 y) {
  // Up to 21 sparks with delays 0, 4 … 80, not on top.
  for (u8 n = 0; n <= 20; ++n)
    if (!AddScatterSpark(x, y, static_cast<u8>(4 * n), true)) break;
}

void AddNumberMark(u32 x, u32 y, u32 value) {
  for (FloatingMark& m : floatingMarks) {
    if (m.x != 0) continue;
    m = FloatingMark{};
    // Positions are kept in 1024ths, so speeds below 1024 move by fractions of a pixel.
    m.x = x << 10;
    m.y = y << 10;
    m.value = value;
    m.xDir = static_cast<u8>(NextRandom() / 16384);
    m.xSpeed = NextRandom() >> 5;
    m.yDir = static_cast<u8>(NextRandom() / 16384);
    m.ySpeed = NextRandom() >> 5;
    m.life = 80;
    return;
  }
}

void AddLabelMark(u32 x, u32 y, const char* text, std::size_t textBytes) {
  for (FloatingMark& m : floatingMarks) {
    if (m.x != 0) continue;
    m = FloatingMark{};
    m.x = x << 10;
    // A label starts 40 above y and rises 1 pixel per update. Its text may be cut short.
    m.y = (y - 40) << 10;
    m.value = kLabelMarkValue;
    // At most 18 bytes, and never half of a two-byte character.
    const std::size_t n = Big5PrefixLength(std::string_view(text, textBytes), 18);
    for (std::size_t k = 0; k < n; ++k) m.text[k] = text[k];
    m.ySpeed = 1024;
    m.life = 80;
    return;
  }
}

void DrawMarks() {
  u16* const field = Field();
  if (!field) return;
  for (FloatingMark& m : floatingMarks) {
    if (m.x == 0) continue;
    // A mark stands still while life is 63 or more and then drifts as it fades.
    const u32 a = std::min<u32>(m.life, 63);
    const i32 x = static_cast<i32>(m.x >> 10), y = static_cast<i32>(m.y >> 10);
    if (m.value != kLabelMarkValue) {
      DrawNumber(x, y, m.value, field, kFieldPitch, 1, 0);
    } else if (pagePixels) {
      // The label is typed into a scratch picture in the page's hidden
      // half, scaled up as it fades, and added into the field.
      constexpr u32 kW = 144, kH = 15;
      constexpr std::size_t kFirstBytes = 4 + kW * kH * 2;
      const std::span<u8> hidden(reinterpret_cast<u8*>(pagePixels), kScreenWindowOffset);
      StoreU16(&hidden[0], kW);
      StoreU16(&hidden[2], kH);
      std::fill_n(hidden.begin() + 4, kW * kH * 2, 0);
      SetSpriteBlock(pagePixels, pagePixels + kPageWidth * kPageHeight);
      DrawTextColour(0, 0, m.text.data(), pagePixels + 2, kW, 0, 63, 0);
      DrawIntoField();
      // The label grows as it fades: a 63 gives width 144, a 31 gives 95 * 144 / 63 = 217, and a 0
      // gives 288.
      const u32 w = (126 - a) * kW / 63, h = (126 - a) * kH / 63;
      const std::span<u8> scaled = hidden.subspan(kFirstBytes);
      if (ScalePlainPicture(hidden.first(kFirstBytes), scaled, w, h))
        DrawPictureAddLevel(x - static_cast<i32>(w / 2), y, scaled, field, kFieldPitch, a);
    }
    if (a < 63) {
      m.x = m.xDir == 0 ? m.x - m.xSpeed : m.x + m.xSpeed;
      m.y = m.yDir == 0 ? m.y - m.ySpeed : m.y + m.ySpeed;
    }
    if (--m.life == 0) m.x = 0;
  }
}

void AddAfterimage(u32 key, u32 y, ByteSpan picture) {
  for (Afterimage& a : afterimages) {
    if (a.key != 0) continue;
    a = {key, y, picture, 50};
    return;
  }
}

void UpdateAfterimages() {
  for (Afterimage& a : afterimages) {
    if (a.key == 0) continue;
    // The life, drawn as alpha, falls by 8 per update. From 50 the afterimage is drawn 7 times
    // (50, 42 … 2) before its slot is freed.
    DrawListAdd(a.key, a.y, a.life + kDrawAlphaBase, a.picture);
    if (a.life < 9) {
      a = Afterimage{};
    } else {
      a.life = static_cast<u8>(a.life - 8);
    }
  }
}

void ClearBattleDecorations() {
  hitSparks.fill(HitSpark{});
  floatingMarks.fill(FloatingMark{});
  afterimages.fill(Afterimage{});
  FreeEffect();
  effectPos = 0;
}

}  // namespace velqara
