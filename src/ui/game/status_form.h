#pragma once
// The status screen: the leader's and the companion's numbers, gauges,
// element bars, names and portraits.
#include <array>
#include <vector>

#include "core/types.h"
#include "story/talk_picture.h"
#include "ui/base/window.h"

namespace velqara {

struct CharacterRecord;

class StatusForm : public UiForm {
 public:
  // What the pointer is over.
  static constexpr i32 kBackButton = 0;
  static constexpr i32 kLeaderHalf = 1;
  static constexpr i32 kCompanionHalf = 2;

  ~StatusForm() override;
  void OnMouseMove(UiMessage& message, i32 x, i32 y) override;
  void OnButtonDown(UiMessage& message, i32 x, i32 y) override;
  void OnKeyDown(UiMessage& message, u32 key) override;
  void OnCreate() override;
  void Draw() override;

  // Made ready to be shown: nothing selected, each member's portrait read
  // when its face changed (or did not load last time), then the selection
  // brought up to date from the cursor point.
  void Prepare();
  // What the point is over: kBackButton, a half, or -1. The companion's
  // half is nothing while there is no companion.
  i32 AreaAt(i32 x, i32 y) const;
  void Choose(i32 area);

  i32 selected = -1;
  std::vector<u8> leaderOnly;     // Forms\Form01A.bin
  std::vector<u8> withCompanion;  // Forms\Form01B.bin
  std::vector<u8> marker;         // Forms\0001.bin, before each element bar
  std::array<TalkPicture, 2> portraits;
  std::array<i32, 2> portraitFace{-1, -1};  // the face number read, -1 none

 private:
  void DrawPanel(i32 x, i32 y, const CharacterRecord& record);
  void DrawElementBars(i32 x, i32 y, const CharacterRecord& record);
  void LoadPortrait(u32 member, u8 face);
};

void CreateStatusForm();
void ReleaseStatusForm();
StatusForm* TheStatusForm();

// The length of an element bar for a value (clamped to 0..100 first).
i32 ElementBarLength(i32 value);

}  // namespace velqara
