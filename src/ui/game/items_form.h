#pragma once
// The items and moves screen: one party member's moves by category, quick
// objects and object list.
//
// The screen shows the leader (member 0) or the companion (member 1) of
// `menuParty`: the header with level, hp and internal energy, the moves of
// the current category tab in two columns of eight, the five quick objects,
// the object list ten rows at a time with its scroll bar, the description of
// the entry last under the pointer, the members' name tabs and the close
// button. Clicking an object opens the object-action pop-up, clicking a
// quick object asks whether to remove it.
#include <array>
#include <vector>

#include "core/types.h"
#include "ui/base/window.h"

namespace velqara {

struct CharacterRecord;

// The form's number and rectangle.
inline constexpr u32 kItemsFormId = 104;
inline constexpr UiRect kItemsFormRect{0, 0, 639, 479};
// The scroll buttons' numbers (their pictures "Forms\1001u.rle" ...).
inline constexpr u32 kItemsUpButtonId = 1001;
inline constexpr u32 kItemsDownButtonId = 1002;

// The object list shows this many rows; a tab at most this many moves.
inline constexpr i32 kItemsVisibleRows = 10;
inline constexpr i32 kItemsMaxMoves = 16;

// Hover codes: 0..15 a move; these plus k / m for the rest.
inline constexpr i32 kHoverQuickObject = 100;  // + quick slot 0..4
inline constexpr i32 kHoverObjectRow = 200;    // + visible row 0..9
inline constexpr i32 kHoverNameTab = 300;      // + member 0..1
inline constexpr i32 kHoverClose = 400;

// The move category each tab lists: tabs 0..4 show 1, 2, 4, 8 and 0.
inline constexpr std::array<u8, 5> kTabCategory = {1, 2, 4, 8, 0};

class ItemsForm : public UiForm {
 public:
  // Loads the pictures and adds the two scroll buttons.
  void OnCreate() override;
  void OnMouseMove(UiMessage& message, i32 x, i32 y) override;
  void OnButtonDown(UiMessage& message, i32 x, i32 y) override;
  void OnKeyDown(UiMessage& message, u32 key) override;
  void Draw() override;

  // Made ready for member m (nothing selected when m is absent); closing
  // goes back to `returnTo` (0 the game, 1 the main menu, 2 the status).
  void Open(i32 m, u32 where);
  // Only for m = 0 or 1 when that member is there and not the current one:
  // the member's picture, category 0 and the list from its top.
  void SelectMember(i32 m);
  // Tab 0..4 (others are ignored): the member's moves of the tab's category
  // in skill order, at most 16.
  void SelectCategory(i32 tab);
  void ScrollUp();
  void ScrollDown();
  void PageUp();
  void PageDown();
  // A press at (x, y): a category tab, else whatever `hover` names. Enter
  // comes here with (0, -1).
  void Activate(i32 x, i32 y);
  void Close();

  // The current member's record (none when no member is shown) and the
  // number of entries in its object list.
  CharacterRecord* Record() const;
  i32 ObjectCount() const;
  // Brings the list's state back within the list as it is now: `scroll`
  // within 0..n - 10 (0 for ten entries or fewer), the thumb where the
  // scroll puts it when either changed, and `hover` dropped when its entry
  // is gone. The pop-ups over this form change the list in place.
  void KeepInRange();
  // The thumb for the current scroll (-1 with ten entries or fewer).
  void PlaceThumb();
  // The hover code for the pointer at (x, y), or -1.
  i32 HoverAt(i32 x, i32 y) const;

  UiButton* upButton = nullptr;
  UiButton* downButton = nullptr;

  std::vector<u8> background;                        // Forms\Form02.bin
  std::vector<u8> thumb;                             // Forms\1000.rle
  std::vector<u8> memberPicture;                     // Forms\S%02d.bin
  std::array<std::vector<u8>, 5> categoryPictures;   // Forms\T01..T04.bin; tab 0 has none

  i32 scroll = 0;        // first object-list entry shown
  i32 hover = -1;        // what the pointer is over (codes above), -1 none
  i32 thumbY = -1;       // -1: no scroll bar
  i32 member = -1;       // 0 leader, 1 companion, -1 none
  u32 returnTo = 0;      // 0 the game, 1 the main menu, 2 the status
  i32 categoryTab = 0;
  std::array<u16, kItemsMaxMoves> moveList{};
  i32 moveCount = 0;
  i32 selectedMove = -1;

  // The description in the text box: that of the entry last hovered, kept
  // as the record's number and read from its table when drawn.
  enum class Described : u8 { None, Object, Move };
  Described describedKind = Described::None;
  u16 describedNumber = 0;

 private:
  // The object count the scroll and thumb were last placed for.
  i32 countPlaced = 0;
};

// The form object, made and released with the other forms.
void CreateItemsForm();
void ReleaseItemsForm();
// The form object (null before CreateItemsForm).
ItemsForm* ItemsFormObject();

}  // namespace velqara
