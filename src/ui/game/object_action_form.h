#pragma once
// The pop-up of what to do with one object of a member's list: make it a
// quick object, use it, use it here (a key object at an item-use point),
// give it to the other member, or close.
#include <vector>

#include "core/types.h"
#include "ui/game/menu_common.h"

namespace velqara {

class ObjectActionForm : public EntryListForm {
 public:
  static constexpr i32 kEntries = 5;
  enum Entry : i32 { kMakeQuick = 0, kUse = 1, kUseHere = 2, kGive = 3, kClose = 4 };

  ~ObjectActionForm() override;
  void OnCreate() override;
  void Draw() override;

  i32 EntryAt(i32 x, i32 y) const override;
  i32 EntryCount() const override { return kEntries; }
  void CloseList() override;
  // Whether an entry can be chosen for the current member and object.
  bool Enabled(i32 entry) const;
  // What an entry does; a disabled one does nothing.
  void Choose(i32 entry, i32 px, i32 py) override;

  i32 member = 0;  // 0 the leader, 1 the companion
  u16 object = 0;  // the object's number
  std::vector<u8> picture;  // Forms\Form05.bin, a bitmap
};

void CreateObjectActionForm();
void ReleaseObjectActionForm();
ObjectActionForm* TheObjectActionForm();

}  // namespace velqara
