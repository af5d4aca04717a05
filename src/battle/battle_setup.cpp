/*
 * Builds and tears down a battle. BattleSetup validates the fighters, allocates fixed buffers and
 * loads files in numbered steps, each allocation or load marking a bit in battleAllocBits. Any
 * failure goes through Fail, which runs ReleaseBattle so that only what the bits mark is freed,
 * and stores the code in battleSetupAnswer. ReleaseBattle also restores the world's sprite bounds
 * saved at set-up and clears inBattle. ResetBattleState sets every bit first, so everything is
 * released, then zeroes the rest. The loaded sets, sides, fighters, deck and hand are globals read
 * by the panel and results code.
 */
#include "battle/battle_setup.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "battle/battle_effects.h"
#include "core/clock.h"
#include "core/debug.h"
#include "core/random.h"
#include "game/display_handles.h"
#include "game/game_state.h"
#include "gfx/blend_tables.h"
#include "gfx/sprite.h"
#include "gfx/text.h"
#include "media/sound.h"
#include "world/characters.h"
#include "world/story_flags.h"

namespace velqara {

// Set-up arguments: 0 and 1 the party's characters, 2 and 3 the opponents', 4 non-zero for
// automatic gauges, 5 halving those gauges and dimming the background.
std::array<u8, 6> battleParams{};
// battleSpeed clamped to 0..10 and divided by 3, so 0..3; the gauge gains speedSteps + 1 times its
// rate per frame.
u8 speedSteps = 0;
i8 battleSetupAnswer = 0;
// One bit per buffer that exists, telling ReleaseBattle what to free.
u32 battleAllocBits = 0;

std::vector<u8> battleWork;
std::vector<u16> backgroundPicture;
std::vector<u16> battleField;
std::vector<u8> battleFont;
std::vector<u8> groundPanel;
std::vector<u8> foregroundOverlay;
std::vector<u8> portraitSet;
ImageSet cursorSet, digitSet1, digitSet2, iconSet, hitEffectSet;
SpriteSide enemySpriteSet, partySpriteSet;

u8 backgroundNumber = 0;
std::array<HitEffectRange, kHitSparkFiles> hitEffectRange{};
u32 hitEffectCount = 0;
std::array<u8, kFighterSlots> spriteSetNumbers{};
std::array<u8, kFighterSlots> portraitNumbers{};

std::array<FighterStats, kFighterSlots> fighterStats{};
std::array<FighterMotion, kFighterSlots> fighterMotion{};
std::array<u8, kDeckSize> deck{};
u32 deckPos = 0;
std::array<HandCard, kHandSize> hand{};
std::array<u8, 2> drops{};

u8 outcome = 0;
u8 escapeState = 0;
std::array<u8, 2> settleCounters{};
u8 selectedSlot = 0;
u8 effectPhase = 0;
u8 shake = 0;
u32 battleClock = 0;
u8 itemListOpen = 0, superMan = 0, noApproachEffect = 0;
u32 moveListKey = 0, chosenEntry = 0, chosenX = 0, chosenY = 0;
u8 targetSide = 2;

namespace {

// Home positions per slot: the party on the left, the opponents on the right.
constexpr std::array<std::array<u32, 2>, kFighterSlots> kHomes = {{{560, 878}, {460, 918}, {1360, 878}, {1460, 918}}};

// The world's sprite bounds, put back when the battle is released.
const u8* savedLowerBound = nullptr;
const u8* savedUpperBound = nullptr;
bool boundsSaved = false;

void SetBit(u32 bit) { battleAllocBits |= 1u << bit; }

template <typename T>
bool Allocate(std::vector<T>& buffer, std::size_t count, u32 bit) {
  try {
    // Replaces any old contents with zeros; the bit is set only when allocation succeeds.
    buffer.assign(count, T{});
  } catch (const std::bad_alloc&) {
    return false;
  }
  SetBit(bit);
  return true;
}

template <typename T>
void Free(std::vector<T>& buffer) {
  buffer.clear();
  // Asks the vector to give its memory back, not just empty it.
  buffer.shrink_to_fit();
}

u32 Layout() { return pixelLayoutFlag; }

const PersonRecord& Person(u8 c) { return characters[c].profile; }

// Reads a required table-and-data pair into an image set (at most the
// given sizes) and prepares it; false when either part reads nothing.
bool LoadSetPair(ImageSet& set, const char* tableName, u32 tableLimit, const char* dataName, u32 dataLimit,
                 u32 bit) {
  std::vector<u8> table = ReadFileUpTo(tableName, tableLimit);
  std::vector<u8> data = ReadFileUpTo(dataName, dataLimit);
  // The bit is set even when a part is missing, so the failure path still clears the set.
  SetBit(bit);
  if (table.empty() || data.empty()) return false;
  // Keeps whole 4-byte table entries: 42 bytes become 40.
  table.resize(table.size() / 4 * 4);
  AdoptImageSet(set, std::move(table), std::move(data), Layout(), 0);
  return true;
}

// The background picture, dimmed to 31/64 of each channel for a close-up
// battle. False when the file is missing or not a 1280 x 500 TGA.
bool LoadBackground(u8 number, bool closeUp) {
  const std::string name = BackgroundPictureName(number);
  const std::vector<u8> file = ReadFileUpTo(name, 2000000);
  u16 w = 0, h = 0;
  // Offsets 12 and 14 are the TGA header's width and height.
  if (file.empty() || !ReadU16(file, 12, w) || !ReadU16(file, 14, h) || w != kBackgroundWidth ||
      h != kBackgroundHeight) {
    DebugPrint("Battle background %s is not a 1280 x 500 picture\n", name.c_str());
    return false;
  }
  std::vector<u8> decoded(4 + static_cast<std::size_t>(w) * h * 2);
  if (!DecodeTga(file, decoded, 0, 0, 0, Layout())) {
    DebugPrint("Battle background %s is not a 1280 x 500 picture\n", name.c_str());
    return false;
  }
  const std::size_t pixels = static_cast<std::size_t>(w) * h;
  // The decoded buffer has 4 bytes before the pixels; only the pixels are copied.
  std::memcpy(backgroundPicture.data(), decoded.data() + 4, pixels * 2);
  if (closeUp) {
    const SpriteLayout& l = CurrentSpriteLayout();
    // Each channel is masked, scaled by 31/64 and masked again, so with red at mask 0xF800 a full
    // red of 0xF800 becomes 0x7800, level 31 down to 15.
    auto dim = [](u32 v, u32 mask) { return ((v & mask) * 31 / 64) & mask; };
    for (std::size_t i = 0; i < pixels; ++i) {
      const u32 p = backgroundPicture[i];
      backgroundPicture[i] = static_cast<u16>(dim(p, l.redMask) | dim(p, l.greenMask) | dim(p, l.blueMask));
    }
  }
  return true;
}

// The optional overlay: one palette sprite, moved so that it stands on the
// point it is drawn at. A file too short for its header counts as none.
bool LoadOverlay(u8 number) {
  const std::string name = OverlayName(number);
  const i64 size = QueryFileSize(name);
  // A missing or empty overlay file is no overlay, not a failure.
  if (size <= 0) return true;
  // Only a failed allocation makes the overlay fail the set-up.
  if (!Allocate(foregroundOverlay, static_cast<std::size_t>(size) + 4, kBufOverlay)) return false;
  const u32 n = ReadFileRange(name, foregroundOverlay, 0, static_cast<u32>(size));
  const auto header = ReadSpriteHeader(ByteSpan(foregroundOverlay.data(), n), false);
  if (n == 0 || !header) {
    Free(foregroundOverlay);
    return true;
  }
  foregroundOverlay.resize(n);
  PrepareSprite(foregroundOverlay, Layout(), 0);
  // After preparation, the header field right after the palette is overwritten with the sprite's
  // height.
  StoreU16(&foregroundOverlay[kPaletteBytes + 2], header->height);
  return true;
}

void LoadHitSparks() {
  std::vector<u8> table, data;
  hitEffectCount = 0;
  for (u32 n = 0; n < kHitSparkFiles; ++n) {
    std::vector<u8> t = ReadFileUpTo(HitSparkTableName(n), 20000);
    t.resize(t.size() / 4 * 4);
    // A table under 4 bytes counts as missing; loading stops at the first missing table or data
    // file.
    if (t.empty()) break;
    std::vector<u8> d = ReadFileUpTo(HitSparkDataName(n), 10485760);
    if (d.empty()) break;
    const u32 base = static_cast<u32>(data.size());
    for (std::size_t i = 0; i < t.size(); i += 4) {
      const u32 e = LoadU32(&t[i]);
      // Entry offsets are rebased into the joined data, keeping kPlainPictureBit: an entry of 0x10
      // in a file read after 50000 data bytes becomes 50016.
      StoreU32(&t[i], (e & kPlainPictureBit) | ((e + base) & ~kPlainPictureBit));
    }
    hitEffectRange[n].first = static_cast<u32>(table.size());
    table.insert(table.end(), t.begin(), t.end());
    // first and last are the table byte offsets of the file's first and last entries.
    hitEffectRange[n].last = static_cast<u32>(table.size() - 4);
    data.insert(data.end(), d.begin(), d.end());
    hitEffectCount = n + 1;
  }
  SetBit(kBufHitTable);
  SetBit(kBufHitData);
  AdoptImageSet(hitEffectSet, std::move(table), std::move(data), Layout(), 0);
}

void LoadSide(SpriteSide& side, const std::array<u8, 2>& sets, bool party, u32 tableBit, u32 dataBit) {
  side.Clear();
  for (u32 k = 0; k < 2; ++k) LoadSpriteSet(side, side.entries[k], party, sets[k], DataDirectoryFiles());
  SetBit(tableBit);
  SetBit(dataBit);
  // All frames of both sets are prepared from table byte 0.
  PrepareSpriteFrames(side, 0, Layout());
}

bool PortraitExists(u32 number) { return QueryFileSize(PortraitName(number)) > 0; }

void ChoosePortraits() {
  // With no list, PortraitForSet falls back to the set number itself.
  const std::vector<u8> plist = ReadFileUpTo("GW\\Photo\\Plist", kPortraitRecords * kPortraitRecordBytes);
  // The default portraits 250..254 that exist, looked at once.
  std::array<bool, 5> defaults{};
  for (u32 i = 0; i < defaults.size(); ++i) defaults[i] = PortraitExists(250 + i);
  const bool anyDefault = std::find(defaults.begin(), defaults.end(), true) != defaults.end();
  for (u32 k = 0; k < kFighterSlots; ++k) {
    u8 portrait = PortraitForSet(plist, spriteSetNumbers[k]);
    if (portrait != kNoPortrait && !PortraitExists(portrait)) {
      // One of the default portraits, at random among those that exist.
      portrait = kNoPortrait;
      // Retries random indexes until one names an existing default; the anyDefault guard is what
      // lets the loop end.
      while (anyDefault) {
        const u32 i = NextRandom() / 6554;
        if (defaults[i]) {
          portrait = static_cast<u8>(250 + i);
          break;
        }
      }
    }
    portraitNumbers[k] = portrait;
  }
}

bool LoadPortraits() {
  std::size_t sum = 0;
  for (u8 p : portraitNumbers)
    if (p != kNoPortrait) sum += static_cast<std::size_t>(std::min<i64>(std::max<i64>(QueryFileSize(PortraitName(p)), 0), kPortraitLimit));
  if (!Allocate(portraitSet, sum + 1040, kBufPortraitSet)) return false;
  // The first 16 bytes are four u32 offsets, one per slot; zero means none, as PortraitOf expects.
  std::size_t at = 16;
  for (u32 k = 0; k < kFighterSlots; ++k) {
    if (portraitNumbers[k] == kNoPortrait) continue;
    const u32 n = ReadFileRange(PortraitName(portraitNumbers[k]), std::span<u8>(portraitSet).subspan(at), 0,
                                kPortraitLimit);
    // A portrait that reads nothing stops the loading; later slots keep offset 0 and show no
    // portrait.
    if (n == 0) break;
    StoreU32(&portraitSet[4 * k], static_cast<u32>(at));
    PrepareSprite(std::span<u8>(portraitSet).subspan(at, n), Layout(), 0);
    at += n;
  }
  return true;
}

void SetUpFighter(u32 k, u8 c, const SpriteSetEntry& sprites) {
  FighterStats& s = fighterStats[k];
  FighterMotion& m = fighterMotion[k];
  s = FighterStats{};
  m = FighterMotion{};
  m.homeX = kHomes[k][0];
  m.homeY = kHomes[k][1];
  // Opponents start with one hold step, the party with none.
  m.holdSteps = k >= 2 ? 1 : 0;
  if (c == kNoCharacter) {
    // An empty place is marked by kNoPosition.
    m.x = kNoPosition;
    return;
  }
  const PersonRecord& p = Person(c);
  s.charIndex = c;
  s.level = static_cast<u8>(p.level);
  s.expValue = p.exp;
  s.moneyValue = p.money;
  s.hp = p.hp;
  s.maxHp = p.maxHp;
  s.ie = p.ie;
  s.maxIe = p.maxIe;
  s.agility = p.agility;
  s.affinity1 = p.affinity1;
  // The second and fourth affinities are the complements to 100 of the first and third.
  s.affinity2 = static_cast<u8>(100 - p.affinity1);
  s.affinity4 = p.affinity4;
  s.affinity8 = static_cast<u8>(100 - p.affinity4);
  std::memcpy(s.name.data(), p.name, s.name.size());
  s.strike = p.strike;
  const bool automatic = battleParams[4] != 0;
  if (automatic) {
    s.gaugeFull = battleParams[5] != 0 ? 24 * 500 : 24 * 1000;
    // Automatic gauges fill in 15 rate steps: 24000 / 15 adds 1600 each time.
    s.gaugeRate = s.gaugeFull / 15;
  } else {
    s.gaugeFull = 24u * p.gaugeBase;
    s.gaugeRate = 1000;
  }
  m.x = m.homeX;
  m.y = m.homeY;
  m.frameTable = sprites.frameTable;
  m.poseRanges = sprites.poseRanges;
  m.poses = sprites.poses;
}

void FillDeck() {
  // Card byte: value 1..9 in the high nibble, suit in the low: card 10 is value 2, suit 1, byte
  // 0x21.
  for (u32 i = 0; i < kDeckSize; ++i) deck[i] = static_cast<u8>((1 + i % 9) << 4 | (i / 9) % 5);
  for (u32 n = 0; n < 200; ++n) {
    const u32 a = NextRandom() / 328;
    const u32 b = NextRandom() / 328;
    // 200 random swaps shuffle the deck; equal indexes are skipped.
    if (a != b) std::swap(deck[a], deck[b]);
  }
  for (u32 i = 0; i < kHandSize; ++i) hand[i] = {deck[i], 0, 0};
  // The hand takes the first cards, so drawing continues after them.
  deckPos = kHandSize;
}

i8 Fail(i8 code) {
  ReleaseBattle();
  battleSetupAnswer = code;
  return code;
}

}  // namespace

// Battle sprite set for a shape: shapes 11 and 12 switch to sets 2 or 3 by story flags 18 and 19,
// else use sets 0 and 1; shapes 2, 4 and 5 pick between two sets by a flag.
u8 PartySpriteSet(u8 shape) {
  auto flag = [](u32 n) { return storyFlags[n] != 0; };
  switch (shape) {
    case 11:
    case 12:
      if (flag(19)) return 3;
      if (flag(18)) return 2;
      return static_cast<u8>(shape - 11);
    case 2:
      return flag(44) ? 20 : 21;
    case 3:
      return 80;
    case 4:
      return flag(49) ? 41 : 40;
    case 5:
      return flag(47) ? 61 : 60;
    default:
      // Other shapes have battle sprites of their own number.
      return shape;
  }
}

ByteSpan PortraitOf(u32 slot) {
  u32 at = 0;
  // An unset, unreadable or out-of-range offset gives an empty span.
  if (slot >= kFighterSlots || !ReadU32(portraitSet, 4 * slot, at) || at == 0 || at >= portraitSet.size()) return {};
  return ByteSpan(portraitSet).subspan(at);
}

u8 DrawCard() {
  const u8 card = deck[deckPos % kDeckSize];
  // Wraps round the deck, so drawing never runs out.
  deckPos = (deckPos + 1) % kDeckSize;
  return card;
}

i8 BattleSetup(u8 p1, u8 p2, u8 p3, u8 p4, u8 p5, u8 p6) {
  // 1. Parameters.
  battleParams = {p1, p2, p3, p4, p5, p6};
  // For example, battleSpeed 7 gives 2 steps.
  speedSteps = static_cast<u8>(std::clamp<i32>(battleSpeed, 0, 10) / 3);
  battleAllocBits = 0;
  // Only the first place of each side must hold a character.
  if (p1 >= kCharacterSlots || p3 >= kCharacterSlots) {
    DebugPrint("Battle set-up: no fighter %u for the first place of a side\n", p1 >= kCharacterSlots ? p1 : p3);
    return Fail(kBattleBadFighter);
  }
  // A second place past the characters means empty.
  if (p2 >= kCharacterSlots) battleParams[1] = kNoCharacter;
  if (p4 >= kCharacterSlots) battleParams[3] = kNoCharacter;

  // 2. The fixed buffers, the field cleared.
  if (!Allocate(battleWork, kBattleWorkBytes, kBufBattleWork) ||
      !Allocate(backgroundPicture, kBackgroundWidth * kBackgroundHeight, kBufBackground) ||
      !Allocate(battleField, kFieldWidth * kFieldHeight, kBufBattleField) ||
      !Allocate(battleFont, kBattleFontBytes, kBufBattleFont) ||
      !Allocate(groundPanel, kGroundPanelBytes, kBufGroundPanel))
    return Fail(kBattleNoMemory);
  deck.fill(0);
  SetBit(kBufDeck);

  // 3. Drawing bounds around the field, the world's kept for afterwards.
  if (!boundsSaved) {
    savedLowerBound = SpriteLowerBound();
    savedUpperBound = SpriteUpperBound();
    boundsSaved = true;
  }
  const u8* field = reinterpret_cast<const u8*>(battleField.data());
  SetSpriteBounds(nullptr, field + 3755520);
  SetShadowCount(4);
  ClearBattleDecorations();

  // 4. The battle's Big5 font.
  const u32 fontBytes = ReadFileRange("GW\\FONT\\CFONT", battleFont, 0, kBattleFontBytes);
  // An unreadable font fails the set-up as a missing file.
  if (fontBytes == 0) return Fail(kBattleMissingFile);
  battleFont.resize(fontBytes);
  RegisterTextFont(battleFont);

  // 5. The ground panel.
  const u32 groundBytes = ReadFileRange("GW\\GROUND.MZP", groundPanel, 0, kGroundPanelBytes);
  if (groundBytes == 0) return Fail(kBattleMissingFile);
  groundPanel.resize(groundBytes);
  PrepareSprite(groundPanel, Layout(), 0);

  // 6. The mouse pointers.
  const i64 mouseSize = QueryFileSize("GW\\MOUSE\\MOUSE.DAT");
  if (mouseSize <= 0) return Fail(kBattleMissingFile);
  if (!LoadSetPair(cursorSet, "GW\\MOUSE\\MOUSE.TAB", 64, "GW\\MOUSE\\MOUSE.DAT", static_cast<u32>(mouseSize),
                   kBufCursorSet))
    return Fail(kBattleMissingFile);

  // 7, 8, 9. The background, its picture and its overlay.
  const std::vector<u8> list = ReadFileUpTo("GW\\BK\\AAAA", kBackgroundListLimit);
  if (list.empty()) return Fail(kBattleMissingFile);
  // The current targetMap selects the background, listed or random.
  backgroundNumber = ChooseBackground(list, targetMap);
  if (!LoadBackground(backgroundNumber, p6 != 0)) return Fail(kBattleMissingFile);
  if (!LoadOverlay(backgroundNumber)) return Fail(kBattleNoMemory);

  // 10. Digits and icons.
  if (!LoadSetPair(digitSet1, "GW\\Number1.tab", 40, "GW\\Number1.dat", 5960, kBufDigitSet1))
    return Fail(kBattleMissingFile);
  RegisterNumberFont(&digitSet1, 0);
  if (!LoadSetPair(digitSet2, "GW\\Number2.tab", 40, "GW\\Number2.dat", 8060, kBufDigitSet2))
    return Fail(kBattleMissingFile);
  RegisterNumberFont(&digitSet2, 1);
  if (!LoadSetPair(iconSet, "GW\\Many.tab", 200, "GW\\Many.dat", 69800, kBufIconSet)) return Fail(kBattleMissingFile);

  // 11. Hit sparks.
  LoadHitSparks();

  // 12. The opponents: escape, drops, sprite sets.
  escapeState = 0x80;
  drops = {0, 0};
  std::array<u8, 2> enemySets = {kNoSpriteSet, kNoSpriteSet};
  for (u32 k = 0; k < 2; ++k) {
    const u8 c = battleParams[2 + k];
    if (c == kNoCharacter) continue;
    const PersonRecord& p = Person(c);
    enemySets[k] = p.shapeId;
    if (p.defeatFlag != 0) escapeState = 0;
    drops[k] = static_cast<u8>(p.dropBase + NextRandom() / 8192);
  }
  // 13. Their poses.
  LoadSide(enemySpriteSet, enemySets, false, kBufEnemyTable, kBufEnemyData);

  // 14. The party's sprite sets and poses.
  std::array<u8, 2> partySets{};
  for (u32 k = 0; k < 2; ++k) {
    const u8 c = battleParams[k];
    partySets[k] = c == kNoCharacter ? kNoSpriteSet : PartySpriteSet(Person(c).shapeId);
  }
  LoadSide(partySpriteSet, partySets, true, kBufPartyTable, kBufPartyData);
  // Taken from the entries the loaders filled, not the requested numbers.
  spriteSetNumbers = {partySpriteSet.entries[0].setNumber, partySpriteSet.entries[1].setNumber,
                      enemySpriteSet.entries[0].setNumber, enemySpriteSet.entries[1].setNumber};

  // 15. Portraits.
  ChoosePortraits();
  if (!LoadPortraits()) return Fail(kBattleNoMemory);

  // 16. The fighters.
  for (u32 k = 0; k < kFighterSlots; ++k) {
    const SpriteSetEntry& sprites = k < 2 ? partySpriteSet.entries[k] : enemySpriteSet.entries[k - 2];
    SetUpFighter(k, battleParams[k], sprites);
  }

  // 17. Deck and hand.
  FillDeck();

  // 18. Music.
  StartMusic(9 + NextRandom() / 16384);

  // 19. The rest of the battle's state.
  if (pagePixels) std::fill_n(pagePixels, 1280 * 960, static_cast<u16>(0xFFFF));
  // 80 for each side.
  settleCounters = {80, 80};
  effectPhase = 0;
  itemListOpen = 0;
  superMan = 0;
  chosenEntry = 0;
  moveListKey = 0;
  selectedSlot = 0;
  shake = 0;
  outcome = 0;
  noApproachEffect = 0;
  // Start time of the battle.
  battleClock = TimeGetTime();
  battleSetupAnswer = kBattleReady;
  return kBattleReady;
}

void ReleaseBattle() {
  auto has = [](u32 bit) { return (battleAllocBits >> bit & 1) != 0; };
  if (has(kBufDigitSet2)) {
    // Number and text fonts are unregistered before their sets are cleared, so nothing keeps
    // pointing at freed data.
    RegisterNumberFont(nullptr, 1);
    digitSet2.Clear();
  }
  if (has(kBufBattleWork)) Free(battleWork);
  if (has(kBufBackground)) Free(backgroundPicture);
  if (has(kBufBattleField)) Free(battleField);
  if (has(kBufHitTable) || has(kBufHitData)) hitEffectSet.Clear();
  if (has(kBufEnemyTable) || has(kBufEnemyData)) enemySpriteSet.Clear();
  if (has(kBufPartyTable) || has(kBufPartyData)) partySpriteSet.Clear();
  if (has(kBufCursorSet)) cursorSet.Clear();
  if (has(kBufOverlay)) Free(foregroundOverlay);
  if (has(kBufBattleFont)) {
    RegisterTextFont({});
    Free(battleFont);
  }
  if (has(kBufPortraitSet)) Free(portraitSet);
  if (has(kBufDeck)) deck.fill(0);
  if (has(kBufIconSet)) iconSet.Clear();
  if (has(kBufDigitSet1)) {
    RegisterNumberFont(nullptr, 0);
    digitSet1.Clear();
  }
  if (has(kBufGroundPanel)) Free(groundPanel);
  // An effect animation still loaded goes with the battle.
  ClearBattleDecorations();
  battleAllocBits = 0;
  if (boundsSaved) {
    SetSpriteBounds(savedLowerBound, savedUpperBound);
    boundsSaved = false;
  }
  // Cleared even when nothing was allocated.
  inBattle = 0;
}

void ResetBattleState() {
  // Every bit set, so ReleaseBattle frees everything whatever was allocated.
  battleAllocBits = ~0u;
  ReleaseBattle();
  battleParams = {};
  speedSteps = 0;
  battleSetupAnswer = 0;
  backgroundNumber = 0;
  hitEffectRange = {};
  hitEffectCount = 0;
  spriteSetNumbers.fill(kNoSpriteSet);
  portraitNumbers.fill(kNoPortrait);
  fighterStats = {};
  fighterMotion = {};
  deckPos = 0;
  hand = {};
  drops = {};
  outcome = escapeState = selectedSlot = effectPhase = shake = 0;
  settleCounters = {};
  battleClock = 0;
  itemListOpen = superMan = noApproachEffect = 0;
  moveListKey = chosenEntry = chosenX = chosenY = 0;
  targetSide = 2;
}

}  // namespace velqara
