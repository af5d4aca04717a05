#pragma once
// The yes / no pop-up for saving, loading, removing a quick object and
// quitting to the title.
#include <vector>

#include "core/types.h"
#include "ui/game/menu_common.h"

namespace velqara {

class ConfirmForm : public EntryListForm {
 public:
  static constexpr i32 kEntries = 2;
  static constexpr i32 kYes = 0;
  static constexpr i32 kNo = 1;

  ~ConfirmForm() override;
  void OnCreate() override;
  void Draw() override;

  i32 EntryAt(i32 x, i32 y) const override;
  i32 EntryCount() const override { return kEntries; }
  void CloseList() override;
  void Choose(i32 entry, i32 px, i32 py) override;
  // Yes, by mode.
  void Confirm();

  u32 mode = 0;  // kConfirmSave ... kConfirmQuit
  i32 a = 0;     // the slot; or the member
  i32 b = 0;     // the quick slot
  std::vector<u8> picture;  // Forms\Form06.bin, a bitmap
};

void CreateConfirmForm();
void ReleaseConfirmForm();
ConfirmForm* TheConfirmForm();

}  // namespace velqara
