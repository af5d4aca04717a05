/*
 * Shared state and helpers for the menu forms: the `uiColours` and `menuParty` globals, the gauge
 * ramp, and the highlight pulse stepped by the interface clock. SetInterfaceColours and
 * BuildGaugeRamp pack their colours for the current pixel layout, so they must run before anything
 * draws with them. FillMenuParty builds `menuParty` from the character records. AddObject,
 * TakeObject and ClearQuickObject change those records through it and keep each `itemCount` in
 * step. The entry-list forms share ClassifyFormKey, StepSelection and EntryRowAt, and the openers
 * place a pop-up with PopUpPosition before pushing it.
 */
#include "ui/game/menu_common.h"

#include <algorithm>
#include <cstring>

#include "core/bytes.h"
#include "core/debug.h"
#include "gfx/clipped.h"
#include "gfx/pixel_layout.h"
#include "media/sound.h"
#include "story/dialogue.h"
#include "ui/base/file_services.h"
#include "ui/base/interface.h"
#include "ui/data/fonts.h"
#include "ui/data/tables.h"
#include "ui/game/confirm_form.h"
#include "ui/game/object_action_form.h"
#include "ui/game/save_load_form.h"
#include "ui/game/status_form.h"
#include "world/map.h"

namespace velqara {

InterfaceColours uiColours;
MenuPartyView menuParty;

namespace {

// All zero until BuildGaugeRamp fills it.
std::array<u16, kGaugeRampLength> ramp{};

// Frame tiles are 18 x 18 pixels, and the gauge bar is 4 pixel rows high.
constexpr i32 kTile = 18;
constexpr i32 kGaugeRows = 4;

// The highlight's pulse.
struct Pulse {
  // `level` moves in steps of 10 between 60 and 160, and `last` is the clock reading of the last
  // step.
  i32 level = 150;
  i32 step = 10;
  u32 last = 0;
};
Pulse pulse;
// Starting at 150 and rising, the level runs 160, 150 … 60, 70 …, so the bounds are hit exactly.
constexpr i32 kPulseLow = 60;
constexpr i32 kPulseHigh = 160;
constexpr u32 kPulseMs = 80;

// Packs the colour for the current pixel layout and keeps the low 16 bits.
u16 Pack(u32 r, u32 g, u32 b) { return static_cast<u16>(PackColour(r, g, b)); }

// r(k) of the ramp: 0 up to 72, rising to 255 by 144, then 255.
u32 RampLevel(u32 k) {
  if (k < 72) return 0;
  // For example, k = 108 gives 255 * 36 / 72 = 127.
  if (k < 144) return 255 * (k - 72) / 72;
  return 255;
}

// Steps the pulse when more than 80 ms of the interface clock have passed
// since its last step (a clock that reads earlier counts as no time).
void AdvancePulse() {
  const u32 now = InterfaceClock();
  // The `now < last` test must come first, because the unsigned difference would otherwise wrap to
  // a huge value and step at once.
  if (now < pulse.last || now - pulse.last <= kPulseMs) return;
  pulse.last = now;
  pulse.level += pulse.step;
  if (pulse.level >= kPulseHigh) pulse.step = -10;
  if (pulse.level <= kPulseLow) pulse.step = 10;
}

MenuMember* Member(i32 m) {
  // Indices other than 0 and 1 are rejected before the array is indexed; a member without a record
  // also counts as absent.
  if (m < 0 || m > 1 || menuParty.members[static_cast<u32>(m)].record == nullptr) return nullptr;
  return &menuParty.members[static_cast<u32>(m)];
}

}  // namespace

// ------------------------------------------------------------------ colours

void SetInterfaceColours() {
  InterfaceColours& c = uiColours;
  c.normal = Pack(255, 255, 255);
  c.selected = Pack(255, 255, 16);
  c.disabled = Pack(200, 200, 220);
  c.outline = Pack(60, 60, 60);
  c.frame = Pack(16, 16, 16);
  c.dim = Pack(0, 0, 0);
  c.message = Pack(250, 250, 170);
  c.sliderSelected = Pack(240, 200, 250);
  c.sliderOther = Pack(200, 240, 120);
  c.numberHighlight = Pack(250, 250, 128);
  c.talkRed = Pack(255, 32, 32);
  c.usableObject = Pack(32, 255, 32);
  c.keyObject = Pack(255, 128, 128);
  c.currentTab = Pack(155, 70, 230);
  c.specialObject = Pack(180, 240, 220);
  static constexpr u8 kFurther[12][3] = {{32, 32, 230},   {16, 150, 16},   {220, 250, 170}, {180, 240, 200},
                                         {110, 240, 150}, {110, 240, 200}, {140, 200, 245}, {220, 220, 255},
                                         {120, 120, 240}, {250, 200, 250}, {255, 175, 200}, {255, 140, 165}};
  // There are 12 entries, one per row of kFurther.
  for (std::size_t i = 0; i < c.further.size(); ++i) c.further[i] = Pack(kFurther[i][0], kFurther[i][1], kFurther[i][2]);
}

// -------------------------------------------------------------------- gauge

void BuildGaugeRamp() {
  // Red follows the index and green follows the mirrored index. For example, i = 0 gives (0, 255)
  // green, i = 180 gives (255, 255) yellow, and i = 359 gives (255, 0) red.
  for (u32 i = 0; i < kGaugeRampLength; ++i) ramp[i] = Pack(RampLevel(i), RampLevel(kGaugeRampLength - 1 - i), 0);
}

const std::array<u16, kGaugeRampLength>& GaugeRamp() { return ramp; }

void DrawGauge(i32 x, i32 y, u32 current, u32 maximum) {
  // A maximum of 0 has nothing to measure: the gauge stays empty.
  const u64 n = maximum == 0 ? 0 : static_cast<u64>(std::min(current, maximum)) * kGaugeRampLength / maximum;
  // Only 72 pixels are drawn. The ramp start `first` = 360 - n, so a low fill shows red: current
  // 10 of 100 gives n = 36, 36 pixels coloured ramp[324..359].
  const i32 length = static_cast<i32>(std::min<u64>(n, kGaugeLength));
  if (length > 0) {
    // The bar as a UI bitmap: width in bytes, rows, then the pixels.
    std::array<u8, 4 + kGaugeLength * kGaugeRows * 2> picture{};
    StoreU16(picture.data(), static_cast<u16>(length * 2));
    StoreU16(picture.data() + 2, kGaugeRows);
    const u32 first = kGaugeRampLength - static_cast<u32>(n);
    for (i32 row = 0; row < kGaugeRows; ++row)
      for (i32 k = 0; k < length; ++k)
        StoreU16(picture.data() + 4 + (row * length + k) * 2, ramp[first + static_cast<u32>(k)]);
    DrawUiBitmap(x, y, std::span<const u8>(picture.data(), 4 + static_cast<std::size_t>(length * kGaugeRows * 2)));
  }
  // The outline is drawn even for an empty gauge.
  DrawFrame(x - 1, y - 1, x + kGaugeLength, y + kGaugeRows, Pack(0, 0, 0));
  DrawLine(x, y + 5, x + 73, y + 5, uiColours.frame);
  DrawLine(x + 73, y, x + 73, y + 4, uiColours.frame);
}

// ------------------------------------------------------------------ drawing

void DrawTiledFrame(i32 x, i32 y, i32 columns, i32 rows, u16 colour) {
  if (columns < 2 || rows < 2) return;
  for (i32 r = 0; r < rows; ++r) {
    // `band` picks the row of the nine pictures (0 top, 3 middle, 6 bottom) and `part` picks the
    // column. For example, the bottom-right tile is picture 8.
    const u32 band = r == 0 ? 0 : r == rows - 1 ? 6 : 3;
    for (i32 c = 0; c < columns; ++c) {
      const u32 part = c == 0 ? 0 : c == columns - 1 ? 2 : 1;
      DrawAlphaMask256(x + c * kTile, y + r * kTile, colour, FramePicture(band + part));
    }
  }
}

// The level restarts at 150 rising, and `last` = now, so the first step waits 80 ms.
void ResetHighlightPulse() { pulse = Pulse{150, 10, InterfaceClock()}; }

i32 HighlightLevel() { return pulse.level; }

void DrawHighlight(i32 x, i32 y, i32 width, i32 height, bool framed) {
  AdvancePulse();
  const u32 v = static_cast<u32>(pulse.level);
  // For example, level 150 gives (150, 70, 220).
  const u16 colour = Pack(v, 70, v + 70);
  if (framed) {
    // The tile frame covers the rectangle with a margin and is centred on it. For example, 92 x 25
    // gives 6 x 2 tiles (108 x 36) drawn 8 pixels left and 5 pixels above the rectangle.
    const i32 columns = (width + 14) / kTile + 1;
    const i32 rows = (height + 10) / kTile + 1;
    DrawTiledFrame(x + (width - columns * kTile) / 2, y + (height - rows * kTile) / 2, columns, rows, colour);
  } else {
    BlendRect50(x, y, x + width - 1, y + height - 1, colour);
  }
}

void DrawBox(i32 x, i32 y, i32 width, i32 height, u16 colour) {
  BlendRect50(x, y, x + width - 1, y + height - 1, colour);
  // The outline lies one pixel outside the filled area.
  DrawFrame(x - 1, y - 1, x + width, y + height, colour);
}

void PrintLabel(i32 x, i32 y, const char* text, u16 colour) {
  SetColour(printer18, colour, 0, 16);
  PrintText(printer18, x, y - 1, text ? text : "");
}

void DarkenScreen() { BlendRect50(0, 0, 639, 479, uiColours.dim); }

std::vector<u8> LoadFormPicture(const char* name, u32 kind, bool compressed) {
  std::string path;
  // A missing file gives an empty vector; the forms test empty() before drawing.
  if (!LocateDataFile(path, "%s", name)) return {};
  auto picture = LoadImageFile(kind, path, compressed);
  return picture ? std::move(*picture) : std::vector<u8>{};
}

// ---------------------------------------------------------------- the lists

u32 CompactList(std::span<u16> list) {
  // `n` never passes the read position, so writes never overwrite unread entries and the order is
  // kept. For example, {3, 0, 5, 0} becomes {3, 5, 0, 0} and the function returns 2.
  std::size_t n = 0;
  for (u16 v : list)
    if (v != 0) list[n++] = v;
  std::fill(list.begin() + static_cast<std::ptrdiff_t>(n), list.end(), u16{0});
  return static_cast<u32>(n);
}

u32 CompactItems(CharacterRecord& record) {
  // An object keeps its own count: ids and counts move together.
  u32 n = 0;
  for (u32 k = 0; k < kItemSlots; ++k) {
    if (record.itemIds[k] == 0) continue;
    record.itemIds[n] = record.itemIds[k];
    record.itemCounts[n] = record.itemCounts[k];
    ++n;
  }
  for (u32 k = n; k < kItemSlots; ++k) record.itemIds[k] = record.itemCounts[k] = 0;
  return n;
}

// ------------------------------------------------------------ the menu party

void FillMenuParty() {
  // The reset clears the previous members, so an absent companion keeps a null record.
  menuParty = MenuPartyView{};
  menuParty.members[0].record = &characters[0];
  // Only companionSlot 1..4 gives a companion; any other value leaves member 1 absent.
  if (companionSlot >= 1 && companionSlot <= 4) menuParty.members[1].record = &characters[static_cast<u32>(companionSlot)];
  for (MenuMember& m : menuParty.members) {
    if (m.record == nullptr) continue;
    // The compaction is done in place on the character records themselves.
    m.itemCount = CompactItems(*m.record);
    m.skillCount = CompactList(m.record->skills);
  }
  if (currentMap) {
    const auto& name = currentMap->name;
    // The map name is cut at its first zero; without one, the whole array is used.
    const auto end = std::find(name.begin(), name.end(), u8{0});
    menuParty.mapName.assign(name.begin(), end);
  }
  BuildSaveLineFormat(menuParty.mapName);
}

bool MenuMemberPresent(i32 m) { return Member(m) != nullptr; }

bool AddObject(i32 m, u16 o, u32 c) {
  MenuMember* member = Member(m);
  if (member == nullptr || o == 0 || o > objectTable.count || c == 0) return false;
  CharacterRecord& r = *member->record;
  // Compacting first makes the search range and the append index `n` gap-free.
  member->itemCount = CompactItems(r);
  const u32 n = member->itemCount;
  for (u32 k = 0; k < n; ++k) {
    if (r.itemIds[k] != o) continue;
    // A stack at the cap takes nothing; one above it (from a data file)
    // keeps its count rather than being lowered to the cap.
    if (r.itemCounts[k] >= kMenuCountCap) return false;
    // For example, 990 + 20 is capped to 999. The inner min keeps a huge c from overflowing the
    // u32 sum.
    r.itemCounts[k] = static_cast<u16>(std::min<u32>(r.itemCounts[k] + std::min<u32>(c, kMenuCountCap), kMenuCountCap));
    return true;
  }
  // Reached only when the object is not held: a full list cannot take a new entry.
  if (n >= kItemSlots) return false;
  r.itemIds[n] = o;
  r.itemCounts[n] = static_cast<u16>(std::min<u32>(c, kMenuCountCap));
  member->itemCount = n + 1;
  return true;
}

u32 TakeObject(i32 m, u16 o, u32 c) {
  MenuMember* member = Member(m);
  if (member == nullptr || o == 0) return 0;
  CharacterRecord& r = *member->record;
  member->itemCount = CompactItems(r);
  const u32 n = member->itemCount;
  for (u32 k = 0; k < n; ++k) {
    if (r.itemIds[k] != o) continue;
    // A partial take returns what is left. For example, taking 2 from 5 returns 3.
    if (r.itemCounts[k] > c) {
      r.itemCounts[k] = static_cast<u16>(r.itemCounts[k] - c);
      return r.itemCounts[k];
    }
    // Taking the whole count or more removes the entry and shifts the later entries up one.
    for (u32 j = k; j + 1 < n; ++j) {
      r.itemIds[j] = r.itemIds[j + 1];
      r.itemCounts[j] = r.itemCounts[j + 1];
    }
    r.itemIds[n - 1] = r.itemCounts[n - 1] = 0;
    member->itemCount = n - 1;
    return 0;
  }
  return 0;
}

void ClearQuickObject(i32 m, u16 o) {
  MenuMember* member = Member(m);
  if (member == nullptr || o == 0) return;
  // Every slot holding o is zeroed, and the other slots keep their positions.
  std::replace(member->record->equipment.begin(), member->record->equipment.end(), o, u16{0});
}

// ------------------------------------------------------------- the settings

void ApplySettings() {
  ApplyMusicVolume();
  ApplySoundVolume();
  SetTypingDelay();
  SetStepTiming();
}

// ------------------------------------------------------------------ pop-ups

PopUpPlace PopUpPosition(i32 px, i32 py, i32 width, i32 height, bool toBottom) {
  PopUpPlace p;
  // The pop-up opens 20 pixels left of and 20 below the pointer, pulled left so it fits the
  // 640-pixel width.
  p.x = std::min(px - 20, 639 - width);
  p.y = py + 20;
  // For example, py 400 with height 194 overflows at 420: toBottom gives y 285, otherwise y = 400
  // + 20 - 194 - 41 = 185.
  if (p.y > 479 - height) p.y = toBottom ? 479 - height : py + 20 - height - 41;
  return p;
}

FormKey ClassifyFormKey(u32 key) {
  switch (key) {
    case 13: case 'Y': case 121: return FormKey::Choose;   // Enter, Y, F10
    case 27: case 'X': case 120: return FormKey::Close;    // Esc, X, F9
    case 37: case 38: return FormKey::Back;                // Left, Up
    case 39: case 40: return FormKey::Forward;             // Right, Down
    default: return FormKey::Other;
  }
}

i32 StepSelection(i32 selected, i32 count, bool forward) {
  // With no entries there is no selection.
  if (count <= 0) return -1;
  if (selected < 0) return 0;
  // The selection does not wrap: at either end it stays put.
  return std::clamp(selected + (forward ? 1 : -1), 0, count - 1);
}

i32 EntryRowAt(i32 x, i32 y, i32 x0, i32 y0, i32 width, i32 height, i32 count) {
  const i32 dx = x - x0, dy = y - y0;
  // `dy % 37 >= height` rejects the gaps between rows. For example, with height 25, dy 30 gives -1
  // and dy 40 gives row 1.
  if (dx < 0 || dx >= width || dy < 0 || dy % kEntryPitch >= height) return -1;
  const i32 k = dy / kEntryPitch;
  return k < count ? k : -1;
}

void ShowStatus() {
  StatusForm* form = TheStatusForm();
  if (form == nullptr) return;
  form->Prepare();
  ShowForm(form);
}

void OpenObjectActions(i32 m, i32 entry, i32 px, i32 py) {
  ObjectActionForm* form = TheObjectActionForm();
  const MenuMember* member = Member(m);
  // The entry must be in use and within the slot array.
  if (form == nullptr || member == nullptr || entry < 0 || static_cast<u32>(entry) >= member->itemCount ||
      static_cast<u32>(entry) >= kItemSlots)
    return;
  const u16 object = member->record->itemIds[static_cast<u32>(entry)];
  if (object == 0) return;
  form->member = m;
  form->object = object;
  const PopUpPlace at = PopUpPosition(px, py, form->right - form->left, form->bottom - form->top, false);
  MoveTo(*form, at.x, at.y);
  PushForm(form);
}

void OpenConfirm(u32 mode, i32 a, i32 b, i32 px, i32 py, bool toBottom) {
  ConfirmForm* form = TheConfirmForm();
  if (form == nullptr) return;
  // The mode and its arguments are set before the push, for the pop-up to read.
  form->mode = mode;
  form->a = a;
  form->b = b;
  const PopUpPlace at = PopUpPosition(px, py, form->right - form->left, form->bottom - form->top, toBottom);
  MoveTo(*form, at.x, at.y);
  PushForm(form);
}

// Moving off every entry sets `selected` to -1, which clears a keyboard selection.
void EntryListForm::OnMouseMove(UiMessage&, i32 x, i32 y) { selected = EntryAt(x, y); }

void EntryListForm::OnButtonDown(UiMessage& message, i32 x, i32 y) {
  if (!LeftButtonHeld(message.wParam)) return;
  const i32 entry = EntryAt(x, y);
  if (entry < 0) return;
  selected = entry;
  Choose(entry, x, y);
}

void EntryListForm::OnKeyDown(UiMessage& message, u32 key) {
  switch (ClassifyFormKey(key)) {
    case FormKey::Choose:
      // A chosen key uses the message's position as the point where a pop-up opens.
      if (selected >= 0) Choose(selected, static_cast<i32>(message.x), static_cast<i32>(message.y));
      break;
    case FormKey::Close: CloseList(); break;
    case FormKey::Back: selected = StepSelection(selected, EntryCount(), false); break;
    case FormKey::Forward: selected = StepSelection(selected, EntryCount(), true); break;
    case FormKey::Other: break;
  }
}

}  // namespace velqara
