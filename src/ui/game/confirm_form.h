#pragma once
// The yes / no pop-up for saving, loading, removing a quick object and
// quitting to the title.
#include <vector>

#include "core/types.h"
#include "ui/base/window.h"

namespace velqara {

class ConfirmForm : public UiForm {
 public:
  static constexpr i32 kEntries = 2;
  static constexpr i32 kYes = 0;
  static constexpr i32 kNo = 1;

  ~ConfirmForm() override;
  void OnMouseMove(UiMessage& message, i32 x, i32 y) override;
  void OnButtonDown(UiMessage& message, i32 x, i32 y) override;
  void OnKeyDown(UiMessage& message, u32 key) override;
  void OnCreate() override;
  void Draw() override;

  i32 EntryAt(i32 x, i32 y) const;
  void Choose(i32 entry);
  // Yes, by mode.
  void Confirm();

  i32 selected = -1;
  u32 mode = 0;  // kConfirmSave ... kConfirmQuit
  i32 a = 0;     // the slot; or the member
  i32 b = 0;     // the quick slot
  std::vector<u8> picture;  // Forms\Form06.bin, a bitmap
};

void CreateConfirmForm();
void ReleaseConfirmForm();
ConfirmForm* TheConfirmForm();

}  // namespace velqara
