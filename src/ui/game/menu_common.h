#pragma once
// What the game's menu forms share: the interface colours, the gauge ramp,
// the drawing operations every form uses, the menu's view of the party
// (`menuParty`) with the add and take of objects, the settings' effects,
// and the openers by which one form brings up another.
#include <array>
#include <span>
#include <string>
#include <vector>

#include "core/types.h"
#include "ui/base/window.h"
#include "world/characters.h"

namespace velqara {

class UiForm;

// --- colours (packed for the current pixel layout by SetInterfaceColours)
struct InterfaceColours {
  u16 normal = 0;           // 255, 255, 255
  u16 selected = 0;         // 255, 255, 16
  u16 disabled = 0;         // 200, 200, 220
  u16 outline = 0;          // 60, 60, 60
  u16 frame = 0;            // 16, 16, 16
  u16 dim = 0;              // 0, 0, 0
  u16 message = 0;          // 250, 250, 170
  u16 sliderSelected = 0;   // 240, 200, 250
  u16 sliderOther = 0;      // 200, 240, 120
  u16 numberHighlight = 0;  // 250, 250, 128
  u16 talkRed = 0;          // 255, 32, 32
  u16 usableObject = 0;     // 32, 255, 32
  u16 keyObject = 0;        // 255, 128, 128
  u16 currentTab = 0;       // 155, 70, 230
  u16 specialObject = 0;    // 180, 240, 220
  std::array<u16, 12> further{};
};
extern InterfaceColours uiColours;
void SetInterfaceColours();

// --- the gauge
inline constexpr u32 kGaugeRampLength = 360;
inline constexpr i32 kGaugeLength = 72;
// Builds the 360-entry ramp (green, through yellow, to red) for the current
// pixel layout.
void BuildGaugeRamp();
const std::array<u16, kGaugeRampLength>& GaugeRamp();

// --- drawing (into the current draw page, clipped)
// A frame of 18 x 18 tiles in `colour` from the nine coverage pictures;
// nothing with fewer than two columns or rows.
void DrawTiledFrame(i32 x, i32 y, i32 columns, i32 rows, u16 colour);
// The pulsing highlight behind the entry under the pointer.
void DrawHighlight(i32 x, i32 y, i32 width, i32 height, bool framed);
// The highlight's pulse: v and its direction, stepped by the interface clock.
void ResetHighlightPulse();
i32 HighlightLevel();
void DrawBox(i32 x, i32 y, i32 width, i32 height, u16 colour);
// The 18-pixel printer in `colour`, text at (x, y - 1).
void PrintLabel(i32 x, i32 y, const char* text, u16 colour);
// A gauge of `current` out of `maximum`; empty when maximum is 0.
void DrawGauge(i32 x, i32 y, u32 current, u32 maximum);
// The non-zero entries to the front in order, the rest zero; their count.
u32 CompactList(std::span<u16> list);

// --- the menu's view of the party
struct MenuMember {
  CharacterRecord* record = nullptr;  // null: the member is absent
  u32 itemCount = 0;                  // entries of itemIds/itemCounts in use
  u32 skillCount = 0;                 // entries of skills in use
};
struct MenuPartyView {
  std::array<MenuMember, 2> members{};  // 0 the leader, 1 the companion
  std::string mapName;                  // Big5
};
extern MenuPartyView menuParty;
// Fills the view from the leader (slot 0) and the companion (companionSlot),
// compacting each one's object ids and counts as pairs and its moves, and
// builds the save line's format.
void FillMenuParty();
bool MenuMemberPresent(i32 m);
// Compacts a record's object list (ids with their counts, as pairs) and
// answers the entries in use.
u32 CompactItems(CharacterRecord& record);
inline constexpr u16 kMenuCountCap = 999;
// Adds c of object o to member m: true when it was taken (an existing entry
// raised, capped at 999, or a new entry appended); false, nothing changed,
// for an object number outside the table, c = 0, a full list, or an entry
// already at the cap.
bool AddObject(i32 m, u16 o, u32 c);
// Takes c of object o from member m: the new count, 0 when the entry went
// (the list closes up). An object that is not in the list is not taken (0).
u32 TakeObject(i32 m, u16 o, u32 c);
// Removes o from m's quick objects (all the slots that hold it).
void ClearQuickObject(i32 m, u16 o);

// --- the settings (the five levels live in world/characters.h)
// Music and effect volumes, the typing delay and the step timing from the
// settings; the battle reads its speed itself.
void ApplySettings();

// --- what every form does alike
// Every choice of an entry plays this effect.
inline constexpr u32 kChoiceSound = 0;
// The spacing of the forms' rows of entries.
inline constexpr i32 kEntryPitch = 37;
// The forms' keys: Enter, 'Y' and F10 choose the selected entry; Esc, 'X'
// and F9 close; Left and Up move the selection back, Right and Down forward.
enum class FormKey { Other, Choose, Close, Back, Forward };
FormKey ClassifyFormKey(u32 key);
// The selection moved one entry back or forward, kept within 0..count - 1
// (from none, either way the first entry).
i32 StepSelection(i32 selected, i32 count, bool forward);
// The entry of a column of `count` rows under the point: rows `width` x
// `height` at (x0, y0 + kEntryPitch k); -1 for none.
i32 EntryRowAt(i32 x, i32 y, i32 x0, i32 y0, i32 width, i32 height, i32 count);
// Whether a button message is the left button's (wParam bit 0x1).
inline bool LeftButtonHeld(u32 wParam) { return (wParam & 0x1) != 0; }
// The half-strength darkening of the whole screen behind a centred form.
void DarkenScreen();
// A form picture: found with LocateDataFile and read with LoadImageFile;
// empty when it is missing or cannot be read.
std::vector<u8> LoadFormPicture(const char* name, u32 kind, bool compressed);

// A form of a column of entries chosen with the pointer or the keys: the
// entry under the pointer is `selected`; a left press chooses the entry
// under it, Enter / 'Y' / F10 the selected one; the other keys of
// ClassifyFormKey close the form or move the selection.
class EntryListForm : public UiForm {
 public:
  void OnMouseMove(UiMessage& message, i32 x, i32 y) override;
  void OnButtonDown(UiMessage& message, i32 x, i32 y) override;
  void OnKeyDown(UiMessage& message, u32 key) override;

