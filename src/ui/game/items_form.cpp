/*
 * Runs the items form. It shows one member's moves by category in two columns, that member's quick
 * objects, a scrollable object list, name tabs for two members and a close button. OnCreate loads
 * the pictures and scroll buttons once. Open resets the state, and SelectMember then resets the
 * category tab and scroll. Input sets `hover` through HoverAt, and Activate acts on it.
 * KeepInRange runs before most steps: it clamps `scroll` and drops a hover whose entry has gone.
 * Draw records the last hovered move or object so that its description stays on screen.
 */
#include "ui/game/items_form.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "gfx/clipped.h"
#include "media/sound.h"
#include "platform/messages.h"
#include "ui/base/file_services.h"
#include "ui/base/interface.h"
#include "ui/data/fonts.h"
#include "ui/data/lang_str.h"
#include "ui/data/tables.h"
#include "ui/game/menu_common.h"
#include "world/characters.h"

namespace velqara {
namespace {

// The single form, built by CreateItemsForm and freed by ReleaseItemsForm.
std::unique_ptr<ItemsForm> itemsForm;

// Bit 0 of a mouse message's wParam: the left button is held.
constexpr u32 kLeftButton = 0x0001;

// The moves: two columns of eight rows.
constexpr i32 kMoveX = 34, kMoveY = 92;
constexpr i32 kMoveColumnStep = 162, kMoveRowStep = 24;
constexpr i32 kMovesPerColumn = 8;
// The objects: quick objects from y 17, the list from y 179, 28 apart.
constexpr i32 kObjectX = 430;
constexpr i32 kQuickY = 17, kListY = 179, kObjectRowStep = 28;
constexpr i32 kQuickSlots = 5;
// The scroll bar: the thumb's track and the buttons.
constexpr i32 kThumbX = 590, kTrackTop = 184, kTrackSpan = 247;
constexpr UiRect kUpButtonRect{585, 169, 617, 184};
constexpr UiRect kDownButtonRect{585, 454, 617, 469};
// The name tabs and the close button along the bottom.
constexpr i32 kTabX = 50, kTabStep = 106, kTabY = 442;
constexpr i32 kCloseX = 262;

// Lang.str lines.
constexpr i32 kLineLevel = 38, kLineHp = 39, kLineIe = 40, kLineClose = 27;

// Inclusive at both ends.
bool Within(i32 v, i32 low, i32 high) { return low <= v && v <= high; }

// The icon of an object: 2 a key object (even when usable), 1 usable, 0 plain.
u32 ObjectIconKind(const ObjectEntry& object) {
  if (object.keyObject) return 2;
  return object.usable ? 1 : 0;
}

// Icon n of the icon table with its own offsets added to (x, y).
void DrawIcon(u32 n, i32 x, i32 y) {
  const std::vector<Icon>& icons = InterfaceIcons();
  // An index past the icon table, or an icon with no image, draws nothing.
  if (n >= icons.size() || icons[n].image.empty()) return;
  const Icon& icon = icons[n];
  // Icons flagged as run bitmaps use the run-length drawer; the rest are drawn as plain bitmaps.
  if (icon.runBitmap) DrawUiRunBitmap(x + icon.x, y + icon.y, icon.image);
  else DrawUiBitmap(x + icon.x, y + icon.y, icon.image);
}

// Lang.str line n formatted with one number.
std::string LineWithNumber(i32 n, int value) {
  char text[256];
  // snprintf cuts the formatted line to 255 characters.
  std::snprintf(text, sizeof text, LangFormat(n, "d"), value);
  return text;
}

void PrintIn(TextPrinter& printer, i32 x, i32 y, u16 colour, const std::string& text) {
  SetColour(printer, colour, 0, 16);
  PrintText(printer, x, y, text.c_str());
}

void Wrapped(i32 left, i32 top, i32 right, i32 bottom, u16 colour, const std::string& text) {
  SetColour(printer16, colour, 0, 16);
  SetBox(printer16, left, top, right, bottom);
  PrintWrapped(printer16, text.c_str());
}

// A picture that LocateDataFile `found` at `path`; empty when it was not
// found or does not load (the form then leaves that part undrawn).
std::vector<u8> LoadPicture(bool found, const std::string& path, u32 kind, bool compressed) {
  if (!found) return {};
  auto picture = LoadImageFile(kind, path, compressed);
  return picture ? std::move(*picture) : std::vector<u8>{};
}

CharacterRecord* MemberRecord(i32 m) {
  // A negative or out-of-party member number gives null, which every caller here treats as no
  // member.
  if (m < 0 || m >= static_cast<i32>(menuParty.members.size())) return nullptr;
  return menuParty.members[static_cast<u32>(m)].record;
}

}  // namespace

// ---------------------------------------------------------------- set-up

void ItemsForm::OnCreate() {
  std::string path;
  bool found = LocateDataFile(path, "Forms\\Form02.bin");
  background = LoadPicture(found, path, kUiBitmapKind, true);
  found = LocateDataFile(path, "Forms\\1000.rle");
  thumb = LoadPicture(found, path, kUiRunBitmapKind, false);
  // Tab pictures 1 to 4 fill slots 1..4. Slot 0 stays empty because tab 0's strip is part of the
  // background.
  for (int tab = 1; tab <= 4; ++tab) {
    found = LocateDataFile(path, "Forms\\T%02d.bin", tab);
    categoryPictures[static_cast<u32>(tab)] = LoadPicture(found, path, kUiBitmapKind, true);
  }

  // OnButtonDown recognises a press on either scroll button by comparing the message's target with
  // these pointers.
  upButton = new UiButton;
  Create(*upButton, kItemsUpButtonId, kUpButtonRect, 0);
  AddChild(*this, upButton);
  downButton = new UiButton;
  Create(*downButton, kItemsDownButtonId, kDownButtonRect, 0);
  AddChild(*this, downButton);
}

void ItemsForm::Open(i32 m, u32 where) {
  // `member` is reset to -1 so that SelectMember sees `m` as a change and loads it.
  hover = -1;
  thumbY = -1;
  member = -1;
  scroll = 0;
  countPlaced = 0;
  moveCount = 0;
  selectedMove = -1;
  describedKind = Described::None;
  describedNumber = 0;
  // An absent member leaves the form with no member, and Draw then skips the member's part.
  if (MemberRecord(m) != nullptr) SelectMember(m);
  returnTo = where;
}

void ItemsForm::SelectMember(i32 m) {
  // Only the two tab members can be chosen. Choosing the current member again changes nothing, so
  // its tab and scroll are kept.
  if (m != 0 && m != 1) return;
  const CharacterRecord* record = MemberRecord(m);
  if (record == nullptr || m == member) return;
  member = m;
  scroll = 0;
  std::string path;
  // The strip picture is named by face number; for example, faceId 7 gives Forms\S07.bin.
  const bool found = LocateDataFile(path, "Forms\\S%02d.bin", record->profile.faceId);
  memberPicture = LoadPicture(found, path, kUiBitmapKind, true);
  // A newly chosen member starts on tab 0 with the list at its top, and the thumb is placed for
  // that member's object count.
  SelectCategory(0);
  PlaceThumb();
}

void ItemsForm::SelectCategory(i32 tab) {
  // Tab numbers outside kTabCategory are ignored.
  if (tab < 0 || tab >= static_cast<i32>(kTabCategory.size())) return;
  categoryTab = tab;
  moveList.fill(0);
  moveCount = 0;
  if (const CharacterRecord* record = Record()) {
    const u8 category = kTabCategory[static_cast<u32>(tab)];
    // A member with more moves of one category than the two columns hold
    // shows the first sixteen.
    for (const u16 move : record->skills) {
      if (moveCount == kItemsMaxMoves) break;
      // Skill slots holding 0 are empty and skipped. Matching moves are appended in skill order.
      if (move != 0 && MoveRecord(move).category == category) moveList[static_cast<u32>(moveCount++)] = move;
    }
  }
  // The first listed move starts selected, or none (-1) when the tab is empty.
  selectedMove = moveCount > 0 ? 0 : -1;
}

CharacterRecord* ItemsForm::Record() const { return MemberRecord(member); }

i32 ItemsForm::ObjectCount() const {
  if (Record() == nullptr) return 0;
  const u32 n = menuParty.members[static_cast<u32>(member)].itemCount;
  // The party's item count is capped at kItemSlots, so the list never indexes past that many
  // entries.
  return static_cast<i32>(std::min(n, kItemSlots));
}

// ---------------------------------------------------------------- the list

void ItemsForm::PlaceThumb() {
  const i32 n = ObjectCount();
  // The thumb's y maps scroll 0..n - rows onto the track. For example, with 10 visible rows, 20
  // objects and scroll 5, it is 5 * 247 / 10 + 184 = 307. When no more objects exist than rows, it
  // is -1 and the thumb is not drawn.
  thumbY = n > kItemsVisibleRows ? scroll * kTrackSpan / (n - kItemsVisibleRows) + kTrackTop : -1;
  // `countPlaced` remembers the count the thumb was placed for, so that KeepInRange can tell when
  // the list has grown or shrunk.
  countPlaced = n;
}

void ItemsForm::KeepInRange() {
  const i32 n = ObjectCount();
  const i32 last = std::max(0, n - kItemsVisibleRows);
  const i32 kept = std::clamp(scroll, 0, last);
  // The thumb is re-placed only when the scroll had to move or the object count changed since the
  // last placing.
  if (kept != scroll || n != countPlaced) {
    scroll = kept;
    PlaceThumb();
  }

  const CharacterRecord* record = Record();
  bool exists = false;
  // Hover numbers fall in bands: moves from 0, then quick objects, object rows and name tabs at
  // their offsets, then close. Any hover whose entry no longer exists becomes -1.
  if (hover >= 0 && hover < kItemsMaxMoves) {
    exists = hover < moveCount;
  } else if (hover >= kHoverQuickObject && hover < kHoverQuickObject + kQuickSlots) {
    exists = record && record->equipment[static_cast<u32>(hover - kHoverQuickObject)] != 0;
  } else if (hover >= kHoverObjectRow && hover < kHoverObjectRow + kItemsVisibleRows) {
    exists = scroll + (hover - kHoverObjectRow) < n;
  } else if (hover == kHoverNameTab || hover == kHoverNameTab + 1) {
    exists = MemberRecord(hover - kHoverNameTab) != nullptr;
  } else {
    exists = hover == kHoverClose;
  }
  if (!exists) hover = -1;
}

void ItemsForm::ScrollUp() {
  PlaySoundEffect(0);
  // Clamping first means a list that shrank does not leave the scroll past its end before the step
  // is taken.
  KeepInRange();
  if (scroll > 0) --scroll;
  PlaceThumb();
}

void ItemsForm::ScrollDown() {
  PlaySoundEffect(0);
  KeepInRange();
  if (scroll + kItemsVisibleRows < ObjectCount()) ++scroll;
  PlaceThumb();
}

void ItemsForm::PageUp() {
  PlaySoundEffect(0);
  KeepInRange();
  scroll = std::max(0, scroll - kItemsVisibleRows);
  PlaceThumb();
}

void ItemsForm::PageDown() {
  PlaySoundEffect(0);
  KeepInRange();
  const i32 n = ObjectCount();
  // Page down stops where the last page is full. For example, with 10 rows, 25 objects and scroll
  // 10, the scroll becomes min(20, 15) = 15.
  if (scroll + kItemsVisibleRows < n) scroll = std::min(scroll + kItemsVisibleRows, n - kItemsVisibleRows);
  PlaceThumb();
}

// ---------------------------------------------------------------- input

i32 ItemsForm::HoverAt(i32 x, i32 y) const {
  const CharacterRecord* record = Record();
  // Rows are 24 pixels apart, the last two of each a gap.
  if (Within(x, 34, 351) && Within(y, 92, 281) && (y - 92) % 24 < 22) {
    // The column is (x - 34) / 159, so an x of 193 or more falls in the second column, entries
    // 8..15.
    const i32 entry = (y - 92) / 24 + kMovesPerColumn * ((x - 34) / 159);
    return entry < moveCount ? entry : -1;
  }
  // Quick slots and list rows are 28 pixels apart with a 4-pixel gap between them; y 152 gives
  // (152 - 17) / 28 = 4, the fifth slot.
  if (Within(x, 438, 587) && Within(y, 17, 152) && (y - 17) % 28 < 24) {
    const i32 k = (y - 17) / 28;
    return record && record->equipment[static_cast<u32>(k)] != 0 ? kHoverQuickObject + k : -1;
  }
  if (Within(x, 438, 587) && Within(y, 179, 454) && (y - 179) % 28 < 24) {
    const i32 k = (y - 179) / 28;
    return scroll + k < ObjectCount() ? kHoverObjectRow + k : -1;
  }
  // The two tabs are 80 pixels wide and 106 apart. x 140 falls in the gap ((140 - 50) % 106 = 90),
  // while x 160 is in tab 1.
  if (Within(x, 50, 235) && Within(y, 442, 469) && (x - 50) % 106 < 80) {
    const i32 m = (x - 50) / 106;
    return MemberRecord(m) != nullptr ? kHoverNameTab + m : -1;
  }
  if (Within(x, 262, 341) && Within(y, 442, 469)) return kHoverClose;
  return -1;
}

void ItemsForm::OnMouseMove(UiMessage& message, i32 x, i32 y) {
  KeepInRange();
  hover = HoverAt(x, y);
  // The scroll bar follows a drag along its track.
  const i32 n = ObjectCount();
  // With the whole list visible there is no thumb.
  if (n <= kItemsVisibleRows) {
    thumbY = -1;
  } else if ((message.wParam & kLeftButton) && Within(x, 585, 620) && Within(y, 184, 431)) {
    thumbY = y;
    scroll = (y - kTrackTop) * (n - kItemsVisibleRows) / kTrackSpan;
  }
}

void ItemsForm::OnButtonDown(UiMessage& message, i32 x, i32 y) {
  // Only presses with the left button act.
  if ((message.wParam & kLeftButton) == 0) return;
  if (upButton && message.target == upButton) {
    ScrollUp();
  } else if (downButton && message.target == downButton) {
    ScrollDown();
  } else {
    // One input message is handed on a frame: the move that brought the
    // pointer here may never have arrived, so the press names its entry.
    KeepInRange();
    hover = HoverAt(x, y);
    Activate(x, y);
  }
}

void ItemsForm::OnKeyDown(UiMessage&, u32 key) {
  namespace vk = platform::vk;
  switch (key) {
    // Return passes y -1, which Activate reads as a keyboard choice and answers by opening pop-ups
    // at the pointer.
    case vk::kReturn: Activate(0, -1); break;
    case vk::kEscape:
    case 'X':
    case vk::kF1 + 8: Close(); break;  // F9
    case vk::kPrior: PageUp(); break;
    case vk::kNext: PageDown(); break;
    case vk::kUp: ScrollUp(); break;
    case vk::kDown: ScrollDown(); break;
    default: break;
  }
}

void ItemsForm::Activate(i32 x, i32 y) {
  PlaySoundEffect(0);
  KeepInRange();
  // The category tabs are five 52-pixel tabs, 53 apart, starting at x 26; for example, x 140 picks
  // tab (140 - 26) / 53 = 2.
  if (Within(x, 26, 289) && Within(y, 34, 85) && (x - 26) % 53 < 52) {
    hover = -1;
    SelectCategory((x - 26) / 53);
    return;
  }
  // From the keyboard the pop-ups open at the pointer, which is over the
  // entry it chose.
  const i32 px = y < 0 ? cursorPointX : x;
  const i32 py = y < 0 ? cursorPointY : y;
  // Everything after the category tabs needs a hovered entry.
  if (hover < 0) return;
  if (hover < kItemsMaxMoves) {
    // A move is only selected; nothing opens for it.
    selectedMove = hover;
  } else if (hover < kHoverQuickObject + kQuickSlots && hover >= kHoverQuickObject) {
    // The confirm pop-up gets the member and the quick slot, so that Yes clears that quick object.
    OpenConfirm(kConfirmRemoveQuick, member, hover - kHoverQuickObject, px, py, true);
  } else if (hover >= kHoverObjectRow && hover < kHoverObjectRow + kItemsVisibleRows) {
    // Adding `scroll` turns the visible row into the object's index in the member's list.
    OpenObjectActions(member, scroll + hover - kHoverObjectRow, px, py);
  } else if (hover == kHoverNameTab || hover == kHoverNameTab + 1) {
    SelectMember(hover - kHoverNameTab);
  } else if (hover == kHoverClose) {
    Close();
  }
}

void ItemsForm::Close() {
  PlaySoundEffect(0);
  // A return code of 1 goes back to the main menu and 2 to the status form; any other value leaves
  // no form shown.
  switch (returnTo) {
    case 1: ShowForm(MainMenuFormPtr()); break;
    case 2: ShowForm(StatusFormPtr()); break;
    default: ShowForm(nullptr); break;
  }
}

// ---------------------------------------------------------------- drawing

void ItemsForm::Draw() {
  // Clamping before drawing keeps every index below in range, even when the party's list changed
  // after the last input.
  KeepInRange();
  if (!background.empty()) DrawUiBitmap(0, 0, background);

  const CharacterRecord* record = Record();
  if (record) {
    // Header: level, hp and internal energy with their gauges, the picture.
    const PersonRecord& p = record->profile;
    PrintLabel(33, 11, LineWithNumber(kLineLevel, p.level).c_str(), uiColours.normal);
    const std::string hp = LineWithNumber(kLineHp, p.hp);
    // Each number is printed twice, one pixel apart, in the outline colour first, so that the
    // number stands out.
    PrintIn(printer12, 132, 9, uiColours.outline, hp);
    PrintIn(printer12, 131, 8, uiColours.normal, hp);
    DrawGauge(132, 23, p.hp, p.maxHp);
    const std::string ie = LineWithNumber(kLineIe, p.ie);
    PrintIn(printer12, 211, 9, uiColours.outline, ie);
    PrintIn(printer12, 210, 8, uiColours.normal, ie);
    DrawGauge(211, 23, p.ie, p.maxIe);
    if (!memberPicture.empty()) DrawUiBitmap(294, 10, memberPicture);

    // Moves of the current tab.
    for (i32 i = 0; i < moveCount; ++i) {
      // Entry i sits in column i / 8 and row i % 8; for example, entry 9 is drawn at (196, 116).
      const i32 x = kMoveX + kMoveColumnStep * (i / kMovesPerColumn);
      const i32 y = kMoveY + kMoveRowStep * (i % kMovesPerColumn);
      const u16 move = moveList[static_cast<u32>(i)];
      u16 colour = uiColours.normal;
      if (hover == i) {
        DrawHighlight(x, y, 156, 22, true);
        colour = uiColours.selected;
        // Open is the only place that clears the description, so it stays after the pointer moves
        // away.
        describedKind = Described::Move;
        describedNumber = move;
      }
      PrintLabel(x + 28, y + 3, FieldText(MoveRecord(move).name).c_str(), colour);
      DrawIcon(0, x + 1, y - 2);
    }

    // One object's row: the highlight when hovered (which also describes
    // it), the icon by kind and the name.
    const auto objectRow = [&](u16 id, i32 y, bool hovered, u16 colour) {
      const ObjectEntry& object = ObjectRecord(id);
      if (hovered) {
        DrawHighlight(kObjectX, y, 150, 24, true);
        colour = uiColours.selected;
        describedKind = Described::Object;
        describedNumber = id;
      }
      DrawIcon(ObjectIconKind(object), 421, y);
      PrintLabel(448, y + 5, FieldText(object.name).c_str(), colour);
    };

    // Quick objects.
    for (i32 k = 0; k < kQuickSlots; ++k) {
      const u16 id = record->equipment[static_cast<u32>(k)];
      if (id != 0) objectRow(id, kQuickY + kObjectRowStep * k, hover == kHoverQuickObject + k, uiColours.normal);
    }

    // The object list from `scroll`.
    const i32 n = ObjectCount();
    for (i32 k = 0; k < kItemsVisibleRows && scroll + k < n; ++k) {
      const u32 entry = static_cast<u32>(scroll + k);
      const u16 id = record->itemIds[entry];
      const u16 count = record->itemCounts[entry];
      const i32 y = kListY + kObjectRowStep * k;
      const ObjectEntry& object = ObjectRecord(id);
      // Key objects take their colour before usable ones, in the same order the icon uses. Quick
      // objects are always drawn in the normal colour.
      const u16 colour = object.keyObject ? uiColours.keyObject : object.usable ? uiColours.usableObject : uiColours.normal;
      objectRow(id, y, hover == kHoverObjectRow + k, colour);
      // A count is shown only from 2 up. It is printed three times at small offsets to form an
      // outline.
      if (count > 1) {
        char text[16];
        std::snprintf(text, sizeof text, "%2d", static_cast<int>(count));
        PrintIn(printer12, 433, y + 13, uiColours.frame, text);
        PrintIn(printer12, 431, y + 12, uiColours.disabled, text);
        PrintIn(printer12, 432, y + 12, uiColours.normal, text);
      }
    }
  }

  // The description of the entry last hovered, in three passes.
  std::string description;
  if (describedKind == Described::Object) description = FieldText(ObjectRecord(describedNumber).description);
  else if (describedKind == Described::Move) description = FieldText(MoveRecord(describedNumber).description);
  if (describedKind != Described::None) {
    Wrapped(47, 312, 338, 417, uiColours.outline, description);
    Wrapped(45, 311, 336, 416, uiColours.disabled, description);
    Wrapped(46, 311, 337, 416, uiColours.normal, description);
  }

  // The members' name tabs.
  for (i32 m = 0; m < 2; ++m) {
    const CharacterRecord* shown = MemberRecord(m);
    if (shown == nullptr) continue;
    const i32 x = kTabX + kTabStep * m;
    // The current member's tab is tinted at half strength.
    if (m == member) BlendRect50(x, kTabY, x + 79, 469, uiColours.currentTab);
    u16 colour = uiColours.normal;
    if (hover == kHoverNameTab + m) {
      DrawHighlight(x, kTabY, 80, 28, true);
      colour = uiColours.selected;
    }
    const std::string name = FieldText(shown->profile.name);
    // The name is centred by moving it 4 pixels left per byte; for example, a 6-byte name starts
    // at x + 15.
    PrintLabel(x + 39 - 4 * static_cast<i32>(name.size()), 449, name.c_str(), colour);
  }

  // The close button.
  u16 closeColour = uiColours.normal;
  if (hover == kHoverClose) {
    DrawHighlight(kCloseX, kTabY, 80, 28, true);
    closeColour = uiColours.selected;
  }
  PrintLabel(274, 449, LangLine(kLineClose), closeColour);

  // The current category's tab strip (tab 0 is the background's own).
  if (categoryTab > 0 && categoryTab < static_cast<i32>(categoryPictures.size())) {
    const std::vector<u8>& picture = categoryPictures[static_cast<u32>(categoryTab)];
    if (!picture.empty()) DrawUiBitmap(23, 34, picture);
  }

  // A thumbY of -1 means there is no thumb; a dragged y is drawn as it stands.
  if (thumbY > 0 && !thumb.empty()) DrawUiRunBitmap(kThumbX, thumbY, thumb);
  UiForm::Draw();
}

// ---------------------------------------------------------------- the object

void CreateItemsForm() {
  itemsForm = std::make_unique<ItemsForm>();
  Create(*itemsForm, kItemsFormId, kItemsFormRect, 0);
}

void ReleaseItemsForm() { itemsForm.reset(); }

ItemsForm* ItemsFormObject() { return itemsForm.get(); }
UiForm* ItemsFormPtr() { return itemsForm.get(); }

void OpenItems(i32 member, u32 returnTo) {
  // These calls do nothing before CreateItemsForm or after ReleaseItemsForm.
  if (itemsForm) itemsForm->Open(member, returnTo);
}

void ShowItems() {
  if (itemsForm) ShowForm(itemsForm.get());
}

}  // namespace velqara
