#pragma once
// The fighters' side of the battle: one logic step of a fighter (its
// animation, its hits, its approach), what a hit does, what an object
// changes, what an action costs when it ends, and the damage formulas.
#include <array>

#include "core/types.h"

namespace velqara {

struct ObjectEntry;

// Logic steps still to run in this battle frame; fighters put themselves
// into the draw list only in the step where it has become 0.
extern u8 stepsLeft;
// "Super Man" mode: 0 off, 1 opponents deal no damage, 2 also every party
// strike beats its target.
// (The mode itself is `superMan`, with the set-up's state.)

// Set when an automatic battle has run out of attacks inside a fighter
// step: the frame ends the battle as soon as the step returns.
extern bool automaticBattleOver;

// One logic step of the fighter in `slot`.
void FighterStep(u32 slot);
// The first frame of the fighter's pose `pose`.
u8 PoseFirstFrame(u32 slot, u8 pose);
// Whether any attack pose (2..6) of the fighter has frames.
bool HasAttackFrames(u32 slot);
// An attack pose with frames, drawn at random (none: pose 0 and no draw).
u8 ChooseAttackPose(u32 slot);
// How many hit frames the fighter's attack pose has (0..4).
u32 HitFrameCount(u32 slot);

// Damage of a party fighter's card attack, of an opponent's attack and of
// an object; each draws from the shared generator as it goes.
u32 CardAttackDamage(u32 attacker, u32 defender, u8 card, u8 defenderElement, u32 power);
u32 OpponentAttackDamage(u32 attacker, u32 defender, u8 card, u8 defenderElement, u32 power);
u32 ObjectDamage(u32 user, u32 power);
// The element the fighter is strongest in (1, 2, 4 or 8; ties go to the
// later), with 4 in the high nibble.
u8 DominantElement(u32 slot);

// The object's eight modifiers in record order (affinity 1, affinity 4, hp,
// ie, strike, guard, agility, time; 100 changes nothing).
std::array<u8, 8> ObjectModifiers(const ObjectEntry& object);
// The object's eight modifiers applied to the fighter in `slot`.
void ApplyObjectModifiers(const ObjectEntry& object, u32 slot);
// The fighter in `target` is beaten by `attacker` (with half of its
// experience for the attacker's partner when `share`).
void BeatFighter(u32 target, u32 attacker, bool share);
// The end of the fighter's action: what it costs, the next card, home.
void EndAction(u32 slot);
// Drops the fighter's waiting command: its card is released and it starts
// its gauge again at home.
void DropAction(u32 slot);

}  // namespace velqara
