/*
 * Draws the battle's command panel each frame into the screen window and, while drawing, records
 * what the mouse is over in hoverId, hoverObject and hoverMove. DrawCommandPanel clears
 * hoverObject and hoverMove, then draws in a fixed order: overview, ground panel, hand, buttons,
 * one column per fighter on the field, the selection marker, then the open lists and target
 * portraits. Because each drawer writes hoverId only when the mouse is inside its element, the
 * last element drawn under the mouse decides the id. Drawing a fighter's column also advances that
 * fighter's time gauge, so gauges fill only on frames where the panel is drawn.
 */
#include "battle/battle_panel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "battle/battle_actions.h"
#include "battle/battle_field.h"
#include "battle/battle_setup.h"
#include "game/display_handles.h"
#include "game/game_state.h"
#include "game/input.h"
#include "gfx/panels.h"
#include "gfx/picture_ops.h"
#include "gfx/sprite.h"
#include "gfx/text.h"
#include "ui/data/tables.h"
#include "world/characters.h"

namespace velqara {

// Written only by a drawer that finds the mouse inside its element; DrawCommandPanel does not
// reset it.
u32 hoverId = 0;
u8 hoverObject = kNoHoverObject;
u8 hoverMove = 0;

namespace {

// Screen row pitch in pixels, passed to every draw call.
constexpr i32 kPitch = static_cast<i32>(kPageWidth);

// Big5 texts of the panel.
constexpr const char* kHpLabel = "\xC5\xE9\xA4\x4F";                    // HP
constexpr const char* kIeLabel = "\xA4\xBA\xA4\x4F";                    // internal energy
constexpr const char* kCostLabel = "\xAE\xF8\xAF\xD3\xA4\xBA\xA4\x4F";  // internal energy spent
// The labels of the eight object modifiers, in record order.
constexpr const char* kModifierLabels[8] = {"\xA4\xD1", "\xA5\x50", "\xA9\x52", "\xAA\x6B",
                                            "\xA4\x4F", "\xA8\xBE", "\xB1\xD3", "\xAE\xC9"};

// Per-frame drawing context: target screen, frame time driving every pulse and blink, and the
// mouse position as signed values so comparisons against offsets stay signed.
struct Ctx {
  u16* screen;
  u32 now;
  i32 mx, my;
};

// Inside a rectangle that excludes its edges.
bool Inside(i32 x, i32 y, i32 left, i32 top, i32 width, i32 height) {
  // Strict comparisons, so the edges themselves are outside: with left 217 and width 32, x counts
  // only from 218 to 248.
  return x > left && x < left + width && y > top && y < top + height;
}


// A fixed text field as a terminated string, never reading past the field.
template <std::size_t N>
struct FieldString {
  // One byte more than the field, so a field that fills all N bytes still ends in a terminator.
  char text[N + 1];
  explicit FieldString(const char* field) {
    // Copies exactly N bytes whatever terminators the field holds, so the field must have N
    // readable bytes.
    std::memcpy(text, field, N);
    text[N] = 0;
  }
};

// Icons used here: 5..8 the two buttons (plain and hovered), 9 the selection marker, 10..32 the
// in-use animation, and card suit numbers as card faces.
ByteSpan Icon(u32 n) { return iconSet.Picture(n); }

// Folds a ramp counter 0..2m-1 into 0..m..0.
u32 Fold(u32 v, u32 top) { return v > top ? 2 * top + 1 - v : v; }

// Shrinks the visible part of the field, starting at its visible corner with rows kFieldWidth
// apart, into a 128 x 50 box at (296, 424).
void DrawOverview(const Ctx& c) {
  // Nothing is drawn until the field buffer has its full size, since the subspan below needs the
  // whole field.
  if (battleField.size() < kFieldWidth * kFieldHeight) return;
  const std::span<const u16> source =
      std::span<const u16>(battleField).subspan(kFieldVisibleY * kFieldWidth + kFieldVisibleX);
  StretchCopy(296, 424, source, 128, 50, c.screen, kPitch, kBackgroundWidth, kBackgroundHeight,
              static_cast<i32>(kFieldWidth));
}

// Cards sit at x = 216 + 42 i, y 381, each 40 x 40.
void DrawHand(const Ctx& c) {
  for (u32 i = 0; i < kHandSize; ++i) {
    HandCard& card = hand[i];
    const i32 x = 216 + 42 * static_cast<i32>(i);
    const ByteSpan face = Icon(CardSuit(card.card));
    i32 e = 0;
    // Only a free card reacts to the mouse; a card in use can be neither hovered nor enlarged.
    if (card.inUse == 0 && Inside(c.mx, c.my, x, 381, 40, 40)) {
      hoverId = i + 1;
      // Pulse p runs 0..15 every 16 steps of now >> 6 and is folded to 0..8..1; the card grows by
      // p pixels and moves e = p / 2 up and left, so p = 6 draws a 46 x 46 card at (x - 3, 378),
      // centred on the original.
      u32 p = (c.now >> 6) & 15;
      if (p > 7) p = 16 - p;
      e = static_cast<i32>(p / 2);
      StretchSpriteKeyed(x - e, 381 - e, face, 40 + static_cast<i32>(p), 40 + static_cast<i32>(p), c.screen,
                         kPitch);
    } else if (card.inUse == 0) {
      // A free card away from the mouse; a non-zero flash counts down one per frame and adds a
      // bright copy on odd values, so the card blinks until flash reaches 0.
      DrawPaletteSpriteHalfAt(x, 381, face, c.screen, kPitch);
      if (card.flash != 0) {
        if (card.flash & 1) DrawPaletteSpriteAddAt(x, 381, face, c.screen, kPitch);
        --card.flash;
      }
    } else {
      // A card in use shows an overlay icon 10 + t, with t = (now & 2047) / 89 stepping through
      // 0..22 each 2048-tick cycle; t is 23 only at 2047 and then nothing is overlaid.
      DrawPaletteSpriteAt(x, 381, face, c.screen, kPitch);
      const u32 t = (c.now & 2047) / 89;
      if (t < 23) DrawPaletteSpriteAdd(x + 22, 401, Icon(10 + t), c.screen, kPitch);
    }
    // The number moves by e too, so it stays on the enlarged card.
    DrawNumber(x - e + 18, 384 - e, CardValue(card.card), c.screen, kPitch, 0, 0);
  }
}

void DrawButtons(const Ctx& c) {
  // The hovered state swaps each button to the next icon (6 for 5, 8 for 7).
  const bool overObjects = Inside(c.mx, c.my, 217, 432, 32, 32);
  if (overObjects) hoverId = kHoverObjectButton;
  DrawPaletteSpriteAt(217, 432, Icon(overObjects ? 6 : 5), c.screen, kPitch);
  const bool overEscape = Inside(c.mx, c.my, 250, 432, 32, 32);
  if (overEscape) hoverId = kHoverEscapeButton;
  DrawPaletteSpriteAt(250, 432, Icon(overEscape ? 8 : 7), c.screen, kPitch);
}

// hp/maximum (or ie) beside the mouse over a bar.
void DrawBarValue(const Ctx& c, u32 value, u32 maximum) {
  // FormatLeftAligned's answer is taken as the digit count of value; 12 bytes hold any u32 in
  // decimal plus a terminator.
  char digits[12];
  char text[32];
  const u32 n = FormatLeftAligned(value, digits);
  char maxDigits[12];
  FormatLeftAligned(maximum, maxDigits);
  std::snprintf(text, sizeof text, "%s/%s", digits, maxDigits);
  // Shifts left 8 pixels per digit plus one for the slash, clamped at 0: value 123 puts the text
  // at mx - 32.
  const i32 x = std::max<i32>(c.mx - 8 * static_cast<i32>(n + 1), 0);
  DrawText(x, c.my - 15, text, c.screen, kPitch);
}

// A bar of `length` pixels within the area at x of `full` pixels; party bars
// hang from the area's right end.
i32 BarStart(i32 areaX, u32 length, u32 full, bool party) {
  // A party bar ends at the area's right edge: area 14, length 20, full 53 gives a start of 47.
  return party ? areaX + static_cast<i32>(full) - static_cast<i32>(length) : areaX;
}

// hpBarShown trails the real length: after a loss the old, longer bar is drawn in red and shrinks
// one pixel per frame until it meets the current length; after a gain it jumps at once. The
// current bar is then drawn over it.
void DrawHpBar(const Ctx& c, u32 slot, i32 x, bool party) {
  FighterStats& s = fighterStats[slot];
  const u32 length = BarLength(s.hp, s.maxHp, 53);
  if (s.hpBarShown > length) {
    // The trail colour alternates with the parity of its length, so the shrinking trail flickers.
    const u32 colour = (s.hpBarShown & 1) ? 0xFF9090 : 0xA00000;
    const i32 at = BarStart(x, s.hpBarShown, 53, party);
    FillGradientRect(at, 436, s.hpBarShown, 3, 0x500000, colour, c.screen, kPitch);
    FillGradientRect(at, 439, s.hpBarShown, 4, colour, 0x500000, c.screen, kPitch);
  }
  if (length > s.hpBarShown) {
    // length never exceeds 53, so it fits the u8.
    s.hpBarShown = static_cast<u8>(length);
  } else if (s.hpBarShown > length) {
    --s.hpBarShown;
  }
  const i32 at = BarStart(x, length, 53, party);
  FillGradientRect(at, 436, static_cast<i32>(length), 3, 0x800000, party ? 0xF0F000 : 0xF0F0F0, c.screen, kPitch);
  FillGradientRect(at, 439, static_cast<i32>(length), 4, 0xFFFF00, 0x800000, c.screen, kPitch);
}

void DrawIeBar(const Ctx& c, u32 slot, i32 x, bool party) {
  const FighterStats& s = fighterStats[slot];
  const u32 length = BarLength(s.ie, s.maxIe, 53);
  const i32 at = BarStart(x, length, 53, party);
  FillGradientRect(at, 453, static_cast<i32>(length), 3, 0x000080, 0xA000F0, c.screen, kPitch);
  FillGradientRect(at, 456, static_cast<i32>(length), 4, 0xB000FF, party ? 0x000090 : 0x000080, c.screen, kPitch);
}

// The gauge is 88 pixels; unit is the gauge value per pixel, at least 1. With gaugeFull 24000,
// unit is 272, so gauge 12000 gives 44 pixels and a grey of 0x7F7F7F.
void DrawGauge(const Ctx& c, u32 slot, i32 x) {
  const FighterStats& s = fighterStats[slot];
  const u32 unit = std::max<u32>(s.gaugeFull / 88, 1);
  const u32 length = std::min<u32>(s.gauge / unit, 88);
  const u32 g = length * 255 / 88;
  const u32 grey = g << 16 | g << 8 | g;
  FillGradientRect(x, 466, static_cast<i32>(length), 4, 0, grey, c.screen, kPitch);
  FillGradientRect(x, 470, static_cast<i32>(length), 4, grey, 0, c.screen, kPitch);
}

// Added once per drawn frame: gaugeRate times speedSteps + 1. ready is set only when the gauge
// passes gaugeFull: rate 1000 with speedSteps 3 adds 4000, so a 24000 gauge reaches exactly 24000
// after six frames and becomes ready on the seventh.
void FillGaugeOf(u32 slot) {
  FighterStats& s = fighterStats[slot];
  s.gauge += s.gaugeRate * (speedSteps + 1u);
  if (s.gauge > s.gaugeFull) {
    s.gauge = s.gaugeFull;
    s.ready = 1;
  }
}

// What a party fighter is about to do, above its portrait.
void DrawCommand(const Ctx& c, u32 slot, i32 px) {
  // Command 1 shows the object button icon with the chosen object's name; commands 2..6 show the
  // card in hand slot command - 2 with the chosen move's name. A choice of 255 means none chosen
  // yet, so no name box is drawn.
  const FighterMotion& m = fighterMotion[slot];
  if (m.command == 1) {
    DrawPanelThin(px - 2, 272, 36, 36, c.screen, kPitch, 10, 20, 55, 0);
    DrawPaletteSpriteAt(px, 274, Icon(6), c.screen, kPitch);
    if (m.choice != 255) {
      const FieldString<20> name(ObjectRecord(m.choice).name);
      const i32 n = static_cast<i32>(TextLengthUntilControl(name.text, 20));
      DrawPanelThin(px - 2, 310, 8 * n + 4, 20, c.screen, kPitch, 10, 20, 55, 0);
      DrawTextGradient(px, 312, name.text, c.screen, kPitch, 0xFFFFB0, 0xA090FF);
    }
  } else if (m.command >= 2 && m.command <= 6) {
    const u8 card = hand[m.command - 2].card;
    // The card box's blue is the strongest a panel level can give.
    DrawPanelThin(px - 2, 272, 46, 44, c.screen, kPitch, 40, 20, 63, 0);
    DrawPaletteSpriteAt(px, 274, Icon(CardSuit(card)), c.screen, kPitch);
    DrawNumber(px + 18, 277, CardValue(card), c.screen, kPitch, 0, 0);
    if (m.choice != 255) {
      const FieldString<20> name(MoveRecord(m.choice).name);
      const i32 n = static_cast<i32>(TextLengthUntilControl(name.text, 20));
      DrawPanelThin(px - 2, 316, 8 * n + 4, 20, c.screen, kPitch, 10, 20, 55, 0);
      DrawTextGradient(px, 318, name.text, c.screen, kPitch, 0x4080FF, 0xFFFFFF);
    }
  }
  // The range check keeps a stale or unset target from indexing past the fighter slots.
  if (m.target != 255 && m.target < kFighterSlots) {
    DrawTranslucentFrame(px - 2, 334, 39, 34, 2, 0x101070, c.screen, kPitch, 40);
    StretchSprite(px, 336, PortraitOf(m.target), 35, 30, c.screen, kPitch);
  }
}

void DrawFighterPanel(const Ctx& c, u32 slot) {
  // Slots 0 and 1 are the party, whose bars hang from the right; slots 2 and 3 are the opponents.
  const PanelColumn& col = kPanelColumns[slot];
  const bool party = slot < 2;
  FighterStats& s = fighterStats[slot];
  DrawPaletteSpriteAt(col.portraitX, 370, PortraitOf(slot), c.screen, kPitch);
  if (Inside(c.mx, c.my, col.portraitX, 370, 70, 60)) {
    // Portrait hover ids are 10 + slot, so 10..13.
    hoverId = 10 + slot;
    const FieldString<20> name(s.name.data());
    DrawTextGradient(c.mx, c.my - 20, name.text, c.screen, kPitch, 0xFFFFFF, 0x007000);
  }
  if (s.acting != 0) {
    // Ramps 0..63..0 over 128 steps of now >> 2 for the pulsing frame of the acting fighter.
    const u32 level = Fold((c.now >> 2) & 127, 63);
    DrawTranslucentFrame(col.portraitX - 1, 369, 72, 62, 1, 0xFFFF00, c.screen, kPitch, level);
  }
  DrawTextGradient(col.labelX, 432, kHpLabel, c.screen, kPitch, 0xFFFF00, 0xA00000);
  DrawTextGradient(col.labelX, 449, kIeLabel, c.screen, kPitch, 0xFFFF00, 0xA00000);
  FillRect(col.barX, 436, 53, 7, 0, c.screen, kPitch);
  FillRect(col.barX, 453, 53, 7, 0, c.screen, kPitch);
  FillRect(col.gaugeX, 466, 88, 8, 0x004000, c.screen, kPitch);
  // The value text shows for the hp bar rows 436..442 and the ie bar rows 453..459, when x lies
  // strictly inside the bar.
  if (c.mx > col.barX && c.mx < col.barX + 53) {
    if (c.my > 435 && c.my < 443) DrawBarValue(c, s.hp, s.maxHp);
    if (c.my > 452 && c.my < 460) DrawBarValue(c, s.ie, s.maxIe);
  }
  DrawHpBar(c, slot, col.barX, party);
  DrawIeBar(c, slot, col.barX, party);
  DrawGauge(c, slot, col.gaugeX);
  // The gauge fills as a side effect of drawing the column, once per frame per fighter on the
  // field.
  FillGaugeOf(slot);
  // Pending commands show only while battleExtra and outcome are both 0.
  if (battleExtra == 0 && outcome == 0 && fighterMotion[slot].command != 0) DrawCommand(c, slot, col.portraitX);
}

// The rule for a selected fighter that has left: its command goes, the
// lists close and the selection moves to the partner. True when it applied.
bool MoveSelectionFromGone() {
  // Only the party slot of the selection counts; the fighter has gone when its hp is 0 or it is
  // off the field.
  const u32 s = selectedSlot & 1;
  if (fighterStats[s].hp != 0 && OnField(s)) return false;
  DropCommand(s);
  itemListOpen = 0;
  moveListKey = 0;
  if (s == 1) {
    // From slot 1 the selection returns to slot 0 unless slot 0 has both hp 0 and is off the
    // field; from slot 0 it always moves to slot 1.
    if (!(fighterStats[0].hp == 0 && !OnField(0))) selectedSlot = 0;
  } else {
    selectedSlot = 1;
  }
  // The true answer makes DrawCommandPanel skip the lists and target portraits for this frame.
  return true;
}

// A list row's box: bright under the mouse, lit when chosen.
void DrawRowBox(const Ctx& c, i32 x, i32 y, i32 width, bool hovered, bool chosen) {
  // Level 63 under the mouse, 60 when chosen, 25 otherwise; the first colour level is half of it.
  const u32 level = hovered ? 63 : chosen ? 60 : 25;
  DrawSolidBevel(x, y, width, 19, c.screen, kPitch, level / 2, 20, level, 0, 0, -1);
}

void DrawObjectTooltip(const Ctx& c, i32 lx, i32 y, const ObjectEntry& o) {
  FadeRect(lx - 2, y - 120, 65, 120, c.screen, kPitch, 40);
  const std::array<u8, 8> mods = ObjectModifiers(o);
  for (i32 j = 0; j < 8; ++j) {
    const i32 ty = y - 120 + 15 * j;
    DrawText(lx, ty, kModifierLabels[j], c.screen, kPitch);
    const u32 v = mods[j];
    char text[16];
    // Stored values are percent of normal with 100 meaning unchanged: 85 prints "- 15%" and 130
    // prints "+ 30%".
    std::snprintf(text, sizeof text, "%c%3u%%", v < 100 ? '-' : '+', v < 100 ? 100 - v : v - 100);
    DrawText(lx + 20, ty, text, c.screen, kPitch);
  }
}

void DrawObjectList(const Ctx& c) {
  // The list sits over the selected party fighter: x 30 for slot 0, 132 for slot 1.
  const i32 lx = 102 * (selectedSlot & 1) + 30;
  DrawSolidBevel(lx, 255, 140, 103, c.screen, kPitch, 10, 30, 40, 0, 0, -1);
  const CharacterRecord& owner = characters[fighterStats[selectedSlot & 1].charIndex];
  for (u32 r = 0; r < 5; ++r) {
    const i32 y = 259 + 19 * static_cast<i32>(r);
    // Rows react to the mouse only while no entry is chosen; the hover test covers 112 pixels of
    // the 132-pixel row box.
    const bool hovered = chosenEntry == 0 && Inside(c.mx, c.my, lx + 4, y, 112, 19);
    if (hovered) hoverId = kHoverObjectRow + r;
    DrawRowBox(c, lx + 4, y, 132, hovered, chosenEntry == kHoverObjectRow + r);
    const u16 object = owner.equipment[r];
    // An equipment value of 0 is an empty slot: its box is drawn but no name or tooltip.
    if (object == 0) continue;
    const ObjectEntry& o = ObjectRecord(object);
    const FieldString<20> name(o.name);
    DrawTextGradient(lx + 7, y + 2, name.text, c.screen, kPitch, 0xFFFF70, 0x00FF60);
    if (hovered) {
      hoverObject = static_cast<u8>(object);
      DrawObjectTooltip(c, lx, y, o);
    }
  }
}

void DrawMoveList(const Ctx& c) {
  const i32 lx = 102 * (selectedSlot & 1) + 30;
  DrawSolidBevel(lx, 160, 124, 198, c.screen, kPitch, 50, 35, 15, 0, 0, -1);
  const u32 slot = selectedSlot & 1;
  // moveListKey holds kMoveListBase plus the card; the card's suit selects the move category.
  const std::array<u16, 10> moves = MoveListFor(slot, CardSuit(static_cast<u8>(moveListKey - kMoveListBase)));
  for (u32 r = 0; r < 10; ++r) {
    const i32 y = 164 + 19 * static_cast<i32>(r);
    const u16 move = moves[r];
    const MoveEntry& entry = MoveRecord(move);
    // A move the fighter's ie cannot pay is drawn grey and never sets hoverId, though its cost
    // still shows and hoverMove is still set while it is under the mouse.
    const bool payable = move != 0 && fighterStats[slot].ie >= entry.cost;
    const bool under = chosenEntry == 0 && Inside(c.mx, c.my, lx + 4, y, 116, 19);
    const bool hovered = under && payable;
    if (hovered) hoverId = kHoverMoveRow + r;
    DrawRowBox(c, lx + 4, y, 116, hovered, chosenEntry == kHoverMoveRow + r);
    if (move == 0) continue;
    const FieldString<20> name(entry.name);
    if (payable) {
      DrawTextGradient(lx + 6, y + 2, name.text, c.screen, kPitch, 0xFFFFFF, 0x8080FF);
    } else {
      DrawTextGradient(lx + 6, y + 2, name.text, c.screen, kPitch, 0x404040, 0x000030);
    }
    if (under) {
      DrawText(c.mx, c.my - 20, kCostLabel, c.screen, kPitch);
      DrawDigitsSmall(c.mx + 64, c.my - 18, entry.cost, c.screen, kPitch, 0xFFFF00);
      hoverMove = static_cast<u8>(move);
    }
  }
}

void DrawTargetPortraits(const Ctx& c) {
  u32 shown = 0;
  // Looks at two slots from targetSide, bounded by the slot count.
  for (u32 slot = targetSide; slot < targetSide + 2u && slot < kFighterSlots; ++slot) {
    const FighterStats& s = fighterStats[slot];
    // Fighters off the field, at hp 0 or dying are skipped, and shown counts only those drawn, so
    // the remaining portraits close up at 71-pixel steps from chosenX.
    if (!OnField(slot) || s.hp == 0 || fighterMotion[slot].dying != 0) continue;
    const i32 tx = static_cast<i32>(chosenX + 71 * shown);
    const i32 ty = static_cast<i32>(chosenY);
    ++shown;
    DrawPaletteSpriteAt(tx, ty, PortraitOf(slot), c.screen, kPitch);
    DrawTranslucentFrame(tx - 1, ty - 1, 72, 62, 1, 0xFFFF00, c.screen, kPitch, 30);
    if (!Inside(c.mx, c.my, tx, ty, 70, 60)) continue;
    hoverId = kHoverTarget + slot;
    // Level pulses 30..61..30; the loop below draws nested frames 1 pixel further in and 5 levels
    // dimmer each, down to the first level below 6: level 30 gives frames at 30, 25, 20, 15, 10
    // and 5.
    i32 level = 30 + static_cast<i32>(Fold((c.now >> 2) & 63, 31));
    for (i32 k = 0;; ++k) {
      DrawTranslucentFrame(tx + k, ty + k, 70 - 2 * k, 60 - 2 * k, 1, 0xFF2020, c.screen, kPitch,
                           static_cast<u32>(level));
      if (level < 6) break;
      level -= 5;
    }
  }
}

}  // namespace

// Moves come in the order of the character's skills; unused entries stay 0, and a slot past the
// fighters gives an all-zero list.
std::array<u16, 10> MoveListFor(u32 slot, u8 suit) {
  std::array<u16, 10> moves{};
  if (slot >= kFighterSlots) return moves;
  const u8 category = SuitCategory(suit);
  const CharacterRecord& c = characters[fighterStats[slot].charIndex];
  u32 n = 0;
  for (u16 move : c.skills) {
    if (n == moves.size()) break;
    if (move != 0 && MoveRecord(move).category == category) moves[n++] = move;
  }
  return moves;
}

u32 BarLength(u32 value, u32 maximum, u32 full) {
  // Fixed point with 1024 steps per pixel: value 50 of 100 in 53 pixels gives unit 1932 and length
  // 51200 / 1932 = 26. A maximum of 0 makes unit 1, so any non-zero value fills the bar.
  u32 unit = maximum * 1024 / full;
  if (unit == 0) unit = 1;
  return std::min<u32>(value * 1024 / unit, full);
}

void DropCommand(u32 slot) {
  if (slot >= kFighterSlots) return;
  FighterMotion& m = fighterMotion[slot];
  // Clearing inUse hands the command's card back to the hand.
  if (m.command >= 2 && m.command <= 6) hand[m.command - 2].inUse = 0;
  m.command = 0;
  // 255 marks no choice and no target, as DrawCommand expects.
  m.choice = 255;
  m.target = 255;
}

void DrawCommandPanel(u32 now) {
  u16* const screen = ScreenWindow();
  // Without a screen window nothing is drawn and the hover values stay as they were.
  if (!screen) return;
  const Ctx c{screen, now, static_cast<i32>(mouseX), static_cast<i32>(mouseY)};
  hoverObject = kNoHoverObject;
  hoverMove = 0;
  DrawOverview(c);
  DrawPaletteSpriteAt(0, 324, groundPanel, screen, kPitch);
  if (superMan != 0) DrawText(10, 10, superMan == 2 ? "Super Man&Killer" : "Super Man", screen, kPitch);
  DrawHand(c);
  DrawButtons(c);
  for (u32 slot = 0; slot < kFighterSlots; ++slot)
    if (OnField(slot)) DrawFighterPanel(c, slot);
  // The selection marker blinks: shown for 400 of every 512 ticks.
  if ((now & 511) < 400) DrawPaletteSpriteAt(102 * (selectedSlot & 1) + 59, 360, Icon(9), screen, kPitch);
  // When the selection just moved from a gone fighter, the lists and target portraits wait one
  // frame.
  if (!MoveSelectionFromGone()) {
    if (itemListOpen != 0) DrawObjectList(c);
    if (moveListKey != 0) DrawMoveList(c);
    if (chosenEntry != 0) DrawTargetPortraits(c);
  }
  // The pointer goes last so it lies over everything; it cycles four pictures, one per 256 ticks,
  // and is hidden while battleExtra is non-zero.
  if (battleExtra == 0) DrawPaletteSpriteAt(mouseX, mouseY, cursorSet.Picture((now >> 8) & 3), screen, kPitch);
}

}  // namespace velqara