  // The entry under a point; -1 for none.
  virtual i32 EntryAt(i32 x, i32 y) const = 0;
  // What an entry does; (px, py) is the pointer, where a pop-up opens.
  virtual void Choose(i32 entry, i32 px, i32 py) = 0;
  // Esc, 'X' and F9.
  virtual void CloseList() = 0;
  virtual i32 EntryCount() const = 0;

  i32 selected = -1;
};

// --- opening forms from other forms
// Where a pop-up of the given size opens for a pointer at (px, py); with
// `toBottom` a pop-up that would run off the bottom is lowered to 479 -
// height instead of opening above the pointer.
struct PopUpPlace {
  i32 x = 0, y = 0;
};
PopUpPlace PopUpPosition(i32 px, i32 py, i32 width, i32 height, bool toBottom);

// The forms (created by CreateGameForms; null before).
UiForm* MainMenuFormPtr();
UiForm* StatusFormPtr();
UiForm* SaveLoadFormPtr();
UiForm* SettingsFormPtr();
UiForm* ItemsFormPtr();
UiForm* ObjectActionFormPtr();
UiForm* ConfirmFormPtr();

// The status screen made ready (portraits, selection) and shown.
void ShowStatus();
// The object-action pop-up for member m's list entry `entry`, at the pointer.
void OpenObjectActions(i32 m, i32 entry, i32 px, i32 py);
// Confirmation modes.
inline constexpr u32 kConfirmSave = 0;
inline constexpr u32 kConfirmLoad = 1;
inline constexpr u32 kConfirmRemoveQuick = 2;
inline constexpr u32 kConfirmQuit = 3;
// The confirmation pop-up in `mode` for (a, b) (the slot; or the member and
// the quick slot), at the pointer.
void OpenConfirm(u32 mode, i32 a, i32 b, i32 px, i32 py, bool toBottom);
// The items screen: made ready for member m with where closing returns to
// (0 the game, 1 the main menu, 2 the status), then shown.
void OpenItems(i32 member, u32 returnTo);
void ShowItems();

}  // namespace velqara
