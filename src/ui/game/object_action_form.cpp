/*
 * The object-action pop-up for one object of one party member, given both by OpenObjectActions. It
 * offers five entries: make quick, use, use here, give to the other member, and close. Enabled
 * decides each entry from the object's key and usable flags, the quick slots and whether the other
 * member is there. Choose checks the conditions again before changing the records through
 * AddObject, TakeObject, ClearQuickObject and the record's quick slots, then closes. Draw greys
 * the disabled entries and names the other member on the give entry.
 */
#include "ui/game/object_action_form.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "gfx/clipped.h"
#include "media/sound.h"
#include "ui/base/file_services.h"
#include "ui/base/interface.h"
#include "ui/data/lang_str.h"
#include "ui/data/tables.h"
#include "ui/game/menu_common.h"
#include "world/characters.h"
#include "world/map_events.h"

namespace velqara {
namespace {

std::unique_ptr<ObjectActionForm> form;

// Each row's hit area is 126 x 25 at (6, 11 + 37 k) from the form's corner.
constexpr i32 kRowX = 6, kRowY = 11, kRowWidth = 126, kRowHeight = 25;
constexpr i32 kLabelX = 30, kLabelY = 16;
constexpr std::array<i32, ObjectActionForm::kEntries> kLabelLines = {17, 18, 19, 20, 21};

// The record's equipment slots are the quick objects.
bool IsQuick(const CharacterRecord& record, u16 object) {
  return std::find(record.equipment.begin(), record.equipment.end(), object) != record.equipment.end();
}

bool Holds(const CharacterRecord& record, u16 object) {
  return std::find(record.itemIds.begin(), record.itemIds.end(), object) != record.itemIds.end();
}

// The character slot of a member's record.
u32 SlotOf(const CharacterRecord* record) { return static_cast<u32>(record - characters.data()); }

void Close() { ShowForm(nullptr); }

}  // namespace

ObjectActionForm::~ObjectActionForm() = default;

void ObjectActionForm::OnCreate() { picture = LoadFormPicture("Forms\\Form05.bin", kUiBitmapKind, true); }

i32 ObjectActionForm::EntryAt(i32 x, i32 y) const {
  return EntryRowAt(x, y, left + kRowX, top + kRowY, kRowWidth, kRowHeight, kEntries);
}

bool ObjectActionForm::Enabled(i32 entry) const {
  // Without the member, only close can be chosen.
  if (!MenuMemberPresent(member)) return entry == kClose;
  const ObjectEntry& o = ObjectRecord(object);
  const bool key = o.keyObject != 0;
  switch (entry) {
    case kMakeQuick: return !key && !IsQuick(*menuParty.members[static_cast<u32>(member)].record, object);
    case kUse: return o.usable != 0;
    case kUseHere: return key;
    // 1 - member maps 0 to 1 and 1 to 0.
    case kGive: return !key && MenuMemberPresent(1 - member);
    case kClose: return true;
    default: return false;
  }
}

void ObjectActionForm::CloseList() { Close(); }

void ObjectActionForm::Choose(i32 entry, i32, i32) {
  // Disabled entries are ignored without a sound.
  if (entry < 0 || entry >= kEntries || !Enabled(entry)) return;
  PlaySoundEffect(kChoiceSound);
  if (entry == kClose) {
    Close();
    return;
  }
  MenuMember& m = menuParty.members[static_cast<u32>(member)];
  CharacterRecord& record = *m.record;
  const ObjectEntry& o = ObjectRecord(object);
  const bool key = o.keyObject != 0;
  switch (entry) {
    case kMakeQuick: {
      auto slot = std::find(record.equipment.begin(), record.equipment.end(), u16{0});
      // With every quick slot full, nothing changes and the pop-up stays open.
      if (key || IsQuick(record, object) || slot == record.equipment.end()) return;
      *slot = object;
      Close();
      return;
    }
    case kUse:
      if (!o.usable || key || !Holds(record, object)) return;
      // When the last one is used, the object also leaves the quick slots.
      if (TakeObject(member, object, 1) == 0) ClearQuickObject(member, object);
      ApplyObjectOutsideBattle(o, record.profile);
      Close();
      return;
    case kUseHere:
      if (!key) return;
      // The event gets the member's character slot and the object.
      UseItemAtEvent(SlotOf(&record), object);
      // A use takes the whole stack from the list: close it up again.
      m.itemCount = CompactItems(record);
      Close();  // this pop-up
      Close();  // and the form below it
      return;
    case kGive: {
      const i32 other = 1 - member;
      if (key || !MenuMemberPresent(other) || !Holds(record, object)) return;
      // The other member must be able to take it, or the giver keeps it.
      if (!AddObject(other, object, 1)) return;
      // Taking happens only after the other member accepted it, so a failed give loses nothing.
      if (TakeObject(member, object, 1) == 0) ClearQuickObject(member, object);
      Close();
      return;
    }
    default: return;
  }
}

void ObjectActionForm::Draw() {
  DarkenScreen();
  if (!picture.empty()) DrawUiBitmap(left, top, picture);
  for (i32 k = 0; k < kEntries; ++k) {
    const bool enabled = Enabled(k);
    // A disabled entry is never highlighted, even under the pointer.
    const bool hot = enabled && k == selected;
    const i32 rowY = top + kEntryPitch * k;
    if (hot) DrawHighlight(left + kRowX, rowY + kRowY, kRowWidth, kRowHeight, true);
    const u16 colour = !enabled ? uiColours.disabled : hot ? uiColours.selected : uiColours.normal;
    if (k == kGive) {
      // The give entry names the other member; none, no label.
      const i32 other = 1 - member;
      if (!MenuMemberPresent(other)) continue;
      const std::string name = FieldText(menuParty.members[static_cast<u32>(other)].record->profile.name);
      char text[256];
      std::snprintf(text, sizeof text, LangFormat(kLabelLines[k], "s"), name.c_str());
      PrintLabel(left + kLabelX, rowY + kLabelY, text, colour);
    } else {
      PrintLabel(left + kLabelX, rowY + kLabelY, LangLine(kLabelLines[static_cast<std::size_t>(k)]), colour);
    }
  }
  UiForm::Draw();
}

void CreateObjectActionForm() {
  form = std::make_unique<ObjectActionForm>();
  // Form number 105, 137 x 194; OpenObjectActions moves it to the pointer before each push.
  Create(*form, 105, {0, 0, 137, 194}, 0);
}
void ReleaseObjectActionForm() { form.reset(); }
ObjectActionForm* TheObjectActionForm() { return form.get(); }
UiForm* ObjectActionFormPtr() { return form.get(); }

}  // namespace velqara
