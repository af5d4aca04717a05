#pragma once
// The battle's set-up and its resources: the buffers it allocates, the
// files it loads from GW, the two records of each fighter slot, the deck,
// the hand and the drops. Slots 0 and 1 are the party's, 2 and 3 the
// opponents'.
#include <array>
#include <vector>

#include "battle/battle_files.h"
#include "core/types.h"
#include "gfx/image_formats.h"

namespace velqara {

inline constexpr u32 kFighterSlots = 4;
inline constexpr u8 kNoCharacter = 255;
inline constexpr u32 kDeckSize = 100;
inline constexpr u32 kHandSize = 5;
inline constexpr u32 kHitSparkFiles = 30;
inline constexpr u32 kNoPosition = 0xFFFFFFFFu;

// The answers of BattleSetup.
inline constexpr i8 kBattleReady = 0;
inline constexpr i8 kBattleNoMemory = -1;
inline constexpr i8 kBattleBadFighter = -2;  // a first party or opponent place names no character
inline constexpr i8 kBattleMissingFile = -12;

// Allocation bits of the buffers (battleAllocBits).
enum BattleBuffer : u32 {
  kBufDigitSet2 = 0,
  kBufBattleWork = 1,
  kBufBackground = 2,
  kBufBattleField = 3,
  kBufHitTable = 4,
  kBufHitData = 5,
  kBufEnemyTable = 6,
  kBufEnemyData = 7,
  kBufPartyTable = 8,
  kBufPartyData = 9,
  kBufCursorSet = 24,
  kBufOverlay = 25,
  kBufBattleFont = 26,
  kBufPortraitSet = 27,
  kBufDeck = 28,
  kBufIconSet = 29,
  kBufDigitSet1 = 30,
  kBufGroundPanel = 31,
};

inline constexpr u32 kBattleWorkBytes = 65536;
inline constexpr u32 kBackgroundWidth = 1280;
inline constexpr u32 kBackgroundHeight = 500;
inline constexpr u32 kFieldWidth = 1920;
inline constexpr u32 kFieldHeight = 980;
inline constexpr u32 kBattleFontBytes = 416010;
inline constexpr u32 kGroundPanelBytes = 102400;
inline constexpr u32 kPortraitLimit = 60000;

struct FighterStats {
  u8 charIndex = 0;
  u8 level = 0;
  u32 expValue = 0;
  u32 moneyValue = 0;
  u32 hp = 0;
  u32 maxHp = 0;
  u32 ie = 0;
  u32 maxIe = 0;
  u32 agility = 0;
  u8 affinity1 = 0;
  u8 affinity2 = 0;
  u8 affinity4 = 0;
  u8 affinity8 = 0;
  u8 hpBarShown = 0;
  std::array<char, 20> name{};
  u8 acting = 0;
  u32 strike = 0;
  u8 strikePct = 100;
  u8 guardPct = 100;
  u32 gauge = 0;
  u32 gaugeRate = 0;
  u32 gaugeFull = 0;
  u8 ready = 0;
  u32 expGained = 0;
  u32 moneyGained = 0;
};

struct FighterMotion {
  u32 x = kNoPosition;  // kNoPosition: the slot is empty or its fighter removed
  u32 y = 0;
  u32 homeX = 0, homeY = 0;
  u32 frameTable = 0;
  u8 frame = 0;
  u8 pose = 0;  // 0 stand, 1 hurt, 2..6 attack
  std::array<PoseRange, kPoseCount> poseRanges{};
  std::array<PoseInfo, kPoseCount> poses{};
  u8 attackPose = 0;
  u8 effectNumber = 0;
  u8 state = 0;  // 0 idle, 1 approaching the target, 2 acting in place
  u32 hitDamage = 0;
  u8 speed = 0;
  u8 target = 255;
  u8 holdSteps = 0;
  u8 tick = 0;
  u8 flash = 0;
  u8 command = 0;  // 0 none, 1 object, 2..6 the card of hand slot 0..4
  u8 choice = 255;
  u8 dying = 0;
};

// A card: suit 0..4 in the low nibble, value 1..9 in the high one.
constexpr u8 CardSuit(u8 card) { return card & 0x0F; }
constexpr u8 CardValue(u8 card) { return card >> 4; }
// The move category (and attack element) a suit stands for: 0, 1, 2, 4, 8;
// 0xFF for no suit.
constexpr u8 SuitCategory(u8 suit) { return suit < 5 ? static_cast<u8>(suit == 0 ? 0 : 1u << (suit - 1)) : 0xFF; }

struct HandCard {
  u8 card = 0;
  u8 flash = 0;
  u8 inUse = 0;
};

struct HitEffectRange {
  u32 first = 0;  // table byte offsets of the animation's first and last frame
  u32 last = 0;
};

// ---------------------------------------------------------------- state
extern std::array<u8, 6> battleParams;
extern u8 speedSteps;
extern i8 battleSetupAnswer;  // what the last BattleSetup answered
extern u32 battleAllocBits;

extern std::vector<u8> battleWork;
extern std::vector<u16> backgroundPicture;  // 1280 x 500 pixels
extern std::vector<u16> battleField;        // 1920 x 980 pixels
extern std::vector<u8> battleFont;
extern std::vector<u8> groundPanel;
extern std::vector<u8> foregroundOverlay;   // empty: no overlay
extern std::vector<u8> portraitSet;         // four u32 offsets (0 = none), then the portraits
extern ImageSet cursorSet, digitSet1, digitSet2, iconSet, hitEffectSet;
extern SpriteSide enemySpriteSet, partySpriteSet;

extern u8 backgroundNumber;
extern std::array<HitEffectRange, kHitSparkFiles> hitEffectRange;
extern u32 hitEffectCount;  // animations loaded
extern std::array<u8, kFighterSlots> spriteSetNumbers;
extern std::array<u8, kFighterSlots> portraitNumbers;

extern std::array<FighterStats, kFighterSlots> fighterStats;
extern std::array<FighterMotion, kFighterSlots> fighterMotion;
extern std::array<u8, kDeckSize> deck;
extern u32 deckPos;
extern std::array<HandCard, kHandSize> hand;
extern std::array<u8, 2> drops;

extern u8 outcome;      // 0 running, 0x0F won, 0xF0 lost
extern u8 escapeState;  // bit 7: escape allowed; bits 0..6: message timer
extern std::array<u8, 2> settleCounters;  // party camera, opponent camera
extern u8 selectedSlot;
extern u8 effectPhase;
extern u8 shake;
extern u32 battleClock;
extern u8 itemListOpen, superMan, noApproachEffect;
// The player's lists: the move list of a card (1000 + the card's code while
// it is shown, else 0), the chosen row's hover id while the target
// portraits show (else 0), where the mouse was when it was chosen, and the
// first slot of the side the target portraits show.
extern u32 moveListKey, chosenEntry, chosenX, chosenY;
extern u8 targetSide;

// Whether the fighter of `slot` is on the field (not empty, not removed).
inline bool OnField(u32 slot) { return slot < kFighterSlots && fighterMotion[slot].x != kNoPosition; }

// ---------------------------------------------------------------- operations
// Sets the battle up from its six parameters: the characters of party slots
// 0 and 1 and of opponent slots 2 and 3 (255 = none in the second places),
// the automatic-battle and close-up flags. kBattleReady, or a negative
// answer after everything allocated so far has been released.
i8 BattleSetup(u8 p1, u8 p2, u8 p3, u8 p4, u8 p5, u8 p6);
// Frees every buffer whose allocation bit is set, unregisters the battle's
// fonts, puts the sprite bounds back and clears inBattle.
void ReleaseBattle();

// The set number of a party character's battle sprites, from its shape
// number and the story flags.
u8 PartySpriteSet(u8 shape);
// The portrait of slot k (none: empty span).
ByteSpan PortraitOf(u32 slot);
// The next card of the deck; the deck starts over after its last card.
u8 DrawCard();
// Every piece of battle state back to its start (tests).
void ResetBattleState();

}  // namespace velqara
