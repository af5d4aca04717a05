#pragma once
// What decorates the battle: the effect animation of a move or object (one
// at a time, loaded when its action starts and freed when it has played),
// hit sparks, floating marks (damage numbers and object names) and, in a
// close-up battle, afterimages trailing the fighters.
#include <array>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "core/types.h"

namespace velqara {

// The effect animation's phases.
inline constexpr u8 kEffectNone = 0;
inline constexpr u8 kEffectWaiting = 1;  // loaded, waiting for its owner's first hit
inline constexpr u8 kEffectPlaying = 2;
inline constexpr u8 kEffectEnded = 5;    // played out; the owner's hit comes next

inline constexpr u32 kSparkCount = 100;
inline constexpr u32 kMarkCount = 100;
inline constexpr u32 kAfterimageCount = 20;
inline constexpr u32 kLabelMarkValue = 0xFFFFFFFFu;

struct HitSpark {
  u32 x = 0xFFFFFFFFu;  // 0xFFFFFFFF: free
  u32 y = 0;            // bit 31: in front of everything
  u32 current = 0, first = 0, last = 0;  // byte offsets in the hit-spark table
  u8 repeat = 0;        // rounds left: 0 or 1 the last; 255 for ever
  u8 tick = 0, ticksPerFrame = 0;
  u8 vx = 100, vy = 100;  // below 100 left/up by v, above right/down by v - 100
  u8 delay = 0, delayLimit = 0;
};

struct FloatingMark {
  u32 x = 0, y = 0;  // 1/1024 field pixels; x 0: free
  u32 value = 0;     // kLabelMarkValue: a text label
  std::array<char, 19> text{};
  u8 xDir = 0;
  u32 xSpeed = 0;
  u8 yDir = 0;
  u32 ySpeed = 0;
  u8 life = 0;
};

struct Afterimage {
  u32 key = 0;  // 0: free
  u32 y = 0;
  ByteSpan picture;
  u8 life = 0;
};

extern std::array<HitSpark, kSparkCount> hitSparks;
extern std::array<FloatingMark, kMarkCount> floatingMarks;
extern std::array<Afterimage, kAfterimageCount> afterimages;
extern u32 effectPos;
extern u8 effectOwner;

// The effect files of a number: "GW\EFFECT\EFFTAB07", "GW\EFFECT\EFFDAT07".
std::string EffectTableName(u32 number);
std::string EffectDataName(u32 number);

// Loads effect `number` for the action of `actor` and places it. False only
// when its memory could not be had; a missing file pair means no effect.
bool LoadEffect(u32 number, u32 actor);
// The effect from its two files' bytes: the table's first word holds the
// placement kind (byte 0) and whether it plays without approach (byte 2).
void StartEffect(std::vector<u8> table, std::vector<u8> data, u32 actor);
bool EffectLoaded();
void FreeEffect();
// Draws the effect's next frame into the field; after its last one the
// effect has ended and is freed.
void PlayEffectFrame();

// One logic step of every spark; the last step of a frame puts them into
// the draw list.
void UpdateSparks(bool lastStep);
void AddHitSparks(u32 x, u32 y);
void AddDeathBurst(u32 x, u32 y);

void AddNumberMark(u32 x, u32 y, u32 value);
// A label of the text's first 18 bytes, 40 pixels above (x, y).
void AddLabelMark(u32 x, u32 y, const char* text, std::size_t textBytes);
void DrawMarks();

// Records the fighter's current picture (a close-up battle, every step).
void AddAfterimage(u32 key, u32 y, ByteSpan picture);
void UpdateAfterimages();

// Sparks, marks and afterimages cleared, the effect freed (set-up, release).
void ClearBattleDecorations();

}  // namespace velqara
