#pragma once
// The settings: five sliders of 0..10 (music, effects, text speed, walking
// speed, battle speed) and an OK button.
#include <vector>

#include "core/types.h"
#include "ui/base/window.h"

namespace velqara {

class SettingsForm : public UiForm {
 public:
  static constexpr i32 kRows = 5;
  static constexpr i32 kOk = 5;
  static constexpr i32 kMaxLevel = 10;

  ~SettingsForm() override;
  void OnMouseMove(UiMessage& message, i32 x, i32 y) override;
  void OnButtonDown(UiMessage& message, i32 x, i32 y) override;
  void OnKeyDown(UiMessage& message, u32 key) override;
  void OnCreate() override;
  void Draw() override;

  // The entry under a point (a row at any x, or OK); -1 for none.
  i32 EntryAt(i32 x, i32 y) const;
  // The level a pointer at x gives a slider.
  i32 LevelAt(i32 x) const;
  // Back to the main menu.
  void Leave();

  i32 selected = -1;
  std::vector<u8> picture;  // Forms\Form04.bin, a run bitmap
};

void CreateSettingsForm();
void ReleaseSettingsForm();
SettingsForm* TheSettingsForm();

// The setting of a row (0 music, 1 effects, 2 text speed, 3 walking speed,
// 4 battle speed); null for any other row.
i8* SettingLevel(i32 row);

}  // namespace velqara
